#pragma once
// Each company's limit for the conclusive manifestation of a note, in days
// from the note's authorisation (its issue date stands for it), as the
// server's overview of the due closings last gave them, with the server's
// date of that overview, from which the days left count. The host fills it
// whenever it reads the overview; the screens' hints and counts read it. One
// instance per process, like the session.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/TDateTime.h"

// A note's limit: the date and the days from the server's today to it
// (negative once it has passed).
struct TNoteLimit {
    TDateTime Date;
    std::int64_t DaysLeft = 0;
};

class TManifestationLimits {
public:
    static TManifestationLimits& Instance();

    TManifestationLimits(const TManifestationLimits&) = delete;
    TManifestationLimits& operator=(const TManifestationLimits&) = delete;

    // Replaces every limit.
    void Set(std::map<std::string, int, std::less<>> daysByCompany, TDateTime serverToday);
    void Clear();

    // The limit of a note of company issued at issued; none while the
    // company's limit is unknown.
    std::optional<TNoteLimit> NoteLimit(std::string_view company, TDateTime issued) const;

private:
    TManifestationLimits() = default;

    std::map<std::string, int, std::less<>> daysByCompany_;
    TDateTime serverToday_;
};
