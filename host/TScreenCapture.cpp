/*
 * Hooks two callbacks into the Qt backend so that a run goes on with nobody at the screen. Each
 * dialog shown is saved to a numbered picture and then answered or cancelled; the form is saved to
 * the main PNG after a short wait and then closed. The results stay in flags and a counter that
 * the callbacks update.
 */
#include "TScreenCapture.h"

#include <QDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <iostream>

#include "qt/TQtBackend.h"
#include "qt/TQtFormWindow.h"
#include "qt/TQtPasswordDialog.h"
#include "ui/TApplication.h"

namespace host {

namespace {

// Wait between a form being shown and its picture, in milliseconds.
constexpr int SettleMs = 250;

bool Save(QWidget& widget, const std::filesystem::path& file) {
    const QPixmap picture = widget.grab();
    if (picture.save(QString::fromStdString(file.string()), "PNG")) return true;
    std::cerr << "pendencias-host: cannot write " << file << "\n";
    return false;
}

}  // namespace

std::filesystem::path TScreenCapture::DialogPng() const {
    std::filesystem::path file = png_;
    // With out.png and the first dialog, stem() gives "out" and the result is out-dialog1.png in
    // the same folder.
    file.replace_filename(png_.stem().string() + "-dialog" + std::to_string(dialogs_) + ".png");
    return file;
}

void TScreenCapture::Install() {
    auto* backend = dynamic_cast<TQtBackend*>(Application->BackendOrNull());
    if (!backend) return;
    // Both callbacks keep this object's address, so it must stay in place while the backend may
    // still call them.
    backend->OnDialogShown = [this](QDialog& dialog) {
        // Counted before DialogPng reads it, so numbering starts at 1.
        ++dialogs_;
        const std::filesystem::path file = DialogPng();
        Save(dialog, file);
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            if (box->icon() == QMessageBox::Critical) errorShown_ = true;
            std::cerr << "pendencias-host: dialog \"" << box->windowTitle().toStdString()
                      << "\": " << box->text().toStdString() << " (saved to " << file.string() << ", answered "
                      << (box->defaultButton() ? box->defaultButton()->text().toStdString() : "") << ")\n";
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->reject();
            return;
        }
        std::cerr << "pendencias-host: " << (qobject_cast<TQtPasswordDialog*>(&dialog) ? "password prompt" : "picker")
                  << " \"" << dialog.windowTitle().toStdString() << "\" cancelled: nobody to answer it\n";
        // These dialogs have no default answer to press; rejecting ends them as a cancel would.
        dialog.reject();
    };
    backend->OnFormShown = [this, backend](TForm& form, TQtFormWindow& window) {
        if (rendered_) return;
        // A moment for Qt's deferred layout work (grid headers, scroll
        // areas), as a person would see the window.
        QTimer::singleShot(SettleMs, &window, [this, backend, &form, &window] {
            // Stays false when the file cannot be written. The form is closed below in either
            // case, or the modal run would wait forever.
            rendered_ = Save(window, png_);
            if (rendered_)
                std::cout << "rendered \"" << window.windowTitle().toStdString() << "\" to " << png_.string() << " ("
                          << window.width() << "x" << window.height() << ")" << std::endl;
            backend->RunUserAction([&form] { form.Close(); });
        });
    };
}

}  // namespace host
