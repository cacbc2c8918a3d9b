// pendencias-host: the host client. Reads its settings and command line,
// logs the operator in, and enters the module from its main window (or at
// once with --open-on-start).
#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <iostream>

#include "HostMessages.h"
#include "THostOptions.h"
#include "THostWindow.h"
#include "TLoginCheck.h"
#include "TLoginDialog.h"
#include "TModulePackage.h"
#include "TScreenCapture.h"
#include "framework/TClientSession.h"
#include "qt/TQtBackend.h"
#include "qt/TQtText.h"
#include "qt/TQtTranslations.h"
#include "ui/TApplication.h"

namespace {

std::optional<std::string> ReadPasswordFromStdin() {
    std::string password;
    if (!std::getline(std::cin, password) && password.empty()) return std::nullopt;
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

// An unattended run cannot ask again: it says why it cannot log in.
bool ReportUnattended(const host::TLoginCheck& check, const host::THostOptions& options) {
    if (check.Verdict == host::TLoginVerdict::Accepted) return true;
    // The server that refused is the one in use: the check moved on from any it could not reach.
    if (check.Verdict == host::TLoginVerdict::Refused)
        std::cerr << "pendencias-host: "
                  << Message<host::THostText::RunLoginRefused>(TClientSession::Instance().Servers()->Current().Text(),
                                                               options.Settings.Login)
                  << "\n";
    else
        std::cerr << "pendencias-host: " << Message<host::THostText::RunCannotLogIn>(check.Detail) << "\n";
    return false;
}

// The operator's login and password, checked by the server: from the
// options and standard input, or from the login dialog, which asks until
// the server accepts them. False when the operator gave up or, unattended,
// the login failed.
bool LogIn(const host::THostOptions& options, const QString& server) {
    TClientSession& session = TClientSession::Instance();
    const auto check = [&](const host::TLogin& login) {
        return host::CheckLogin(session.Servers(), login.Login, login.Password);
    };
    std::optional<host::TLogin> login;
    if (options.PasswordFromStdin) {
        std::optional<std::string> password = ReadPasswordFromStdin();
        if (!password || password->empty()) {
            std::cerr << "pendencias-host: " << TextOf(host::THostText::RunNoPasswordOnStdin) << "\n";
            return false;
        }
        login = host::TLogin{options.Settings.Login, std::move(*password)};
        std::fill(password->begin(), password->end(), '\0');
        if (!ReportUnattended(check(*login), options)) {
            std::fill(login->Password.begin(), login->Password.end(), '\0');
            return false;
        }
    } else {
        host::TLoginDialog dialog(options.Settings.Login, server,
                                  [&](const host::TLogin& entered) -> std::optional<QString> {
                                      if (auto complaint = host::LoginComplaint(check(entered)))
                                          return QString::fromStdString(*complaint);
                                      return std::nullopt;
                                  });
        login = dialog.Ask();
        if (!login) return false;
    }
    session.SetLogin(login->Login);
    session.SetPassword(login->Password);
    std::fill(login->Password.begin(), login->Password.end(), '\0');
    return true;
}

int Run(const host::THostOptions& options) {
    int argc = 1;
    char name[] = "pendencias-host";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    if (!InstallQtTranslations(app))
        std::cerr << "pendencias-host: " << TextOf(host::THostText::RunQtTranslationsMissing) << "\n";
    // No application display name: the window system would append it to
    // every caption, and a screen's caption is to be shown as it is.

    TQtBackend backend;
    Application->SetBackend(&backend);
    struct TBackendGuard {
        ~TBackendGuard() { Application->SetBackend(nullptr); }
    } backendGuard;

    TClientSession::Instance().SetServers(TServerList(options.Servers, options.Settings.Trust, options.Settings.Order));
    const QString server = QString::fromStdString(TClientSession::Instance().Servers()->Text());
    if (!LogIn(options, server)) return options.PasswordFromStdin ? 2 : 0;

    host::TModulePackage module(options.Package.empty() ? host::TModulePackage::DefaultPath() : options.Package);
    host::THostWindow window(module, QtMessage<host::THostText::SessionStatus>(TClientSession::Instance().Login(),
                                                                               server.toStdString()));
    backend.SetHostWindow(&window);
    window.show();

    std::optional<host::TScreenCapture> capture;
    if (options.RenderPng) {
        capture.emplace(*options.RenderPng);
        capture->Install();
        window.SetUnattended(true);
    }
    int exitCode = 0;
    if (options.OpenOnStart) {
        window.AfterFirstLoad([&] {
            const bool entered = window.EnterModule();
            if (!capture) return;
            // Unattended: the run proves the path only when the screen came up.
            if (!entered || !capture->Rendered()) {
                const host::THostText why = capture->ErrorShown() ? host::THostText::RunScreenNotUpAfterError
                                            : entered             ? host::THostText::RunScreenNotUpNotLet
                                                                  : host::THostText::RunScreenNotUp;
                std::cerr << "pendencias-host: " << TextOf(why) << "\n";
                exitCode = 1;
            }
            window.close();
        });
    }
    const int result = app.exec();
    module.Unload();
    return exitCode ? exitCode : result;
}

}  // namespace

int main(int argc, char** argv) {
    host::THostCommandLine commandLine = host::ParseHostCommandLine(argc, argv);
    if (!commandLine.Options) return commandLine.ExitCode;
    try {
        return Run(*commandLine.Options);
    } catch (const std::exception& e) {
        std::cerr << "pendencias-host: " << e.what() << "\n";
        return 1;
    }
}
