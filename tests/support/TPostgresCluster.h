#pragma once
// A throw-away PostgreSQL cluster for tests and benchmarks: initdb and pg_ctl
// of Debian's postgresql-15 into a fresh temporary folder, the server's unix
// socket in that folder, no TCP, fsync off. PostgreSQL refuses to run as
// root, so a root process runs them as the postgres system user, the owner
// of the folder. The cluster's collation is pt_BR's when that locale exists,
// so that a text compared in the database's order and not in "C" order
// shows. One cluster serves a whole test run: the test command starts it
// before the tests (the program postgres_test_cluster, a CTest fixture) and
// stops it after them; a test program run by hand starts one of its own.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TPostgresCluster {
public:
    // Starts a new cluster in a new folder under the temporary folder, its
    // server under launcher when one is given (TChildProcess.h Launched:
    // taskset -c 3-8, say, which every process of the server inherits).
    // settings: more of the server's ("-c name=value ..."), after the
    // defaults, so that they win. Throws std::runtime_error with the reason
    // when PostgreSQL is not installed or does not start.
    static std::unique_ptr<TPostgresCluster> Start(const std::vector<std::string>& launcher = {},
                                                   const std::string& settings = {});
    // A streaming standby of primary in a new folder of its own (its own
    // socket): pg_basebackup -R, then started with settings. Throws
    // std::runtime_error as Start does.
    static std::unique_ptr<TPostgresCluster> StandbyOf(const TPostgresCluster& primary, const std::string& settings);
    // A cluster started by another process, as its state file names it.
    static std::unique_ptr<TPostgresCluster> Attach(const std::filesystem::path& stateFile);
    // Stops it (when this object started it) and removes its folder.
    ~TPostgresCluster();
    TPostgresCluster(const TPostgresCluster&) = delete;
    TPostgresCluster& operator=(const TPostgresCluster&) = delete;

    // Writes what Attach reads; Stop of a state file stops the cluster it
    // names and removes the folder.
    void WriteState(const std::filesystem::path& stateFile) const;
    // The cluster outlives this object (and this process): Stop ends it.
    void KeepRunning() { owned_ = false; }
    static void Stop(const std::filesystem::path& stateFile);

    // The libpq connection URI of a database of the cluster, as the
    // superuser postgres (no password: the cluster trusts its socket).
    std::string Uri(const std::string& database) const;
    // A new, empty UTF-8 database; its name. Throws std::runtime_error.
    std::string CreateDatabase() const;
    void DropDatabase(const std::string& name) const;
    // Runs SQL as the superuser in database; throws std::runtime_error.
    void Execute(const std::string& database, const std::string& sql) const;
    // The first column of the first row SQL yields, as text (empty for
    // none or NULL); throws std::runtime_error.
    std::string Value(const std::string& database, const std::string& sql) const;

    // The folder of its socket, as a libpq host; and its port.
    std::string Host() const { return folder_.string(); }
    static int Port();
    // The postmaster's process, from postmaster.pid (0 when it is not running).
    int Postmaster() const;
    // The postmaster and its children, the backends among them.
    std::vector<int> Processes() const;
    // pg_ctl promote -w: a standby takes writes once it returns.
    void Promote() const;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    TPostgresCluster(std::filesystem::path folder, bool owned) : folder_(std::move(folder)), owned_(owned) {}
    void Launch(const std::vector<std::string>& launcher, const std::string& settings);
    void StartServer(const std::vector<std::string>& launcher, const std::string& settings);

    std::filesystem::path folder_;
    bool owned_;
};

// The cluster the tests of this process share: the one the test command
// started (PM_TEST_POSTGRES names its state file), else one started now for
// this process and stopped at its exit. nullptr when there is none, and
// why in whyNot, for GTEST_SKIP.
const TPostgresCluster* TestCluster(std::string& whyNot);
