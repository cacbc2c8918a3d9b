#include "THostWindow.h"

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <iostream>

#include "HostMessages.h"
#include "PendingListStatus.h"
#include "TClosingPanel.h"
#include "TDayTurn.h"
#include "TModulePackage.h"
#include "qt/TQtText.h"

namespace host {

THostWindow::THostWindow(TModulePackage& module, const QString& session)
    : module_(module),
      panel_(new TClosingPanel([this] { return overview_.Load(); }, this)),
      listStatus_(new TPendingListStatus(this)) {
    setWindowTitle(QtText(THostText::WindowTitle));
    setObjectName("hostWindow");
    QMenu* modules = menuBar()->addMenu(QtText(THostText::MenuModules));
    QAction* entry = modules->addAction(QtText(THostText::ModuleTitle));
    entry->setObjectName("moduleAction");
    connect(entry, &QAction::triggered, this, [this] { EnterModule(); });
    modules->addSeparator();
    connect(modules->addAction(QtText(THostText::MenuQuit)), &QAction::triggered, this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* button = new QPushButton(QtText(THostText::ModuleTitle), central);
    button->setObjectName("moduleButton");
    button->setMinimumHeight(40);
    connect(button, &QPushButton::clicked, this, [this] { EnterModule(); });
    connect(panel_, &TClosingPanel::OpenRequested, this,
            [this](const QString& company, const QString& ie) { EnterModuleAt(company, ie); });
    // Above the panel, where the screen, centred on the screen, leaves the
    // host window seen: the status bar lies under it.
    layout->addWidget(listStatus_);
    layout->addWidget(panel_, 1);
    layout->addWidget(button);
    setCentralWidget(central);
    statusBar()->addWidget(new QLabel(session, this));
    resize(1100, 440);
    // Once the window is up: the refresh waits for the server.
    QTimer::singleShot(0, this, [this] {
        panel_->Refresh();
        firstLoadDone_ = true;
        for (std::function<void()>& run : afterFirstLoad_) QTimer::singleShot(0, this, std::move(run));
        afterFirstLoad_.clear();
    });
    // While the screen is open its calls hold the session, and its closing
    // refreshes the panel anyway.
    connect(new TDayTurn(this), &TDayTurn::Turned, this, [this] {
        if (!entering_) panel_->Refresh();
    });
}

void THostWindow::AfterFirstLoad(std::function<void()> run) {
    if (firstLoadDone_)
        QTimer::singleShot(0, this, std::move(run));
    else
        afterFirstLoad_.push_back(std::move(run));
}

bool THostWindow::EnterModule() {
    return Enter([this] { module_.Enter(); });
}

bool THostWindow::EnterModuleAt(const QString& company, const QString& ie) {
    return Enter([&] { module_.EnterAt(company.toStdString(), ie.toStdString()); });
}

bool THostWindow::Enter(const std::function<void()>& entry) {
    // The module's screen is modal; a second entry while it runs would only
    // come from a queued click.
    if (entering_) return false;
    entering_ = true;
    QString failure;
    try {
        entry();
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    } catch (...) {
        failure = QtText(THostText::ModuleFailedUnknown);
    }
    entering_ = false;
    // The screen has closed: the counts of its last list stay; its conclusions changed the closings.
    panel_->Refresh();
    if (failure.isEmpty()) return true;
    if (unattended_)
        std::cerr << "pendencias-host: " << failure.toStdString() << "\n";
    else
        QMessageBox::critical(this, QtText(THostText::ModuleTitle), failure);
    return false;
}

}  // namespace host
