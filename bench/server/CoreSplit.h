#pragma once
// The machine's cores split among the processes of a scale-out benchmark, so
// that one machine stands for several: each server on cores of its own (as
// a machine of its own would be), PostgreSQL on its own, the clients on the
// rest. Without the split every process runs on every core, and a second
// server has no cores to add that the first and the database are not using
// already.
#include <sched.h>

#include <optional>
#include <string>
#include <vector>

namespace bench {

using TCores = std::vector<int>;

struct TCoreSplit {
    TCores Servers[2];
    TCores Postgres;
    TCores Clients;
};

// The split of the cores this process may run on (as nproc counts them):
// a fifth to each server, a seventh (at least one) to the clients, the rest
// to PostgreSQL; on 15 cores 3, 3, 7 and 2. nullopt below MinCoresToSplit,
// where a server's share would leave PostgreSQL or the clients next to none.
std::optional<TCoreSplit> SplitCores();
constexpr int MinCoresToSplit = 8;

// "0-2,5": taskset's list of cores.
std::string CoreList(const TCores& cores);
// The command that runs a program on cores, its processes inheriting them.
std::vector<std::string> OnCores(const TCores& cores);
// The calling thread on cores (and the threads it starts meanwhile) for the
// object's life, then back on the cores it had: a benchmark's thread may be
// the program's main thread, which runs the next benchmark too.
class TThreadOnCores {
public:
    // Throws std::runtime_error naming the cores when the system refuses.
    explicit TThreadOnCores(const TCores& cores);
    ~TThreadOnCores();
    TThreadOnCores(const TThreadOnCores&) = delete;
    TThreadOnCores& operator=(const TThreadOnCores&) = delete;

private:
    cpu_set_t before_;
};
// One line for the bench's output: who runs where, or why nothing is pinned.
std::string Describe(const std::optional<TCoreSplit>& split);

}  // namespace bench
