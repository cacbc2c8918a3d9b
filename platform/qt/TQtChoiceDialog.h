#pragma once
// The choice among a few options (TChoiceRequest): the prompt over the list
// of what the choice applies to, one radio button per option with what it
// means beneath it, and the text field, enabled while an option that needs
// it is chosen, with the count of its characters as they are typed. OK
// gives the option and the text; Cancel, Escape or closing the window gives
// nothing. The request's checks of the text (its length) are the platform's,
// after OK: this dialog only keeps the text within its most characters.
#include <QDialog>
#include <optional>
#include <vector>

#include "ui/TUserInterfaceBackend.h"

class QButtonGroup;
class QLabel;
class QLineEdit;

class TQtChoiceDialog : public QDialog {
    Q_OBJECT
public:
    TQtChoiceDialog(const TChoiceRequest& request, QWidget* parent);

    // The answer once the dialog has closed with OK, or nullopt.
    std::optional<TChoiceAnswer> Answer() const { return answer_; }

private:
    void OptionChosen();
    void TextChanged();
    void Accept();

    const TChoiceRequest& request_;
    QButtonGroup* options_;
    QLineEdit* text_;
    QLabel* count_;
    std::optional<TChoiceAnswer> answer_;
};
