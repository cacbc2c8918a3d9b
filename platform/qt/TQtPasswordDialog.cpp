/*
 * A modal password prompt is laid out and run here, with OK and Cancel wired to QDialog's accept
 * and reject. Ask runs the dialog and reads the edit afterwards, so the result of exec() decides
 * whether a text is returned. An accepted empty text is an empty string, not nullopt.
 */
#include "TQtPasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "TQtDialogButtons.h"

TQtPasswordDialog::TQtPasswordDialog(const std::string& caption, const std::string& prompt, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(this)) {
    setWindowTitle(QString::fromStdString(caption));
    setWindowModality(Qt::ApplicationModal);
    setObjectName("passwordDialog");
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setObjectName("password");
    QDialogButtonBox* buttons = NewOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString::fromStdString(prompt), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    setMinimumWidth(300);
    edit_->setFocus();
}

TQtPasswordDialog::~TQtPasswordDialog() { edit_->clear(); }

std::optional<std::string> TQtPasswordDialog::Ask() {
    const bool accepted = exec() == QDialog::Accepted;
    std::optional<std::string> password;
    if (accepted) password = edit_->text().toStdString();
    // Cleared on both paths, after the copy is taken, so a cancelled entry does not stay in the
    // widget either.
    edit_->clear();
    return password;
}
