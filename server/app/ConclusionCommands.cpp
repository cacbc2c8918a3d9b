#include <iostream>
#include <memory>
#include <optional>

#include "Commands.h"
#include "TextTable.h"
#include "format/BrazilianCsv.h"
#include "store/DateText.h"
#include "store/TStore.h"

namespace server {

namespace {

struct TConclusionsOptions {
    std::string Db;
    std::optional<std::string> From, To, Company, Ie;
    bool Csv = false;
};

std::optional<TDateTime> Day(const std::string& option, const std::optional<std::string>& text) {
    return text ? std::optional(DateOption(option, *text)) : std::nullopt;
}

void PrintTable(const std::vector<TConclusionEntry>& entries) {
    TTextTable table({"Concluída em", "Operador", "Empresa", "IE", "Fechamento", "Notas", "Valor das notas"});
    for (const TConclusionEntry& e : entries)
        table.Add({FormatDateTime(e.ConcludedAt), e.Operator, e.Company + " " + e.CompanyName, e.Ie,
                   FormatDate(e.ClosingDate), std::to_string(e.Notes), TBrazilianCsvWriter::Decimal(e.NotesValue)});
    table.Print(std::cout, "nenhuma conclusão no período");
}

void PrintCsv(const std::vector<TConclusionEntry>& entries) {
    TBrazilianCsvWriter csv(std::cout);
    csv.Row({"Concluída em", "Operador", "Empresa", "Nome da empresa", "IE", "Fechamento", "Notas", "Valor das notas"});
    for (const TConclusionEntry& e : entries)
        csv.Row({TBrazilianCsvWriter::Moment(e.ConcludedAt), e.Operator, e.Company, e.CompanyName, e.Ie,
                 TBrazilianCsvWriter::Date(e.ClosingDate), std::to_string(e.Notes),
                 TBrazilianCsvWriter::Decimal(e.NotesValue)});
    std::cout.flush();
}

void ListConclusions(const TConclusionsOptions& options) {
    const TConclusionFilter filter{Day("--from", options.From), Day("--to", options.To), options.Company, options.Ie};
    TStore store({options.Db, false});
    const auto entries = store.Conclusions(filter);
    options.Csv ? PrintCsv(entries) : PrintTable(entries);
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
    list->add_flag("--csv", options->Csv,
                   "escreve CSV para planilha brasileira (';', vírgula decimal, UTF-8 com BOM) na saída padrão");
    list->callback([options] { ListConclusions(*options); });
}

}  // namespace server
