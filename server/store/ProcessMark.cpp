#include "ProcessMark.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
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

std::string FirstLine(const std::string& path) {
    std::optional<std::string> text = FileText(path);
    if (!text) return "";
    return text->substr(0, text->find('\n'));
}

std::string MachineId() {
    const std::string id = FirstLine("/etc/machine-id");
    return id.empty() || id.find(' ') != std::string::npos ? "-" : id;
}

std::string BootId() {
    const std::string id = FirstLine("/proc/sys/kernel/random/boot_id");
    if (id.empty()) throw EStoreError("/proc/sys/kernel/random/boot_id: the machine's boot id is not readable");
    return id;
}

std::string PidNamespace() {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink("/proc/self/ns/pid", error).string();
    if (error || target.empty())
        throw EStoreError("/proc/self/ns/pid: this process's namespace is not readable: " + error.message());
    return target;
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
    return MachineId() + " " + BootId() + " " + PidNamespace() + " " + std::to_string(pid) + " " + *start;
}

bool MarkedProcessEnded(std::string_view mark) {
    std::istringstream fields{std::string(mark)};
    std::string machine, boot, space, pidText, start, rest;
    if (!(fields >> machine >> boot >> space >> pidText >> start) || fields >> rest) return false;
    long pid = 0;
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) return false;
    // Without a machine's id, the boot id alone says that it is this
    // machine, and only while it has not restarted.
    if (machine != MachineId()) return false;
    if (boot != BootId()) return machine != "-";
    if (space != PidNamespace()) return false;
    return StartOf(pid) != start;
}

}  // namespace server
