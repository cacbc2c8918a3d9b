#pragma once
// The platform's message dialog as a QMessageBox: the icon and title of its
// kind, its buttons with our users' captions, the result of the button
// pressed (mrCancel, or the only button's result, when dismissed).
#include <functional>
#include <string>

#include "ui/TModalResult.h"
#include "ui/TMsgDlgBtn.h"
#include "ui/TMsgDlgType.h"

class QDialog;
class QWidget;

TModalResult RunMessageDialog(QWidget* parent, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                              const std::function<void(QDialog&)>& onShown);
