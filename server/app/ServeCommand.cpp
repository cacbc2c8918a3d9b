#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <thread>

#include "Commands.h"
#include "auth/TPasswordAuthenticator.h"
#include "rdm/TRdmPendencias.h"
#include "rpc/TRpcServer.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

struct TServeOptions {
    std::string Db, Listen = "127.0.0.1";
    std::uint16_t Port = 0;
    std::string TimeZone = kDefaultTimeZone;
    unsigned PacketBuilders = TRdmPendencias::kDefaultPacketBuilders;
    std::size_t ReplyMemoryMib = TRpcServerConfig{}.ReplyMemoryBytes >> 20;
};

// SIGINT and SIGTERM blocked in every thread (threads inherit the mask), so
// that only the thread waiting for them receives them.
sigset_t BlockStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // A client that goes away mid-reply must not end the server.
    signal(SIGPIPE, SIG_IGN);
    return stop;
}

void Serve(const TServeOptions& options) {
    // The zone is process-wide: chosen before any thread starts.
    const TSystemClock clock(options.TimeZone);
    const sigset_t stop = BlockStopSignals();
    TStore store({options.Db, false});
    TPasswordAuthenticator authenticator(store);
    TRdmPendencias rdm(store, clock, options.PacketBuilders);
    TRpcServerConfig config;
    config.Address = options.Listen;
    config.Port = options.Port;
    config.ReplyMemoryBytes = options.ReplyMemoryMib << 20;
    TRpcServer rpc(config, authenticator, {&rdm});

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
        throw;
    }
    stopper.join();
}

}  // namespace

void AddServeCommand(CLI::App& app) {
    auto options = std::make_shared<TServeOptions>();
    auto* serve =
        AddDatabaseCommand(app, "serve", "atende os clientes da tela até receber SIGINT ou SIGTERM", options->Db);
    serve->add_option("--listen", options->Listen, "o endereço em que escuta")->capture_default_str();
    serve->add_option("--port", options->Port, "a porta; 0 deixa o sistema escolher")->capture_default_str();
    serve->add_option("--time-zone", options->TimeZone, "o fuso horário de 'hoje'")->capture_default_str();
    serve
        ->add_option("--packet-builders", options->PacketBuilders,
                     "threads que montam os pacotes de dados das listas longas, iniciadas com o servidor")
        ->capture_default_str()
        ->type_name("INTEIRO")
        ->check(CLI::Range(1u, 64u).description("de 1 a 64"));
    serve
        ->add_option("--reply-memory-mib", options->ReplyMemoryMib,
                     "MiB das respostas em montagem ou à espera de envio; as chamadas seguintes esperam espaço")
        ->capture_default_str()
        ->type_name("INTEIRO")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20).description("de 1 a 1048576"));
    serve->callback([options] { Serve(*options); });
}

}  // namespace server
