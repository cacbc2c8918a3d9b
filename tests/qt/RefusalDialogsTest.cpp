// What a person reads when the server refuses: the screen on real Qt
// widgets, against the real server seeded with the demo (an IE longer than
// its field, a company that is not registered), a server that is not there,
// and a server that answers with a value of the wrong kind. Every dialog's
// text is read twice: on the platform side, as the screen hands it to the
// user interface, and on the Qt side, with the box's title and buttons; all
// of it must be Portuguese.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>

#include "EnglishWords.h"
#include "PlainSession.h"
#include "QtTestSupport.h"
#include "TDialogAnswers.h"
#include "TFakeAuthenticator.h"
#include "TRecordingServerObject.h"
#include "TServerProcess.h"
#include "UnusedPort.h"
#include "framework/TClientSession.h"
#include "package/Package.h"
#include "qt/TQtFormWindow.h"
#include "qt/TQtPasswordDialog.h"
#include "rpc/TRpcServer.h"
#include "ui/TApplication.h"

namespace {

const std::string BinDir = PM_BIN_DIR;

// The platform side: passes everything on to the Qt backend and keeps the
// texts of the message dialogs and password prompts as the screen gave them.
class TDialogTextRecorder : public TUserInterfaceBackend {
public:
    explicit TDialogTextRecorder(TUserInterfaceBackend& shown) : shown_(shown) { Application->SetBackend(this); }
    ~TDialogTextRecorder() override { Application->SetBackend(&shown_); }
    TDialogTextRecorder(const TDialogTextRecorder&) = delete;
    TDialogTextRecorder& operator=(const TDialogTextRecorder&) = delete;

    std::vector<std::string> Messages, Prompts;

    void RunModal(TForm& form) override { shown_.RunModal(form); }
    TModalResult ShowMessageDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                   int helpContext) override {
        Messages.push_back(text);
        return shown_.ShowMessageDialog(text, type, buttons, helpContext);
    }
    void ShowProgress(TForm* over, int kind, const std::string& text) override {
        shown_.ShowProgress(over, kind, text);
    }
    void HideProgress() override { shown_.HideProgress(); }
    std::optional<int> PickRow(const TPickRowRequest& request) override { return shown_.PickRow(request); }
    std::optional<std::string> AskPassword(const std::string& caption, const std::string& prompt) override {
        Prompts.push_back(caption);
        Prompts.push_back(prompt);
        return shown_.AskPassword(caption, prompt);
    }
    std::optional<std::string> AskText(const std::string& caption, const std::string& prompt,
                                       const std::string& text) override {
        return shown_.AskText(caption, prompt, text);
    }
    std::optional<TChoiceAnswer> AskChoice(const TChoiceRequest& request) override { return shown_.AskChoice(request); }
    std::optional<int> PopupMenu(TControl& control, const std::vector<TMenuItem>& items) override {
        return shown_.PopupMenu(control, items);
    }
    void SetClipboardText(const std::string& text) override { shown_.SetClipboardText(text); }
    std::optional<std::string> AskSaveFileName(const TSaveFileRequest& request) override {
        return shown_.AskSaveFileName(request);
    }
    void CursorChanged(TCursor cursor) override { shown_.CursorChanged(cursor); }
    void PumpWhileWaiting() override { shown_.PumpWhileWaiting(); }
    void ControlChanged(TControl& control, TControlChange what) override { shown_.ControlChanged(control, what); }
    void ControlDestroyed(TControl& control) override { shown_.ControlDestroyed(control); }

private:
    TUserInterfaceBackend& shown_;
};

using TAnswer = TDialogAnswers::TAnswer;

class RefusalDialogsTest : public ::testing::Test {
protected:
    TQtBackendScope scope;
    TDialogTextRecorder platform{scope.Backend()};
    TDialogAnswers answers;
    std::vector<std::string> qtTexts;  // every text of every Qt dialog: title, text, buttons

    void SetUp() override {
        scope.Backend().OnDialogShown = [this](QDialog& dialog) {
            qtTexts.push_back(dialog.windowTitle().toStdString());
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                qtTexts.push_back(box->text().toStdString());
                for (QAbstractButton* button : box->buttons()) qtTexts.push_back(button->text().toStdString());
            }
            for (QLabel* label : dialog.findChildren<QLabel*>()) qtTexts.push_back(label->text().toStdString());
            answers.Answer(dialog);
        };
    }
    void TearDown() override {
        scope.Backend().OnDialogShown = nullptr;
        scope.Backend().OnFormShown = nullptr;
        TClientSession::Instance().Clear();
        EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs did not come";
        for (const auto* texts : {&platform.Messages, &platform.Prompts, &qtTexts})
            for (const std::string& text : *texts)
                EXPECT_TRUE(EnglishWords(text).empty()) << "English in a dialog: " << text;
    }

    // Loads the module afresh (its flags start anew), enters it as the host
    // does and unloads it again.
    static void EnterModule() {
        const TPackageHandle package = LoadPackage(PM_PACKAGE_PATH);
        reinterpret_cast<void (*)()>(dlsym(package.Library, "IniProc"))();
        UnloadPackage(package);
    }
    static void Ok(QDialog& dialog) { static_cast<QMessageBox&>(dialog).defaultButton()->click(); }
    static QLineEdit& Box(QWidget& window, const char* name) {
        auto* box = window.findChild<QLineEdit*>(name);
        if (!box) throw std::runtime_error(std::string("no box ") + name);
        return *box;
    }
    static void Retype(QLineEdit& box, const QString& text) {
        QTest::mouseClick(&box, Qt::LeftButton);
        QTest::keyClick(&box, Qt::Key_End);
        for (qsizetype n = box.text().size(); n > 0; --n) QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClicks(&box, text);
    }
};

TEST_F(RefusalDialogsTest, TheServersRefusalsOfWhatThePersonTyped) {
    TServerProcess server(BinDir + "/pendencias-server");
    LogInOverPlainTcp(server.Port(), DemoLogin, DemoPassword);
    answers.push_back(Ok);  // the closing-day warning
    scope.Backend().OnFormShown = [&](TForm&, TQtFormWindow& window) {
        // An IE of 20 characters (the box takes any length, as laid out),
        // then Tab to the list, which asks the server for the notes.
        QLineEdit& ie = Box(window, "medIE");
        Retype(ie, "12345678901234567890");
        answers.push_back(Ok);
        QTest::keyClick(&ie, Qt::Key_Tab);
        ASSERT_FALSE(platform.Messages.empty());
        EXPECT_EQ(platform.Messages.back(),
                  "O campo IE ('12345678901234567890') tem 20 caracteres, mais que os 16 permitidos. Informe no "
                  "máximo 16 caracteres.");

        // A company that is not registered, concluded with the password.
        Retype(Box(window, "medCdEmpresa"), "31");
        Retype(ie, "1");
        answers.push_back([](QDialog& dialog) {
            auto& prompt = static_cast<TQtPasswordDialog&>(dialog);
            QTest::keyClicks(&prompt.Edit(), QString(DemoPassword));
            QTest::keyClick(&prompt.Edit(), Qt::Key_Return);
        });
        answers.push_back(Ok);
        QTest::mouseClick(window.findChild<QWidget*>("sbtConfirma"), Qt::LeftButton);
        EXPECT_EQ(platform.Messages.back(), "A empresa '31' não está cadastrada. Verifique o código da empresa.");
        EXPECT_EQ(platform.Prompts, (std::vector<std::string>{"Autorização", "Senha do operador demo:"}));
        window.close();
    };
    EnterModule();
    EXPECT_EQ(platform.Messages.size(), 3u);
}

TEST_F(RefusalDialogsTest, AServerThatIsNotThere) {
    const std::uint16_t port = UnusedPort();
    LogInOverPlainTcp(port, DemoLogin, DemoPassword);
    answers.push_back(Ok);
    EnterModule();
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_EQ(platform.Messages[0],
              "Não foi possível conectar ao servidor de aplicação em 127.0.0.1:" + std::to_string(port) +
                  ": a conexão foi recusada. Verifique se o servidor de aplicação está em "
                  "execução e se o endereço e a porta nas configurações estão corretos.");
}

TEST_F(RefusalDialogsTest, AReplyOfTheWrongKind) {
    // A failure after the yes of getAbreTela still opens the screen, over
    // its warning, as the screen's creation has it.
    const struct {
        const char* Method;
        Variant Reply;
        const char* Shown;
        bool Opens;
    } cases[] = {
        {"getAbreTela", Variant("sim"), "O valor 'sim' (texto) não pode ser convertido em lógico.", false},
        {"getFiltroPendencia", Variant(std::int64_t{7}),
         "O valor '7' (inteiro) não pode ser convertido em pacote de dados.", true},
    };
    scope.Backend().OnFormShown = [](TForm&, TQtFormWindow& window) { window.close(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method);
        TRecordingServerObject object;
        TFakeAuthenticator authenticator;
        object.Answer("getAbreTela", true);
        object.Answer("AtualizaDatasPendencias", Variant());
        object.Answer(c.Method, c.Reply);
        server::TRpcServerConfig config;
        config.PlainTcp = true;
        server::TRpcServer rpc(config, authenticator, {&object});
        std::thread serving([&] { rpc.Run(); });
        LogInOverPlainTcp(rpc.Port(), TFakeAuthenticator::kLogin, TFakeAuthenticator::kPassword);
        platform.Messages.clear();
        answers.push_back(Ok);
        if (c.Opens) answers.push_back(Ok);
        EnterModule();
        rpc.Stop();
        serving.join();
        ASSERT_EQ(platform.Messages.size(), c.Opens ? 2u : 1u);
        EXPECT_EQ(platform.Messages.front(), c.Shown);
    }
}

}  // namespace
