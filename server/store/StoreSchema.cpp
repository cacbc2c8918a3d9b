/*
 * Compares the names in the database's own catalogue with the expected tables, columns and
 * indexes, and turns every gap into one error. The check first gathers all the missing parts, then
 * throws once if there are any. The catalogue queries come from the caller, so the comparison is
 * the same for either engine. Only absences count: extra tables or columns pass, and column types
 * are not compared.
 */
#include "StoreSchema.h"

#include <set>
#include <sstream>

#include "EStoreError.h"
#include "TStoreConnection.h"

namespace server {

namespace {

std::set<std::string, std::less<>> ColumnsOf(TStoreConnection& connection, const TSchemaCatalogue& catalogue,
                                             std::string_view table) {
    // The set owns its strings, so the names outlast the query's rows.
    std::set<std::string, std::less<>> columns;
    auto query = connection.Query(std::string(catalogue.ColumnsOf), table);
    while (query.Step()) columns.emplace(query.Text(0));
    return columns;
}

// With only name found in settings, whose list is "name value", this adds "a coluna value da
// tabela settings".
void AddMissingColumns(const std::set<std::string, std::less<>>& found, const TExpectedTable& table,
                       std::vector<std::string>& missing) {
    std::istringstream expected{std::string(table.Columns)};
    for (std::string column; expected >> column;)
        if (!found.contains(column)) missing.push_back("a coluna " + column + " da tabela " + std::string(table.Name));
}

}  // namespace

std::vector<std::string> MissingSchemaParts(TStoreConnection& connection, const TSchemaCatalogue& catalogue) {
    std::vector<std::string> missing;
    for (const TExpectedTable& table : kExpectedTables) {
        const auto found = ColumnsOf(connection, catalogue, table.Name);
        // No columns means no table: it is reported once, not again for each of its columns.
        if (found.empty())
            missing.push_back("a tabela " + std::string(table.Name));
        else
            AddMissingColumns(found, table, missing);
    }
    for (const TExpectedIndex& index : kExpectedIndexes) {
        auto query = connection.Query(std::string(catalogue.IndexOn), index.Name);
        // An index of the right name on another table counts as missing too; the text is read only
        // once a row has come.
        if (!query.Step() || query.Text(0) != index.Table)
            missing.push_back("o índice " + std::string(index.Name) + " da tabela " + std::string(index.Table));
    }
    return missing;
}

void CheckSchemaIsWhole(TStoreConnection& connection, const TSchemaCatalogue& catalogue) {
    const std::vector<std::string> missing = MissingSchemaParts(connection, catalogue);
    if (missing.empty()) return;
    std::string parts;
    for (const std::string& part : missing) parts += (parts.empty() ? "" : ", ") + part;
    throw EStoreError("o banco de dados " + connection.Name() +
                          " está danificado: está na versão do esquema deste programa, mas lhe falta " + parts +
                          " (foi alterado por fora; restaure-o de uma cópia de segurança ou avise o suporte)",
                      TStoreFault::Damaged);
}

}  // namespace server
