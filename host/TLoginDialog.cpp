#include "TLoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace host {

TLoginDialog::TLoginDialog(const std::string& login, const QString& server, QWidget* parent)
    : QDialog(parent), login_(new QLineEdit(this)), password_(new QLineEdit(this)) {
    setWindowTitle("Entrar");
    setObjectName("loginDialog");
    login_->setObjectName("login");
    login_->setText(QString::fromStdString(login));
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow("Operador:", login_);
    form->addRow("Senha:", password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("Entrar");
    buttons->button(QDialogButtonBox::Cancel)->setText("Sair");
    connect(buttons, &QDialogButtonBox::accepted, this, &TLoginDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Servidor: " + server, this));
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    (login.empty() ? login_ : password_)->setFocus();
}

TLoginDialog::~TLoginDialog() { password_->clear(); }

void TLoginDialog::Accept() {
    if (login_->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), "Informe o operador.");
        login_->setFocus();
        return;
    }
    if (password_->text().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), "Informe a senha.");
        password_->setFocus();
        return;
    }
    accept();
}

std::optional<TLogin> TLoginDialog::Ask() {
    std::optional<TLogin> result;
    if (exec() == QDialog::Accepted)
        result = TLogin{login_->text().trimmed().toStdString(), password_->text().toStdString()};
    password_->clear();
    return result;
}

}  // namespace host
