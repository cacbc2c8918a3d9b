/*
 * Lists the history of conclusions, narrowed by day, company and IE, as a text table or as a
 * sheet. The parsed options become a TConclusionFilter and the store returns the matching entries.
 * They are offered first to WriteSheetOutput as a sheet; when it returns false, the text table is
 * printed instead.
 */
#include <iostream>
#include <memory>
#include <optional>

#include "Commands.h"
#include "SheetOutput.h"
#include "TextTable.h"
#include "format/BrazilianCsv.h"
#include "store/DateText.h"
#include "store/TStore.h"

namespace server {

namespace {

struct TConclusionsOptions {
    std::string Db;
    std::optional<std::string> From, To, Company, Ie;
    TSheetOutput Output;
};

// Keeps absence as absence: an option not given yields nullopt, so that end of the period is not
// set. A text that is no date makes DateOption throw, with the option's name in the message.
std::optional<TDateTime> Day(const std::string& option, const std::optional<std::string>& text) {
    return text ? std::optional(DateOption(option, *text)) : std::nullopt;
}

// Code and name share one column here for reading; the sheet keeps them in two.
void PrintTable(const std::vector<TConclusionEntry>& entries) {
    TTextTable table({"Concluída em", "Operador", "Empresa", "IE", "Fechamento", "Notas", "Valor das notas"});
    for (const TConclusionEntry& e : entries)
        table.Add({FormatDateTime(e.ConcludedAt), e.Operator, e.Company + " " + e.CompanyName, e.Ie,
                   FormatDate(e.ClosingDate), std::to_string(e.Notes), TBrazilianCsvWriter::Decimal(e.NotesValue)});
    table.Print(std::cout, "nenhuma conclusão no período");
}

TSheetTable ConclusionSheet(const std::vector<TConclusionEntry>& entries) {
    // Headings and cells are matched by position, so a column added here needs its cell at the
    // same place in the rows below.
    TSheetTable sheet{{{"Concluída em", TSheetKind::DateTime},
                       {"Operador", TSheetKind::Text},
                       {"Empresa", TSheetKind::Text},
                       {"Nome da empresa", TSheetKind::Text},
                       {"IE", TSheetKind::Text},
                       {"Fechamento", TSheetKind::Date},
                       {"Notas", TSheetKind::Integer},
                       {"Valor das notas", TSheetKind::Number}},
                      {}};
    // Dates and amounts go in as values and not as formatted text, since the column's kind
    // describes them; the count is cast to double to fit a cell.
    for (const TConclusionEntry& e : entries)
        sheet.Rows.push_back({e.ConcludedAt, e.Operator, e.Company, e.CompanyName, e.Ie, e.ClosingDate,
                              static_cast<double>(e.Notes), e.NotesValue});
    return sheet;
}

void ListConclusions(const TConclusionsOptions& options) {
    // Built before the store is opened, so a bad date ends the command without touching the
    // database.
    const TConclusionFilter filter{Day("--from", options.From), Day("--to", options.To), options.Company, options.Ie};
    TStore store({options.Db, false});
    const auto entries = store.Conclusions(filter);
    if (!WriteSheetOutput(store, ConclusionSheet(entries), options.Output, "Conclusões")) PrintTable(entries);
}

}  // namespace

void AddConclusionCommands(CLI::App& app) {
    auto options = std::make_shared<TConclusionsOptions>();
    auto* list =
        AddDatabaseCommand(app, "conclusions",
                           "o histórico de conclusões: quem concluiu, quando, empresa, IE, fechamento e quantas notas",
                           options->Db);
    list->add_option("--from", options->From, "só as concluídas neste dia ou depois, AAAA-MM-DD");
    list->add_option("--to", options->To, "só as concluídas neste dia ou antes, AAAA-MM-DD");
    AddCompanyOption(*list, "--company", options->Company, "só as desta empresa");
    list->add_option("--ie", options->Ie, "só as desta IE");
    AddSheetOutputOptions(*list, options->Output);
    list->callback([options] { ListConclusions(*options); });
}

}  // namespace server
