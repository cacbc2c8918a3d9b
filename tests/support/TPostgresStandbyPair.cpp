#include "TPostgresStandbyPair.h"

#include <signal.h>

#include <stdexcept>

namespace {

// The standby names itself by its cluster_name, which its walreceiver takes
// as application_name, the name the primary waits for.
constexpr const char* kStandbyName = "pm_standby";

}  // namespace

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

void TPostgresStandbyPair::KillPrimary() const {
    const int postmaster = primary_->Postmaster();
    if (postmaster <= 0 || ::kill(postmaster, SIGKILL) != 0)
        throw std::runtime_error("cannot kill the primary's postmaster (pid " + std::to_string(postmaster) + ")");
}
