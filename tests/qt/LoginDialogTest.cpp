// The login dialog asks until the verifier accepts: a refusal is shown in
// the dialog with the password cleared, nothing ends it during a check, and
// "Sair" gives up.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EnglishWords.h"
#include "QtTestSupport.h"
#include "TScriptedUser.h"
#include "UnusedPort.h"
#include "WireFakes.h"
#include "host/TLoginCheck.h"
#include "host/TLoginDialog.h"
#include "ui/TApplication.h"

namespace {

// Compares the whole text, and QPushButton::text() includes a mnemonic's ampersand, so a caption
// changed to "&Entrar" would no longer match.
QPushButton* Button(QDialog& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text) return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Runs the steps one after another while the dialog's own loop runs; the
// last one must close it. A watchdog rejects a dialog left open.
std::optional<host::TLogin> AskWith(host::TLoginDialog& dialog, std::vector<std::function<void()>> steps) {
    // The function is kept behind a shared pointer so that it can queue itself again. It also
    // holds that pointer, a cycle that would never be freed; setting *next to nullptr after Ask()
    // breaks it.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [&dialog, steps, next](std::size_t i) {
        // With two steps, the calls for 0 and 1 run them and the call for 2 ends the chain here.
        if (i == steps.size()) return;
        steps[i]();
        // Going back through the event loop lets the dialog handle one step's effects before the
        // next step looks at them. The dialog is the timer's context, so a call still queued when
        // it is destroyed is dropped.
        QTimer::singleShot(0, &dialog, [next, i] { (*next)(i + 1); });
    };
    // Queued before Ask(), which does not return until the dialog has ended.
    QTimer::singleShot(0, &dialog, [next] { (*next)(0); });
    // A local timer, so it stops by itself when the function returns in time.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&] {
        ADD_FAILURE() << "the dialog stayed open";
        dialog.reject();
    });
    watchdog.start(5000);
    std::optional<host::TLogin> login = dialog.Ask();
    *next = nullptr;
    return login;
}

}  // namespace

TEST(TLoginDialog, AsksAgainUntilTheServerAcceptsAndShowsWhy) {
    EnsureQtApplication();
    std::vector<std::string> tried;
    // The verifier is handed to the constructor before the dialog exists, so it reaches the dialog
    // through this pointer, which is set before any step runs.
    host::TLoginDialog* self = nullptr;
    host::TLoginDialog dialog("ana", "127.0.0.1:2111", [&](const host::TLogin& login) -> std::optional<QString> {
        // Records each attempt and decides by their number: the first gets a refusal text, the
        // second gets nullopt, which means accepted.
        tried.push_back(login.Login + "/" + login.Password);
        self->reject();  // Escape while the server checks: ignored
        if (tried.size() == 1) return QString("Operador ou senha incorretos.");
        return std::nullopt;
    });
    self = &dialog;
    auto* password = dialog.findChild<QLineEdit*>("password");
    auto* error = dialog.findChild<QLabel*>("loginError");
    ASSERT_TRUE(password && error);
    std::string shown;
    bool cleared = false;
    const std::optional<host::TLogin> login =
        AskWith(dialog, {[&] {
                             password->setText("wrong");
                             Button(dialog, "Entrar")->click();
                         },
                         [&] {
                             // Read inside the step because isVisible() is true only while the
                             // dialog itself is on screen. The "(hidden)" text makes a failed
                             // comparison explain itself.
                             shown = error->isVisible() ? error->text().toStdString() : "(hidden)";
                             // Must be read before the next line types the second password.
                             cleared = password->text().isEmpty();
                             password->setText("s3cret");
                             Button(dialog, "Entrar")->click();
                         }});
    // Two entries in this order also show that each click caused exactly one check, with the text
    // typed for it.
    EXPECT_EQ(tried, (std::vector<std::string>{"ana/wrong", "ana/s3cret"}));
    EXPECT_EQ(shown, "Operador ou senha incorretos.");
    EXPECT_TRUE(cleared) << "a refused password is not left in the field";
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->Login, "ana");
    EXPECT_EQ(login->Password, "s3cret");
}

TEST(TLoginDialog, SairGivesUpAfterARefusal) {
    // Qt needs an application object before the first widget is created.
    EnsureQtApplication();
    int asked = 0;
    host::TLoginDialog dialog("ana", "127.0.0.1:2111", [&](const host::TLogin&) -> std::optional<QString> {
        ++asked;
        return QString("Não foi possível falar com o servidor de aplicação em 127.0.0.1:2111.");
    });
    const std::optional<host::TLogin> login =
        AskWith(dialog, {[&] {
                             dialog.findChild<QLineEdit*>("password")->setText("s3cret");
                             Button(dialog, "Entrar")->click();
                         },
                         [&] { Button(dialog, "Sair")->click(); }});
    // The single check came from "Entrar"; leaving with "Sair" asks the verifier nothing.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(login.has_value());
}

TEST(TLoginDialog, ServersThatAreNotThereAreToldInPortugueseAlone) {
    const std::uint16_t port = UnusedPort(), other = UnusedPort();
    // Builds the sentence for one server. The second case uses it twice, as the list entries under
    // its heading, so both forms must word a refusal alike.
    const auto refused = [](std::uint16_t at) {
        return "Não foi possível conectar ao servidor de aplicação em 127.0.0.1:" + std::to_string(at) +
               ": a conexão foi recusada. Verifique se o servidor de aplicação está em execução e se o endereço e a "
               "porta nas configurações estão corretos.";
    };
    const struct {
        std::vector<TServerAddress> Servers;
        std::string Complaint;
    } cases[] = {
        {{{"127.0.0.1", port}}, refused(port)},
        {{{"127.0.0.1", port}, {"127.0.0.1", other}},
         "Nenhum dos 2 servidores de aplicação configurados pôde ser usado; cada um foi tentado, nesta ordem:\n- " +
             refused(port) + "\n- " + refused(other)},
    };
    for (const auto& c : cases) {
        // No dialog is built here: the check and its complaint are called directly, over plain
        // TCP.
        const auto servers = std::make_shared<TServerList>(c.Servers, TServerTrust::Plain());
        const host::TLoginCheck check = host::CheckLogin(servers, "ana", "s3cret");
        EXPECT_EQ(check.Verdict, host::TLoginVerdict::Unreachable);
        const std::optional<std::string> complaint = host::LoginComplaint(check);
        ASSERT_TRUE(complaint.has_value());
        EXPECT_EQ(*complaint, c.Complaint);
        // The exact comparison above pins the wording; this one also fails if an English word gets
        // into both the code and the expected text.
        EXPECT_EQ(EnglishWords(*complaint), std::vector<std::string>{});
    }
}

// The server's checks are all taken twice, then it accepts: the person sees
// the progress window for the whole wait, one login, and no message.
TEST(TLoginDialog, ALoginTheServerIsTooBusyToCheckWaitsUnderTheProgressWindow) {
    TServerThread server;
    // Two refusals and then an acceptance make the three checks expected below.
    server.Authenticator().crowdedRefusals = 2;
    TScriptedUser user;
    // The scripted user takes the place of the real interface, so showing and hiding the progress
    // window become log records.
    Application->SetBackend(&user);
    const auto servers =
        std::make_shared<TServerList>(std::vector<TServerAddress>{{"127.0.0.1", server.Port()}}, TServerTrust::Plain());
    const host::TLoginCheck check = host::CheckLogin(servers, "crowded", "s3cret");
    // Taken out before the assertions: user is a local object, and a failed ASSERT would otherwise
    // leave the application pointing at it after its end.
    Application->SetBackend(nullptr);
    EXPECT_EQ(check.Verdict, host::TLoginVerdict::Accepted) << check.Detail;
    EXPECT_EQ(host::LoginComplaint(check), std::nullopt);
    EXPECT_EQ(server.Authenticator().crowdedChecks, 3);
    // An ASSERT, because the lines below index both records.
    ASSERT_EQ(user.Log().size(), 2u) << "the progress window shown and hidden, nothing else";
    EXPECT_EQ(user.Log()[0].Kind, TScriptedRecord::TKind::ProgressShown);
    EXPECT_EQ(user.Log()[0].Text, "Verificando o login no servidor de aplicação...");
    EXPECT_EQ(user.Log()[1].Kind, TScriptedRecord::TKind::ProgressHidden);
    EXPECT_GT(user.PumpCount(), 20) << "the window is repainted while the login waits";
}
