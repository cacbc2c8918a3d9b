#include "TSystemClock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "FieldRules.h"
#include "contract/EServerError.h"

namespace server {

namespace {

std::filesystem::path ZoneDirectory() {
    const char* dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

// A name of the zone database: letters, digits and "/_+-", no ".." and not
// absolute, so it cannot point the C library at an arbitrary file.
bool WellFormedZoneName(const std::string& zone) {
    if (zone.empty() || zone.front() == '/' || zone.find("..") != std::string::npos) return false;
    for (char c : zone)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '_' && c != '+' && c != '-') return false;
    return true;
}

// glibc falls back to UTC, silently, for a zone it cannot find.
bool ZoneExists(const std::string& zone) {
    std::ifstream file(ZoneDirectory() / zone, std::ios::binary);
    char magic[4] = {};
    return file.read(magic, sizeof magic) && std::string_view(magic, 4) == "TZif";
}

std::mutex zoneMutex;
std::string chosenZone;

}  // namespace

TSystemClock::TSystemClock(const std::string& zone) : zone_(zone) {
    if (!WellFormedZoneName(zone) || !ZoneExists(zone))
        throw EServerError("fuso horário desconhecido " + Quoted(zone) +
                           " (espera-se um nome como America/Sao_Paulo, de " + ZoneDirectory().string() + ")");
    std::lock_guard lock(zoneMutex);
    if (!chosenZone.empty() && chosenZone != zone)
        throw EServerError("time zone '" + zone + "' asked for after '" + chosenZone + "' was chosen");
    if (chosenZone.empty()) {
        setenv("TZ", zone.c_str(), 1);
        tzset();
        chosenZone = zone;
    }
}

TDateTime TSystemClock::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return TDateTime::Encode({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              std::min(local.tm_sec, 59), static_cast<int>(ms < 0 ? 0 : ms)});
}

}  // namespace server
