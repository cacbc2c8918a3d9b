#pragma once
// A small modal prompt for a password: the prompt and a masked line edit,
// OK and Cancel. The text is handed back once and wiped from the widget; it
// is never logged or shown.
#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

class TQtPasswordDialog : public QDialog {
    Q_OBJECT
public:
    TQtPasswordDialog(const std::string& caption, const std::string& prompt, QWidget* parent);
    ~TQtPasswordDialog() override;

    QLineEdit& Edit() const { return *edit_; }
    // Runs the dialog; the text entered, or nullopt when cancelled.
    std::optional<std::string> Ask();

private:
    QLineEdit* edit_;
};
