/*
 * Builds a window whose menu entry and central button both lead to EnterModule, which runs the
 * module and turns an exception from it into a failure text. That text goes to standard error or
 * to a message box, depending on the unattended flag, and the caller sees only true or false. The
 * window keeps a reference to the module, so the module must outlive it.
 */
#include "THostWindow.h"

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <iostream>

#include "TModulePackage.h"

namespace host {

namespace {
const QString ModuleTitle = QStringLiteral("Pendências de Manifestação");
}

THostWindow::THostWindow(TModulePackage& module, const QString& session) : module_(module) {
    setWindowTitle("Cliente");
    setObjectName("hostWindow");
    QMenu* modules = menuBar()->addMenu("&Módulos");
    QAction* entry = modules->addAction(ModuleTitle);
    entry->setObjectName("moduleAction");
    connect(entry, &QAction::triggered, this, [this] { EnterModule(); });
    modules->addSeparator();
    connect(modules->addAction("&Sair"), &QAction::triggered, this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* button = new QPushButton(ModuleTitle, central);
    button->setObjectName("moduleButton");
    button->setMinimumHeight(40);
    connect(button, &QPushButton::clicked, this, [this] { EnterModule(); });
    layout->addStretch();
    layout->addWidget(button);
    layout->addStretch();
    setCentralWidget(central);
    statusBar()->addWidget(new QLabel(session, this));
    resize(480, 240);
}

bool THostWindow::EnterModule() {
    // The module's screen is modal; a second entry while it runs would only
    // come from a queued click.
    if (entering_) return false;
    entering_ = true;
    QString failure;
    try {
        module_.Enter();
    } catch (const std::exception& e) {
        failure = QString::fromStdString(e.what());
    } catch (...) {
        failure = "Erro desconhecido ao abrir o módulo.";
    }
    // Reached after a failure too, because the handlers above swallow the exception. Left set, the
    // flag would make every later entry return false at once.
    entering_ = false;
    // An empty text stands for success, which is why the handler for unknown exceptions supplies a
    // text of its own.
    if (failure.isEmpty()) return true;
    if (unattended_)
        std::cerr << "pendencias-host: " << failure.toStdString() << "\n";
    else
        QMessageBox::critical(this, ModuleTitle, failure);
    return false;
}

}  // namespace host
