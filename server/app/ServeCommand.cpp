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
#include "rpc/DescriptorLimit.h"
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
    std::string Certificate, PrivateKey;
    bool PlainTcp = false;
    TPendingConnections::TCaps PendingCaps;
};

// The connections waiting for their handshake may hold at most half of the
// process's descriptors: the rest serve sessions, the store and the log.
void CheckCapsFit(const TPendingConnections::TCaps& caps) {
    const std::size_t descriptors = RaiseDescriptorLimit();
    if (descriptors != 0 && caps.Total > descriptors / 2)
        throw EServerError("--max-pending " + std::to_string(caps.Total) + " is more than half of the " +
                           std::to_string(descriptors) + " descriptors this process may open");
    std::cerr << "descriptor limit " << descriptors << "; at most " << caps.Total
              << " connections before their handshake, " << caps.PerAddress << " from one address" << std::endl;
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
    CheckCapsFit(options.PendingCaps);
    TStore store({options.Db, false});
    TPasswordAuthenticator authenticator(store);
    TRdmPendencias rdm(store, clock, options.PacketBuilders);
    TRpcServerConfig config;
    config.Address = options.Listen;
    config.Port = options.Port;
    config.ReplyMemoryBytes = options.ReplyMemoryMib << 20;
    config.Tls = {options.Certificate, options.PrivateKey};
    config.PlainTcp = options.PlainTcp;
    config.PendingCaps = options.PendingCaps;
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
    auto* certificate = serve->add_option("--certificate", options->Certificate,
                                          "PEM file of the server's TLS certificate, then its issuers");
    auto* key = serve->add_option("--private-key", options->PrivateKey,
                                  "PEM file of the certificate's private key, readable by its owner alone (0600)");
    auto* plain = serve->add_flag("--plain-tcp", options->PlainTcp,
                                  "no TLS: for loopback and tests only (clients must ask for plain TCP too)");
    certificate->needs(key)->excludes(plain);
    key->needs(certificate)->excludes(plain);
    serve
        ->add_option("--max-pending", options->PendingCaps.Total,
                     "connections that have not finished their handshake; the oldest goes when one more comes")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
    serve
        ->add_option("--max-pending-per-address", options->PendingCaps.PerAddress,
                     "the same, from one client address (IPv6: one /64)")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20));
    serve->callback([options] {
        if (!options->PlainTcp && options->Certificate.empty())
            throw EServerError(
                "serve needs --certificate and --private-key for TLS, or --plain-tcp (loopback and tests)");
        Serve(*options);
    });
}

}  // namespace server
