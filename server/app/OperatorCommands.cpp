/*
 * Registers the commands that add, list, show, change and remove operators, and runs them against
 * the store. Each command has its own options object, which parsing fills and the callback passes
 * to the function that does the work. Those that modify an operator call the store first, then
 * write the audit entry, then confirm on stdout, so a change that throws is neither audited nor
 * confirmed. Where a new password is needed, the checks that can fail without one come before it
 * is asked for.
 */
#include <iostream>
#include <memory>

#include "CommandAudit.h"
#include "Commands.h"
#include "EUsageError.h"
#include "TextTable.h"
#include "admin/PasswordInput.h"
#include "auth/PasswordHashing.h"
#include "contract/EServerError.h"
#include "core/QuotedText.h"
#include "rpc/RpcLog.h"
#include "store/FieldRules.h"
#include "store/TStore.h"

namespace server {

namespace {

// The rights start as false, so an operator added without flags can log in to nothing more than
// what was granted: each right has to be named.
struct TAddOperatorOptions {
    std::string Db, Login;
    bool MayOpen = false, MayConclude = false, MayManifest = false;
};

struct TOperatorOptions {
    std::string Db, Login;
};

// A right or state set by one flag, cleared by another, unchanged when
// neither is given.
struct TSwitch {
    std::string OnName, OffName;
    bool On = false, Off = false;

    // Three outcomes: the first flag alone gives true, the second alone gives false, and neither
    // gives no value, which stands for "leave as it is". Both together throw, naming the two flags
    // by the names that AddSwitch stored.
    std::optional<bool> Given() const {
        if (On && Off) throw EUsageError(OnName + " e " + OffName + " não podem ser usados juntos");
        return On ? std::optional(true) : Off ? std::optional(false) : std::nullopt;
    }
};

// The switches need three states because a change must tell "take the right away" from "not
// mentioned". The plain flags of TAddOperatorOptions cannot do that.
struct TChangeOperatorOptions {
    std::string Db, Login;
    TSwitch MayOpen, MayConclude, Enabled, MayManifest;
    bool ResetPassword = false;
};

void AddOperator(const TAddOperatorOptions& options) {
    CheckText("login", options.Login, kLoginMax);
    TStore store({options.Db, false});
    // Asked before the password, so that nobody types one for a login that is already taken.
    if (store.FindOperator(options.Login)) throw EServerError("o operador " + Quoted(options.Login) + " já existe");
    const std::string password = ReadNewPassword(options.Login);
    // The hash uses the iteration count held by the store, so the store has to be open by now. The
    // braces fill the record by position; MayManifest is set by name on the next line, before the
    // record is stored.
    TOperatorRecord record{options.Login, HashPassword(password, store.PasswordIterations()), options.MayOpen,
                           options.MayConclude};
    record.MayManifest = options.MayManifest;
    store.AddOperator(record);
    AuditCommand(store, "operador " + Escaped(options.Login) + " incluído; pode abrir a tela: " +
                            YesNo(options.MayOpen) + ", pode concluir: " + YesNo(options.MayConclude) +
                            ", pode manifestar: " + YesNo(options.MayManifest));
    std::cout << "operador " << EscapedText(options.Login) << " incluído" << std::endl;
    // A warning, not a failure: the operator has already been added. It goes to stderr, which
    // leaves only the confirmation on stdout.
    if (!options.MayOpen)
        std::cerr << "aviso: o operador " << options.Login
                  << " não tem o direito de abrir a tela e não a verá; dê-lhe o direito com: pendencias-server "
                     "change-operator --db "
                  << options.Db << " --login " << EscapedText(options.Login) << " --may-open" << std::endl;
}

void ListOperators(const TOperatorOptions& options) {
    TStore store({options.Db, false});
    TTextTable table({"Login", "Abre a tela", "Conclui", "Manifesta", "Ativo", "Conclusões"});
    for (const TOperatorSummary& op : store.Operators())
        table.Add({op.Login, YesNo(op.MayOpenScreen), YesNo(op.MayConclude), YesNo(op.MayManifest), YesNo(op.Enabled),
                   std::to_string(op.Conclusions)});
    table.Print(std::cout, "nenhum operador cadastrado");
}

void ShowOperator(const TOperatorOptions& options) {
    TStore store({options.Db, false});
    const TOperatorSummary op = store.Operator(options.Login);
    PrintFields(std::cout, {{"operador", op.Login},
                            {"ativo", YesNo(op.Enabled)},
                            {"pode abrir a tela", YesNo(op.MayOpenScreen)},
                            {"pode concluir", YesNo(op.MayConclude)},
                            {"pode manifestar", YesNo(op.MayManifest)},
                            {"iterações da senha", std::to_string(op.PasswordIterations)},
                            {"conclusões no histórico", std::to_string(op.Conclusions)}});
}

// "pode concluir: não -> sim" for what the change sets to another value.
std::string Changed(const char* what, bool before, std::optional<bool> after) {
    // Returns an empty string when the right was not mentioned or already had the wanted value, so
    // the caller can join the results without testing each one. The leading "; " lets every piece
    // follow whatever stands before it.
    if (!after || *after == before) return {};
    return std::string("; ") + what + ": " + YesNo(before) + " -> " + YesNo(*after);
}

void ChangeOperator(const TChangeOperatorOptions& options) {
    // Given() throws on contradictory flags, which ends the command before the store is opened.
    // The values go in by position: the empty braces are the place of the password, filled in
    // further down only if a reset was asked for.
    TOperatorChange change{
        options.MayOpen.Given(), options.MayConclude.Given(), options.Enabled.Given(), {}, options.MayManifest.Given()};
    // An optional holding false counts as a change here, since the test is whether a value is
    // present: --disable alone is enough to go on. ResetPassword is tested separately because
    // change.Password is still unset at this point.
    if (!change.MayOpenScreen && !change.MayConclude && !change.MayManifest && !change.Enabled &&
        !options.ResetPassword)
        throw EServerError(
            "nada a alterar: diga o que muda (--may-open, --may-conclude, --may-manifest, --enable, --disable, "
            "--reset-password ou as formas --no-...)");
    TStore store({options.Db, false});
    store.Operator(options.Login);  // an unknown login fails before the password is asked
    if (options.ResetPassword)
        change.Password = HashPassword(ReadNewPassword(options.Login), store.PasswordIterations());
    // The store's answer is used as the operator's state before the change, and each wanted value
    // is compared with it. For an active operator who may already conclude, --may-conclude with
    // --disable yields only the part about "ativo". A password reset is mentioned whenever it was
    // asked for, as there is no old value to compare.
    const TOperatorSummary before = store.ChangeOperator(options.Login, change);
    const std::string what = Changed("pode abrir a tela", before.MayOpenScreen, change.MayOpenScreen) +
                             Changed("pode concluir", before.MayConclude, change.MayConclude) +
                             Changed("pode manifestar", before.MayManifest, change.MayManifest) +
                             Changed("ativo", before.Enabled, change.Enabled) +
                             (options.ResetPassword ? "; senha redefinida" : "");
    // A request that changed nothing is audited too, with "nada mudou" in place of the
    // differences.
    AuditCommand(store, "operador " + Escaped(options.Login) + " alterado" + (what.empty() ? "; nada mudou" : what));
    std::cout << "operador " << EscapedText(options.Login) << (what.empty() ? " já estava assim" : " alterado" + what)
              << std::endl;
}

void RemoveOperator(const TOperatorOptions& options) {
    TStore store({options.Db, false});
    // The audit entry and the confirmation depend on this call returning; if the store refuses by
    // throwing, neither is written.
    store.RemoveOperator(options.Login);
    AuditCommand(store, "operador " + Escaped(options.Login) + " removido");
    std::cout << "operador " << EscapedText(options.Login) << " removido" << std::endl;
}

void AddOperatorCommand(CLI::App& app) {
    auto options = std::make_shared<TAddOperatorOptions>();
    auto* add = AddDatabaseCommand(app, "add-operator",
                                   "inclui um operador; a senha é lida do terminal ou da entrada padrão", options->Db);
    add->add_option("--login", options->Login, "o login do operador")->required();
    add->add_flag("--may-open", options->MayOpen, "o operador pode abrir a tela");
    add->add_flag("--may-conclude", options->MayConclude, "o operador pode concluir manifestações");
    add->add_flag("--may-manifest", options->MayManifest,
                  "o operador pode enviar à SEFAZ as manifestações do destinatário");
    add->callback([options] { AddOperator(*options); });
}

// Binds the fields of options by reference, so the caller must keep the object alive until parsing
// and the callback are over. The callers do this by capturing their shared_ptr in the callback
// they attach to the returned command.
CLI::App* AddLoginCommand(CLI::App& app, const char* name, const char* description, TOperatorOptions& options) {
    auto* command = AddDatabaseCommand(app, name, description, options.Db);
    command->add_option("--login", options.Login, "o login do operador")->required();
    return command;
}

// Stores the two names before registering the flags under them, so the parser and the error thrown
// by Given() use the same spelling. The switch is held by reference and has to outlive the
// parsing.
void AddSwitch(CLI::App& command, TSwitch& flag, std::string on, std::string off, const std::string& onText,
               const std::string& offText) {
    flag.OnName = std::move(on);
    flag.OffName = std::move(off);
    command.add_flag(flag.OnName, flag.On, onText);
    command.add_flag(flag.OffName, flag.Off, offText);
}

void AddChangeOperatorCommand(CLI::App& app) {
    auto options = std::make_shared<TChangeOperatorOptions>();
    auto* change = AddDatabaseCommand(
        app, "change-operator",
        "altera os direitos de um operador, ativa-o ou desativa-o, ou redefine sua senha (lida do terminal ou da "
        "entrada padrão)",
        options->Db);
    change->add_option("--login", options->Login, "o login do operador")->required();
    AddSwitch(*change, options->MayOpen, "--may-open", "--no-may-open", "dá o direito de abrir a tela",
              "tira o direito de abrir a tela");
    AddSwitch(*change, options->MayConclude, "--may-conclude", "--no-may-conclude",
              "dá o direito de concluir manifestações", "tira o direito de concluir manifestações");
    AddSwitch(*change, options->MayManifest, "--may-manifest", "--no-may-manifest",
              "dá o direito de enviar à SEFAZ as manifestações do destinatário",
              "tira o direito de enviar à SEFAZ as manifestações do destinatário");
    AddSwitch(*change, options->Enabled, "--enable", "--disable", "ativa o operador",
              "desativa o operador: ele não entra mais");
    change->add_flag("--reset-password", options->ResetPassword, "pede uma senha nova para o operador");
    change->callback([options] { ChangeOperator(*options); });
}

}  // namespace

void AddOperatorCommands(CLI::App& app) {
    AddOperatorCommand(app);
    // list-operators takes no --login, so only Db of this object is filled and Login stays empty.
    auto list = std::make_shared<TOperatorOptions>();
    AddDatabaseCommand(app, "list-operators", "lista os operadores, seus direitos e se estão ativos", list->Db)
        ->callback([list] { ListOperators(*list); });
    auto show = std::make_shared<TOperatorOptions>();
    AddLoginCommand(app, "show-operator", "mostra um operador", *show)->callback([show] { ShowOperator(*show); });
    AddChangeOperatorCommand(app);
    auto remove = std::make_shared<TOperatorOptions>();
    AddLoginCommand(app, "remove-operator",
                    "remove um operador que não fez conclusões (os que fizeram podem ser desativados)", *remove)
        ->callback([remove] { RemoveOperator(*remove); });
}

}  // namespace server
