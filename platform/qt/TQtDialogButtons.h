#pragma once
// The OK and Cancelar buttons of the platform's own dialogs (the row
// picker, the password prompt), captioned from the platform's catalogue.
class QDialogButtonBox;
class QWidget;

// A button box with OK and Cancelar, owned by parent.
QDialogButtonBox* NewOkCancelButtons(QWidget* parent);
