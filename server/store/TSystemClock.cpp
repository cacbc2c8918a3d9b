/*
 * Turns the system clock's instant into the local date and time of one checked zone. The
 * constructor first has the name checked by ZoneProblem, then under a lock sets it as the
 * process's TZ, and last looks up the zone that Now converts with. Now itself reads neither TZ nor
 * the shared chosenZone, so it takes no lock.
 */
#include "TSystemClock.h"

#include <date/tz.h>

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

// An empty TZDIR counts as unset.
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
    // A directory such as America, or a file under four bytes, fails the read and so is no zone.
    return file.read(magic, sizeof magic) && std::string_view(magic, 4) == "TZif";
}

// Guards chosenZone and the setting of TZ, which go together; chosenZone stays empty until the
// first clock sets it.
std::mutex zoneMutex;
std::string chosenZone;

}  // namespace

std::string TSystemClock::ZoneProblem(const std::string& zone) {
    if (WellFormedZoneName(zone) && ZoneExists(zone)) return "";
    return "fuso horário desconhecido " + Quoted(zone) + " (espera-se um nome como America/Sao_Paulo, de " +
           ZoneDirectory().string() + ")";
}

TSystemClock::TSystemClock(const std::string& zone) : zone_(zone) {
    if (const std::string problem = ZoneProblem(zone); !problem.empty()) throw EServerError(problem);
    std::lock_guard lock(zoneMutex);
    if (!chosenZone.empty() && chosenZone != zone)
        throw EServerError("time zone '" + zone + "' asked for after '" + chosenZone + "' was chosen");
    // A second clock with the same zone skips this, so TZ is written just once here.
    if (chosenZone.empty()) {
        setenv("TZ", zone.c_str(), 1);
        tzset();
        chosenZone = zone;
    }
    tz_ = date::locate_zone(zone);
}

TDateTime TSystemClock::Now() const {
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    const date::local_time<milliseconds> local = tz_->to_local(now);
    // The day is the local midnight and the rest is the time within it: 13:45:10.250 leaves 13 h,
    // 45 min, 10 s and 250 ms.
    const auto day = floor<date::days>(local);
    const date::year_month_day ymd(day);
    const date::hh_mm_ss<milliseconds> time(local - day);
    return TDateTime::Encode({static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                              static_cast<int>(static_cast<unsigned>(ymd.day())),
                              static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                              static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count())});
}

}  // namespace server
