// The conclusion as the user makes it: the confirm button, the framework's
// re-authentication, the request, the dialog and the closing. Here against
// the recording server, which shows exactly what is sent.
#include <gtest/gtest.h>

#include "ScreenTexts.h"
#include "TModuleHarness.h"
#include "dataset/TClientDataSet.h"
#include "framework/TNetConnection.h"
#include "ui/TMaskEdit.h"

namespace {

using TKind = TScriptedRecord::TKind;

// SetUp only queues: the server's answers, the reply to the opening dialog, and a step that clears
// both records. A test appends its own steps, and host.IniProc() then plays everything in order.
// Because of the clearing step, the calls and the log that a test reads hold just what happened
// after the screen came up, and index 0 is the test's own first record.
class Conclusion : public ::testing::Test {
protected:
    void SetUp() override {
        host.ScriptOpening(TModuleHarness::TypicalFiltro(), SomePendingRows(2));
        // An empty Variant stands for success; a test that needs a failure puts its own handler
        // over it.
        host.Server().Answer("SetConclusao", Variant());
        // The clearing has to be a step of the script. Done directly in SetUp it would run before
        // the opening and leave the opening's calls and dialog in the records.
        User().AnswerDialog(mrOk, ScreenTexts::AberturaTela).Do([this](TForm&) {
            host.Server().ClearCalls();
            User().ClearLog();
        });
    }

    TScriptedUser& User() { return host.User(); }
    TMaskEdit& Box(const char* name) { return host.Find<TMaskEdit>(name); }
    TClientDataSet& Pendencias() { return host.Find<TClientDataSet>("cdsPendencias"); }
    // Picks the conclusions out of all recorded calls, so a count stays right even when the screen
    // was opened again and loaded its tables in between.
    std::vector<TRecordedCall> Conclusions() {
        std::vector<TRecordedCall> calls;
        for (const TRecordedCall& call : host.Server().Calls())
            if (call.Method == "SetConclusao") calls.push_back(call);
        return calls;
    }
    // The arguments in the order in which the server receives them: company, IE, closing date, and
    // the login of the operator who confirmed.
    static std::vector<Variant> Request(const char* empresa, const char* ie, TDateTime date) {
        return {Variant(empresa), Variant(ie), Variant(date), Variant("operador")};
    }

    TModuleHarness host;
};

TEST_F(Conclusion, SuccessShowsOneDialogThenClosesWithEverythingUntouched) {
    // Receives the length of the log at the moment the form hides, which shows whether the closing
    // came before or after the dialog.
    std::size_t recordsWhenHidden = 0;
    User()
        .Do([&](TForm& form) { form.OnHide = [&](TObject*) { recordsWhenHidden = User().Log().size(); }; })
        .ClickButton("sbtConfirma")
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk, ScreenTexts::ManiConcluidas);
    // The screen closes by itself after the dialog: nothing else is queued.

    host.IniProc();
    // The handler refers to a local of this test, while the form belongs to host and outlives the
    // test body; without this line a later hide would write to a dead variable.
    host.Form()->OnHide = nullptr;

    ASSERT_EQ(Conclusions().size(), 1u);
    EXPECT_EQ(Conclusions()[0].Args, Request("01", "111111111", SomeClosingDate()));
    // Unlike Conclusions(), this lists every method called, so a reload of the tables would show
    // up here.
    EXPECT_EQ(host.Server().Methods(), std::vector<std::string>{"SetConclusao"}) << "no reload, nothing else";
    EXPECT_EQ(host.Authenticator().authorizations, 1);
    // A password prompt, then exactly one dialog; no question, no animation.
    std::vector<TKind> kinds;
    for (const TScriptedRecord& record : User().Log()) kinds.push_back(record.Kind);
    // The exact sequence matters: an extra question or a second message would make the list
    // longer.
    EXPECT_EQ(kinds, (std::vector<TKind>{TKind::PasswordPrompt, TKind::MessageDialog}));
    const TScriptedRecord& dialog = *User().Records(TKind::MessageDialog).at(0);
    EXPECT_EQ(dialog.DialogType, mtInformation);
    EXPECT_EQ(dialog.Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(dialog.HelpContext, 0);
    EXPECT_FALSE(host.Form()->Showing());
    // The prompt and the dialog make 2; a form hidden before the dialog was shown would have given
    // 1.
    EXPECT_EQ(recordsWhenHidden, 2u) << "the screen closes once the dialog is dismissed";
    EXPECT_FALSE(host.Find<TNetConnection>("netPendencias").Connected()) << "the closing disconnected";
    EXPECT_EQ(Box("medCdEmpresa").Text(), "01");
    EXPECT_EQ(Box("medIE").Text(), "111111111");
    EXPECT_EQ(Pendencias().RecordCount(), 2);
    EXPECT_EQ(host.Find<TClientDataSet>("cdsFiltro").RecordCount(), 3);
}

TEST_F(Conclusion, ARefusalSendsNothingChangesNothingAndIsAskedAgainAtTheNextClick) {
    User()
        .ClickButton("sbtConfirma")
        .CancelPassword()
        .AnswerDialog(mrOk)  // the framework's own message
        .ClickButton("sbtConfirma")
        .EnterPassword("errada")
        .AnswerDialog(mrOk)
        .Do([&](TForm& form) {
            EXPECT_TRUE(form.Showing());
            EXPECT_EQ(Box("medCdEmpresa").Text(), "01");
            EXPECT_EQ(Box("medIE").Text(), "111111111");
            EXPECT_EQ(Pendencias().RecordCount(), 2);
        })
        .CloseForm();

    host.IniProc();

    EXPECT_TRUE(Conclusions().empty());
    EXPECT_EQ(User().Records(TKind::PasswordPrompt).size(), 2u);
    // Two prompts but one authorization: the cancelled one ends in the client, and only the wrong
    // password reaches the authenticator.
    EXPECT_EQ(host.Authenticator().authorizations, 1) << "a cancelled prompt asks the server nothing";
}

TEST_F(Conclusion, AFailedReplyShowsTheErrorAndLeavesTheScreenOpenForAnotherClick) {
    // Captured by reference, so it counts across both clicks of the same run.
    int attempts = 0;
    // Takes the place of the plain answer from SetUp. The first call throws and the second
    // succeeds, which lets one script cover the failure and the retry.
    host.Server().On("SetConclusao", [&attempts](const std::vector<Variant>&) -> Variant {
        if (++attempts == 1) throw server::EServerError("SetConclusao: fechamento não encontrado");
        return Variant();
    });
    User()
        .ClickButton("sbtConfirma")
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk, "SetConclusao: fechamento não encontrado")
        .Do([&](TForm& form) {
            EXPECT_TRUE(form.Showing());
            EXPECT_EQ(Box("medIE").Text(), "111111111");
            EXPECT_EQ(Pendencias().RecordCount(), 2);
        })
        .ClickButton("sbtConfirma")
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk, ScreenTexts::ManiConcluidas);

    host.IniProc();

    // The failed call is recorded as well, hence 2.
    EXPECT_EQ(Conclusions().size(), 2u);
    // The opening's warning was cleared from the log, so the first message is the error.
    EXPECT_EQ(User().Records(TKind::MessageDialog).at(0)->DialogType, mtError);
    EXPECT_FALSE(host.Form()->Showing());
}

TEST_F(Conclusion, TheDateIsTheFilterRowsEvenForBoxesTypedByHandAndEmptyBoxesGoAsEmptyText) {
    // The filter row stays on company 01 (closing 2024-06-20) while the user
    // types company 02 and then empties the IE box.
    User()
        .Click("medCdEmpresa")
        .Type("02")
        .Click("medIE")
        .Type("333333333")
        .ClickButton("sbtConfirma")
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk, ScreenTexts::ManiConcluidas);
    host.IniProc();
    ASSERT_EQ(Conclusions().size(), 1u);
    // Company and IE follow the boxes, while the date is still that of the filter row for company
    // 01.
    EXPECT_EQ(Conclusions()[0].Args, Request("02", "333333333", SomeClosingDate()));

    // Removes the first run's conclusion, so the second run is again checked against exactly one.
    host.Server().ClearCalls();
    // SetUp's steps were used up by the first run, so this script has to answer the opening dialog
    // itself.
    host.User()
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .Do([&](TForm&) { Box("medIE").SetText(""); })
        .ClickButton("sbtConfirma")
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk, ScreenTexts::ManiConcluidas);
    host.IniProc();
    ASSERT_EQ(Conclusions().size(), 1u);
    // "02" is still in the company box from the first run, since closing the screen does not reset
    // it. The emptied IE arrives as an empty text, not as a missing or null argument.
    EXPECT_EQ(Conclusions()[0].Args, Request("02", "", SomeClosingDate()));
}

TEST_F(Conclusion, IsSentWithAnEmptyPendingList) {
    User()
        .Click("medIE")  // leaving the grid empties the list
        .Do([&](TForm&) { EXPECT_EQ(Pendencias().RecordCount(), 0); })
        .ClickButton("sbtConfirma")
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk, ScreenTexts::ManiConcluidas);

    host.IniProc();

    // The request takes nothing from the pending rows, so it goes out with the same arguments as
    // when the list is full.
    ASSERT_EQ(Conclusions().size(), 1u);
    EXPECT_EQ(Conclusions()[0].Args, Request("01", "111111111", SomeClosingDate()));
}

}  // namespace
