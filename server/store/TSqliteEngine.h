#pragma once
// The store in one SQLite file in WAL mode. Each read runs in a transaction
// on a connection of its own, taken from a pool (so concurrent readers never
// share one), and writes are serialised on the single write connection
// under a mutex, each in one BEGIN IMMEDIATE transaction. Other processes on
// the same file wait for its lock up to the busy timeout.
#include <filesystem>
#include <mutex>
#include <vector>

#include "TSqliteConnection.h"
#include "TStoreEngine.h"

namespace server {

class TSqliteEngine : public TStoreEngine {
public:
    explicit TSqliteEngine(const TStoreOptions& options);

    const std::string& Name() const override { return writer_->Name(); }
    void Read(const TWork& work) override;
    void Write(const TWork& work) override;
    // The page caches of the connections not reading now are emptied: each
    // reader that served a call at once keeps its cache (some 2 MB) while
    // it waits in the pool, which after a burst of concurrent calls adds up.
    void ReleaseIdleMemory() override;
    bool StagesWrites() const override { return false; }
    void StagedWrite(const TStage&, const TWork&) override;
    bool StepsInProcess() const override { return true; }
    bool HasSessionLocks() const override { return false; }
    std::unique_ptr<TSessionLock> TrySessionLock(const std::string&) override { return nullptr; }

private:
    std::unique_ptr<TSqliteConnection> Open(TSqliteConnection::TMode mode);
    std::unique_ptr<TSqliteConnection> TakeReader();
    void GiveBack(std::unique_ptr<TSqliteConnection> reader);

    std::filesystem::path file_;
    int busyTimeoutMs_;
    std::mutex writeMutex_;
    std::unique_ptr<TSqliteConnection> writer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<TSqliteConnection>> idleReaders_;
};

}  // namespace server
