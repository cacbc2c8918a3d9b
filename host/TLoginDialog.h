#pragma once
// The operator's login: login and password, asked when the host starts.
// "Entrar" has them checked by the verifier; a refusal or a server out of
// reach is shown in the dialog and the person may try again, or leave with
// "Sair"; the dialog grows to the whole message (a fingerprint, the servers
// tried) within the screen. The password field is masked; its text is handed over once and
// wiped from the widget.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QDialogButtonBox;

namespace host {

struct TLogin {
    std::string Login;
    std::string Password;
};

// nullopt when the login is accepted, else what to tell the person.
using TLoginVerifier = std::function<std::optional<QString>(const TLogin&)>;

class TLoginDialog : public QDialog {
    Q_OBJECT
public:
    TLoginDialog(const std::string& login, const QString& server, TLoginVerifier verifier, QWidget* parent = nullptr);
    ~TLoginDialog() override;

    // Runs the dialog; nullopt when the operator gave up.
    std::optional<TLogin> Ask();

    // Escape or closing the window while the server checks the login would
    // end the dialog under the check: it waits for the answer instead.
    void reject() override;

private:
    void Accept();
    // Asks the verifier; shows its complaint and returns false on refusal.
    bool Verified();
    // Shows complaint whole, selectable for copying.
    void ShowComplaint(const QString& complaint);
    TLogin Entered() const;

    TLoginVerifier verifier_;
    QLineEdit* login_;
    QLineEdit* password_;
    QLabel* error_;
    QDialogButtonBox* buttons_;
    bool verifying_ = false;
};

}  // namespace host
