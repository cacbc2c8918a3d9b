#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <thread>

#include "Commands.h"
#include "auth/TPasswordAuthenticator.h"
#include "contract/EServerError.h"
#include "rdm/TRdmPendencias.h"
#include "rpc/TRpcServer.h"
#include "store/StoreFiles.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

unsigned MinutesOf(std::chrono::seconds time) {
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::minutes>(time).count());
}

struct TServeOptions {
    std::string Db, Listen = "127.0.0.1";
    std::uint16_t Port = 0;
    std::string TimeZone = kDefaultTimeZone;
    unsigned PacketBuilders = TRdmPendencias::kDefaultPacketBuilders;
    std::size_t ReplyMemoryMib = TRpcServerConfig{}.ReplyMemoryBytes >> 20;
    bool AllowReadableStore = false;
    unsigned LoginThreads = TLoginChecksConfig{}.Threads;
    unsigned FreeFailures = TLoginThrottleSettings{}.FreeFailures;
    unsigned BlockAfter = TLoginThrottleSettings{}.BlockAfter;
    unsigned BlockMinutes = MinutesOf(TLoginThrottleSettings{}.BlockFor);
    unsigned ForgetMinutes = MinutesOf(TLoginThrottleSettings{}.ForgetAfter);
};

TLoginChecksConfig LoginChecksOf(const TServeOptions& options) {
    if (options.ForgetMinutes < options.BlockMinutes)
        throw EServerError("--login-forget-minutes " + std::to_string(options.ForgetMinutes) +
                           " is shorter than --login-block-minutes " + std::to_string(options.BlockMinutes) +
                           ": a block would end when its failures are forgotten");
    TLoginChecksConfig checks;
    checks.Threads = options.LoginThreads;
    checks.Throttle.FreeFailures = options.FreeFailures;
    checks.Throttle.BlockAfter = options.BlockAfter;
    checks.Throttle.BlockFor = std::chrono::minutes(options.BlockMinutes);
    checks.Throttle.ForgetAfter = std::chrono::minutes(options.ForgetMinutes);
    return checks;
}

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
    if (!options.AllowReadableStore) RequirePrivateStore(options.Db);
    TStore store({options.Db, false});
    TPasswordAuthenticator authenticator(store);
    TRdmPendencias rdm(store, clock, options.PacketBuilders);
    TRpcServerConfig config;
    config.Address = options.Listen;
    config.Port = options.Port;
    config.ReplyMemoryBytes = options.ReplyMemoryMib << 20;
    config.LoginChecks = LoginChecksOf(options);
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

// A count of serve's within [low, high], its default shown in the help.
void AddCount(CLI::App& serve, const char* name, unsigned& value, const char* description, unsigned low,
              unsigned high) {
    serve.add_option(name, value, description)->capture_default_str()->check(CLI::Range(low, high));
}

// The password checks and the throttle of failed logins (TLoginChecksConfig).
void AddLoginOptions(CLI::App& serve, TServeOptions& options) {
    AddCount(serve, "--login-threads", options.LoginThreads,
             "threads that check passwords, apart from those serving open sessions", 1, 64);
    AddCount(serve, "--login-free-failures", options.FreeFailures,
             "failed logins of a login, or from an address, before further attempts wait", 0, 1000);
    AddCount(serve, "--login-block-after", options.BlockAfter,
             "failed logins after which the login or address is blocked", 1, 1000);
    AddCount(serve, "--login-block-minutes", options.BlockMinutes, "how long a block lasts after its last failure", 1,
             24 * 60);
    AddCount(serve, "--login-forget-minutes", options.ForgetMinutes,
             "how long after its last failure a login or address starts afresh", 1, 7 * 24 * 60);
}

}  // namespace

void AddServeCommand(CLI::App& app) {
    auto options = std::make_shared<TServeOptions>();
    auto* serve = AddDatabaseCommand(app, "serve", "serve the screen's clients until SIGINT or SIGTERM", options->Db);
    serve->add_option("--listen", options->Listen, "the address to listen on")->capture_default_str();
    serve->add_option("--port", options->Port, "the port; 0 lets the system pick one")->capture_default_str();
    serve->add_option("--time-zone", options->TimeZone, "the zone of 'today'")->capture_default_str();
    serve
        ->add_option("--packet-builders", options->PacketBuilders,
                     "threads that build the data packets of long lists, started with the server")
        ->capture_default_str()
        ->check(CLI::Range(1u, 64u));
    serve
        ->add_option("--reply-memory-mib", options->ReplyMemoryMib,
                     "MiB of replies being built or waiting to be sent; further calls wait for room")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
    AddLoginOptions(*serve, *options);
    AddAllowReadableStoreFlag(*serve, options->AllowReadableStore);
    serve->callback([options] { Serve(*options); });
}

}  // namespace server
