/*
 * Exercises the application object, modal forms and the scripted user that plays a person's part.
 * A test queues clicks, keys and dialog answers first, and ShowModal then plays them, so the
 * script has to hold everything the loop will need, closing included. The form's handlers write to
 * its own log while the scripted user records what was put on screen, and the assertions compare
 * these records once the loop has returned. Application, Screen and the static createError outlive
 * a single test, so the fixture's destructor puts back what a test may have changed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TScriptedUser.h"
#include "component/TClassInfoBuilder.h"
#include "core/Exceptions.h"
#include "ui/Dialogs.h"
#include "ui/KeyCodes.h"
#include "ui/TApplication.h"
#include "ui/TForm.h"
#include "ui/TMaskEdit.h"
#include "ui/TScreen.h"
#include "ui/TSpeedButton.h"

namespace {

// A form without a layout; its handlers are set in code.
class TPlainForm : public TForm {
    PM_DECLARE_CLASSINFO
public:
    // Sets the handlers in the constructor so that they are in place when CreateForm runs
    // OnCreate. The controls belong to the form and need their names, because the scripted user
    // looks them up by name.
    explicit TPlainForm(TComponent* owner) : TForm(owner) {
        SetName("frmPlain");
        edit = new TMaskEdit(this);
        edit->SetName("medTexto");
        edit->SetParent(this);
        button = new TSpeedButton(this);
        button->SetName("sbtOk");
        button->SetParent(this);
        // The entry is logged before the error is rethrown, so the log tells that OnCreate ran
        // even when it fails.
        OnCreate = [this](TObject*) {
            log.push_back("create");
            if (createError) std::rethrow_exception(createError);
        };
        // Notes whether the form is already visible at this moment; the tests expect "show
        // hidden", which means OnShow runs before the form appears.
        OnShow = [this](TObject*) { log.push_back(Visible() ? "show visible" : "show hidden"); };
        // Reads closeAction at each close, so a script step can change the outcome between two
        // attempts.
        OnClose = [this](TObject*, TCloseAction& action) {
            log.push_back("close");
            action = closeAction;
        };
    }
    // Static because OnCreate runs inside CreateForm, before the test has an instance to set
    // anything on. Null means that OnCreate succeeds; a value left behind would fail the next form
    // created.
    static inline std::exception_ptr createError;
    TMaskEdit* edit;
    TSpeedButton* button;
    TCloseAction closeAction = caHide;
    std::vector<std::string> log;
};

const TClassInfo& TPlainForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TPlainForm>("TPlainForm", &TForm::StaticClassInfo()).Build();
    return info;
}

// A form whose layout cannot be read.
class TBrokenForm : public TForm {
    PM_DECLARE_CLASSINFO
public:
    using TForm::TForm;
};

const TClassInfo& TBrokenForm::StaticClassInfo() {
    // The unknown property stands on the second line of the layout text, the line number the test
    // expects in ELayoutError.
    static const TClassInfo info = TClassInfoBuilder<TBrokenForm>("TBrokenForm", &TForm::StaticClassInfo())
                                       .Layout("broken.layout",
                                               "object frmBroken: TBrokenForm\n"
                                               "  NoSuchProperty = 1\n"
                                               "end\n")
                                       .Build();
    return info;
}

class TThrowingForm : public TForm {
    PM_DECLARE_CLASSINFO
public:
    // Throws in the constructor's body, when the TForm base is already complete. C++ then destroys
    // that base, so the test can check that no half-made component stays registered with
    // Application.
    explicit TThrowingForm(TComponent* owner) : TForm(owner) { throw std::runtime_error("no memory"); }
};

const TClassInfo& TThrowingForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfoBuilder<TThrowingForm>("TThrowingForm", &TForm::StaticClassInfo()).Build();
    return info;
}

class ApplicationTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the scripted user still exists while the
    // form goes away and the cursor is reset. Tests that never created the form delete a null
    // pointer, which does nothing.
    ~ApplicationTest() override {
        TPlainForm::createError = nullptr;
        delete form;
        Screen->SetCursor(crDefault);
    }

    // CreateForm fills the fixture's own pointer through a reference, so the destructor finds the
    // form without the test handing it over.
    TPlainForm* Create() {
        Application->CreateForm(form);
        return form;
    }

    TScriptedUser user;
    TPlainForm* form = nullptr;
};

TEST_F(ApplicationTest, CreateFormFillsTheReferenceAndRunsOnCreate) {
    int before = Application->ComponentCount();
    Create();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Owner(), Application);
    EXPECT_EQ(Application->ComponentCount(), before + 1);
    // The first form created this way becomes the main form.
    EXPECT_EQ(Application->MainForm(), form);
    EXPECT_EQ(form->log, (std::vector<std::string>{"create"}));
    EXPECT_FALSE(form->Visible());
}

// An exception from OnCreate is reported in an error dialog instead of reaching the caller, and
// the reference is filled all the same. The answer must be queued before Create, because the
// dialog opens during that call.
TEST_F(ApplicationTest, ErrorLeavingOnCreateIsShownAndTheCreationCompletes) {
    TPlainForm::createError = std::make_exception_ptr(Exception("Servidor fora do ar"));
    user.AnswerDialog(mrOk);
    Create();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(user.Records(TScriptedRecord::TKind::MessageDialog).size(), 1u);
    const TScriptedRecord& dialog = *user.Records(TScriptedRecord::TKind::MessageDialog)[0];
    EXPECT_EQ(dialog.Text, "Servidor fora do ar");
    EXPECT_EQ(dialog.DialogType, mtError);
    EXPECT_EQ(dialog.Buttons, TMsgDlgButtons{mbOK});
}

// EAbort ends an action silently. Both ways to the error display are tried: leaving OnCreate and
// calling HandleException directly.
TEST_F(ApplicationTest, AbortLeavingOnCreateShowsNothing) {
    TPlainForm::createError = std::make_exception_ptr(EAbort());
    Create();
    EXPECT_NE(form, nullptr);
    EXPECT_TRUE(user.Log().empty());
    Application->HandleException(std::make_exception_ptr(EAbort()));
    EXPECT_TRUE(user.Log().empty());
}

// Unlike an error in OnCreate, a failure while the form is being built goes to the caller and
// opens no dialog. The reference, the component count and the main form must all be as they were
// before.
TEST_F(ApplicationTest, ErrorBeforeTheFormExistsPropagatesAndLeavesTheReferenceEmpty) {
    int before = Application->ComponentCount();
    TBrokenForm* broken = nullptr;
    try {
        Application->CreateForm(broken);
        ADD_FAILURE() << "the broken layout was read";
    } catch (const ELayoutError& e) {
        EXPECT_EQ(e.Layout(), "broken.layout");
        EXPECT_EQ(e.Line(), 2);
    }
    EXPECT_EQ(broken, nullptr);
    TThrowingForm* throwing = nullptr;
    EXPECT_THROW(Application->CreateForm(throwing), std::runtime_error);
    EXPECT_EQ(throwing, nullptr);
    EXPECT_EQ(Application->ComponentCount(), before);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_TRUE(user.Log().empty());
}

TEST_F(ApplicationTest, ShowModalRunsOnShowThenTheLoopAndCloseHidesTheForm) {
    Create();
    bool visibleInLoop = false;
    user.Do([&](TForm& shown) { visibleInLoop = shown.Visible() && &shown == form && form->Modal(); }).CloseForm();
    // A form closed without a modal result of its own returns mrCancel.
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_TRUE(visibleInLoop);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Modal());
    EXPECT_EQ(form->log, (std::vector<std::string>{"create", "show hidden", "close"}));

    // caHide kept the form: it shows again.
    user.CloseForm();
    form->ShowModal();
    // Three entries from the first showing plus "show hidden" and "close" from the second;
    // "create" is not logged again.
    EXPECT_EQ(form->log.size(), 5u);
}

TEST_F(ApplicationTest, CloseWithCaNoneKeepsTheFormOpen) {
    Create();
    form->closeAction = caNone;
    // The first close meets caNone, so the loop goes on to the Do step. That step switches to
    // caHide, without which the second close would be refused as well and the script would run
    // out.
    user.CloseForm()
        .Do([](TForm& shown) {
            EXPECT_TRUE(shown.Visible());
            static_cast<TPlainForm&>(shown).closeAction = caHide;
        })
        .CloseForm();
    form->ShowModal();
    EXPECT_EQ(form->log, (std::vector<std::string>{"create", "show hidden", "close", "close"}));
}

TEST_F(ApplicationTest, ModalResultClosesTheFormAndIsReturned) {
    Create();
    // Setting a modal result is enough to end the loop, so no CloseForm is queued. The form still
    // goes through OnClose, as the last log entry shows.
    form->button->OnClick = [this](TObject*) { form->SetModalResult(mrOk); };
    user.ClickButton("sbtOk");
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->log.back(), "close");
}

TEST_F(ApplicationTest, ClosingWithCaFreeDestroysTheFormAfterItsLoop) {
    Create();
    form->closeAction = caFree;
    user.CloseForm();
    int before = Application->ComponentCount();
    form->ShowModal();
    EXPECT_EQ(Application->ComponentCount(), before - 1);
    // The form is already destroyed; without this the fixture's destructor would delete it a
    // second time.
    form = nullptr;
}

TEST_F(ApplicationTest, ErrorOfAUserActionIsShownAndTheLoopGoesOn) {
    Create();
    form->edit->OnChange = [](TObject*) { throw Exception("Empresa deve ser informada."); };
    // The answer follows Type directly because the dialog opens while that keystroke is still
    // being handled.
    user.Click("medTexto").Type("1").AnswerDialog(mrOk, "Empresa deve ser informada.").CloseForm();
    form->ShowModal();
    EXPECT_EQ(user.DialogTexts(), (std::vector<std::string>{"Empresa deve ser informada."}));
    // The character was in the box before OnChange ran, and the exception does not take it back.
    EXPECT_EQ(form->edit->Text(), "1");
}

// A failed check in an exit handler, as the screens make them: focus back
// into the box, report, abort. The click's move ends there and the loop goes on.
TEST_F(ApplicationTest, ExitCheckThatRedirectsAndAbortsEndsTheClick) {
    Create();
    auto* other = new TMaskEdit(form);
    other->SetName("medOutro");
    other->SetParent(form);
    std::vector<std::string> exits;
    // The first exit finds the box empty, so it takes the focus back, reports and aborts. The
    // second comes after "7" was typed and returns early, letting Tab move on.
    form->edit->OnExit = [&](TObject*) {
        exits.push_back("medTexto");
        if (!form->edit->Text().empty()) return;
        form->edit->SetFocus();
        MessageDlg("Empresa deve ser informada.", mtError, {mbOK}, 0);
        throw EAbort();
    };
    other->OnExit = [&](TObject*) { exits.push_back("medOutro"); };
    user.Click("medTexto")
        .Click("medOutro")
        .AnswerDialog(mrOk, "Empresa deve ser informada.")
        .Do([&](TForm& shown) { EXPECT_EQ(shown.ActiveControl(), form->edit); })
        .Type("7")
        .Tab()
        .Do([&](TForm& shown) { EXPECT_EQ(shown.ActiveControl(), other); })
        .CloseForm();
    form->ShowModal();
    // Closing the form while medOutro has the focus runs no exit handler, or its name would be
    // here too.
    EXPECT_EQ(exits, (std::vector<std::string>{"medTexto", "medTexto"}));
    // One dialog only: the one from MessageDlg, since EAbort adds none.
    EXPECT_EQ(user.DialogTexts().size(), 1u);
    user.VerifyDone();
}

// After the click the loop still waits but nothing is queued. EScriptFailure must leave ShowModal
// instead of being shown as a dialog like other errors, since no one would be there to answer it.
// The form has to end up hidden and no longer modal on this path too.
TEST_F(ApplicationTest, ScriptedUserFailsLoudlyWhenTheScriptRunsOut) {
    Create();
    user.Click("medTexto");
    try {
        form->ShowModal();
        ADD_FAILURE() << "the modal loop returned";
    } catch (const EScriptFailure& failure) {
        EXPECT_NE(failure.Message().find("frmPlain is shown modally"), std::string::npos);
        EXPECT_NE(failure.Message().find("run out"), std::string::npos);
    }
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Modal());
}

TEST_F(ApplicationTest, ScriptedUserFailsWhenADialogFindsNoAnswer) {
    struct TCase {
        std::function<void(TScriptedUser&)> Script;
        const char* Expected;
    };
    // Pairs a script that does not fit the dialog with a part of the message it must give: nothing
    // queued, a key where an answer is due (9 is VK_TAB), an answer for a button the dialog lacks,
    // another expected text, and a row pick.
    std::vector<TCase> cases{
        {[](TScriptedUser&) {}, "the script has run out"},
        {[](TScriptedUser& u) { u.Tab(); }, "the next scripted item is: press key 9"},
        {[](TScriptedUser& u) { u.AnswerDialog(mrYes); }, "no button"},
        {[](TScriptedUser& u) { u.AnswerDialog(mrOk, "Outro texto"); }, "expected the message dialog"},
        {[](TScriptedUser& u) { u.Pick(0); }, "the next scripted item is: pick row 0"},
    };
    for (const TCase& c : cases) {
        // A fresh scripted user for each case, so that no step left over from one script can
        // satisfy the next; while it lives, it is the one that answers the dialog.
        TScriptedUser scripted;
        c.Script(scripted);
        try {
            MessageDlg("Manifestações concluídas.", mtInformation, {mbOK}, 0);
            ADD_FAILURE() << "no failure for " << c.Expected;
        } catch (const EScriptFailure& failure) {
            EXPECT_NE(failure.Message().find(c.Expected), std::string::npos) << failure.Message();
            // The dialog's own text has to be in the message, so that a failing test tells which
            // dialog was unexpected.
            EXPECT_NE(failure.Message().find("Manifestações concluídas."), std::string::npos);
        }
    }
}

TEST_F(ApplicationTest, ScriptedUserFailsOnAControlThatCannotBeClicked) {
    Create();
    form->edit->SetEnabled(false);
    // The first name belongs to no control, the second to the disabled box. The same form can be
    // shown twice because a script failure leaves it hidden and not modal.
    for (const char* name : {"semNome", "medTexto"}) {
        TScriptedUser scripted;
        scripted.Click(name);
        EXPECT_THROW(form->ShowModal(), EScriptFailure) << name;
    }
}

TEST_F(ApplicationTest, EverythingShownIsLoggedInOrder) {
    Create();
    Screen->SetCursor(crHourGlass);
    Screen->SetCursor(crHourGlass);  // no change
    Screen->SetCursor(crDefault);
    Application->Backend().ShowProgress(form, 6, "Buscando notas pendentes de conclusão.");
    Application->Backend().HideProgress();
    // Queued in the order of the four backend calls below; each call takes the next item.
    user.Pick(1).EnterPassword("segredo").CancelPassword().CancelPick();
    TPickRowRequest request;
    request.Title = "Empresa";
    request.ColumnCaptions = {"Código", "Nome"};
    request.RowCount = 2;
    // Gives every cell a distinct text: row 1, column 0 becomes "10", so swapped rows and columns
    // would show in the log.
    request.CellText = [](int row, int column) { return std::to_string(row * 10 + column); };
    EXPECT_EQ(Application->Backend().PickRow(request), 1);
    EXPECT_EQ(Application->Backend().AskPassword("Autorização", "Senha"), "segredo");
    EXPECT_EQ(Application->Backend().AskPassword("Autorização", "Senha"), std::nullopt);
    EXPECT_EQ(Application->Backend().PickRow(request), std::nullopt);

    // Setting the hourglass twice leaves one record, since only changes are logged.
    EXPECT_EQ(user.Cursors(), (std::vector<TCursor>{crHourGlass, crDefault}));
    const auto& log = user.Log();
    // Two cursor changes, progress shown and hidden, a pick, two password requests and a cancelled
    // pick make eight; the indexes below follow that order.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[2].Kind, TScriptedRecord::TKind::ProgressShown);
    EXPECT_EQ(log[2].FormName, "frmPlain");
    EXPECT_EQ(log[2].ProgressKind, 6);
    EXPECT_EQ(log[3].Kind, TScriptedRecord::TKind::ProgressHidden);
    EXPECT_EQ(log[4].Rows, (std::vector<std::vector<std::string>>{{"0", "1"}, {"10", "11"}}));
    EXPECT_EQ(log[4].Picked, 1);
    EXPECT_TRUE(log[5].Entered);
    // The log tells that a password was entered, but its text must not appear in the description.
    EXPECT_EQ(user.Describe().find("segredo"), std::string::npos);
    EXPECT_FALSE(log[6].Entered);
    EXPECT_EQ(log[7].Picked, std::nullopt);
    user.VerifyDone();
}

TEST_F(ApplicationTest, KeyPreviewLetsTheFormSeeKeysFirst) {
    Create();
    std::vector<std::string> seen;
    // Setting the key to 0 consumes it: 'x' reaches neither the box's handler nor its text, which
    // is why the text ends as "ab".
    form->OnKeyPress = [&](TObject*, char32_t& key) {
        seen.push_back("form");
        if (key == U'x') key = 0;
    };
    form->edit->OnKeyPress = [&](TObject*, char32_t&) { seen.push_back("edit"); };
    form->Show();
    form->edit->SetFocus();
    // Without key preview the key goes straight to the focused box, and the form's handler is not
    // asked.
    form->DispatchKeyPress(U'a');
    EXPECT_EQ(seen, (std::vector<std::string>{"edit"}));
    form->SetKeyPreview(true);
    seen.clear();
    form->DispatchKeyPress(U'b');
    form->DispatchKeyPress(U'x');
    EXPECT_EQ(seen, (std::vector<std::string>{"form", "edit", "form"}));
    EXPECT_EQ(form->edit->Text(), "ab");

    // A Tab the form consumes does not move the focus.
    form->OnKeyDown = [](TObject*, std::uint16_t& key, TShiftState) { key = 0; };
    form->DispatchKeyDown(VK_TAB);
    EXPECT_EQ(form->ActiveControl(), form->edit);
}

TEST_F(ApplicationTest, ShowModalOfAShownFormIsRefused) {
    Create();
    form->Show();
    // The exception goes to the caller, as no modal loop has started that could report it.
    EXPECT_THROW(form->ShowModal(), Exception);
}

}  // namespace
