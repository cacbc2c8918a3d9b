// The store when its PostgreSQL stops answering: every process of the
// cluster stopped (SIGSTOP), as a machine that still answers TCP but runs
// nothing, or a path that swallows what is sent. Calls fail as Unavailable
// after the response timeout instead of hanging, and the store serves again
// once the cluster runs on. A cluster of its own, since the test run's
// shared one would stop for every other test too.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "TPostgresCluster.h"
#include "store/EStoreError.h"
#include "store/TStore.h"

using namespace server;

namespace {

void SignalAll(const std::vector<int>& processes, int signal) {
    for (const int process : processes) ::kill(process, signal);
}

// What a call raises, and how long it took to.
struct TFailure {
    std::string What;
    TStoreFault Fault = TStoreFault::Failed;
    std::chrono::milliseconds After{};
};

template <typename TCall>
TFailure FailureOf(TCall call) {
    const auto start = std::chrono::steady_clock::now();
    TFailure failure{"(succeeded)"};
    try {
        call();
    } catch (const EStoreError& e) {
        failure = {e.what(), e.Fault()};
    }
    failure.After = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return failure;
}

}  // namespace

TEST(PostgresOutageTest, CallsToAStoppedClusterFailAsUnavailableAndTheStoreServesAgainAfter) {
    std::unique_ptr<TPostgresCluster> cluster;
    try {
        cluster = TPostgresCluster::Start();
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no PostgreSQL cluster could be started: " << e.what();
    }
    const std::string database = cluster->CreateDatabase();
    TStore store({.Db = cluster->Uri(database), .Create = true, .ResponseTimeoutMs = 1000});
    store.AddCompany({"01", "Empresa Um"});
    ASSERT_TRUE(store.HasCompanies());

    const std::vector<int> processes = cluster->Processes();
    ASSERT_GT(processes.size(), 1u) << "the postmaster and its backends";
    SignalAll(processes, SIGSTOP);
    const TFailure read = FailureOf([&] { store.HasCompanies(); });
    const TFailure write = FailureOf([&] { store.AddCompany({"02", "Empresa Dois"}); });
    SignalAll(processes, SIGCONT);

    // The pooled connection goes silent (the response timeout, 1 s here),
    // and the new one tried in its place is not made (connect_timeout, 5 s).
    std::cout << "a stopped cluster: the read failed after " << read.After.count() << " ms, the write after "
              << write.After.count() << " ms\n";
    EXPECT_EQ(read.Fault, TStoreFault::Unavailable) << read.What;
    EXPECT_NE(read.What.find("timeout expired"), std::string::npos) << read.What;
    EXPECT_EQ(write.Fault, TStoreFault::Unavailable) << write.What;

    EXPECT_NO_THROW(store.AddCompany({"02", "Empresa Dois"}));
    EXPECT_EQ(store.Companies().size(), 2u);
    cluster->DropDatabase(database);
}
