#include "IeComparison.h"

namespace server {

std::string IeComparisonForm(std::string_view ie) {
    std::string form;
    for (char c : ie) {
        if (c == '.' || c == '/' || c == '-' || c == ' ' || c == '\t') continue;
        form += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return form;
}

std::vector<std::string> RegisteredIes(TSqliteConnection& db, std::string_view company, std::string_view ie) {
    if (db.Query("SELECT 1 FROM state_registrations WHERE company = ?1 AND ie = ?2", company, ie).Step())
        return {std::string(ie)};
    const std::string form = IeComparisonForm(ie);
    std::vector<std::string> same;
    auto query = db.Query("SELECT ie FROM state_registrations WHERE company = ?1 ORDER BY ie", company);
    while (query.Step())
        if (IeComparisonForm(query.Text(0)) == form) same.emplace_back(query.Text(0));
    return same;
}

}  // namespace server
