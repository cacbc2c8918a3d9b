/*
 * Scans a process's status text line by line for two sizes and converts them from kB to MiB.
 */
#include "ProcessMemory.h"

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

// "VmRSS:\t  123456 kB" -> 123456 / 1024.
std::optional<double> MiBOf(const std::string& line, const std::string& name) {
    if (line.rfind(name + ":", 0) != 0) return std::nullopt;
    // stod skips the tab and spaces before the number and stops at " kB".
    return std::stod(line.substr(name.size() + 1)) / 1024.0;
}

}  // namespace

TProcessMemory MemoryOf(pid_t pid) {
    const std::string file = "/proc/" + std::to_string(pid) + "/status";
    std::ifstream status(file);
    std::optional<double> resident, peak;
    for (std::string line; std::getline(status, line);) {
        if (auto value = MiBOf(line, "VmRSS")) resident = value;
        if (auto value = MiBOf(line, "VmHWM")) peak = value;
    }
    // A file that did not open yields no lines, so it ends here too.
    if (!resident || !peak) throw std::runtime_error("no VmRSS and VmHWM in " + file);
    return {*resident, *peak};
}

}  // namespace bench
