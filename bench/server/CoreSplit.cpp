#include "CoreSplit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace bench {

namespace {

TCores AllowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        throw std::runtime_error(std::string("sched_getaffinity: ") + std::strerror(errno));
    TCores cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cores.push_back(cpu);
    return cores;
}

// The next count cores of all from next on.
TCores Take(const TCores& all, std::size_t& next, std::size_t count) {
    TCores taken(all.begin() + static_cast<std::ptrdiff_t>(next),
                 all.begin() + static_cast<std::ptrdiff_t>(next + count));
    next += count;
    return taken;
}

}  // namespace

std::optional<TCoreSplit> SplitCores() {
    const TCores all = AllowedCores();
    if (all.size() < MinCoresToSplit) return std::nullopt;
    const std::size_t perServer = all.size() / 5, clients = std::max<std::size_t>(1, all.size() / 7);
    std::size_t next = 0;
    TCoreSplit split;
    for (TCores& server : split.Servers) server = Take(all, next, perServer);
    split.Postgres = Take(all, next, all.size() - next - clients);
    split.Clients = Take(all, next, clients);
    return split;
}

std::string CoreList(const TCores& cores) {
    std::string list;
    for (std::size_t i = 0; i < cores.size();) {
        std::size_t end = i;
        while (end + 1 < cores.size() && cores[end + 1] == cores[end] + 1) ++end;
        if (!list.empty()) list += ",";
        list += std::to_string(cores[i]);
        if (end > i) list += "-" + std::to_string(cores[end]);
        i = end + 1;
    }
    return list;
}

std::vector<std::string> OnCores(const TCores& cores) { return {"/usr/bin/taskset", "-c", CoreList(cores)}; }

TThreadOnCores::TThreadOnCores(const TCores& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cores) CPU_SET(cpu, &set);
    if (::sched_getaffinity(0, sizeof before_, &before_) != 0 || ::sched_setaffinity(0, sizeof set, &set) != 0)
        throw std::runtime_error("cannot pin a thread to cores " + CoreList(cores) + ": " + std::strerror(errno));
}

TThreadOnCores::~TThreadOnCores() { ::sched_setaffinity(0, sizeof before_, &before_); }

std::string Describe(const std::optional<TCoreSplit>& split) {
    if (!split)
        return "cores not split: " + std::to_string(AllowedCores().size()) + " cores, fewer than " +
               std::to_string(MinCoresToSplit) + "; the servers, PostgreSQL and the clients share them all";
    return "cores split: server 0 on " + CoreList(split->Servers[0]) + ", server 1 on " + CoreList(split->Servers[1]) +
           ", PostgreSQL on " + CoreList(split->Postgres) + ", the clients on " + CoreList(split->Clients);
}

}  // namespace bench
