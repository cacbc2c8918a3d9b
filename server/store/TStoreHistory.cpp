// The store's record of conclusions, as the admin commands read it.
#include "DateText.h"
#include "IeComparison.h"
#include "TStore.h"

namespace server {

std::vector<TConclusionEntry> TStore::Conclusions(const TConclusionFilter& filter) {
    std::vector<TConclusionEntry> entries;
    Read([&](TStoreConnection& db) {
        // The value of the notes a conclusion took, found through the
        // notes' key (company and IE) rather than a scan of every note.
        auto query = db.Query(
            "SELECT k.concluded_at, k.operator, k.company, c.name, k.ie, k.closing_date, k.notes, "
            "(SELECT coalesce(sum(n.value), 0) FROM received_notes n "
            "WHERE n.company = k.company AND n.ie = k.ie AND n.conclusion = k.id) "
            "FROM conclusions k JOIN companies c ON c.code = k.company "
            "WHERE substr(k.concluded_at, 1, 10) BETWEEN ?1 AND ?2 AND (?3 = '' OR k.company = ?3) "
            "ORDER BY k.concluded_at, k.company, k.ie",
            filter.From ? FormatDate(*filter.From) : std::string("0000-00-00"),
            filter.To ? FormatDate(*filter.To) : std::string("9999-99-99"), filter.Company.value_or(""));
        // The IE as people write it, with or without its punctuation
        // (IeComparison.h).
        const std::string ie = filter.Ie ? IeComparisonForm(*filter.Ie) : std::string();
        while (query.Step())
            if (!filter.Ie || IeComparisonForm(query.Text(4)) == ie)
                entries.push_back({StoredDateTime(query.Text(0), db.Name()), std::string(query.Text(1)),
                                   std::string(query.Text(2)), std::string(query.Text(3)), std::string(query.Text(4)),
                                   StoredDateTime(query.Text(5), db.Name()), query.Integer(6), query.Double(7)});
    });
    return entries;
}

}  // namespace server
