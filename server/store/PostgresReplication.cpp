/*
 * Asks a PostgreSQL server for its synchronous replication settings and its streaming standbys,
 * and turns the answer into one line of text. ReplicationReport opens a connection of its own and
 * passes it through ReplicationOf to ReplicationLine; when a step raises EStoreError, the caller
 * gets a line telling so instead of the exception.
 */
#include "PostgresReplication.h"

#include "EStoreError.h"
#include "PostgresSetting.h"
#include "StoreMessages.h"
#include "TPostgresConnection.h"

namespace server {

TReplication ReplicationOf(TPostgresConnection& connection) {
    TReplication replication;
    replication.Primary = connection.Endpoint();
    auto settings =
        connection.Query("SELECT current_setting('synchronous_standby_names'), current_setting('synchronous_commit')");
    // A SELECT without FROM gives exactly one row, so a single Step is enough, and it must come
    // before Text reads the columns.
    settings.Step();
    replication.SynchronousStandbyNames = settings.Text(0);
    replication.SynchronousCommit = settings.Text(1);
    // Without pg_read_all_stats a role sees a standby's row, its columns null.
    auto standbys = connection.Query(
        "SELECT CASE WHEN sync_state IS NULL THEN '' ELSE coalesce(application_name, '') || ' (' || sync_state || "
        "', ' || state || ')' END FROM pg_stat_replication ORDER BY 1");
    while (standbys.Step()) replication.Standbys.emplace_back(standbys.Text(0));
    return replication;
}

std::string ReplicationLine(const TReplication& replication) {
    std::string standbys;
    // An empty entry is a standby whose details are hidden, and it still takes its place in the
    // list; only a list without entries leads to the no-standby text below.
    for (const std::string& standby : replication.Standbys)
        standbys += (standbys.empty() ? "" : ", ") +
                    (standby.empty() ? Message<TStoreText::ReplicationStandbyHidden>() : standby);
    if (standbys.empty()) standbys = Message<TStoreText::ReplicationNoStandby>();
    if (replication.SynchronousStandbyNames.empty())
        return Message<TStoreText::ReplicationAsynchronous>(replication.Primary, replication.SynchronousCommit,
                                                            standbys);
    return Message<TStoreText::ReplicationSynchronous>(replication.Primary, replication.SynchronousStandbyNames,
                                                       replication.SynchronousCommit, standbys);
}

std::string ReplicationReport(const std::string& conninfo) {
    try {
        TPostgresConnection connection(conninfo);
        return ReplicationLine(ReplicationOf(connection));
    } catch (const EStoreError& e) {
        // The setting passes through ShownSetting because it may hold a password and this line is
        // meant for a log.
        return Message<TStoreText::ReplicationUnknown>(ShownSetting(conninfo), e.what());
    }
}

}  // namespace server
