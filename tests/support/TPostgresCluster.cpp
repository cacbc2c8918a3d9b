/*
 * Makes, starts, joins and removes a PostgreSQL server by running its command-line programs, and
 * talks to it through libpq. Start and StandbyOf first fill a data folder, by initdb or by
 * pg_basebackup, and then both go through StartServer. The cluster's folder is what the methods
 * share: data, server log and socket lie in it, and the state file passed between processes holds
 * just its path. Whether the destructor stops the server and removes the folder hangs on owned_,
 * which Attach leaves false and Stop sets.
 */
#include "TPostgresCluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "TChildProcess.h"

namespace {

const std::filesystem::path kBin = "/usr/lib/postgresql/15/bin";
constexpr int kPort = 5432;  // the socket's name only: it lies in the cluster's own folder
// The bound on a program run by RunAsOwner; pg_ctl gets the same 60 s by its own -t when it starts
// or promotes.
constexpr auto kLimit = std::chrono::seconds(60);

std::filesystem::path Data(const std::filesystem::path& folder) { return folder / "data"; }

// program run as the postgres user when this process is root, under
// launcher (TChildProcess.h Launched) when one is given.
std::string RunAsOwner(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& launcher = {}) {
    // The launcher is put on last and so stands outermost: taskset -c 3-8 runuser -u postgres --
    // pg_ctl ..., whose children inherit what it set.
    TCommandLine line = ::geteuid() == 0 ? Launched({"/usr/sbin/runuser", "-u", "postgres", "--"}, program, args)
                                         : TCommandLine{program, args};
    line = Launched(launcher, line.Program, line.Args);
    TChildProcess child(line.Program, line.Args);
    const std::optional<int> code = child.Wait(kLimit);
    // An empty code, the timeout, also compares unequal to 0, so it throws here as a failed exit
    // does.
    if (code != 0)
        throw std::runtime_error(program + " failed (exit " + (code ? std::to_string(*code) : "timeout") +
                                 "): " + child.Err() + child.Out());
    return child.Out();
}

// Looks for name as locale -a spells it, with the suffix utf8, where Launch gives initdb the form
// UTF-8.
bool HasLocale(const std::string& name) {
    TChildProcess locales("/usr/bin/locale", {"-a"});
    locales.Wait(std::chrono::seconds(10));
    return locales.Out().find(name) != std::string::npos;
}

// The folder, made by mkdtemp, given to the postgres user when we are root.
std::filesystem::path MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pm-postgres-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's, so pattern is the path from here on. The
    // folder is open to its owner alone, which is why the postgres user must own it before initdb
    // can write there.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder " + pattern);
    if (::geteuid() == 0) {
        const passwd* owner = ::getpwnam("postgres");
        if (!owner || ::chown(pattern.c_str(), owner->pw_uid, owner->pw_gid) != 0)
            throw std::runtime_error("cannot give " + pattern + " to the postgres user (is postgresql-15 installed?)");
    }
    return pattern;
}

// Called before MakeFolder, so that a machine without PostgreSQL gets a clear reason and no folder
// is made.
void RequireInstalled() {
    if (!std::filesystem::exists(kBin / "initdb"))
        throw std::runtime_error((kBin / "initdb").string() +
                                 " is missing: install postgresql-15 (scripts/install-deps.sh)");
}

struct TConnectionFree {
    // A connection that failed must be finished too, as PQconnectdb hands out an object for it all
    // the same.
    void operator()(PGconn* connection) const { PQfinish(connection); }
};

}  // namespace

std::unique_ptr<TPostgresCluster> TPostgresCluster::Start(const std::vector<std::string>& launcher,
                                                          const std::string& settings) {
    RequireInstalled();
    // The object owns the folder before the server exists: when Launch throws, the destructor
    // still removes what was made.
    std::unique_ptr<TPostgresCluster> cluster(new TPostgresCluster(MakeFolder(), true));
    cluster->Launch(launcher, settings);
    return cluster;
}

std::unique_ptr<TPostgresCluster> TPostgresCluster::StandbyOf(const TPostgresCluster& primary,
                                                              const std::string& settings) {
    RequireInstalled();
    std::unique_ptr<TPostgresCluster> standby(new TPostgresCluster(MakeFolder(), true));
    // The data folder is a copy of the primary's, so no initdb is run and the locale is the
    // primary's. -R writes the standby's signal file and its connection to the primary, and -c
    // fast spares the wait for a spread checkpoint.
    RunAsOwner((kBin / "pg_basebackup").string(),
               {"-R", "-c", "fast", "-X", "stream", "-D", Data(standby->folder_).string(), "-h", primary.Host(), "-p",
                std::to_string(kPort), "-U", "postgres"});
    standby->StartServer({}, settings);
    return standby;
}

void TPostgresCluster::Launch(const std::vector<std::string>& launcher, const std::string& settings) {
    // Without pt_BR the cluster still works, but its order is then that of code points.
    const std::string locale = HasLocale("pt_BR.utf8") ? "pt_BR.UTF-8" : "C.UTF-8";
    RunAsOwner((kBin / "initdb").string(), {"-N", "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=" + locale,
                                            "-D", Data(folder_).string()});
    StartServer(launcher, settings);
}

void TPostgresCluster::StartServer(const std::vector<std::string>& launcher, const std::string& settings) {
    // -w returns once the server takes connections. Empty listen_addresses turns TCP off, so
    // clusters may share port 5432, their sockets lying in different folders. settings come last
    // because the last -c of a name wins: synchronous_commit=on there undoes the off here.
    RunAsOwner((kBin / "pg_ctl").string(),
               {"-D", Data(folder_).string(), "-w", "-t", "60", "-s", "-l", (folder_ / "log").string(), "-o",
                "-k " + folder_.string() + " -p " + std::to_string(kPort) +
                    " -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
                    " -c max_connections=300 " +
                    settings,
                "start"},
               launcher);
}

int TPostgresCluster::Port() { return kPort; }

int TPostgresCluster::Postmaster() const {
    std::ifstream pidFile(Data(folder_) / "postmaster.pid");
    int postmaster = 0;
    // The first line of the file is the pid; with no file the read fails and the 0 stays.
    pidFile >> postmaster;
    return postmaster;
}

std::vector<int> TPostgresCluster::Processes() const {
    const int postmaster = Postmaster();
    std::vector<int> processes{postmaster};
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries of /proc that are no process have no such line, and a process may end between
        // the listing and the read: both are passed over.
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: comm may hold spaces, so read after ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        // From "4321 (postgres) S 4300 ..." this reads state S and parent 4300. Direct children of
        // the postmaster are taken, not their children.
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == postmaster)
            processes.push_back(std::stoi(entry.path().filename().string()));
    }
    return processes;
}

void TPostgresCluster::Promote() const {
    RunAsOwner((kBin / "pg_ctl").string(), {"-D", Data(folder_).string(), "-w", "-t", "60", "-s", "promote"});
}

TPostgresCluster::~TPostgresCluster() {
    if (!owned_) return;
    try {
        // An immediate stop skips the shutdown checkpoint, which would be wasted on data about to
        // be deleted. A failure must not leave the destructor, hence the catch and the error code
        // below.
        RunAsOwner((kBin / "pg_ctl").string(), {"-D", Data(folder_).string(), "-w", "-s", "-m", "immediate", "stop"});
    } catch (const std::exception&) {
        // a cluster that did not stop dies with its folder
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<TPostgresCluster> TPostgresCluster::Attach(const std::filesystem::path& stateFile) {
    std::ifstream state(stateFile);
    std::string line;
    if (!std::getline(state, line)) throw std::runtime_error("no PostgreSQL cluster state in " + stateFile.string());
    // The line may hold a reason in place of a folder; the prefix is 13 characters long, and what
    // follows becomes the exception's text.
    if (line.starts_with("unavailable: ")) throw std::runtime_error(line.substr(13));
    return std::unique_ptr<TPostgresCluster>(new TPostgresCluster(line, false));
}

void TPostgresCluster::WriteState(const std::filesystem::path& stateFile) const {
    // The temporary stream is closed at the end of the statement, so the path is written out when
    // this returns.
    std::ofstream(stateFile) << folder_.string() << "\n";
}

void TPostgresCluster::Stop(const std::filesystem::path& stateFile) {
    try {
        auto cluster = Attach(stateFile);
        // The object dies at the end of the try block, so the server is down before the state file
        // goes.
        cluster->owned_ = true;  // its destructor stops it
    } catch (const std::runtime_error&) {
        // nothing was started
    }
    std::filesystem::remove(stateFile);
}

std::string TPostgresCluster::Uri(const std::string& database) const {
    // libpq takes a host that begins with a slash as a socket's folder, and the port then just
    // completes the socket's file name.
    return "postgresql:///" + database + "?host=" + folder_.string() + "&port=" + std::to_string(kPort) +
           "&user=postgres";
}

void TPostgresCluster::Execute(const std::string& database, const std::string& sql) const { Value(database, sql); }

std::string TPostgresCluster::Value(const std::string& database, const std::string& sql) const {
    // A connection for this call alone: SET, temporary tables and other session state do not last
    // until the next one. Of several statements in sql, PQexec gives the last one's result.
    std::unique_ptr<PGconn, TConnectionFree> connection(PQconnectdb(Uri(database).c_str()));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot connect to the test cluster: " +
                                 std::string(PQerrorMessage(connection.get())));
    PGresult* result = PQexec(connection.get(), sql.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    // Error and value are copied out before PQclear, which frees the memory they point to; the
    // throw waits until after it so that the result is not leaked.
    const std::string error = PQresultErrorMessage(result);
    const std::string value = ok && PQntuples(result) > 0 && PQnfields(result) > 0 ? PQgetvalue(result, 0, 0) : "";
    PQclear(result);
    if (!ok) throw std::runtime_error(sql + ": " + error);
    return value;
}

std::string TPostgresCluster::CreateDatabase() const {
    static std::atomic<int> made = 0;
    // The pid keeps apart test programs sharing one cluster, the counter the databases of one
    // program: process 4211 makes test_4211_1, then test_4211_2.
    const std::string name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    Execute("postgres", "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'");
    return name;
}

void TPostgresCluster::DropDatabase(const std::string& name) const {
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    Execute("postgres", "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

const TPostgresCluster* TestCluster(std::string& whyNot) {
    static std::string reason;
    // Made once, at the first call, and a failure is kept as well: later calls get nullptr and the
    // same reason without a new try. An attached cluster is not owned, so the exit of this process
    // leaves it running.
    static const std::unique_ptr<TPostgresCluster> cluster = []() -> std::unique_ptr<TPostgresCluster> {
        try {
            if (const char* state = std::getenv("PM_TEST_POSTGRES")) return TPostgresCluster::Attach(state);
            return TPostgresCluster::Start();
        } catch (const std::exception& e) {
            reason = std::string("no PostgreSQL for this test: ") + e.what();
            return nullptr;
        }
    }();
    whyNot = reason;
    return cluster.get();
}
