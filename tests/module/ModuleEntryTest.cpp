// The module as the host enters it: the package loaded, IniProc called, the
// scripted user in front of the screen and a server that records each call.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "ScreenTexts.h"
#include "TModuleHarness.h"
#include "component/TClassInfo.h"
#include "dataset/TClientDataSet.h"
#include "framework/TBtnPesquisa.h"
#include "framework/TNetConnection.h"
#include "ui/TApplication.h"
#include "ui/TMaskEdit.h"
#include "ui/TScreen.h"

namespace {

using TKind = TScriptedRecord::TKind;

// Keeps the order of the log, so a test can compare the whole sequence of what the user met, not
// just whether something occurred.
std::vector<TKind> Kinds(const TScriptedUser& user) {
    std::vector<TKind> kinds;
    for (const TScriptedRecord& record : user.Log()) kinds.push_back(record.Kind);
    return kinds;
}

// For tests where the hourglass is beside the point: the order of dialogs and animation remains,
// and cursor changes don't have to be listed.
std::vector<TKind> WithoutCursor(const TScriptedUser& user) {
    std::vector<TKind> kinds;
    for (TKind kind : Kinds(user))
        if (kind != TKind::Cursor) kinds.push_back(kind);
    return kinds;
}

// Each test gets a fixture, and so a harness, of its own. The accessors look their component up by
// name at each call instead of keeping a reference, as the screen exists only after a successful
// IniProc and goes away with an unload.
class ModuleEntry : public ::testing::Test {
protected:
    TClientDataSet& Filtro() { return host.Find<TClientDataSet>("cdsFiltro"); }
    TClientDataSet& Pendencias() { return host.Find<TClientDataSet>("cdsPendencias"); }
    TNetConnection& Connection() { return host.Find<TNetConnection>("netPendencias"); }
    std::string Box(const char* name) { return host.Find<TMaskEdit>(name).Text(); }

    // The user acknowledges the closing-day warning and closes the screen.
    void ScriptOneShowing() { host.User().AnswerDialog(mrOk, ScreenTexts::AberturaTela).CloseForm(); }

    TModuleHarness host;
};

TEST_F(ModuleEntry, ServerSaysNoCreatesConnectsAndShowsNothingThenAsksNothing) {
    host.Server().Answer("getAbreTela", false);

    host.IniProc();

    // Asserted, not expected: the lines below index the first call, which must exist.
    ASSERT_EQ(host.Server().Calls().size(), 1u);
    EXPECT_EQ(host.Server().Calls()[0].Method, "getAbreTela");
    EXPECT_EQ(host.Server().Calls()[0].Args, std::vector<Variant>{Variant("operador")});
    ASSERT_NE(host.Form(), nullptr);
    EXPECT_TRUE(host.boCriado());
    EXPECT_FALSE(host.boMostraTela());
    EXPECT_TRUE(host.boAberturaTela());
    EXPECT_FALSE(host.Form()->Showing());
    EXPECT_TRUE(Connection().Connected()) << "only a closing of the screen disconnects";
    EXPECT_FALSE(Filtro().Active());
    EXPECT_FALSE(Pendencias().Active());
    // No animation and no dialog; the closing of the animation is still
    // asked for, once, under the hourglass.
    EXPECT_EQ(Kinds(host.User()), (std::vector<TKind>{TKind::Cursor, TKind::ProgressHidden, TKind::Cursor}));

    // The two further calls must leave this same instance in place and reach no server method,
    // although the screen was never shown: the creation, not the showing, is what happens once.
    TForm* screen = host.Form();
    host.Server().ClearCalls();
    host.IniProc();
    host.IniProc();
    EXPECT_TRUE(host.Server().Calls().empty());
    EXPECT_EQ(host.Form(), screen);
    // The cursor log was not cleared, so it holds all three IniProc calls: one hourglass and one
    // default each, even for the two that had nothing to ask.
    EXPECT_EQ(host.User().Cursors(),
              (std::vector<TCursor>{crHourGlass, crDefault, crHourGlass, crDefault, crHourGlass, crDefault}));
}

TEST_F(ModuleEntry, YesWithAnEmptyFilterStillAsksForTheListWithEmptyBoxes) {
    host.ScriptOpening({}, SomePendingRows(2));

    host.IniProc();

    EXPECT_EQ(host.Server().Methods(), (std::vector<std::string>{"getAbreTela", "AtualizaDatasPendencias",
                                                                 "getFiltroPendencia", "getPendencias"}));
    // The fourth call is getPendencias. With no filter row to read from, company and IE go out as
    // two empty texts; the arguments are not left out.
    EXPECT_EQ(host.Server().Calls()[3].Args, (std::vector<Variant>{Variant(""), Variant("")}));
    EXPECT_EQ(Box("medCdEmpresa"), "");
    EXPECT_EQ(Box("medNmEmpresa"), "");
    EXPECT_EQ(Box("medIE"), "");
    EXPECT_FALSE(host.boMostraTela());
    EXPECT_TRUE(host.boAberturaTela()) << "empty texts into empty boxes are no change";
    EXPECT_FALSE(host.Form()->Showing());

    // The list has two rows, yet the screen stays hidden on the second call too. No dialog answer
    // was scripted here, so a warning would have nobody to acknowledge it.
    host.Server().ClearCalls();
    host.IniProc();
    EXPECT_TRUE(host.Server().Calls().empty());
    host.User().VerifyDone();
}

TEST_F(ModuleEntry, YesWithAnEmptyListIsNotShown) {
    host.ScriptOpening(TModuleHarness::TypicalFiltro(), {});

    host.IniProc();

    EXPECT_FALSE(host.boMostraTela());
    // Differs from the test with an empty filter, where the flag stays true: here the first filter
    // row puts "01", "Empresa Um" and "111111111" into the boxes, which is a change.
    EXPECT_FALSE(host.boAberturaTela()) << "the opening filled the boxes";
    EXPECT_TRUE(Pendencias().Active());
    EXPECT_TRUE(Pendencias().IsEmpty());
    EXPECT_FALSE(host.Form()->Showing());
    // The animation came and went during the creation; no dialog.
    EXPECT_EQ(WithoutCursor(host.User()), (std::vector<TKind>{TKind::ProgressShown, TKind::ProgressHidden}));
}

TEST_F(ModuleEntry, YesWithRowsShowsModallyAfterOneWarningEveryTimeWithoutAskingAgain) {
    host.ScriptOpening(TModuleHarness::TypicalFiltro(), SomePendingRows(2));
    // Set from inside the script, because the state of interest exists only while IniProc is still
    // running; after it returns the form is already closed.
    bool shownDuringModal = false;
    // The whole showing is scripted before IniProc is called, as the call doesn't return until the
    // last step has closed the form.
    host.User()
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .Do([&](TForm& form) {
            shownDuringModal = form.Showing() && form.Modal();
            EXPECT_EQ(Screen->Cursor(), crDefault);
        })
        .CloseForm();

    host.IniProc();

    EXPECT_TRUE(shownDuringModal);
    EXPECT_FALSE(host.Form()->Showing()) << "IniProc returns when the screen has closed";
    const std::vector<TRecordedCall> calls = host.Server().Calls();
    // The indexes 0 to 3 used below need these four calls, so the test stops here if the count
    // differs.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].Args, std::vector<Variant>{Variant("operador")});
    EXPECT_TRUE(calls[1].Args.empty());
    EXPECT_TRUE(calls[2].Args.empty());
    // The first filter row is the filter; the others wait for the search buttons.
    EXPECT_EQ(calls[3].Args, (std::vector<Variant>{Variant("01"), Variant("111111111")}));
    EXPECT_EQ(Box("medCdEmpresa"), "01");
    EXPECT_EQ(Box("medNmEmpresa"), "Empresa Um");
    EXPECT_EQ(Box("medIE"), "111111111");
    EXPECT_EQ(Filtro().RecordCount(), 3);
    EXPECT_TRUE(host.boMostraTela());
    EXPECT_FALSE(host.boAberturaTela());

    // The hourglass covers the opening with its animation and is gone
    // before the warning; the animation is over the host's main window.
    EXPECT_EQ(Kinds(host.User()), (std::vector<TKind>{TKind::Cursor, TKind::ProgressShown, TKind::ProgressHidden,
                                                      TKind::Cursor, TKind::MessageDialog}));
    EXPECT_EQ(host.User().Cursors(), (std::vector<TCursor>{crHourGlass, crDefault}));
    const TScriptedRecord& progress = *host.User().Records(TKind::ProgressShown).at(0);
    EXPECT_EQ(progress.Text, ScreenTexts::BuscandoNotas);
    // The numbers and names of the animation are compared as the user's log recorded them; at(0)
    // throws if no animation was recorded, instead of reading past the end.
    EXPECT_EQ(progress.ProgressKind, 6);
    EXPECT_EQ(progress.FormName, "frmPrincipal");
    const TScriptedRecord& warning = *host.User().Records(TKind::MessageDialog).at(0);
    EXPECT_EQ(warning.DialogType, mtWarning);
    EXPECT_EQ(warning.Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(warning.HelpContext, 0);

    // Later calls show the same instance, with its contents, asking nothing.
    TForm* screen = host.Form();
    host.Server().ClearCalls();
    // Without this the dialog texts checked below would still hold the first showing's warning,
    // and the single expected text would not match.
    host.User().ClearLog();
    ScriptOneShowing();
    host.IniProc();
    EXPECT_EQ(host.Form(), screen);
    EXPECT_TRUE(host.Server().Calls().empty());
    EXPECT_EQ(host.User().DialogTexts(), std::vector<std::string>{ScreenTexts::AberturaTela});
    EXPECT_EQ(Box("medIE"), "111111111");
    EXPECT_EQ(Pendencias().RecordCount(), 2);
}

TEST_F(ModuleEntry, ClosingDisconnectsAndAClosedConnectionIsLeftAlone) {
    host.ScriptOpening(TModuleHarness::TypicalFiltro(), SomePendingRows(1));
    bool connectedWhileShown = false;
    // The connection is read while the form is open, since the closing step that follows is what
    // disconnects it. The dialog's text is not checked here.
    host.User().AnswerDialog(mrOk).Do([&](TForm&) { connectedWhileShown = Connection().Connected(); }).CloseForm();

    host.IniProc();

    EXPECT_TRUE(connectedWhileShown);
    EXPECT_FALSE(Connection().Connected());
    // A second showing does not connect again; its closing finds nothing to close.
    ScriptOneShowing();
    host.IniProc();
    EXPECT_FALSE(Connection().Connected());
    host.User().VerifyDone();
}

// An error after the server's yes: its message is shown, the steps after it
// do not run, and the screen is shown with what was loaded until then.
struct TLateFailure {
    // The server method made to fail; it must also be the last one called.
    const char* Method;
    // Whether the filter table was loaded before the failing step, which also decides whether the
    // boxes are filled.
    bool FiltroLoaded;
};

// GoogleTest finds this overload by argument lookup and prints the parameter with it, in place of
// the raw bytes of the struct.
void PrintTo(const TLateFailure& failure, std::ostream* out) { *out << failure.Method << " fails"; }

class ModuleEntryLateFailure : public ModuleEntry, public ::testing::WithParamInterface<TLateFailure> {};

TEST_P(ModuleEntryLateFailure, ShowsTheErrorThenTheScreenWithWhatWasLoaded) {
    host.ScriptOpening(TModuleHarness::TypicalFiltro(), SomePendingRows(2));
    // The opening is scripted whole first and one method then refused, so the steps before the
    // failure still succeed with the typical data.
    host.Server().Refuse(GetParam().Method, "falha no servidor");
    bool shown = false;
    host.User()
        .AnswerDialog(mrOk, "falha no servidor")
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .Do([&](TForm& form) { shown = form.Showing(); })
        .CloseForm();

    host.IniProc();

    EXPECT_TRUE(shown);
    EXPECT_TRUE(host.boCriado());
    // A failed step doesn't keep the screen hidden, unlike an empty list: the flag is true here
    // even though the list was never loaded.
    EXPECT_TRUE(host.boMostraTela());
    EXPECT_EQ(host.Server().Methods().back(), GetParam().Method) << "nothing after the failure";
    // Two dialogs were answered; the first in the log is the error, and the closing-day warning
    // comes after it.
    EXPECT_EQ(host.User().Records(TKind::MessageDialog).at(0)->DialogType, mtError);
    // The animation closed before the error was shown.
    EXPECT_EQ(WithoutCursor(host.User()), (std::vector<TKind>{TKind::ProgressShown, TKind::ProgressHidden,
                                                              TKind::MessageDialog, TKind::MessageDialog}));
    EXPECT_EQ(Filtro().Active(), GetParam().FiltroLoaded);
    // With getPendencias failing, the filter's first row had already given "01". With either
    // earlier method failing, the filter table is closed and the box stays empty.
    EXPECT_EQ(Box("medCdEmpresa"), GetParam().FiltroLoaded ? "01" : "");
    EXPECT_FALSE(Pendencias().Active());
}

// The cases follow the order of the opening. A failure of getFiltroPendencia itself counts as not
// loaded, so only the failure of the last step leaves a filter.
INSTANTIATE_TEST_SUITE_P(Steps, ModuleEntryLateFailure,
                         ::testing::Values(TLateFailure{"AtualizaDatasPendencias", false},
                                           TLateFailure{"getFiltroPendencia", false},
                                           TLateFailure{"getPendencias", true}));

// A reply of getAbreTela that is no yes or no, or an error reply: the error
// is shown and nothing else happens.
struct TBadAnswer {
    const char* Description;
    // An error Variant here stands for a server that refuses; the test turns it into a thrown
    // EServerError. Other values are returned as they are.
    Variant Answer;
};

void PrintTo(const TBadAnswer& answer, std::ostream* out) { *out << answer.Description; }

class ModuleEntryBadAnswer : public ModuleEntry, public ::testing::WithParamInterface<TBadAnswer> {};

TEST_P(ModuleEntryBadAnswer, ShowsTheErrorAndNothingElse) {
    Variant answer = GetParam().Answer;
    // The lambda holds its own copy of the answer, so it doesn't depend on the local variable.
    // Throwing takes the path of a server method that fails, while "talvez" and null arrive as
    // ordinary replies of the wrong kind.
    host.Server().On("getAbreTela", [answer](const std::vector<Variant>&) -> Variant {
        if (answer.IsError()) throw server::EServerError(answer.ErrorText());
        return answer;
    });
    // No text is given, because it differs between the three cases; the error reply's text is
    // compared further down.
    host.User().AnswerDialog(mrOk);

    host.IniProc();

    EXPECT_EQ(host.Server().Methods(), std::vector<std::string>{"getAbreTela"});
    // The screen counts as created although its first question failed. Only the showing is
    // withheld.
    EXPECT_TRUE(host.boCriado());
    EXPECT_FALSE(host.boMostraTela());
    // No animation was ever shown, but its closing is still asked for, and that comes before the
    // error dialog.
    EXPECT_EQ(WithoutCursor(host.User()), (std::vector<TKind>{TKind::ProgressHidden, TKind::MessageDialog}));
    EXPECT_EQ(host.User().Records(TKind::MessageDialog).at(0)->DialogType, mtError);
    if (answer.IsError()) {
        EXPECT_EQ(host.User().DialogTexts().at(0), answer.ErrorText());
    }
    host.User().VerifyDone();
}

INSTANTIATE_TEST_SUITE_P(Answers, ModuleEntryBadAnswer,
                         ::testing::Values(TBadAnswer{"a text", Variant("talvez")}, TBadAnswer{"null", Variant()},
                                           TBadAnswer{"an error reply", Variant::Error("sem acesso")}));

TEST_F(ModuleEntry, ACreationThatFailsBeforeTheScreenExistsReachesTheHostAndIsTriedAgain) {
    host.Server().Answer("getAbreTela", false);
    // Without the search button's class the screen's layout cannot be read.
    const TClassInfo& button = TBtnPesquisa::StaticClassInfo();
    // The registry is reached through one shared instance, so the class has to be put back below,
    // or later layouts in this process would fail as well. The reference to the class info is
    // taken beforehand and serves both calls.
    TClassRegistry::Instance().Unregister(button);
    // An EXPECT and not an ASSERT, so that the test goes on to register the class again even when
    // the expected exception doesn't come.
    EXPECT_THROW(host.IniProc(), ELayoutError);
    TClassRegistry::Instance().Register(button);

    EXPECT_FALSE(host.boCriado());
    EXPECT_EQ(host.Form(), nullptr);
    EXPECT_EQ(Application->FindComponent("frmPendencia"), nullptr) << "the half-built screen is gone";
    EXPECT_TRUE(host.Server().Calls().empty());
    EXPECT_EQ(Screen->Cursor(), crDefault) << "the host is not left with a busy cursor";

    // The flag stayed false after the failure, so this call creates the screen anew; with the
    // class back, the layout is read and the server is asked for the first time.
    host.IniProc();
    EXPECT_TRUE(host.boCriado());
    EXPECT_EQ(host.Server().Methods(), std::vector<std::string>{"getAbreTela"});
}

TEST_F(ModuleEntry, UnloadAndReloadStartTheFlagsOverAndAskTheServerAgain) {
    // The typical filter fills the boxes and so turns boAberturaTela false, while the empty list
    // keeps the screen from showing and needs no scripted dialog. Both asserted flags then differ
    // from their values after a load, so a reset can be seen.
    host.ScriptOpening(TModuleHarness::TypicalFiltro(), {});
    host.IniProc();
    ASSERT_TRUE(host.boCriado());
    ASSERT_FALSE(host.boAberturaTela());

    host.Unload();
    EXPECT_EQ(Application->FindComponent("frmPendencia"), nullptr) << "the unloading destroys the screen";
    host.Load();
    EXPECT_FALSE(host.boCriado());
    EXPECT_FALSE(host.boMostraTela());
    EXPECT_TRUE(host.boAberturaTela());
    EXPECT_EQ(host.Form(), nullptr);

    // Drops the calls of the first load, so that front() below is the first question after the
    // reload.
    host.Server().ClearCalls();
    host.IniProc();
    EXPECT_TRUE(host.boCriado());
    EXPECT_EQ(host.Server().Methods().front(), "getAbreTela");
}

TEST_F(ModuleEntry, TheUnitInitializesOncePerLoadHoweverOftenThePackageRunsIt) {
    host.ScriptOpening(TModuleHarness::TypicalFiltro(), {});
    host.IniProc();
    // These two values are the opposite of what a fresh load gives (boCriado false, boAberturaTela
    // true). If any of the extra runs below set the flags again, the last expectations would fail.
    ASSERT_FALSE(host.boAberturaTela());
    ASSERT_TRUE(host.boCriado());

    // The entry points are looked up by their plain names in the loaded library, and dlsym returns
    // an untyped pointer, hence the cast. It gives null for a missing symbol, so both are asserted
    // before being called.
    auto initialize = reinterpret_cast<void (*)()>(dlsym(host.PackageLibrary(), "Initialize"));
    auto finalize = reinterpret_cast<void (*)()>(dlsym(host.PackageLibrary(), "Finalize"));
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(finalize, nullptr);
    // Finalizing comes first, while the package is still loaded, then two initializations in a row
    // and one more finalization. The runs balance, so the package is left with as many of the one
    // as of the other before the harness goes away.
    finalize();
    initialize();
    initialize();
    finalize();

    EXPECT_TRUE(host.boCriado());
    EXPECT_FALSE(host.boAberturaTela());
    EXPECT_NE(host.Form(), nullptr) << "the finalization leaves the screen alone";
}

}  // namespace
