/*
 * Registers the subcommands that maintain the state registrations (IEs) of companies and runs them
 * against the store. An IE is addressed by company code and IE together, which AddPairCommand
 * makes required. All the commands share TIeOptions, held by a shared_ptr that the callback
 * captures, so the values outlive the registration. The runs that change something call the store
 * first, then write the audit line and the result line, so an exception from the store leaves
 * neither.
 */
#include <iostream>
#include <memory>
#include <optional>

#include "CommandAudit.h"
#include "Commands.h"
#include "EUsageError.h"
#include "TextTable.h"
#include "contract/EServerError.h"
#include "core/QuotedText.h"
#include "rpc/RpcLog.h"
#include "store/ClosingRule.h"
#include "store/Cnpj.h"
#include "store/DateText.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace server {

namespace {

// The optionals mark what was not given, which change-ie reads as "leave alone". The plain strings
// stay empty instead, and list-ies reads an empty Company as no filter.
struct TIeOptions {
    std::string Db, Company, Ie;
    std::optional<int> ClosingDay;
    std::optional<std::string> ClosingDate, NewIe, Cnpj;
    std::string TimeZone = kDefaultTimeZone;
    TRemovalLeave Leave;
};

// Names the IE in audit lines with both parts of its key, each passed through Escaped.
std::string Ie(std::string_view company, std::string_view ie) {
    return "IE " + Escaped(ie) + " da empresa " + Escaped(company);
}

void AddIe(const TIeOptions& options) {
    TStore store({options.Db, false});
    // add-ie requires --closing-day, so the 0 only stands in if this is called without it.
    const int day = options.ClosingDay.value_or(0);
    // An explicit date wins. Otherwise the date is worked out from the day of the month, today
    // included: with day 10, it is today if today is the 10th, and the 10th of the next month if
    // today is the 15th. The time zone matters only in this second case, as it decides what day
    // today is.
    const TDateTime closing = options.ClosingDate ? DateOption("a data de fechamento", *options.ClosingDate)
                                                  : FirstClosingOnOrAfter(day, TSystemClock(options.TimeZone).Today());
    store.AddStateRegistration({options.Company, options.Ie, day, closing, options.Cnpj});
    // The CNPJ is audited in its normalised form, not as typed, and left out when none was given.
    AuditCommand(store, Ie(options.Company, options.Ie) + " incluída; dia de fechamento " + std::to_string(day) +
                            ", fechamento em vigor " + FormatDate(closing) +
                            (options.Cnpj ? ", CNPJ " + Escaped(NormalizedCnpj(*options.Cnpj)) : ""));
    std::cout << "IE " << EscapedText(options.Ie) << " da empresa " << EscapedText(options.Company)
              << " incluída, fechamento em " << FormatDate(closing) << std::endl;
}

void ListIes(const TIeOptions& options) {
    TStore store({options.Db, false});
    TTextTable table({"Empresa", "IE", "Dia de fechamento", "Fechamento em vigor", "Situação", "Aguardando",
                      "Conclusões", "CNPJ"});
    // An empty company becomes nullopt, which asks for the IEs of all companies. The view points
    // into options.Company, which outlives the loop.
    const auto company = options.Company.empty() ? std::nullopt : std::optional<std::string_view>(options.Company);
    for (const TStateRegistrationSummary& ie : store.StateRegistrations(company))
        table.Add({ie.Company, ie.Ie, std::to_string(ie.ClosingDay), FormatDate(ie.ClosingDate),
                   ie.ClosingConcluded ? "concluído" : "aberto", std::to_string(ie.AwaitingNotes),
                   std::to_string(ie.Conclusions), ie.Cnpj.value_or("-")});
    table.Print(std::cout, "nenhuma IE cadastrada");
}

void ShowIe(const TIeOptions& options) {
    TStore store({options.Db, false});
    // Looked up before anything is printed, so a failure here leaves standard output empty.
    const TStateRegistrationSummary ie = store.StateRegistration(options.Company, options.Ie);
    PrintFields(
        std::cout,
        {{"empresa", ie.Company + " " + ie.CompanyName},
         {"IE", ie.Ie},
         {"dia de fechamento", std::to_string(ie.ClosingDay)},
         {"fechamento em vigor", FormatDate(ie.ClosingDate) + (ie.ClosingConcluded ? " (concluído)" : " (aberto)")},
         {"notas aguardando", std::to_string(ie.AwaitingNotes)},
         {"notas concluídas", std::to_string(ie.ConcludedNotes)},
         {"conclusões no histórico", std::to_string(ie.Conclusions)},
         {"último fechamento concluído", ie.LastConcludedClosing ? FormatDate(*ie.LastConcludedClosing) : "nenhum"},
         {"CNPJ do estabelecimento", ie.Cnpj.value_or("nenhum")}});
}

void ChangeIe(const TIeOptions& options) {
    // Filled by position: IE, closing day, closing date, CNPJ. The date starts empty because its
    // text must first be parsed, on the next line.
    TStateRegistrationChange change{options.NewIe, options.ClosingDay, std::nullopt, options.Cnpj};
    if (options.ClosingDate) change.ClosingDate = DateOption("o fechamento em vigor", *options.ClosingDate);
    // Runs before the store is opened. An empty --cnpj '' still counts as a change, since the
    // optional is then set to an empty text.
    if (!change.Ie && !change.ClosingDay && !change.ClosingDate && !change.Cnpj)
        throw EUsageError("nada a alterar: diga o que muda (--new-ie, --closing-day, --closing-date ou --cnpj)");
    TStore store({options.Db, false});
    const TStateRegistrationSummary before = store.ChangeStateRegistration(options.Company, options.Ie, change);
    // Collects only the values that differ from the earlier state: closing day 10 changed to 15
    // adds "; dia de fechamento 10 -> 15", and 10 to 10 adds nothing. An empty result selects the
    // wordings for no change below.
    std::string what;
    if (change.Ie && *change.Ie != before.Ie) what += "; IE " + Escaped(before.Ie) + " -> " + Escaped(*change.Ie);
    if (change.ClosingDay && *change.ClosingDay != before.ClosingDay)
        what +=
            "; dia de fechamento " + std::to_string(before.ClosingDay) + " -> " + std::to_string(*change.ClosingDay);
    if (change.ClosingDate && *change.ClosingDate != before.ClosingDate)
        what += "; fechamento em vigor " + FormatDate(before.ClosingDate) + " -> " + FormatDate(*change.ClosingDate);
    // The CNPJ the IE should have afterwards, in three cases: not given keeps the earlier one, so
    // no difference shows; empty means removed; anything else is normalised first, so that
    // retyping the same number with punctuation is not reported as a change.
    const std::optional<std::string> cnpj =
        !change.Cnpj ? before.Cnpj
                     : (change.Cnpj->empty() ? std::nullopt : std::optional<std::string>(NormalizedCnpj(*change.Cnpj)));
    if (cnpj != before.Cnpj)
        what += "; CNPJ " + Escaped(before.Cnpj.value_or("nenhum")) + " -> " + Escaped(cnpj.value_or("nenhum"));
    // Uses the IE the command was given, so after a correction the line still begins with the old
    // IE and shows the new one in the list of changes.
    AuditCommand(store, Ie(options.Company, options.Ie) + " alterada" + (what.empty() ? "; nada mudou" : what));
    std::cout << "IE " << EscapedText(options.Ie) << " da empresa " << EscapedText(options.Company)
              << (what.empty() ? " já estava assim" : " alterada" + what) << std::endl;
}

void RemoveIe(const TIeOptions& options) {
    TStore store({options.Db, false});
    // Leave carries the --with-notes flag to the store, and the count reported is the one it
    // returns.
    const TRemoved removed = store.RemoveStateRegistration(options.Company, options.Ie, options.Leave);
    const std::string what = " removida, com " + std::to_string(removed.Notes) + " nota(s) aguardando conclusão";
    AuditCommand(store, Ie(options.Company, options.Ie) + what);
    std::cout << "IE " << EscapedText(options.Ie) << " da empresa " << EscapedText(options.Company) << what
              << std::endl;
}

// The common start of the commands that act on one IE. It binds fields of options by reference, so
// the caller must keep the struct alive until the callback has run.
CLI::App* AddPairCommand(CLI::App& app, const char* name, const char* description, TIeOptions& options) {
    auto* command = AddDatabaseCommand(app, name, description, options.Db);
    AddCompanyOption(*command, "--company", options.Company, "o código da empresa")->required();
    command->add_option("--ie", options.Ie, "a IE, até 16 caracteres")->required();
    return command;
}

void AddAddIeCommand(CLI::App& app) {
    auto options = std::make_shared<TIeOptions>();
    auto* add = AddPairCommand(app, "add-ie", "inclui uma inscrição estadual (IE) de uma empresa", *options);
    // Required here but optional in change-ie, because a new IE needs a closing rule from the
    // start.
    add->add_option("--closing-day", options->ClosingDay, "o dia do mês em que as manifestações fecham (1 a 31)")
        ->required();
    add->add_option("--closing-date", options->ClosingDate,
                    "o fechamento em vigor, AAAA-MM-DD (padrão: o próximo dia de fechamento, hoje incluído)");
    add->add_option("--cnpj", options->Cnpj,
                    "o CNPJ do estabelecimento da IE, com ou sem pontuação (o destinatário das notas na distribuição "
                    "de DF-e)");
    add->add_option("--time-zone", options->TimeZone, "o fuso horário de 'hoje'")
        ->capture_default_str()
        ->check(KnownTimeZone());
    add->callback([options] { AddIe(*options); });
}

void AddChangeIeCommand(CLI::App& app) {
    auto options = std::make_shared<TIeOptions>();
    auto* change = AddPairCommand(
        app, "change-ie",
        "corrige a IE, muda a regra de fechamento (o dia) ou o fechamento em vigor; mudar o dia não move o "
        "fechamento em vigor, só os seguintes",
        *options);
    change->add_option("--new-ie", options->NewIe, "a IE corrigida (só de uma IE sem conclusões)");
    // Left without a default, so that ChangeIe can tell an option not given from a value.
    change->add_option("--closing-day", options->ClosingDay, "o novo dia de fechamento (1 a 31)");
    change->add_option("--closing-date", options->ClosingDate,
                       "o novo fechamento em vigor, AAAA-MM-DD, depois do último fechamento concluído");
    change->add_option("--cnpj", options->Cnpj,
                       "o CNPJ do estabelecimento, com ou sem pontuação; vazio (--cnpj '') o retira");
    change->callback([options] { ChangeIe(*options); });
}

}  // namespace

void AddIeCommands(CLI::App& app) {
    AddAddIeCommand(app);
    auto list = std::make_shared<TIeOptions>();
    auto* listCommand =
        AddDatabaseCommand(app, "list-ies", "lista as IEs, com seus fechamentos e notas aguardando", list->Db);
    // The same option as in the other commands but not required: without it, the list covers every
    // company.
    AddCompanyOption(*listCommand, "--company", list->Company, "só as IEs desta empresa");
    listCommand->callback([list] { ListIes(*list); });
    auto show = std::make_shared<TIeOptions>();
    AddPairCommand(app, "show-ie", "mostra uma IE", *show)->callback([show] { ShowIe(*show); });
    AddChangeIeCommand(app);
    auto remove = std::make_shared<TIeOptions>();
    auto* removeCommand =
        AddPairCommand(app, "remove-ie", "remove uma IE sem conclusões no histórico (o histórico nunca se apaga)",
                       *remove);
    removeCommand->add_flag("--with-notes", remove->Leave.AwaitingNotes,
                            "remove também as notas que aguardam conclusão");
    removeCommand->callback([remove] { RemoveIe(*remove); });
}

}  // namespace server
