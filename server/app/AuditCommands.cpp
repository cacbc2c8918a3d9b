/*
 * Adds the audit command, which reads the audit trail from a store and shows it on the terminal or
 * passes it to the sheet output. The option texts that CLI11 gathers become a filter of optional
 * days, the store gives the records that pass it, and AuditTable makes them one typed table.
 * WriteSheetOutput is asked first, and the table is flattened to text and printed when it returns
 * false.
 */
#include <iostream>
#include <memory>
#include <optional>

#include "AuditTable.h"
#include "Commands.h"
#include "SheetOutput.h"
#include "TextTable.h"
#include "store/DateText.h"
#include "store/TStore.h"

namespace server {

namespace {

struct TAuditOptions {
    std::string Db;
    std::optional<std::string> From, To;
    TSheetOutput Output;
};

// An option that was not given stays nullopt instead of being parsed; the option's name goes along
// with its text to DateOption.
std::optional<TDateTime> Day(const std::string& option, const std::optional<std::string>& text) {
    return text ? std::optional(DateOption(option, *text)) : std::nullopt;
}

// The cells as the terminal shows them: moments in the commands' form.
std::vector<std::string> Texts(const std::vector<TSheetCell>& cells) {
    std::vector<std::string> texts;
    for (const TSheetCell& cell : cells) {
        // A cell that holds neither a moment nor a string still adds an empty text, so that a row
        // keeps one text for each of its cells and later ones do not slide under the wrong header.
        if (const auto* moment = std::get_if<TDateTime>(&cell))
            texts.push_back(FormatDateTime(*moment));
        else if (const auto* text = std::get_if<std::string>(&cell))
            texts.push_back(*text);
        else
            texts.emplace_back();
    }
    return texts;
}

void PrintTable(const TSheetTable& sheet) {
    std::vector<std::string> headers;
    for (const TSheetColumn& column : sheet.Columns) headers.push_back(column.Title);
    TTextTable table(headers);
    for (const auto& row : sheet.Rows) table.Add(Texts(row));
    table.Print(std::cout, "nenhuma linha de auditoria no período");
}

void ListAudit(const TAuditOptions& options) {
    const TAuditFilter filter{Day("--from", options.From), Day("--to", options.To)};
    TStore store({options.Db, false});
    const TSheetTable table = AuditTable(store.AuditTrail(filter));
    if (!WriteSheetOutput(store, table, options.Output, "Auditoria")) PrintTable(table);
}

}  // namespace

void AddAuditCommands(CLI::App& app) {
    auto options = std::make_shared<TAuditOptions>();
    auto* list =
        AddDatabaseCommand(app, "audit",
                           "a trilha de auditoria guardada no banco: quando (UTC), quem, por trás de quem, o quê",
                           options->Db);
    list->add_option("--from", options->From, "só as linhas deste dia (UTC) ou depois, AAAA-MM-DD");
    list->add_option("--to", options->To, "só as linhas deste dia (UTC) ou antes, AAAA-MM-DD");
    AddSheetOutputOptions(*list, options->Output);
    // The lambda's copy of the pointer keeps the options alive after this function returns; CLI11
    // writes into them by reference while it parses.
    list->callback([options] { ListAudit(*options); });
}

}  // namespace server
