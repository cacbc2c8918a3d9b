#include <iostream>
#include <memory>
#include <optional>

#include "AuditTable.h"
#include "Commands.h"
#include "TextTable.h"
#include "format/BrazilianCsv.h"
#include "store/DateText.h"
#include "store/TStore.h"

namespace server {

namespace {

struct TAuditOptions {
    std::string Db;
    std::optional<std::string> From, To;
    bool Csv = false;
};

std::optional<TDateTime> Day(const std::string& option, const std::optional<std::string>& text) {
    return text ? std::optional(DateOption(option, *text)) : std::nullopt;
}

std::vector<std::string> Texts(const std::vector<TTableCell>& cells, std::string (*moment)(TDateTime)) {
    std::vector<std::string> texts;
    for (const TTableCell& cell : cells) texts.push_back(cell.Moment ? moment(*cell.Moment) : cell.Text);
    return texts;
}

void PrintTable(const TTableModel& model) {
    TTextTable table(model.Headers);
    for (const auto& row : model.Rows) table.Add(Texts(row, FormatDateTime));
    table.Print(std::cout, "nenhuma linha de auditoria no período");
}

void PrintCsv(const TTableModel& model) {
    TBrazilianCsvWriter csv(std::cout);
    csv.Row(model.Headers);
    for (const auto& row : model.Rows) csv.Row(Texts(row, TBrazilianCsvWriter::Moment));
    std::cout.flush();
}

void ListAudit(const TAuditOptions& options) {
    const TAuditFilter filter{Day("--from", options.From), Day("--to", options.To)};
    TStore store({options.Db, false});
    const TTableModel model = AuditTable(store.AuditTrail(filter));
    options.Csv ? PrintCsv(model) : PrintTable(model);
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
    list->add_flag("--csv", options->Csv,
                   "escreve CSV para planilha brasileira (';', vírgula decimal, UTF-8 com BOM) na saída padrão");
    list->callback([options] { ListAudit(*options); });
}

}  // namespace server
