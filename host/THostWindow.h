#pragma once
// The host's main window: the entry to the module ("Pendências de
// Manifestação") in the menu and as a button, the panel of the due closings
// (loaded when the window first shows, on demand, again after the screen
// closes and when the day turns, unless the screen is open then; opening a
// row opens the screen at that company and IE),
// above the panel the counts of the list on the screen (kept after it
// closes), and in the status bar who is logged in where. An error that reaches the host from the module is shown in
// a message box.
#include <QMainWindow>
#include <functional>
#include <vector>

#include "TClosingOverview.h"

namespace host {

class TClosingPanel;
class TModulePackage;
class TPendingListStatus;

class THostWindow : public QMainWindow {
    Q_OBJECT
public:
    THostWindow(TModulePackage& module, const QString& session);

    // Enters the module; returns whether it ran without an error.
    bool EnterModule();
    // Enters it at company and IE, likewise.
    bool EnterModuleAt(const QString& company, const QString& ie);
    TClosingPanel& Panel() { return *panel_; }
    // Runs run from the event loop once the panel's first load has ended,
    // never from within it: a modal screen opened from inside the load's
    // wait would hold that wait, and the panel, until it closed.
    void AfterFirstLoad(std::function<void()> run);
    // Without a person errors go to the standard error stream, not to a
    // message box that nobody would close.
    void SetUnattended(bool unattended) { unattended_ = unattended; }

private:
    bool Enter(const std::function<void()>& entry);

    TModulePackage& module_;
    TClosingOverviewSource overview_;
    TClosingPanel* panel_;
    TPendingListStatus* listStatus_;
    bool unattended_ = false;
    bool entering_ = false;
    bool firstLoadDone_ = false;
    std::vector<std::function<void()>> afterFirstLoad_;
};

}  // namespace host
