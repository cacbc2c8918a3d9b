/*
 * Finds the registered IE that a typed one means. An exact match is looked up first; failing that,
 * the company's IEs are compared one by one in their bare form. RegisteredIe narrows the list to a
 * single IE or words the reason why it can't.
 */
#include "IeComparison.h"

#include "FieldRules.h"

namespace server {

std::string IeComparisonForm(std::string_view ie) {
    std::string form;
    for (char c : ie) {
        // "110.042.490-114" becomes "110042490114" and "isento" becomes "ISENTO"; other characters
        // stay and must match.
        if (c == '.' || c == '/' || c == '-' || c == ' ' || c == '\t') continue;
        form += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return form;
}

std::vector<std::string> RegisteredIes(TStoreConnection& db, std::string_view company, std::string_view ie) {
    // An exact match wins alone, so an IE that shares its bare form with others can still be
    // chosen by writing it as registered.
    if (db.Query("SELECT 1 FROM state_registrations WHERE company = ?1 AND ie = ?2", company, ie).Step())
        return {std::string(ie)};
    const std::string form = IeComparisonForm(ie);
    std::vector<std::string> same;
    // The table holds IEs as registered, so the bare forms are compared here and not in SQL. The
    // ordering keeps the IE named in the ambiguity message the same from run to run.
    auto query = db.Query("SELECT ie FROM state_registrations WHERE company = ?1 ORDER BY ie", company);
    while (query.Step())
        if (IeComparisonForm(query.Text(0)) == form) same.emplace_back(query.Text(0));
    return same;
}

std::string RegisteredIe(TStoreConnection& db, std::string_view company, std::string_view ie, std::string& problem) {
    const auto ies = RegisteredIes(db, company, ie);
    if (ies.size() == 1) return ies.front();
    // Only when nothing matched does a second query tell an unknown company from an unknown IE. On
    // success problem is left untouched.
    if (ies.empty() && !db.Query("SELECT 1 FROM companies WHERE code = ?1", company).Step())
        problem = "a empresa " + Quoted(company) + " não está cadastrada";
    else if (ies.empty())
        problem = "a empresa " + Quoted(company) + " não tem a IE " + Quoted(ie);
    else
        problem = "a IE " + Quoted(ie) + " da empresa " + Quoted(company) +
                  " é ambígua: " + std::to_string(ies.size()) +
                  " IEs cadastradas são iguais a ela sem pontuação, a primeira " + Quoted(ies.front()) +
                  "; escreva uma delas exatamente";
    return {};
}

}  // namespace server
