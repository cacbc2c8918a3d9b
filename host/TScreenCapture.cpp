/*
 * Drives the screens unattended through two callbacks placed on the Qt backend. The dialog
 * callback saves a picture, logs what came up and ends the dialog, so that the code waiting on it
 * can go on. The form callback waits briefly, saves the form's window and closes it. Both record
 * their outcome in flags that the caller reads once the module has returned.
 */
#include "TScreenCapture.h"

#include <QDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <iostream>

#include "HostMessages.h"
#include "qt/TQtBackend.h"
#include "qt/TQtFormWindow.h"
#include "qt/TQtPasswordDialog.h"
#include "ui/TApplication.h"

namespace host {

namespace {

constexpr int SettleMs = 250;

bool Save(QWidget& widget, const std::filesystem::path& file) {
    const QPixmap picture = widget.grab();
    if (picture.save(QString::fromStdString(file.string()), "PNG")) return true;
    std::cerr << "pendencias-host: " << Message<THostText::CaptureCannotWrite>(file.string()) << "\n";
    return false;
}

}  // namespace

// The number keeps each dialog's picture apart: with png_ "out/shot.png", the first dialog gives
// "out/shot-dialog1.png".
std::filesystem::path TScreenCapture::DialogPng() const {
    std::filesystem::path file = png_;
    file.replace_filename(png_.stem().string() + "-dialog" + std::to_string(dialogs_) + ".png");
    return file;
}

void TScreenCapture::Install() {
    // Without a Qt backend nothing is hooked, and Rendered() stays false.
    auto* backend = dynamic_cast<TQtBackend*>(Application->BackendOrNull());
    if (!backend) return;
    // The callbacks hold this, so the object must outlive their use by the backend.
    backend->OnDialogShown = [this](QDialog& dialog) {
        ++dialogs_;
        const std::filesystem::path file = DialogPng();
        Save(dialog, file);
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            // Stays set for the rest of the run; main uses it to choose which failure to report.
            if (box->icon() == QMessageBox::Critical) errorShown_ = true;
            const std::string answer = box->defaultButton() ? box->defaultButton()->text().toStdString() : "";
            std::cerr << "pendencias-host: "
                      << Message<THostText::CaptureDialogAnswered>(box->windowTitle().toStdString(),
                                                                   box->text().toStdString(), file.string(), answer)
                      << "\n";
            // A box with no default button is rejected, so it cannot hold up the run; its logged
            // answer is empty.
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->reject();
            return;
        }
        const std::string title = dialog.windowTitle().toStdString();
        std::cerr << "pendencias-host: "
                  << (qobject_cast<TQtPasswordDialog*>(&dialog) ? Message<THostText::CapturePasswordCancelled>(title)
                                                                : Message<THostText::CapturePickerCancelled>(title))
                  << "\n";
        dialog.reject();
    };
    backend->OnFormShown = [this, backend](TForm& form, TQtFormWindow& window) {
        if (rendered_) return;
        // A moment for Qt's deferred layout work (grid headers, scroll
        // areas), as a person would see the window.
        QTimer::singleShot(SettleMs, &window, [this, backend, &form, &window] {
            rendered_ = Save(window, png_);
            if (rendered_)
                std::cout << Message<THostText::CaptureRendered>(window.windowTitle().toStdString(), png_.string(),
                                                                 std::to_string(window.width()),
                                                                 std::to_string(window.height()))
                          << std::endl;
            // Closes the form even when saving failed, since its modal loop would otherwise keep
            // the run waiting.
            backend->RunUserAction([&form] { form.Close(); });
        });
    };
}

}  // namespace host
