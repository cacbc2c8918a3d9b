#include <iostream>
#include <memory>

#include "Commands.h"
#include "admin/PasswordInput.h"
#include "auth/PasswordHashing.h"
#include "contract/EServerError.h"
#include "store/FieldRules.h"
#include "store/TStore.h"

namespace server {

namespace {

struct TAddOperatorOptions {
    std::string Db, Login;
    bool MayOpen = false, MayConclude = false;
};

void AddOperator(const TAddOperatorOptions& options) {
    CheckText("login", options.Login, kLoginMax);
    TStore store({options.Db, false});
    if (store.FindOperator(options.Login)) throw EServerError("operator '" + options.Login + "' already exists");
    const std::string password = ReadNewPassword(options.Login);
    store.AddOperator({options.Login, HashPassword(password, store.PasswordIterations()), options.MayOpen,
                       options.MayConclude});
    std::cout << "operator " << options.Login << " added" << std::endl;
}

}  // namespace

void AddOperatorCommands(CLI::App& app) {
    auto options = std::make_shared<TAddOperatorOptions>();
    auto* add = AddDatabaseCommand(app, "add-operator",
                                   "add an operator; the password is read from the terminal or stdin", options->Db);
    add->add_option("--login", options->Login, "the operator's login")->required();
    add->add_flag("--may-open", options->MayOpen, "the operator may open the screen");
    add->add_flag("--may-conclude", options->MayConclude, "the operator may conclude manifestations");
    add->callback([options] { AddOperator(*options); });
}

}  // namespace server
