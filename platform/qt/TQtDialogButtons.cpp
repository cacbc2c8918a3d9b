#include "TQtDialogButtons.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include "TQtText.h"
#include "core/PlatformMessages.h"

QDialogButtonBox* NewOkCancelButtons(QWidget* parent) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, parent);
    buttons->button(QDialogButtonBox::Ok)->setText(QtText(TPlatformText::ButtonOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(QtText(TPlatformText::ButtonCancel));
    return buttons;
}
