/*
 * Gives tests a Qt application and a scoped backend, and lets them pump events by hand because no
 * event loop runs.
 */
#include "QtTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStyleFactory>
#include <stdexcept>

#include "ui/TApplication.h"

void EnsureQtApplication() {
    if (qApp) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, since QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "pm-qt-test";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt allows one QApplication per process.
    new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
}

TQtBackendScope::TQtBackendScope() {
    EnsureQtApplication();
    backend_ = std::make_unique<TQtBackend>();
    Application->SetBackend(backend_.get());
}

TQtBackendScope::~TQtBackendScope() {
    // Detached first, so Application never points at a destroyed backend. Widgets released with
    // deleteLater are then deleted here instead of leaking into the next test.
    Application->SetBackend(nullptr);
    backend_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget& WidgetOf(TQtBackend& backend, const TControl& control) {
    TQtMirror* mirror = backend.MirrorOf(control);
    if (!mirror) throw std::runtime_error("no widget mirrors " + control.Name());
    return mirror->Widget();
}

void SettleQt(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // Runs at least one pass, even for 0 milliseconds.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (clock.elapsed() < milliseconds);
}
