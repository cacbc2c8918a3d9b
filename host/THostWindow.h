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

private:
    TModulePackage& module_;
    bool entering_ = false;
};

}  // namespace host
