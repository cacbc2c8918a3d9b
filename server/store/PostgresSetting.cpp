/*
 * Tells PostgreSQL settings from file names, readies them for libpq and masks passwords for
 * display. SchemeLength is the shared test: a nonzero result marks a URI and is also the offset
 * where its scheme ends, so the three public functions agree on what a URI is.
 */
#include "PostgresSetting.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <regex>

namespace server {

namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::size_t SchemeLength(std::string_view db) {
    for (const std::string_view scheme : kSchemes)
        if (db.size() >= scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), db.begin(), [](char a, char b) { return a == Lower(b); }))
            return scheme.size();
    return 0;
}

bool IsLibpqKeyword(const std::string& word) {
    bool known = false;
    // libpq allocates this list, so it has to go back through PQconninfoFree; it is null when
    // memory runs out, which the loop treats as no keywords.
    PQconninfoOption* defaults = PQconndefaults();
    for (const PQconninfoOption* option = defaults; option && option->keyword; ++option)
        known = known || word == option->keyword;
    PQconninfoFree(defaults);
    return known;
}

// The first word is one of libpq's keywords and an "=" follows it: a file
// name such as "notas=2.db" names no keyword and stays SQLite's.
bool IsKeywordValueForm(std::string_view db) {
    const auto start = db.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    const auto end = db.find_first_of(" \t=", start);
    if (end == std::string_view::npos) return false;
    const auto equals = db.find_first_not_of(" \t", end);
    return equals != std::string_view::npos && db[equals] == '=' &&
           IsLibpqKeyword(std::string(db.substr(start, end - start)));
}

}  // namespace

bool IsPostgresSetting(std::string_view db) { return SchemeLength(db) > 0 || IsKeywordValueForm(db); }

std::string PostgresConninfo(std::string_view db) {
    std::string conninfo(db);
    // Without a scheme the range is empty and the text stays unchanged. Only the scheme is
    // lowered, since names and passwords after it are case-sensitive.
    std::transform(conninfo.begin(), conninfo.begin() + SchemeLength(db), conninfo.begin(), Lower);
    return conninfo;
}

// Textual, so that it holds for a setting libpq cannot parse as well.
std::string ShownSetting(std::string_view db) {
    std::string shown(db);
    if (const std::size_t scheme = SchemeLength(db)) {
        // The search for the @ stops where the authority ends, so one in the path or parameters is
        // not taken for it. After the scheme, u:p@db/x becomes u:***@db/x.
        const std::size_t authorityEnd = std::min(shown.find_first_of("/?", scheme), shown.size());
        const std::size_t at = shown.rfind('@', authorityEnd);
        if (at != std::string::npos && at >= scheme) {
            const std::size_t colon = shown.find(':', scheme);
            if (colon < at) shown.replace(colon + 1, at - colon - 1, "***");
        }
        static const std::regex parameter(R"(([?&]password=)[^&]*)", std::regex::icase);
        return std::regex_replace(shown, parameter, "$1***");
    }
    // The quoted form is tried first, so that a value with blanks, such as 'a b', is replaced
    // whole; an unclosed quote runs to the end of the text.
    static const std::regex keyword(R"((\bpassword\s*=\s*)('(?:[^'\\]|\\.)*'?|[^\s]*))");
    return std::regex_replace(shown, keyword, "$1***");
}

}  // namespace server
