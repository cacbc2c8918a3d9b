#pragma once
// The operator's login: login and password, asked once when the host
// starts. The password field is masked; its text is handed over once and
// wiped from the widget.
#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

namespace host {

struct TLogin {
    std::string Login;
    std::string Password;
};

class TLoginDialog : public QDialog {
    Q_OBJECT
public:
    TLoginDialog(const std::string& login, const QString& server, QWidget* parent = nullptr);
    ~TLoginDialog() override;

    // Runs the dialog; nullopt when the operator gave up.
    std::optional<TLogin> Ask();

private:
    void Accept();

    QLineEdit* login_;
    QLineEdit* password_;
};

}  // namespace host
