#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <asio/ip/address.hpp>
#include <asio/ssl/context.hpp>

#include "AuditKeeping.h"
#include "Commands.h"
#include "EUsageError.h"
#include "ManifestationDesk.h"
#include "ScheduledFetch.h"
#include "StoreOperators.h"
#include "auth/TPasswordAuthenticator.h"
#include "contract/EServerError.h"
#include "log/Log.h"
#include "manifestation/AutomaticCiencia.h"
#include "rdm/TRdmPendencias.h"
#include "rpc/DescriptorLimit.h"
#include "rpc/RpcLog.h"
#include "rpc/TRpcServer.h"
#include "rpc/TServerTls.h"
#include "rpc/UsableCores.h"
#include "store/FieldRules.h"
#include "store/PostgresReplication.h"
#include "store/PostgresSetting.h"
#include "store/StoreFiles.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

// Rounds down to whole minutes: 90 s gives 1.
unsigned MinutesOf(std::chrono::seconds time) {
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::minutes>(time).count());
}

struct TServeOptions {
    std::string Db, Listen = "127.0.0.1";
    std::uint16_t Port = 0;
    std::string TimeZone = kDefaultTimeZone;
    unsigned Threads = TRpcServerConfig{}.Threads;
    std::optional<unsigned> DbConnections;  // unless given, after the threads
    unsigned ListHelpers = TRdmPendencias::kDefaultListHelpers;
    std::size_t ReplyMemoryMib = TRpcServerConfig{}.ReplyMemoryBytes >> 20;
    std::string Certificate, PrivateKey;
    bool PlainTcp = false;
    std::optional<std::size_t> MaxPending;            // in all; unless given, after the descriptor limit
    std::optional<std::size_t> MaxPendingPerAddress;  // unless given, after the cap in all
    std::vector<std::string> TrustedProxies;          // the balancers that send the PROXY header
    bool AllowReadableStore = false;
    unsigned LoginThreads = TLoginChecksConfig{}.Threads;
    unsigned FreeFailures = TLoginThrottleSettings{}.FreeFailures;
    unsigned BlockAfter = TLoginThrottleSettings{}.BlockAfter;
    unsigned BlockMinutes = MinutesOf(TLoginThrottleSettings{}.BlockFor);
    unsigned ForgetMinutes = MinutesOf(TLoginThrottleSettings{}.ForgetAfter);
    std::string CertificateFolder;    // the A1 certificates'; empty: the store's default
    unsigned FetchEveryMinutes = 60;  // the DF-e distribution's fetch
    TDfeOptions Dfe;
};

// Unless given, one connection to the database per serving thread: the
// long calls' threads wait their turn for one rather than take more of the
// database's slots (docs/server.md, sizing max_connections).
unsigned DbConnectionsOf(const TServeOptions& options) {
    return options.DbConnections.value_or(std::max(2u, options.Threads ? options.Threads : UsableCores()));
}

// Unless given, the cap on connections waiting for their handshake in all
// is a quarter of the descriptor limit, at most MaxDefaultPending: 256 under
// the usual limit of 1,024, and where the system allows more, room for a
// flood of clients that speak, each of them answered rather than closed to
// make room for the next (which it would come back from at once, and the
// next after it). They may hold at most half of the process's descriptors:
// the rest serve sessions, the store and the log.
constexpr std::size_t MaxDefaultPending = 4096;

// From one address, unless given: an eighth of the cap in all, at least the
// caps' own default (32), never more than the cap in all. Desktops behind one
// NAT, or every desktop behind a TCP load balancer, come from one address, and
// on a closing day they log in together: 64 at once, each password check
// taking some 0.2 s, would otherwise see half of them closed to make room.
std::size_t DefaultPerAddress(std::size_t total) {
    return std::min(total, std::max(TPendingConnections::TCaps{}.PerAddress, total / 8));
}

TPendingConnections::TCaps PendingCapsOf(const TServeOptions& options) {
    const std::size_t descriptors = RaiseDescriptorLimit();
    TPendingConnections::TCaps caps;
    if (options.MaxPending)
        caps.Total = *options.MaxPending;
    else if (descriptors != 0)
        caps.Total = std::clamp<std::size_t>(descriptors / 4, 1, MaxDefaultPending);
    caps.PerAddress = options.MaxPendingPerAddress.value_or(DefaultPerAddress(caps.Total));
    if (descriptors != 0 && caps.Total > descriptors / 2)
        throw EUsageError("--max-pending " + std::to_string(caps.Total) + " passa da metade dos " +
                          std::to_string(descriptors) + " descritores que este processo pode abrir");
    LogRpc("descriptor limit " + std::to_string(descriptors) + "; at most " + std::to_string(caps.Total) +
           " connections before their handshake, " + std::to_string(caps.PerAddress) + " from one address");
    return caps;
}

TLoginChecksConfig LoginChecksOf(const TServeOptions& options) {
    if (options.ForgetMinutes < options.BlockMinutes)
        throw EUsageError("--login-forget-minutes " + std::to_string(options.ForgetMinutes) +
                          " é menor que --login-block-minutes " + std::to_string(options.BlockMinutes) +
                          ": um bloqueio acabaria quando suas falhas fossem esquecidas");
    TLoginChecksConfig checks;
    checks.Threads = options.LoginThreads;
    checks.Throttle.FreeFailures = options.FreeFailures;
    checks.Throttle.BlockAfter = options.BlockAfter;
    checks.Throttle.BlockFor = std::chrono::minutes(options.BlockMinutes);
    checks.Throttle.ForgetAfter = std::chrono::minutes(options.ForgetMinutes);
    return checks;
}

// The balancers given, read as the front end takes them; an entry that is
// no address nor network is the setup's mistake.
TTrustedProxies TrustedProxiesOf(const TServeOptions& options) {
    try {
        return TTrustedProxies(options.TrustedProxies);
    } catch (const EServerError& e) {
        throw EUsageError(e.what());
    }
}

// The settings a restart cannot mend, checked before the store is opened
// and anything starts: a database file open to others, the listening
// address and the TLS pair. Each failure is the setup's mistake (EUsageError, exit code 2).
void CheckServeSetup(const TServeOptions& options) {
    RequirePrivateStoreUnlessAllowed(options.Db, options.AllowReadableStore);
    asio::error_code error;
    asio::ip::make_address(options.Listen, error);
    if (error) throw EUsageError("--listen " + Quoted(options.Listen) + " não é um endereço IP (como 127.0.0.1 ou ::)");
    if (options.PlainTcp) return;
    if (options.Certificate.empty())
        throw EUsageError(
            "serve precisa de --certificate e --private-key para TLS, ou de --plain-tcp (loopback e testes)");
    try {
        MakeServerTlsContext({options.Certificate, options.PrivateKey});
    } catch (const EServerError& e) {
        throw EUsageError(e.what());
    }
}

// SIGINT and SIGTERM blocked in every thread (threads inherit the mask), so
// that only the thread waiting for them receives them.
sigset_t BlockStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Changes the mask of the calling thread only. A thread started earlier would still accept the
    // signals, and their default action ends the process without an orderly stop.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // A client that goes away mid-reply must not end the server.
    signal(SIGPIPE, SIG_IGN);
    return stop;
}

// The log's summaries of a flood (log/TLogFloodGuard.h) come on time also
// when the flood has stopped and no later line brings them.
void WriteLogSummariesOnTime(const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
        wake.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
        WriteDueLogSummaries();
    }
}

void Serve(const TServeOptions& options) {
    // The zone is process-wide: chosen before any thread starts.
    const TSystemClock clock(options.TimeZone);
    const sigset_t stop = BlockStopSignals();
    const TTrustedProxies trustedProxies = TrustedProxiesOf(options);
    const TPendingConnections::TCaps caps = PendingCapsOf(options);
    TStore store({.Db = options.Db, .MaxConnections = DbConnectionsOf(options)});
    if (IsPostgresSetting(options.Db)) LogNotice(ReplicationReport(PostgresConninfo(options.Db)));
    const TAuditKeeping keeping(KeepIn(store));
    const std::jthread summaries(WriteLogSummariesOnTime);
    WarnOfEndingCertificates(options.Db, options.CertificateFolder, clock.Now());
    TStoreOperators operators(store);
    TPasswordAuthenticator authenticator(operators);
    // The sender of manifestations, when certificates are kept; it settles
    // the records a crash left "sent" on a thread of its own, so that an
    // authority slow to answer never holds the desktops back.
    const std::unique_ptr<TManifestationDeskParts> manifestation =
        OpenManifestationDeskForServe(store, options.Db, options.CertificateFolder, clock, options.Dfe,
                                      options.TimeZone);
    std::jthread settle;  // joined however Serve ends
    if (manifestation) settle = std::jthread([&] { manifestation->Sender().SettleLeftSent(kServeOperator); });
    // The automatic Ciência follows the fetch's rhythm; stopped before the
    // sender goes.
    const std::unique_ptr<TFetchSchedule> automaticCiencia =
        manifestation
            ? std::make_unique<TFetchSchedule>(std::chrono::minutes(options.FetchEveryMinutes),
                                               [&] {
                                                   SendAutomaticCiencia(store, manifestation->Sender(), kServeOperator);
                                               })
            : nullptr;
    TRdmPendencias rdm(store, clock, options.ListHelpers, manifestation ? &manifestation->Sender() : nullptr);
    TRpcServerConfig config;
    config.Address = options.Listen;
    config.Port = options.Port;
    config.Threads = options.Threads;
    config.ReplyMemoryBytes = options.ReplyMemoryMib << 20;
    config.Tls = {options.Certificate, options.PrivateKey};
    config.PlainTcp = options.PlainTcp;
    config.PendingCaps = caps;
    config.TrustedProxies = trustedProxies;
    config.LoginChecks = LoginChecksOf(options);
    TRpcServer rpc(config, authenticator, {&rdm});
    // Stopped (and a run under way waited for) before the store goes.
    const std::unique_ptr<TFetchSchedule> fetch =
        StartScheduledFetch(store, CertificateFolderOf(options.Db, options.CertificateFolder), clock, options.Dfe,
                            std::chrono::minutes(options.FetchEveryMinutes));

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stop, &signal);
        rpc.Stop();
    });
    std::cout << "listening on " << options.Listen << ":" << rpc.Port() << std::endl;
    try {
        rpc.Run();
    } catch (...) {
        kill(getpid(), SIGTERM);  // wakes the stopper so it can be joined
        stopper.join();
        if (settle.joinable()) settle.join();
        throw;
    }
    stopper.join();
    if (settle.joinable()) settle.join();
}

// A count of serve's within [low, high], its default shown in the help.
void AddCount(CLI::App& serve, const char* name, unsigned& value, const char* description, unsigned low,
              unsigned high) {
    serve.add_option(name, value, description)
        ->capture_default_str()
        ->type_name("INTEIRO")
        ->check(CLI::Range(low, high).description("de " + std::to_string(low) + " a " + std::to_string(high)));
}

// The password checks and the throttle of failed logins (TLoginChecksConfig).
void AddLoginOptions(CLI::App& serve, TServeOptions& options) {
    AddCount(serve, "--login-threads", options.LoginThreads,
             "threads que verificam senhas, à parte das que atendem as sessões abertas", 1, 64);
    AddCount(serve, "--login-free-failures", options.FreeFailures,
             "logins recusados de um login, ou de um endereço, antes que as tentativas seguintes esperem", 0, 1000);
    AddCount(serve, "--login-block-after", options.BlockAfter,
             "logins recusados depois dos quais o login ou o endereço fica bloqueado", 1, 1000);
    // The upper bounds are one day here (1440 minutes) and seven days for forgetting (10080).
    AddCount(serve, "--login-block-minutes", options.BlockMinutes,
             "minutos que um bloqueio dura depois da última falha", 1, 24 * 60);
    AddCount(serve, "--login-forget-minutes", options.ForgetMinutes,
             "minutos depois da última falha em que um login ou endereço recomeça do zero", 1, 7 * 24 * 60);
}

}  // namespace

void AddServeCommand(CLI::App& app) {
    auto options = std::make_shared<TServeOptions>();
    auto* serve =
        AddDatabaseCommand(app, "serve", "atende os clientes da tela até receber SIGINT ou SIGTERM", options->Db);
    serve->add_option("--listen", options->Listen, "o endereço em que escuta")->capture_default_str();
    serve->add_option("--port", options->Port, "a porta; 0 deixa o sistema escolher")->capture_default_str();
    serve->add_option("--time-zone", options->TimeZone, "o fuso horário de 'hoje'")
        ->capture_default_str()
        ->check(KnownTimeZone());
    AddCount(*serve, "--threads", options->Threads,
             "threads que atendem as sessões abertas, e outras tantas para as chamadas longas; "
             "0: uma por núcleo em que o processo pode rodar",
             0, 1024);
    serve
        ->add_option("--db-connections", options->DbConnections,
                     "PostgreSQL: conexões ao banco que o servidor mantém abertas no máximo; as que ficam um "
                     "minuto sem uso são fechadas (padrão: uma por thread de --threads, ao menos 2)")
        ->type_name("INTEIRO")
        ->check(CLI::Range(1u, 1024u).description("de 1 a 1024"));
    serve
        ->add_option("--packet-builders", options->ListHelpers,
                     "threads que leem as listas longas a partir da última nota enquanto a chamada as lê a partir "
                     "da primeira, iniciadas com o servidor; 0: cada chamada lê sozinha")
        ->capture_default_str()
        ->type_name("INTEIRO")
        ->check(CLI::Range(0u, 64u).description("de 0 a 64"));
    serve
        ->add_option("--reply-memory-mib", options->ReplyMemoryMib,
                     "MiB das respostas em montagem ou à espera de envio; as chamadas seguintes esperam espaço")
        ->capture_default_str()
        ->type_name("INTEIRO")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20).description("de 1 a 1048576"));
    auto* certificate = serve
                            ->add_option("--certificate", options->Certificate,
                                         "arquivo PEM do certificado TLS do servidor, seguido dos de seus emissores")
                            ->type_name("ARQUIVO");
    auto* key = serve
                    ->add_option("--private-key", options->PrivateKey,
                                 "arquivo PEM da chave privada do certificado, legível só pelo dono (0600)")
                    ->type_name("ARQUIVO");
    auto* plain = serve->add_flag("--plain-tcp", options->PlainTcp,
                                  "sem TLS: só para loopback e testes (os clientes também pedem TCP simples)");
    certificate->needs(key)->excludes(plain);
    key->needs(certificate)->excludes(plain);
    serve
        ->add_option("--max-pending", options->MaxPending,
                     "conexões que ainda não concluíram o handshake; a mais antiga sai quando chega mais uma "
                     "(padrão: um quarto do limite de descritores, no máximo 4096)")
        ->type_name("INTEIRO")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20).description("de 1 a 1048576"));
    serve
        ->add_option("--max-pending-per-address", options->MaxPendingPerAddress,
                     "o mesmo, vindas de um endereço de cliente (IPv6: uma rede /64); padrão: um oitavo do "
                     "total, ao menos 32")
        ->type_name("INTEIRO")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20).description("de 1 a 1048576"));
    serve
        ->add_option("--trusted-proxy", options->TrustedProxies,
                     "balanceador de carga (endereço, ou rede endereço/prefixo) cujas conexões começam pelo "
                     "cabeçalho do protocolo PROXY versão 2, que diz o endereço de cada cliente; repita para "
                     "vários. De qualquer outro endereço, uma conexão com esse cabeçalho é recusada")
        ->type_name("ENDEREÇO");
    AddLoginOptions(*serve, *options);
    AddCertificateFolderOption(*serve, options->CertificateFolder);
    AddCount(*serve, "--fetch-every", options->FetchEveryMinutes,
             "minutos entre as buscas na distribuição DF-e (com uma variação de até um décimo); só com certificados A1",
             60, 24 * 60);
    AddDfeOptions(*serve, options->Dfe);
    AddAllowReadableStoreFlag(*serve, options->AllowReadableStore);
    serve->callback([options] {
        CheckServeSetup(*options);
        Serve(*options);
    });
}

}  // namespace server
