#pragma once
// The host's main window: the entry to the module ("Pendências de
// Manifestação") in the menu and as a button, and who is logged in where.
// An error that reaches the host from the module is shown in a message box.
#include <QMainWindow>
#include <functional>

namespace host {

class TModulePackage;

class THostWindow : public QMainWindow {
    Q_OBJECT
public:
    THostWindow(TModulePackage& module, const QString& session);

    // Enters the module; returns whether it ran without an error.
    bool EnterModule();
    // Without a person errors go to the standard error stream, not to a
    // message box that nobody would close.
    void SetUnattended(bool unattended) { unattended_ = unattended; }

private:
    TModulePackage& module_;
    bool unattended_ = false;
    bool entering_ = false;
};

}  // namespace host
