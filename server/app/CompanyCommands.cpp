/*
 * Registers the subcommands that maintain companies and runs them against the store. Registration
 * binds a command's options to a struct held by a shared_ptr; the callback captures that pointer,
 * so the parsed values still exist when CLI11 runs it, after AddCompanyCommands has returned. Each
 * run opens its own TStore. The runs that change a company then write an audit line and a result
 * line, in that order, so an exception from the store leaves neither. The AddCompanyOption
 * overloads sit outside the unnamed namespace because other command groups call them too.
 */
#include <iostream>
#include <memory>

#include "CommandAudit.h"
#include "Commands.h"
#include "TextTable.h"
#include "contract/EServerError.h"
#include "core/QuotedText.h"
#include "rpc/RpcLog.h"
#include "store/DateText.h"
#include "store/FieldRules.h"
#include "store/TStore.h"

namespace server {

namespace {

// Shared by the add, list, show and remove commands; a command binds only the fields it has
// options for, and the others keep their defaults.
struct TCompanyOptions {
    std::string Db, Code, Name;
    int ManifestationDays = kDefaultManifestationDays;
    bool AutoCiencia = false;
    TRemovalLeave Leave;
};

// The two flags stay outside Change because a plain bool cannot tell an absent flag from a false
// one; ChangeCompany folds them into Change.AutoCiencia.
struct TChangeCompanyOptions {
    std::string Db, Code;
    TCompanyChange Change;
    bool AutoCiencia = false, NoAutoCiencia = false;
};

// Names the company in audit lines, with the code passed through Escaped; the lines on standard
// output use EscapedText instead.
std::string Company(std::string_view code) { return "empresa " + Escaped(code); }

constexpr const char* kAutoCienciaHelp =
    "envia a Ciência da Operação (210210) de cada nota nova que a distribuição trouxer só como resumo, para que "
    "venha o XML completo";

std::string Days(int days) { return std::to_string(days) + " dias"; }

void AddCompany(const TCompanyOptions& options) {
    TStore store({options.Db, false});
    store.AddCompany({options.Code, options.Name, options.ManifestationDays, options.AutoCiencia});
    AuditCommand(store, Company(options.Code) + " incluída, nome " + Escaped(options.Name) +
                            ", prazo de manifestação " + Days(options.ManifestationDays) + ", Ciência automática " +
                            YesNo(options.AutoCiencia));
    std::cout << "empresa " << EscapedText(options.Code) << " incluída" << std::endl;
}

void ListCompanies(const TCompanyOptions& options) {
    TStore store({options.Db, false});
    TTextTable table({"Empresa", "Nome", "Prazo de manifestação", "IEs", "Notas"});
    for (const TCompanySummary& c : store.Companies())
        table.Add({c.Code, c.Name, Days(c.ManifestationDays), std::to_string(c.StateRegistrations),
                   std::to_string(c.Notes)});
    table.Print(std::cout, "nenhuma empresa cadastrada");
}

void ShowCompany(const TCompanyOptions& options) {
    TStore store({options.Db, false});
    // Read before the first print, so a lookup that throws leaves standard output empty.
    const TCompanySummary company = store.Company(options.Code);
    PrintFields(std::cout, {{"empresa", company.Code},
                            {"nome", company.Name},
                            {"prazo de manifestação", Days(company.ManifestationDays)},
                            {"Ciência automática", YesNo(company.AutoCiencia)},
                            {"notas", std::to_string(company.Notes)}});
    TTextTable table({"IE", "Dia de fechamento", "Fechamento em vigor", "Aguardando", "Conclusões"});
    for (const TStateRegistrationSummary& ie : store.StateRegistrations(company.Code))
        table.Add({ie.Ie, std::to_string(ie.ClosingDay), FormatDate(ie.ClosingDate), std::to_string(ie.AwaitingNotes),
                   std::to_string(ie.Conclusions)});
    table.Print(std::cout, "nenhuma IE cadastrada");
}

void ChangeCompany(const TChangeCompanyOptions& options) {
    // options is const, so the result of the flags goes into a copy.
    TCompanyChange change = options.Change;
    // With neither flag the optional stays empty and the setting is left alone. With
    // --no-auto-ciencia, options.AutoCiencia is still false, and that false is what gets assigned;
    // the parser refuses both flags together.
    if (options.AutoCiencia || options.NoAutoCiencia) change.AutoCiencia = options.AutoCiencia;
    // Tested before the store is opened, so a command that asks for nothing does not touch the
    // database.
    if (!change.Name && !change.ManifestationDays && !change.AutoCiencia)
        throw EServerError(
            "nada a alterar: diga o que muda (--name, --manifestation-days, --auto-ciencia ou "
            "--no-auto-ciencia)");
    TStore store({options.Db, false});
    // The returned summary is taken as the state before the change; the differences reported below
    // come from comparing it with what was asked.
    const TCompanySummary before = store.ChangeCompany(options.Code, change);
    // Gathers a part for each value that really differs: a limit going from 90 to 120 adds ";
    // prazo de manifestação 90 -> 120 dias", while asking for the 90 already there adds nothing.
    // If it ends up empty, the audit line says "nada mudou" and the output "já estava assim".
    std::string what;
    if (change.Name && *change.Name != before.Name)
        what += "; nome " + Escaped(before.Name) + " -> " + Escaped(*change.Name);
    if (change.ManifestationDays && *change.ManifestationDays != before.ManifestationDays)
        what += "; prazo de manifestação " + std::to_string(before.ManifestationDays) + " -> " +
                Days(*change.ManifestationDays);
    if (change.AutoCiencia && *change.AutoCiencia != before.AutoCiencia)
        what += std::string("; Ciência automática ") + YesNo(before.AutoCiencia) + " -> " + YesNo(*change.AutoCiencia);
    AuditCommand(store, Company(options.Code) + " alterada" + (what.empty() ? "; nada mudou" : what));
    std::cout << "empresa " << EscapedText(options.Code) << (what.empty() ? " já estava assim" : " alterada" + what)
              << std::endl;
}

// The company's limit for the conclusive manifestation of a note.
template <class T>
CLI::Option* AddManifestationDays(CLI::App& command, T& days) {
    // T is int for add-company, where a default stands in for a missing option, and an optional
    // for change-company, where a missing option must stay distinguishable from a value.
    return command.add_option("--manifestation-days", days,
                              "o prazo da empresa para a manifestação conclusiva de uma nota, em dias desde a "
                              "autorização (1 a 365)");
}

void RemoveCompany(const TCompanyOptions& options) {
    TStore store({options.Db, false});
    // Leave carries the --with-ies and --with-notes flags to the store; the counts reported are
    // the ones it returns.
    const TRemoved removed = store.RemoveCompany(options.Code, options.Leave);
    // Starts with a space because it is appended to the company's name in both the audit line and
    // the output.
    const std::string what = " removida, com " + std::to_string(removed.StateRegistrations) + " IE(s) e " +
                             std::to_string(removed.Notes) + " nota(s) aguardando conclusão";
    AuditCommand(store, Company(options.Code) + what);
    std::cout << "empresa " << EscapedText(options.Code) << what << std::endl;
}

// The common start of the commands that act on one company. db and code are bound by reference, so
// they must outlive the parse; the callers pass fields of a struct that their callback keeps
// alive.
CLI::App* AddCodeCommand(CLI::App& app, const char* name, const char* description, std::string& db, std::string& code) {
    auto* command = AddDatabaseCommand(app, name, description, db);
    AddCompanyOption(*command, "--code", code, "o código da empresa, dois dígitos")->required();
    return command;
}

}  // namespace

// transform rewrites the text before CLI11 stores it, so a callback sees only the form
// CompanyCodeForm returns. When the option is not given, code keeps the value it had.
CLI::Option* AddCompanyOption(CLI::App& command, const char* name, std::string& code, const char* description) {
    return command.add_option(name, code, description)->transform([](std::string text) {
        return CompanyCodeForm(text);
    });
}

// The same rewriting for a target that must show absence: code stays nullopt when the option is
// not given, as the filter of the conclusions command needs.
CLI::Option* AddCompanyOption(CLI::App& command, const char* name, std::optional<std::string>& code,
                              const char* description) {
    return command.add_option(name, code, description)->transform([](std::string text) {
        return CompanyCodeForm(text);
    });
}

void AddCompanyCommands(CLI::App& app) {
    auto add = std::make_shared<TCompanyOptions>();
    auto* addCommand = AddCodeCommand(app, "add-company", "inclui uma empresa", add->Db, add->Code);
    // This only registers the function. It runs after the parse, so the options added below it are
    // filled in by then.
    addCommand->callback([add] { AddCompany(*add); });
    addCommand->add_option("--name", add->Name, "até 40 caracteres")->required();
    // capture_default_str copies the field's present value into the help, so the struct must
    // already hold its default here.
    AddManifestationDays(*addCommand, add->ManifestationDays)->capture_default_str();
    addCommand->add_flag("--auto-ciencia", add->AutoCiencia, kAutoCienciaHelp);
    auto list = std::make_shared<TCompanyOptions>();
    AddDatabaseCommand(app, "list-companies", "lista as empresas", list->Db)->callback([list] {
        ListCompanies(*list);
    });
    auto show = std::make_shared<TCompanyOptions>();
    AddCodeCommand(app, "show-company", "mostra uma empresa e suas IEs", show->Db, show->Code)->callback([show] {
        ShowCompany(*show);
    });
    auto change = std::make_shared<TChangeCompanyOptions>();
    auto* changeCommand = AddCodeCommand(app, "change-company",
                                         "renomeia uma empresa, muda seu prazo de manifestação ou a Ciência automática",
                                         change->Db, change->Code);
    changeCommand->add_option("--name", change->Change.Name, "o nome novo, até 40 caracteres");
    AddManifestationDays(*changeCommand, change->Change.ManifestationDays);
    auto* on = changeCommand->add_flag("--auto-ciencia", change->AutoCiencia, kAutoCienciaHelp);
    changeCommand->add_flag("--no-auto-ciencia", change->NoAutoCiencia, "deixa de enviar a Ciência automática")
        ->excludes(on);
    changeCommand->callback([change] { ChangeCompany(*change); });
    auto remove = std::make_shared<TCompanyOptions>();
    auto* removeCommand =
        AddCodeCommand(app, "remove-company",
                       "remove uma empresa; as que têm conclusões no histórico ficam, pois o histórico nunca se apaga",
                       remove->Db, remove->Code);
    removeCommand->add_flag("--with-ies", remove->Leave.StateRegistrations, "remove também as IEs da empresa");
    removeCommand->add_flag("--with-notes", remove->Leave.AwaitingNotes,
                            "remove também as notas das IEs que aguardam conclusão");
    removeCommand->callback([remove] { RemoveCompany(*remove); });
}

}  // namespace server
