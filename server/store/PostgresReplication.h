#pragma once
// What keeps the writes of a PostgreSQL store when its primary is lost: the
// primary's synchronous_standby_names and synchronous_commit, and the
// standbys that stream from it (pg_stat_replication). A server says it once
// at its start, so that whoever reads its log knows whether an acknowledged
// write is on a second machine or on one only.
#include <string>
#include <vector>

namespace server {

class TPostgresConnection;

struct TReplication {
    std::string Primary;                  // host (or socket folder) and port
    std::string SynchronousStandbyNames;  // empty: no standby is waited for
    std::string SynchronousCommit;        // on, remote_apply, remote_write, local, off
    // Each standby as "name (sync_state, state)"; empty for one whose
    // details the role may not see.
    std::vector<std::string> Standbys;
};

// Reads it on connection. Fails with EStoreError as any query does.
TReplication ReplicationOf(TPostgresConnection& connection);

// The one line the log shows.
std::string ReplicationLine(const TReplication& replication);

// The line for the database conninfo names, or the line that says why it
// could not be read: a report that never stops what asked for it.
std::string ReplicationReport(const std::string& conninfo);

}  // namespace server
