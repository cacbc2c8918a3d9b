/*
 * Starts a primary and a standby copied from it, and plays the loss of the primary. The order is
 * KillPrimary, AwaitPrimaryGone, then Promote: the first notes the processes that the second waits
 * for.
 */
#include "TPostgresStandbyPair.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

// The standby names itself by its cluster_name, which its walreceiver takes
// as application_name, the name the primary waits for.
constexpr const char* kStandbyName = "pm_standby";

}  // namespace

// The standby is copied from the running primary, so primary_ must stay declared before standby_.
TPostgresStandbyPair::TPostgresStandbyPair()
    : primary_(TPostgresCluster::Start({}, std::string("-c synchronous_commit=on -c synchronous_standby_names=") +
                                               kStandbyName)),
      standby_(TPostgresCluster::StandbyOf(*primary_, std::string("-c cluster_name=") + kStandbyName +
                                                          " -c wal_retrieve_retry_interval=100ms")) {}

std::string TPostgresStandbyPair::Uri(const std::string& database) const {
    const std::string port = std::to_string(TPostgresCluster::Port());
    return "postgresql:///" + database + "?host=" + primary_->Host() + "," + standby_->Host() + "&port=" + port + "," +
           port + "&user=postgres";
}

void TPostgresStandbyPair::KillPrimary() {
    // Listed before the kill: once the postmaster is dead its children get another parent and
    // could not be found by it.
    primaryProcesses_ = primary_->Processes();
    const int postmaster = primary_->Postmaster();
    // A pid of 0 must not reach kill, which would signal this process's own group.
    if (postmaster <= 0 || ::kill(postmaster, SIGKILL) != 0)
        throw std::runtime_error("cannot kill the primary's postmaster (pid " + std::to_string(postmaster) + ")");
}

void TPostgresStandbyPair::AwaitPrimaryGone() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A zombie has ended: whoever its parent is, it reaps it in its time.
    const auto alive = [](int process) {
        std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        const auto close = line.rfind(')');
        // In "812 (postgres) Z 1 ..." the state stands two characters after the last ')'.
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    };
    // With no KillPrimary before it the list is empty, and this returns at once.
    while (std::any_of(primaryProcesses_.begin(), primaryProcesses_.end(), alive)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the killed primary's processes did not end within 10 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
