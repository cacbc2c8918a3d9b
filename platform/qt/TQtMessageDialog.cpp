#include "TQtMessageDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <map>

#include "TQtText.h"
#include "core/PlatformMessages.h"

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
        case mtWarning: return QtText(TPlatformText::DialogWarning);
        case mtError: return QtText(TPlatformText::DialogError);
        case mtInformation: return QtText(TPlatformText::DialogInformation);
        case mtConfirmation: return QtText(TPlatformText::DialogConfirmation);
        case mtCustom: break;
    }
    return QApplication::applicationDisplayName();
}

struct TButtonLook {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;
    TPlatformText Caption;
};

// In the order the buttons stand in the dialog. There is no help system, so
// mbHelp, which would not close the dialog, is not offered.
constexpr TButtonLook Looks[] = {
    {mbYes, QMessageBox::Yes, TPlatformText::ButtonYes},
    {mbNo, QMessageBox::No, TPlatformText::ButtonNo},
    {mbOK, QMessageBox::Ok, TPlatformText::ButtonOk},
    {mbCancel, QMessageBox::Cancel, TPlatformText::ButtonCancel},
    {mbAbort, QMessageBox::Abort, TPlatformText::ButtonAbort},
    {mbRetry, QMessageBox::Retry, TPlatformText::ButtonRetry},
    {mbIgnore, QMessageBox::Ignore, TPlatformText::ButtonIgnore},
    {mbAll, QMessageBox::YesToAll, TPlatformText::ButtonAll},
    {mbNoToAll, QMessageBox::NoToAll, TPlatformText::ButtonNoToAll},
    {mbYesToAll, QMessageBox::SaveAll, TPlatformText::ButtonYesToAll},
    {mbClose, QMessageBox::Close, TPlatformText::ButtonClose},
};

}  // namespace

TModalResult RunMessageDialog(QWidget* parent, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                              const std::function<void(QDialog&)>& onShown) {
    QMessageBox box(IconOf(type), TitleOf(type), QString::fromStdString(text), QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::ApplicationModal);
    std::map<QAbstractButton*, TMsgDlgBtn> offered;
    for (const TButtonLook& look : Looks) {
        if (!buttons.Contains(look.Button)) continue;
        QPushButton* button = box.addButton(look.Standard);
        button->setText(QtText(look.Caption));
        offered[button] = look.Button;
    }
    if (offered.empty()) offered[box.addButton(QMessageBox::Ok)] = mbOK;
    // Enter gives the first of OK and Yes that is offered, or else the first button.
    for (TMsgDlgBtn preferred : {mbOK, mbYes})
        for (auto& [button, kind] : offered)
            if (kind == preferred && !box.defaultButton()) box.setDefaultButton(static_cast<QPushButton*>(button));
    if (onShown) QTimer::singleShot(0, &box, [&box, &onShown] { onShown(box); });
    box.exec();

    if (auto it = offered.find(box.clickedButton()); it != offered.end()) return ModalResultOf(it->second);
    return offered.size() == 1 ? ModalResultOf(offered.begin()->second) : mrCancel;
}
