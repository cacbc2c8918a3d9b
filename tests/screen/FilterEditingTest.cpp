// Changing the filter while the screen is shown: typing, the search buttons,
// the checks on leaving a box or panel, the reload and the grid's exit. The
// user moves the focus by clicks and Tab, through the form's focus manager.
#include <gtest/gtest.h>

#include "ScreenTexts.h"
#include "TModuleHarness.h"
#include "dataset/TClientDataSet.h"
#include "ui/KeyCodes.h"
#include "ui/TMaskEdit.h"

namespace {

using TKind = TScriptedRecord::TKind;

// With no active control this gives an empty string, so a comparison against a control name fails
// with a readable message instead of dereferencing null.
std::string Focused(TForm& form) { return form.ActiveControl() ? form.ActiveControl()->Name() : ""; }

class FilterEditing : public ::testing::Test {
protected:
    // The screen comes up over the typical filter (company 01, IE
    // 111111111) with two notes; the user acknowledges the warning, and the
    // recordings start from there.
    void SetUp() override {
        // The opening has to be scripted before Run() calls IniProc, because the screen asks for
        // its data while it comes up.
        host.ScriptOpening(TModuleHarness::TypicalFiltro(), SomePendingRows(2));
        // This step is queued first, ahead of whatever the test adds. Clearing calls and log after
        // the warning is answered means the opening's own traffic and dialog never count in a
        // test's expectations.
        User().AnswerDialog(mrOk, ScreenTexts::AberturaTela).Do([this](TForm&) {
            host.Server().ClearCalls();
            User().ClearLog();
        });
    }

    // Runs the script queued by the test, then closes the screen.
    void Run() {
        // The close is queued behind the test's steps, so every step must be queued before Run().
        // What the test checks after Run() is the record left by a screen that has already closed,
        // including anything the closing itself caused.
        User().CloseForm();
        host.IniProc();
        User().VerifyDone();
    }

    TScriptedUser& User() { return host.User(); }
    TMaskEdit& Box(const char* name) { return host.Find<TMaskEdit>(name); }
    std::string Text(const char* name) { return Box(name).Text(); }
    TClientDataSet& Pendencias() { return host.Find<TClientDataSet>("cdsPendencias"); }
    TClientDataSet& Filtro() { return host.Find<TClientDataSet>("cdsFiltro"); }

    // The server's calls since the screen came up.
    std::vector<TRecordedCall> Calls() { return host.Server().Calls(); }
    // The company comes first and the IE second, as getPendencias receives them. Comparing whole
    // vectors also fails on a swapped, missing or extra argument.
    static std::vector<Variant> Args(const char* empresa, const char* ie) { return {Variant(empresa), Variant(ie)}; }

    // googletest builds a new fixture object for each test, so the server, the user script and the
    // screen start fresh every time.
    TModuleHarness host;
};

TEST_F(FilterEditing, TheScreenComesUpWithTheFocusInTheGrid) {
    User().Do([&](TForm& form) {
        EXPECT_EQ(Focused(form), "dbgPendencias");
        EXPECT_EQ(form.FocusManager().TabSequence().front()->Name(), "dbgPendencias")
            << "the grid, tab order 0, comes before the filter panel";
    });
    Run();
}

// The base screen's Enter-as-Tab and Escape-closes are turned off here: the
// keys reach the focused control as the platform delivers them.
TEST_F(FilterEditing, TheScreenHasNoKeyHandlingOfItsOwn) {
    User()
        .Click("medIE")
        .Press(VK_RETURN)
        .Do([&](TForm& form) {
            EXPECT_EQ(Focused(form), "medIE");
            EXPECT_EQ(Text("medIE"), "111111111");
        })
        .Press(VK_ESCAPE)
        .Do([&](TForm& form) { EXPECT_TRUE(form.Showing()); });
    Run();
}

TEST_F(FilterEditing, PickingAnotherCompanyFillsCodeAndNameAndEmptiesTheIE) {
    // Pick counts rows from 0 while RecNo counts from 1: Pick(2) lands on record 3, which belongs
    // to company 02.
    User().ClickButton("btpEmpresa").Pick(2).Do([&](TForm& form) {
        EXPECT_EQ(Text("medCdEmpresa"), "02");
        EXPECT_EQ(Text("medNmEmpresa"), "Empresa Dois");
        EXPECT_EQ(Text("medIE"), "");
        EXPECT_EQ(Filtro().RecNo(), 3);
        EXPECT_EQ(Focused(form), "dbgPendencias") << "a search does not move the focus";
        EXPECT_FALSE(host.boAberturaTela());
    });
    Run();

    const TScriptedRecord& picker = *User().Records(TKind::Picker).at(0);
    EXPECT_EQ(picker.Text, "Empresa");
    EXPECT_EQ(picker.ColumnCaptions, (std::vector<std::string>{"Código", "Nome", "Inscrição Estadual"}))
        << "the closing date stays hidden";
    EXPECT_EQ(picker.InitialRow, 0);
    // The picker works on the filter rows already held in cdsFiltro, and the focus never left the
    // grid, so nothing triggers a reload.
    EXPECT_TRUE(Calls().empty());
}

// Rows 0 and 1 both belong to company 01. Picking row 1 moves the filter table to record 2, yet
// the IE box keeps 111111111 because the company code did not change. The odd name is put in first
// so that its replacement by "Empresa Um" can be seen.
TEST_F(FilterEditing, PickingTheCompanyAlreadyInTheBoxKeepsTheIEAndSetsTheNameAgain) {
    User()
        .Do([&](TForm&) { Box("medNmEmpresa").SetText("outro nome"); })
        .ClickButton("btpEmpresa")
        .Pick(1)
        .Do([&](TForm&) {
            EXPECT_EQ(Text("medCdEmpresa"), "01");
            EXPECT_EQ(Text("medNmEmpresa"), "Empresa Um");
            EXPECT_EQ(Text("medIE"), "111111111");
            EXPECT_EQ(Filtro().RecNo(), 2);
        });
    Run();
}

// Row 2 belongs to company 02, but the company boxes stay at 01. The reload then sends "01" with
// "333333333", a pair that mixes box and picked row, which shows that the arguments come from the
// boxes and not from the current filter record.
TEST_F(FilterEditing, PickingAnIEOfAnotherCompanyChangesOnlyTheIEBoxAndTheReloadSendsTheBoxes) {
    User()
        .Click("medIE")
        .ClickButton("btpIE")
        .Pick(2)
        .Do([&](TForm&) {
            EXPECT_EQ(Text("medCdEmpresa"), "01");
            EXPECT_EQ(Text("medNmEmpresa"), "Empresa Um");
            EXPECT_EQ(Text("medIE"), "333333333");
        })
        .Click("dbgPendencias");
    Run();

    const TScriptedRecord& picker = *User().Records(TKind::Picker).at(0);
    EXPECT_EQ(picker.Text, "Inscrição Estadual");
    EXPECT_EQ(picker.InitialRow, 0) << "the row of the IE in the box";
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].Method, "getPendencias");
    EXPECT_EQ(Calls()[0].Args, Args("01", "333333333"));
}

TEST_F(FilterEditing, ACancelledSearchChangesNothing) {
    User().ClickButton("btpEmpresa").CancelPick().Do([&](TForm&) {
        EXPECT_EQ(Text("medCdEmpresa"), "01");
        EXPECT_EQ(Text("medIE"), "111111111");
        EXPECT_EQ(Filtro().RecNo(), 1);
    });
    Run();
}

// Leaving the company box brings its text to two digits; only a text that
// changes by it is a change of the company.
struct TAjustaCase {
    // The text put in the company box before the focus leaves it.
    const char* Typed;
    // True when padding alters the text: "1" becomes "01" and counts as a new company, while "01"
    // stays as it is.
    bool Changes;
};

// googletest finds this through the parameter's namespace and prints the typed text in failure
// messages, so it must stay in the same namespace as TAjustaCase.
void PrintTo(const TAjustaCase& c, std::ostream* out) { *out << "'" << c.Typed << "'"; }

// FilterEditing already derives from Test, so only WithParamInterface is added here to supply
// GetParam().
class FilterEditingAjusta : public FilterEditing, public ::testing::WithParamInterface<TAjustaCase> {};

TEST_P(FilterEditingAjusta, LeavingTheCompanyBox) {
    User()
        .Click("medCdEmpresa")
        .Do([&](TForm&) {
            // The company text is set before the two markers, since a change in that box can empty
            // name and IE. Written last, "Nome" and "999" can only be wiped by the exit under
            // test.
            Box("medCdEmpresa").SetText(GetParam().Typed);
            Box("medNmEmpresa").SetText("Nome");
            Box("medIE").SetText("999");
        })
        .Click("medIE")
        .Do([&](TForm& form) {
            EXPECT_EQ(Text("medCdEmpresa"), "01");
            EXPECT_EQ(Text("medNmEmpresa"), GetParam().Changes ? "" : "Nome");
            EXPECT_EQ(Text("medIE"), GetParam().Changes ? "" : "999");
            EXPECT_EQ(Focused(form), "medIE");
        });
    Run();
    // In the changing cases the screen closes with the focus in an empty IE box, and even that
    // reports nothing.
    EXPECT_TRUE(User().DialogTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, FilterEditingAjusta,
                         ::testing::Values(TAjustaCase{"01", false}, TAjustaCase{"1", true}, TAjustaCase{" 1", true}));

// "kept" is put back in the IE box after each check, so that the next step shows by itself whether
// it counted as a change. The first digit replaces the old "01" whole, which is why the text is
// "2" and not "012".
TEST_F(FilterEditing, TypingACodeEmptiesNameAndIEAtEachChangeAndLooksNothingUp) {
    User()
        .Click("medCdEmpresa")
        .Type("2")
        .Do([&](TForm&) {
            EXPECT_EQ(Text("medCdEmpresa"), "2");
            EXPECT_EQ(Text("medNmEmpresa"), "");
            EXPECT_EQ(Text("medIE"), "");
            Box("medIE").SetText("kept");
        })
        .Type("x3")  // the letter is refused
        .Do([&](TForm&) {
            EXPECT_EQ(Text("medCdEmpresa"), "23");
            EXPECT_EQ(Text("medIE"), "");
            Box("medIE").SetText("kept");
        })
        .Type("4")  // no third position: no change
        .Do([&](TForm&) {
            EXPECT_EQ(Text("medCdEmpresa"), "23");
            EXPECT_EQ(Text("medIE"), "kept");
            // The code in the box no longer matches the current filter record: typing does not
            // move the table, only a pick does.
            EXPECT_EQ(Filtro().RecNo(), 1);
        });
    Run();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FilterEditing, TheIEBoxTakesAnyTextOfAnyLength) {
    // Thirty characters with letters, punctuation and accents, well over the 16 that the
    // CDINSCESTA field holds.
    const std::string long_ie = "ISENTO-ABC/123.456.789-XYZ ção";
    // The box is emptied first so that the comparison sees the typed text alone.
    User().Click("medIE").Do([&](TForm&) { Box("medIE").SetText(""); }).Type(long_ie).Do([&](TForm&) {
        EXPECT_EQ(Text("medIE"), long_ie);
    });
    Run();
}

TEST_F(FilterEditing, NoCompanyIsReportedOnceAndTheFocusGoesBackEvenWhenTheUserWentToTheGrid) {
    User()
        .Click("medCdEmpresa")
        .Do([&](TForm&) { Box("medCdEmpresa").SetText(""); })
        .Click("dbgPendencias")
        .AnswerDialog(mrOk, ScreenTexts::EmprDev)
        .Do([&](TForm& form) { EXPECT_EQ(Focused(form), "medCdEmpresa"); })
        .Click("medIE")
        .AnswerDialog(mrOk, ScreenTexts::EmprDev)
        .Do([&](TForm& form) { EXPECT_EQ(Focused(form), "medCdEmpresa"); });
    Run();

    // One report per move: the filter panel's exit did not run its own check.
    EXPECT_EQ(User().DialogTexts(), (std::vector<std::string>{ScreenTexts::EmprDev, ScreenTexts::EmprDev}));
    EXPECT_EQ(User().Records(TKind::MessageDialog).at(0)->DialogType, mtError);
    // The refused exit stops the move before the filter panel is left, so neither the reload nor
    // its animation starts.
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(User().Records(TKind::ProgressShown).empty());
}

// Picking company 02 empties the IE. The company box is filled and passes its own check, so it is
// the filter panel's exit that finds the missing IE and sends the focus there, not back to the box
// the user came from.
TEST_F(FilterEditing, FromTheCompanyBoxToTheGridWithNoIEEndsInTheIEBox) {
    User()
        .ClickButton("btpEmpresa")
        .Pick(2)
        .Click("medCdEmpresa")
        .Click("dbgPendencias")
        .AnswerDialog(mrOk, ScreenTexts::IeDev)
        .Do([&](TForm& form) { EXPECT_EQ(Focused(form), "medIE"); });
    Run();
    EXPECT_EQ(User().DialogTexts(), std::vector<std::string>{ScreenTexts::IeDev});
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FilterEditing, LeavingTheIEBoxEmptyIsReportedAndTheFocusStays) {
    // Two blanks count as empty. The target lies inside the same filter panel, so this report
    // comes from the box's own exit and not from the panel's.
    User()
        .Click("medIE")
        .Do([&](TForm&) { Box("medIE").SetText("  "); })
        .Click("medCdEmpresa")
        .AnswerDialog(mrOk, ScreenTexts::IeDev)
        .Do([&](TForm& form) { EXPECT_EQ(Focused(form), "medIE"); });
    Run();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FilterEditing, LeavingTheGridEmptiesTheListAndCallsNothing) {
    User().Press(VK_TAB, {ssCtrl}).Do([&](TForm& form) {
        EXPECT_EQ(Focused(form), "medCdEmpresa");
        EXPECT_TRUE(Pendencias().Active());
        EXPECT_EQ(Pendencias().RecordCount(), 0);
    });
    Run();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FilterEditing, AVisitFromTheGridToTheFilterAndBackReloadsWithTheBoxesTexts) {
    // Three rows, while the screen opened with two and leaving the grid cut them to none, so a
    // count of 3 can only come from the reload.
    host.Server().Answer("getPendencias", PendingListPacket(SomePendingRows(3)));
    User().Click("medIE").Click("dbgPendencias").Do([&](TForm& form) {
        EXPECT_EQ(Focused(form), "dbgPendencias");
        EXPECT_EQ(Pendencias().RecordCount(), 3);
    });
    Run();

    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].Method, "getPendencias");
    EXPECT_EQ(Calls()[0].Args, Args("01", "111111111"));
    // The reload ran under the animation, which closed after it.
    std::vector<TKind> kinds;
    // The whole log is compared, so an unexpected dialog during the visit would fail the test too.
    for (const TScriptedRecord& record : User().Log()) kinds.push_back(record.Kind);
    EXPECT_EQ(kinds, (std::vector<TKind>{TKind::ProgressShown, TKind::ProgressHidden}));
    EXPECT_EQ(User().Records(TKind::ProgressShown).at(0)->Text, ScreenTexts::BuscandoNotas);
    EXPECT_EQ(User().Records(TKind::ProgressShown).at(0)->ProgressKind, 6);
}

TEST_F(FilterEditing, TabAndShiftTabFollowTheTabOrderAndRunTheExitChains) {
    host.Server().Answer("getPendencias", PendingListPacket(SomePendingRows(1)));
    User()
        .Press(VK_TAB, {ssCtrl})  // out of the grid, which keeps Tab
        .Do([&](TForm& form) { EXPECT_EQ(Focused(form), "medCdEmpresa"); })
        .Tab()
        .Do([&](TForm& form) { EXPECT_EQ(Focused(form), "medNmEmpresa"); })
        .Tab()
        .Do([&](TForm& form) { EXPECT_EQ(Focused(form), "medIE"); })
        .Tab()
        .Do([&](TForm& form) {
            EXPECT_EQ(Focused(form), "dbgPendencias");
            EXPECT_EQ(Pendencias().RecordCount(), 1) << "leaving the filter panel reloaded";
        })
        .Press(VK_TAB, {ssCtrl, ssShift})
        .Do([&](TForm& form) {
            EXPECT_EQ(Focused(form), "medIE");
            EXPECT_EQ(Pendencias().RecordCount(), 0);
        })
        .ShiftTab()
        .Do([&](TForm& form) { EXPECT_EQ(Focused(form), "medNmEmpresa"); });
    Run();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].Args, Args("01", "111111111"));
}

// The grid's layout sets dgTabs under row select: Tab and Shift+Tab walk the
// rows and stay at the ends, so the list is never emptied by them.
TEST_F(FilterEditing, TabInTheGridMovesToTheNextRowAndStaysOnTheLast) {
    User().Tab().Tab().Do([&](TForm& form) {
        EXPECT_EQ(Focused(form), "dbgPendencias");
        EXPECT_EQ(Pendencias().RecordCount(), 2);
        EXPECT_EQ(Pendencias().RecNo(), 2);
    });
    Run();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FilterEditing, ShiftTabInTheGridMovesToThePreviousRowAndStaysOnTheFirst) {
    User()
        .Press(VK_END)
        .ShiftTab()
        .Do([&](TForm&) { EXPECT_EQ(Pendencias().RecNo(), 1); })
        .ShiftTab()
        .Do([&](TForm& form) {
            EXPECT_EQ(Focused(form), "dbgPendencias");
            EXPECT_EQ(Pendencias().RecordCount(), 2);
            EXPECT_EQ(Pendencias().RecNo(), 1);
        });
    Run();
    EXPECT_TRUE(Calls().empty());
}

// The filter panel's own company check: the company box emptied while the
// user is in the IE box, an IE typed, and a move from there to the grid.
// Only the panel's exit sees it (the company box was not left).
TEST_F(FilterEditing, LeavingThePanelFromTheIEBoxWithNoCompanyIsReportedAndCallsNothing) {
    User()
        .Click("medIE")
        .Do([&](TForm&) {
            Box("medCdEmpresa").SetText("");
            Box("medIE").SetText("222222222");
        })
        .Click("dbgPendencias")
        .AnswerDialog(mrOk, ScreenTexts::EmprDev)
        .Do([&](TForm& form) { EXPECT_EQ(Focused(form), "medCdEmpresa"); });
    Run();
    EXPECT_EQ(User().DialogTexts(), std::vector<std::string>{ScreenTexts::EmprDev});
    EXPECT_TRUE(Calls().empty());
}

// A reload that fails: the animation closes, the error is shown, the list
// keeps its rows and the flag stays as it was.
TEST(FilterReload, AFailedReloadClosesTheAnimationAndKeepsTheRows) {
    TModuleHarness host;
    host.ScriptOpening(TModuleHarness::TypicalFiltro(), SomePendingRows(2));
    // The first showing is only opened and closed. It leaves a built form with two rows loaded, on
    // which the focus can be set before the second showing.
    host.User().AnswerDialog(mrOk).CloseForm();
    host.IniProc();
    // The next showing starts in the IE box, so the list has not been
    // emptied by a grid exit when the filter panel is left.
    host.Find<TMaskEdit>("medIE").SetFocus();
    host.Server().Refuse("getPendencias", "servidor indisponível");
    // Cleared between the showings, so that the single call expected below is the reload's.
    host.Server().ClearCalls();
    host.User().ClearLog();
    TClientDataSet& pendencias = host.Find<TClientDataSet>("cdsPendencias");
    host.User()
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .Do([&](TForm& form) {
            EXPECT_EQ(Focused(form), "medIE");
            EXPECT_EQ(pendencias.RecordCount(), 2);
        })
        .Click("dbgPendencias")
        .AnswerDialog(mrOk, "servidor indisponível")
        .Do([&](TForm& form) {
            // The two old rows survive because the list is replaced only by a successful reply.
            EXPECT_EQ(pendencias.RecordCount(), 2);
            EXPECT_EQ(Focused(form), "medIE") << "the failed exit ends the move";
        })
        .CloseForm();

    host.IniProc();

    EXPECT_FALSE(host.boAberturaTela());
    ASSERT_EQ(host.Server().Calls().size(), 1u);
    EXPECT_EQ(host.Server().Calls()[0].Args, (std::vector<Variant>{Variant("01"), Variant("111111111")}));
    std::vector<TKind> kinds;
    // Cursor changes are left out of the comparison. What remains is the warning, the animation
    // shown and hidden, and then the error, so the animation is gone before the user has to
    // answer.
    for (const TScriptedRecord& record : host.User().Log())
        if (record.Kind != TKind::Cursor) kinds.push_back(record.Kind);
    EXPECT_EQ(kinds, (std::vector<TKind>{TKind::MessageDialog, TKind::ProgressShown, TKind::ProgressHidden,
                                         TKind::MessageDialog}));
}

}  // namespace
