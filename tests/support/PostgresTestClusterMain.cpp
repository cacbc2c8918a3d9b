// postgres_test_cluster start|stop STATE: the test command's PostgreSQL
// cluster (TPostgresCluster.h), started before the tests that need it and
// stopped after them. When PostgreSQL is missing, start still succeeds and
// writes why into the state file, so that those tests skip saying so.
#include <fstream>
#include <iostream>
#include <string>

#include "TPostgresCluster.h"

int main(int argc, char** argv) {
    const std::string command = argc == 3 ? argv[1] : "";
    if (command != "start" && command != "stop") {
        std::cerr << "usage: postgres_test_cluster start|stop STATE-FILE\n";
        return 2;
    }
    const std::filesystem::path state = argv[2];
    TPostgresCluster::Stop(state);  // a cluster left by an interrupted run
    if (command == "stop") return 0;
    try {
        auto cluster = TPostgresCluster::Start();
        cluster->WriteState(state);
        std::cout << "PostgreSQL test cluster in " << cluster->Folder().string() << std::endl;
        cluster->KeepRunning();
    } catch (const std::exception& e) {
        std::ofstream(state) << "unavailable: " << e.what() << "\n";
        std::cout << "PostgreSQL tests will skip: " << e.what() << std::endl;
    }
    return 0;
}
