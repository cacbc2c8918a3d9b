/*
 * A message dialog is built from the requested button set, run, and its clicked button translated
 * back to a modal result. The Looks table links a platform button to a Qt button and a caption,
 * and the local map from created buttons to platform buttons carries the answer back, so the value
 * returned by exec() is not used.
 */
#include "TQtMessageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <map>

#include "TQtText.h"
#include "ui/DesktopMessages.h"

namespace {

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
        case mtWarning: return QMessageBox::Warning;
        case mtError: return QMessageBox::Critical;
        case mtInformation: return QMessageBox::Information;
        case mtConfirmation: return QMessageBox::Question;
        case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

QString TitleOf(TMsgDlgType type) {
    switch (type) {
        case mtWarning: return QtText(TDesktopText::DialogWarning);
        case mtError: return QtText(TDesktopText::DialogError);
        case mtInformation: return QtText(TDesktopText::DialogInformation);
        case mtConfirmation: return QtText(TDesktopText::DialogConfirmation);
        case mtCustom: break;
    }
    return QApplication::applicationDisplayName();
}

// One row of the button table. No two rows share a Standard: YesToAll already serves mbAll, so
// mbYesToAll uses SaveAll. The user sees Caption, and the result follows Button.
struct TButtonLook {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;
    TDesktopText Caption;
};

// In the order the buttons stand in the dialog. There is no help system, so
// mbHelp, which would not close the dialog, is not offered.
constexpr TButtonLook Looks[] = {
    {mbYes, QMessageBox::Yes, TDesktopText::ButtonYes},
    {mbNo, QMessageBox::No, TDesktopText::ButtonNo},
    {mbOK, QMessageBox::Ok, TDesktopText::ButtonOk},
    {mbCancel, QMessageBox::Cancel, TDesktopText::ButtonCancel},
    {mbAbort, QMessageBox::Abort, TDesktopText::ButtonAbort},
    {mbRetry, QMessageBox::Retry, TDesktopText::ButtonRetry},
    {mbIgnore, QMessageBox::Ignore, TDesktopText::ButtonIgnore},
    {mbAll, QMessageBox::YesToAll, TDesktopText::ButtonAll},
    {mbNoToAll, QMessageBox::NoToAll, TDesktopText::ButtonNoToAll},
    {mbYesToAll, QMessageBox::SaveAll, TDesktopText::ButtonYesToAll},
    {mbClose, QMessageBox::Close, TDesktopText::ButtonClose},
};

}  // namespace

TModalResult RunMessageDialog(QWidget* parent, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                              const std::function<void(QDialog&)>& onShown) {
    QMessageBox box(IconOf(type), TitleOf(type), QString::fromStdString(text), QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);  // for copying a fingerprint or a server
    std::map<QAbstractButton*, TMsgDlgBtn> offered;
    for (const TButtonLook& look : Looks) {
        if (!buttons.Contains(look.Button)) continue;
        QPushButton* button = box.addButton(look.Standard);
        button->setText(QtText(look.Caption));
        offered[button] = look.Button;
    }
    // An empty or unsupported button set still gets an OK button, so the map is never empty when
    // the result is read from it.
    if (offered.empty()) offered[box.addButton(QMessageBox::Ok)] = mbOK;
    // Enter gives the first of OK and Yes that is offered, or else the first button.
    for (TMsgDlgBtn preferred : {mbOK, mbYes})
        for (auto& [button, kind] : offered)
            if (kind == preferred && !box.defaultButton()) box.setDefaultButton(static_cast<QPushButton*>(button));
    // The zero timer fires once exec() runs its event loop. Capturing by reference works because
    // this function stays in exec() meanwhile, and using the box as context cancels the call if
    // the box goes first.
    if (onShown) QTimer::singleShot(0, &box, [&box, &onShown] { onShown(box); });
    box.exec();

    // When no offered button was clicked, a lone button supplies the result. With Yes and No the
    // result is then mrCancel, so callers must expect it even when they did not offer Cancel.
    if (auto it = offered.find(box.clickedButton()); it != offered.end()) return ModalResultOf(it->second);
    return offered.size() == 1 ? ModalResultOf(offered.begin()->second) : mrCancel;
}
