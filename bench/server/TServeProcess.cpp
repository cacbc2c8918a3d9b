#include "TServeProcess.h"

#include <string>
#include <thread>

namespace bench {

namespace {

using namespace std::chrono_literals;

// Never in a log line: the drainer's waits only pump the output.
const std::string NoSuchLine = "\x01";

}  // namespace

TServeProcess::TServeProcess(const std::filesystem::path& database, const TServeLaunch& launch,
                             const TServeTransport& transport) {
    TServing serving = StartServing(PM_SERVER_PROGRAM, database, 30s, transport, launch);
    child_ = std::move(serving.Process);
    port_ = serving.Port;
    drainer_ = std::thread([this] { DrainLog(); });
}

TServeProcess::~TServeProcess() {
    stopping_ = true;
    drainer_.join();
    child_->Terminate(10s);
}

void TServeProcess::DrainLog() {
    while (!stopping_) {
        child_->WaitForLine(NoSuchLine, 100ms);
        // A server that has ended makes the wait return at once; the pause
        // keeps this loop from spinning then, and is far too short for the
        // log to fill the pipe.
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace bench
