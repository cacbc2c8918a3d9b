#include "ProcessMark.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

#include "EStoreError.h"

namespace server {

namespace {

std::optional<std::string> FileText(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string BootId() {
    std::optional<std::string> id = FileText("/proc/sys/kernel/random/boot_id");
    while (id && !id->empty() && id->back() == '\n') id->pop_back();
    if (!id || id->empty()) throw EStoreError("/proc/sys/kernel/random/boot_id: the machine's boot id is not readable");
    return *id;
}

// The 22nd field of /proc/PID/stat, the process's start in clock ticks
// since boot; none once the process has ended, a zombie included (killed,
// not yet waited for by its parent). The fields are counted after the
// command's name, which may hold spaces and parentheses itself.
std::optional<std::string> StartOf(long pid) {
    const std::optional<std::string> stat = FileText("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    const std::size_t nameEnd = stat->rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(nameEnd + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 3 && field == "Z") return std::nullopt;
        if (index == 22) return field;
    }
    return std::nullopt;
}

}  // namespace

std::string ThisProcessMark() {
    const long pid = static_cast<long>(getpid());
    const std::optional<std::string> start = StartOf(pid);
    if (!start) throw EStoreError("/proc/" + std::to_string(pid) + "/stat: this process's start is not readable");
    return BootId() + " " + std::to_string(pid) + " " + *start;
}

bool MarkedProcessEnded(std::string_view mark) {
    std::istringstream fields{std::string(mark)};
    std::string boot, pidText, start, rest;
    if (!(fields >> boot >> pidText >> start) || fields >> rest) return false;
    long pid = 0;
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) return false;
    if (boot != BootId()) return false;
    return StartOf(pid) != start;
}

}  // namespace server
