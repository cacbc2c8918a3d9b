#pragma once
// A throw-away primary and its synchronous standby, each a TPostgresCluster
// in a folder of its own with its own socket: the standby made from the
// primary by pg_basebackup -R, the primary waiting for it at every commit
// (synchronous_standby_names, synchronous_commit = on), so that a commit
// acknowledged is on both. The standby looks for WAL again every 100 ms
// (wal_retrieve_retry_interval), so that a promotion after the primary's
// death does not first wait the default 5 s for it. For the tests and
// benchmarks of a primary lost and its standby promoted.
#include <memory>
#include <string>
#include <vector>

#include "TPostgresCluster.h"

class TPostgresStandbyPair {
public:
    // Throws std::runtime_error with the reason when PostgreSQL is not
    // installed or either cluster does not start.
    TPostgresStandbyPair();

    // A new, empty database, made on the primary and streamed to the standby.
    std::string CreateDatabase() const { return primary_->CreateDatabase(); }
    // libpq's multi-host URI of database: the primary's socket folder, then
    // the standby's, as an application server's setting lists them.
    std::string Uri(const std::string& database) const;

    // SIGKILL of the primary's postmaster: the machine gone, no shutdown.
    // Its backends end by themselves once they see it gone: until then, a
    // write they were given may still commit, the standby still streaming.
    void KillPrimary();
    // Waits, up to 10 s, until the last process of the primary has ended:
    // from then on nothing is written but on the standby.
    void AwaitPrimaryGone() const;
    // pg_ctl promote -w of the standby, which then takes writes.
    void Promote() const { standby_->Promote(); }

    const TPostgresCluster& Primary() const { return *primary_; }
    const TPostgresCluster& Standby() const { return *standby_; }

private:
    std::unique_ptr<TPostgresCluster> primary_;
    std::unique_ptr<TPostgresCluster> standby_;
    std::vector<int> primaryProcesses_;  // as they were when it was killed
};
