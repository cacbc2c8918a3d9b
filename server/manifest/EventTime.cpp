/*
 * Renders an instant as local time with its UTC offset, by asking the zone database for the offset
 * in force at that very instant, shifting by it and splitting the result into date and time.
 * Daylight saving is thus settled by the event's moment, not by the moment of the call.
 */
#include "EventTime.h"

#include <date/tz.h>

#include <cstdio>
#include <cstdlib>

#include "ManifestMessages.h"

namespace server {

namespace {

std::string ZoneDirectory() {
    const char* dir = std::getenv("TZDIR");
    // An empty TZDIR counts as unset. The result only serves the refusal's message here; the
    // lookup does not take it.
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

}  // namespace

std::string LocalTimestamp(std::chrono::system_clock::time_point now, const std::string& zone) {
    const date::time_zone* tz = nullptr;
    try {
        tz = date::locate_zone(zone);
    } catch (const std::exception&) {
        throw Refusal<TManifestText::UnknownTimeZone>(zone, ZoneDirectory());
    }
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    const date::sys_info info = tz->get_info(seconds);
    const auto local = date::local_seconds((seconds + info.offset).time_since_epoch());
    const auto day = std::chrono::floor<date::days>(local);
    const date::year_month_day ymd(day);
    const date::hh_mm_ss time(local - day);
    const long offsetMinutes = std::chrono::duration_cast<std::chrono::minutes>(info.offset).count();
    // The sign is printed apart, so the division works on a positive number: -210 minutes gives
    // '-', 3 and 30, "-03:30", where dividing the negative would put a sign on both parts.
    const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld%c%02ld:%02ld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()), offsetMinutes < 0 ? '-' : '+', absolute / 60,
                  absolute % 60);
    return text;
}

}  // namespace server
