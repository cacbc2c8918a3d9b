#pragma once
// What the renderer's tests and benchmarks need: one QApplication on the
// offscreen platform, a Qt backend installed in the platform's Application,
// and the widgets that mirror the forms they build in code.
#include <QWidget>
#include <memory>
#include <string>

#include "qt/TQtBackend.h"
#include "qt/TQtMirror.h"
#include "ui/TForm.h"

// Creates the process's QApplication on first use (offscreen unless the
// environment names another platform).
void EnsureQtApplication();

// Installs a fresh TQtBackend for one test and removes it again.
class TQtBackendScope {
public:
    TQtBackendScope();
    ~TQtBackendScope();
    TQtBackend& Backend() { return *backend_; }

private:
    std::unique_ptr<TQtBackend> backend_;
};

// The widget that mirrors control (fails the test when there is none).
QWidget& WidgetOf(TQtBackend& backend, const TControl& control);

// Lets Qt run its posted work for a moment (layouts, paints, timers).
void SettleQt(int milliseconds = 20);
