#include "TServeProcess.h"

#include <stdexcept>
#include <string>
#include <thread>

namespace bench {

namespace {

using namespace std::chrono_literals;

const std::string ListeningPrefix = "listening on 127.0.0.1:";
// Never in a log line: the drainer's waits only pump the output.
const std::string NoSuchLine = "\x01";

}  // namespace

TServeProcess::TServeProcess(const std::filesystem::path& database)
    : child_(std::make_unique<TChildProcess>(
          PM_SERVER_PROGRAM, std::vector<std::string>{"serve", "--db", database.string(), "--port", "0"})) {
    const auto line = child_->WaitForLine(ListeningPrefix, 30s);
    if (!line)
        throw std::runtime_error("pendencias-server serve --db " + database.string() +
                                 " did not start listening: " + child_->Err());
    port_ = static_cast<std::uint16_t>(std::stoi(line->substr(line->rfind(':') + 1)));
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
