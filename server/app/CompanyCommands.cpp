/*
 * Implements the company commands: a handler opens the database named by --db, works through
 * TStore and prints the outcome on standard output. The changing ones also write an audit line,
 * after the store call has returned, so a call that throws leaves neither an audit line nor a
 * success message. AddCompanyCommands ties the handlers to their subcommands through options
 * objects that the parser fills before the callback runs.
 */
#include <iostream>
#include <memory>

#include "CommandAudit.h"
#include "Commands.h"
#include "TextTable.h"
#include "rpc/RpcLog.h"
#include "store/DateText.h"
#include "store/TStore.h"

namespace server {

namespace {

// Shared by the five commands; a field that a command has no option for keeps its initial value,
// such as Code and Name in list-companies.
struct TCompanyOptions {
    std::string Db, Code, Name;
    TRemovalLeave Leave;
};

std::string Company(std::string_view code) { return "empresa " + Escaped(code); }

void AddCompany(const TCompanyOptions& options) {
    TStore store({options.Db, false});
    store.AddCompany({options.Code, options.Name});
    AuditCommand(Company(options.Code) + " incluída, nome " + Escaped(options.Name));
    std::cout << "empresa " << options.Code << " incluída" << std::endl;
}

void ListCompanies(const TCompanyOptions& options) {
    TStore store({options.Db, false});
    TTextTable table({"Empresa", "Nome", "IEs", "Notas"});
    for (const TCompanySummary& c : store.Companies())
        table.Add({c.Code, c.Name, std::to_string(c.StateRegistrations), std::to_string(c.Notes)});
    table.Print(std::cout, "nenhuma empresa cadastrada");
}

void ShowCompany(const TCompanyOptions& options) {
    TStore store({options.Db, false});
    const TCompanySummary company = store.Company(options.Code);
    PrintFields(std::cout,
                {{"empresa", company.Code}, {"nome", company.Name}, {"notas", std::to_string(company.Notes)}});
    TTextTable table({"IE", "Dia de fechamento", "Fechamento em vigor", "Aguardando", "Conclusões"});
    for (const TStateRegistrationSummary& ie : store.StateRegistrations(company.Code))
        table.Add({ie.Ie, std::to_string(ie.ClosingDay), FormatDate(ie.ClosingDate), std::to_string(ie.AwaitingNotes),
                   std::to_string(ie.Conclusions)});
    table.Print(std::cout, "nenhuma IE cadastrada");
}

void RenameCompany(const TCompanyOptions& options) {
    TStore store({options.Db, false});
    // The store answers with the company as it was before the change, which is where the old name
    // in both messages comes from.
    const TCompanySummary before = store.RenameCompany(options.Code, options.Name);
    AuditCommand(Company(options.Code) + " renomeada: " + Escaped(before.Name) + " -> " + Escaped(options.Name));
    std::cout << "empresa " << options.Code << " renomeada: " << before.Name << " -> " << options.Name << std::endl;
}

void RemoveCompany(const TCompanyOptions& options) {
    TStore store({options.Db, false});
    // The counts come from the removal itself rather than from an earlier query, so the messages
    // tell what was taken out, for example 'removida, com 2 IE(s) e 5 nota(s) aguardando
    // conclusão'.
    const TRemoved removed = store.RemoveCompany(options.Code, options.Leave);
    const std::string what = " removida, com " + std::to_string(removed.StateRegistrations) + " IE(s) e " +
                             std::to_string(removed.Notes) + " nota(s) aguardando conclusão";
    AuditCommand(Company(options.Code) + what);
    std::cout << "empresa " << options.Code << what << std::endl;
}

// Binds --db and --code to fields of options by reference, so options must outlive the parse. The
// command is returned so that callers can chain their own options and callback.
CLI::App* AddCodeCommand(CLI::App& app, const char* name, const char* description, TCompanyOptions& options) {
    auto* command = AddDatabaseCommand(app, name, description, options.Db);
    command->add_option("--code", options.Code, "o código da empresa, dois dígitos")->required();
    return command;
}

}  // namespace

void AddCompanyCommands(CLI::App& app) {
    // The parser writes through references into this object after the function has returned; the
    // copy of the pointer held by the callback keeps it alive until then.
    auto add = std::make_shared<TCompanyOptions>();
    AddCodeCommand(app, "add-company", "inclui uma empresa", *add)
        ->callback([add] { AddCompany(*add); })
        ->add_option("--name", add->Name, "até 40 caracteres")
        ->required();
    auto list = std::make_shared<TCompanyOptions>();
    AddDatabaseCommand(app, "list-companies", "lista as empresas", list->Db)->callback([list] {
        ListCompanies(*list);
    });
    auto show = std::make_shared<TCompanyOptions>();
    AddCodeCommand(app, "show-company", "mostra uma empresa e suas IEs", *show)->callback([show] {
        ShowCompany(*show);
    });
    auto change = std::make_shared<TCompanyOptions>();
    AddCodeCommand(app, "change-company", "renomeia uma empresa", *change)
        ->callback([change] { RenameCompany(*change); })
        ->add_option("--name", change->Name, "o nome novo, até 40 caracteres")
        ->required();
    auto remove = std::make_shared<TCompanyOptions>();
    auto* removeCommand =
        AddCodeCommand(app, "remove-company",
                       "remove uma empresa; as que têm conclusões no histórico ficam, pois o histórico nunca se apaga",
                       *remove);
    // Both flags write into Leave, which RemoveCompany passes to the store as it stands.
    removeCommand->add_flag("--with-ies", remove->Leave.StateRegistrations, "remove também as IEs da empresa");
    removeCommand->add_flag("--with-notes", remove->Leave.AwaitingNotes,
                            "remove também as notas das IEs que aguardam conclusão");
    removeCommand->callback([remove] { RemoveCompany(*remove); });
}

}  // namespace server
