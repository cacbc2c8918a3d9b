/*
 * Builds a standard OK and Cancel box and replaces Qt's captions; it connects no signals, so the
 * dialog using it must handle accepted and rejected.
 */
#include "TQtDialogButtons.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include "TQtText.h"
#include "ui/DesktopMessages.h"

QDialogButtonBox* NewOkCancelButtons(QWidget* parent) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, parent);
    buttons->button(QDialogButtonBox::Ok)->setText(QtText(TDesktopText::ButtonOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(QtText(TDesktopText::ButtonCancel));
    return buttons;
}
