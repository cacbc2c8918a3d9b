/*
 * Works out a note's limit date and days left from its company's day count and the server date
 * kept by Set.
 */
#include "TManifestationLimits.h"

TManifestationLimits& TManifestationLimits::Instance() {
    static TManifestationLimits limits;
    return limits;
}

void TManifestationLimits::Set(std::map<std::string, int, std::less<>> daysByCompany, TDateTime serverToday) {
    daysByCompany_ = std::move(daysByCompany);
    serverToday_ = serverToday.DatePart();
}

void TManifestationLimits::Clear() { daysByCompany_.clear(); }

std::optional<TNoteLimit> TManifestationLimits::NoteLimit(std::string_view company, TDateTime issued) const {
    const auto found = daysByCompany_.find(company);
    if (found == daysByCompany_.end()) return std::nullopt;
    const TDateTime limit = issued.DatePart().AddDays(found->second);
    // Issued on 1 March with 30 days, the limit is 31 March: 6 days left on 25 March, -2 on 2
    // April.
    return TNoteLimit{limit, limit.DaysSince(serverToday_)};
}
