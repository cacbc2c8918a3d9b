#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "Commands.h"
#include "auth/TPasswordAuthenticator.h"
#include "rdm/TRdmPendencias.h"
#include "rpc/TRpcServer.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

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

}  // namespace

void ServeCommand(const TServeOptions& options) {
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

}  // namespace server
