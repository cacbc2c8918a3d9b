/*
 * Checks how the keyboard focus moves within a form and which enter and exit handlers run on the
 * way. The fixture builds a small tree of panels, boxes and a grid, and hooks its window controls
 * so that each handler adds its name to one event list. A test moves the focus by SetFocus, a
 * click or Tab and compares the list and the focused control. Through onExit it can make an exit
 * handler redirect the focus or throw in the middle of a move. The list keeps growing, so tests
 * clear it before the move they examine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/KeyCodes.h"
#include "ui/TDBGrid.h"
#include "ui/TForm.h"
#include "ui/TMaskEdit.h"
#include "ui/TPanel.h"
#include "ui/TSpeedButton.h"

namespace {

// The filter area of the pending-manifestation screen: the grid (tab order
// 0) and the filter panel (tab order 1) holding the company row and the IE
// row. Every exit and enter is recorded by name.
class FocusTest : public ::testing::Test {
protected:
    FocusTest() {
        form.SetName("frm");
        form.SetBounds(0, 0, 600, 400);
        panFiltro = Panel("panFiltro", &form);
        panEmpresa = Panel("panEmpresa", panFiltro);
        medCdEmpresa = Edit("medCdEmpresa", panEmpresa);
        btpEmpresa = new TSpeedButton(&form);
        btpEmpresa->SetName("btpEmpresa");
        btpEmpresa->SetParent(panEmpresa);
        // The button is not passed to Record: it logs its click and has no enter or exit to
        // report.
        btpEmpresa->OnClick = [this](TObject*) { events.push_back("btpEmpresaClick"); };
        medNmEmpresa = Edit("medNmEmpresa", panEmpresa);
        panIE = Panel("panIE", panFiltro);
        medIE = Edit("medIE", panIE);
        grid = new TDBGrid(&form);
        grid->SetName("dbgPendencias");
        grid->SetParent(&form);
        Record(*grid);
        // The grid is created last but moves to the front of its siblings, which pushes panFiltro
        // to 1.
        grid->SetTabOrder(0);
        // Showing the form focuses the grid and runs its enter handler, so the list is cleared
        // afterwards and tests start from an empty one.
        form.Show();
        events.clear();
    }

    TPanel* Panel(const std::string& name, TWinControl* parent) {
        auto* panel = new TPanel(&form);
        panel->SetName(name);
        panel->SetParent(parent);
        Record(*panel);
        return panel;
    }

    TMaskEdit* Edit(const std::string& name, TWinControl* parent) {
        auto* edit = new TMaskEdit(&form);
        edit->SetName(name);
        edit->SetParent(parent);
        Record(*edit);
        return edit;
    }

    void Record(TWinControl& control) {
        // The handlers keep their own copy of the name, since they run long after this call has
        // returned.
        std::string name = control.Name();
        control.OnExit = [this, name](TObject*) {
            events.push_back(name + "Exit");
            // Looked up when the event happens, so a test can set or clear a reaction after the
            // hooks are installed. The name is logged first and stays in the list even if the
            // reaction throws.
            if (auto it = onExit.find(name); it != onExit.end()) it->second();
        };
        control.OnEnter = [this, name](TObject*) { events.push_back(name + "Enter"); };
    }

    TWinControl* Focused() { return form.FocusManager().Focused(); }

    using Events = std::vector<std::string>;
    // Owns the controls pointed to below, so the fixture deletes none of them itself.
    TForm form{nullptr};
    TPanel* panFiltro;
    TPanel* panEmpresa;
    TMaskEdit* medCdEmpresa;
    TSpeedButton* btpEmpresa;
    TMaskEdit* medNmEmpresa;
    TPanel* panIE;
    TMaskEdit* medIE;
    TDBGrid* grid;
    Events events;
    std::map<std::string, std::function<void()>> onExit;
};

TEST_F(FocusTest, ShowingFocusesTheFirstOfTheTabOrder) { EXPECT_EQ(Focused(), grid); }

// Exits run from the focused control outwards and stop at the first container that also holds the
// new control; enters then run from there inwards. From medCdEmpresa to medIE, panEmpresa is left
// and panIE entered, while panFiltro holds both and stays silent.
TEST_F(FocusTest, ExitChainRunsTheControlThenTheContainersItLeavesInnermostFirst) {
    medCdEmpresa->SetFocus();
    EXPECT_EQ(events, (Events{"dbgPendenciasExit", "panFiltroEnter", "panEmpresaEnter", "medCdEmpresaEnter"}));

    events.clear();
    medIE->SetFocus();  // leaves the company row, stays in the filter panel
    EXPECT_EQ(events, (Events{"medCdEmpresaExit", "panEmpresaExit", "panIEEnter", "medIEEnter"}));

    events.clear();
    grid->SetFocus();  // leaves the IE row and the filter panel
    EXPECT_EQ(events, (Events{"medIEExit", "panIEExit", "panFiltroExit", "dbgPendenciasEnter"}));

    medCdEmpresa->SetFocus();
    events.clear();
    medNmEmpresa->SetFocus();  // a sibling: no container is left
    EXPECT_EQ(events, (Events{"medCdEmpresaExit", "medNmEmpresaEnter"}));
    EXPECT_EQ(Focused(), medNmEmpresa);
}

TEST_F(FocusTest, ExitChainFromTheCompanyBoxToTheGridLeavesBothPanels) {
    medCdEmpresa->SetFocus();
    events.clear();
    grid->SetFocus();
    EXPECT_EQ(events, (Events{"medCdEmpresaExit", "panEmpresaExit", "panFiltroExit", "dbgPendenciasEnter"}));
}

TEST_F(FocusTest, RedirectOntoTheControlBeingLeftEndsTheMove) {
    medCdEmpresa->SetFocus();
    // Runs as the second of three exits, while medCdEmpresa still counts as focused. Asking for
    // the focus it already has must still cancel the pending move to the grid.
    onExit["panEmpresa"] = [this] { medCdEmpresa->SetFocus(); };
    events.clear();
    grid->SetFocus();
    // panFiltroExit does not run, and nothing is entered again.
    EXPECT_EQ(events, (Events{"medCdEmpresaExit", "panEmpresaExit"}));
    EXPECT_EQ(Focused(), medCdEmpresa);
}

TEST_F(FocusTest, RedirectElsewhereEndsTheMoveThereWithoutExitHandlersOfItsOwn) {
    medCdEmpresa->SetFocus();
    // The filter panel's IE check sends the focus to the IE box.
    onExit["panFiltro"] = [this] { medIE->SetFocus(); };
    events.clear();
    grid->SetFocus();
    // The redirect runs only enter handlers, and no panFiltroEnter although its exit has run,
    // because medIE lies inside it. The grid is never entered.
    EXPECT_EQ(events, (Events{"medCdEmpresaExit", "panEmpresaExit", "panFiltroExit", "panIEEnter", "medIEEnter"}));
    EXPECT_EQ(Focused(), medIE);

    // A redirect from the first handler of the chain skips all the others.
    onExit.clear();
    // If the redirect ran exit handlers of its own, medIE's would be called again from within
    // itself and never finish.
    onExit["medIE"] = [this] { medCdEmpresa->SetFocus(); };
    events.clear();
    grid->SetFocus();
    // panIE and panFiltro get no exit: the redirect came before their turn.
    EXPECT_EQ(events, (Events{"medIEExit", "panEmpresaEnter", "medCdEmpresaEnter"}));
    EXPECT_EQ(Focused(), medCdEmpresa);
}

TEST_F(FocusTest, ExceptionEndsTheMoveAndReachesTheCaller) {
    medCdEmpresa->SetFocus();
    onExit["panEmpresa"] = [] { throw std::runtime_error("check failed"); };
    events.clear();
    EXPECT_THROW(grid->SetFocus(), std::runtime_error);
    EXPECT_EQ(events, (Events{"medCdEmpresaExit", "panEmpresaExit"}));
    // Enter handlers had not begun, so the focus is still on the control the move started from.
    EXPECT_EQ(Focused(), medCdEmpresa);
    // The mark of a move in progress must be cleared on the exception path too, or later moves
    // would look like redirects.
    EXPECT_FALSE(form.FocusManager().Moving());

    // Raising after a redirect leaves the focus where the handler put it.
    onExit["panEmpresa"] = [this] {
        medIE->SetFocus();
        throw std::runtime_error("check failed");
    };
    EXPECT_THROW(grid->SetFocus(), std::runtime_error);
    EXPECT_EQ(Focused(), medIE);

    // The next move starts afresh.
    onExit.clear();
    events.clear();
    grid->SetFocus();
    EXPECT_EQ(events, (Events{"medIEExit", "panIEExit", "panFiltroExit", "dbgPendenciasEnter"}));
}

TEST_F(FocusTest, ClickingASpeedButtonLeavesTheFocusAlone) {
    medCdEmpresa->SetFocus();
    events.clear();
    // A speed button does not take the focus, so its click handler runs without the exit checks of
    // the box the user is in.
    form.DispatchClick(*btpEmpresa);
    EXPECT_EQ(events, (Events{"btpEmpresaClick"}));
    EXPECT_EQ(Focused(), medCdEmpresa);

    form.DispatchClick(*medIE);
    EXPECT_EQ(Focused(), medIE);
    // Containers do not take the focus on a click.
    form.DispatchClick(*panEmpresa);
    EXPECT_EQ(Focused(), medIE);
}

TEST_F(FocusTest, TabFollowsTheTabOrderDepthFirstAndWraps) {
    std::vector<TWinControl*> visited;
    for (int i = 0; i < 5; ++i) {
        form.DispatchKeyDown(VK_TAB);
        visited.push_back(Focused());
    }
    // Starting on the grid, Tab visits the boxes of both rows in turn, then the grid, and begins
    // again. Panels and the speed button are no stops.
    EXPECT_EQ(visited, (std::vector<TWinControl*>{medCdEmpresa, medNmEmpresa, medIE, grid, medCdEmpresa}));
    visited.clear();
    for (int i = 0; i < 3; ++i) {
        form.DispatchKeyDown(VK_TAB, {ssShift});
        visited.push_back(Focused());
    }
    // Backwards from medCdEmpresa, the first stop, so the first step wraps to the grid's place
    // before it.
    EXPECT_EQ(visited, (std::vector<TWinControl*>{grid, medIE, medNmEmpresa}));
}

TEST_F(FocusTest, TabSkipsWhatCannotTakeTheFocus) {
    medNmEmpresa->SetEnabled(false);
    // Hiding the panel also takes medIE out of the sequence, though the box itself was not
    // changed.
    panIE->SetVisible(false);
    medCdEmpresa->SetTabStop(true);
    EXPECT_EQ(form.FocusManager().TabSequence(), (std::vector<TWinControl*>{grid, medCdEmpresa}));
    // Asking directly for a control that cannot take the focus is an error, not a silent skip, and
    // the focus stays where it was.
    EXPECT_THROW(medIE->SetFocus(), Exception);
    EXPECT_EQ(Focused(), grid);
}

TEST_F(FocusTest, TabOrderIsRenumberedAmongSiblings) {
    EXPECT_EQ(grid->TabOrder(), 0);
    EXPECT_EQ(panFiltro->TabOrder(), 1);
    medIE->SetParent(panEmpresa);
    // Joins behind the two boxes at 0 and 1; the speed button in the same panel takes no number.
    EXPECT_EQ(medIE->TabOrder(), 2);
    medIE->SetTabOrder(0);
    EXPECT_EQ(medIE->TabOrder(), 0);
    EXPECT_EQ(medCdEmpresa->TabOrder(), 1);
    EXPECT_EQ(medNmEmpresa->TabOrder(), 2);
    // A number past the end is cut to the last place, 2 among three siblings.
    medIE->SetTabOrder(99);
    EXPECT_EQ(medIE->TabOrder(), 2);
}

TEST_F(FocusTest, RowSelectGridKeepsTabWhileCtrlTabLeavesAndTabsWithoutItMoveBetweenColumns) {
    grid->Columns().Add().SetFieldName("A");
    grid->Columns().Add().SetFieldName("B");
    grid->SetOptions({dgTitles, dgTabs, dgRowSelect});
    form.DispatchKeyDown(VK_TAB);
    form.DispatchKeyDown(VK_TAB, {ssShift});
    EXPECT_EQ(Focused(), grid) << "Tab and Shift+Tab move between the rows";
    form.DispatchKeyDown(VK_TAB, {ssCtrl});
    EXPECT_EQ(Focused(), medCdEmpresa);
    grid->SetFocus();
    // Backwards from the grid, the first stop, wraps to the last one, medIE.
    form.DispatchKeyDown(VK_TAB, {ssCtrl, ssShift});
    EXPECT_EQ(Focused(), medIE);

    grid->SetFocus();
    grid->SetOptions({dgTitles, dgTabs});
    // Without row select Tab goes from column 0 to column 1, and only the next one leaves the
    // grid.
    form.DispatchKeyDown(VK_TAB);
    EXPECT_EQ(Focused(), grid);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    form.DispatchKeyDown(VK_TAB);  // past the last column
    EXPECT_EQ(Focused(), medCdEmpresa);
}

TEST_F(FocusTest, MovesOnAHiddenFormRunNoEventsUntilItComesUp) {
    form.Hide();
    medIE->SetFocus();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(form.ActiveControl(), medIE);
    form.Show();
    // The form takes up the focus set while it was hidden: only enters run, and the grid that had
    // it before gets no exit.
    EXPECT_EQ(events, (Events{"panFiltroEnter", "panIEEnter", "medIEEnter"}));
}

TEST_F(FocusTest, DestroyingTheFocusedControlForgetsIt) {
    medIE->SetFocus();
    // Deleting the panel does not delete medIE, which the form owns; the box is deleted separately
    // below. The focus is dropped already here, because the focused box has lost its place in the
    // form.
    delete panIE;  // holds medIE
    EXPECT_EQ(Focused(), nullptr);
    delete medIE;
    // With nothing focused, Tab starts at the first stop.
    form.DispatchKeyDown(VK_TAB);
    EXPECT_EQ(Focused(), grid);
}

}  // namespace
