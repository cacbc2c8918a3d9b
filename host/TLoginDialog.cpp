/*
 * Asks for login and password and stays open until the verifier accepts them or the person gives
 * up. The enter button leads to Accept, which checks for empty fields, then to Verified, which
 * runs the verifier and shows its complaint in the dialog. The flag verifying_ links that wait
 * with reject, so the dialog cannot be dismissed midway. Ask runs the whole exchange and clears
 * the password field at the end.
 */
#include "TLoginDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "HostMessages.h"
#include "qt/TQtText.h"

namespace host {

namespace {

void Wipe(std::string& secret) { std::fill(secret.begin(), secret.end(), '\0'); }

// A wrapped line reads well up to about this many characters.
constexpr int kReadableCharacters = 72;

// The width for a wrapped text: its longest line up to a readable width, at
// least minimum, never narrower than its longest word (a fingerprint, a
// server's address), which cannot wrap, and at most room.
int FittingTextWidth(const QFontMetrics& metrics, const QString& text, int minimum, int room) {
    // With a minimum of 320, a longest line of 1500, a readable width of 500, a longest word of
    // 600 and room for 1200, the result is 600: the line is held to 500, the word raises it, and
    // the room leaves it alone.
    int longestLine = 0;
    int longestWord = 0;
    for (const QString& line : text.split('\n')) {
        longestLine = std::max(longestLine, metrics.horizontalAdvance(line));
        for (const QString& word : line.split(' ', Qt::SkipEmptyParts))
            longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    }
    const int readable = metrics.averageCharWidth() * kReadableCharacters;
    return std::min(std::max({minimum, std::min(longestLine, readable), longestWord}), room);
}

}  // namespace

TLoginDialog::TLoginDialog(const std::string& login, const QString& server, TLoginVerifier verifier, QWidget* parent)
    : QDialog(parent),
      verifier_(std::move(verifier)),
      login_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      error_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QtText(THostText::LoginTitle));
    setObjectName("loginDialog");
    login_->setObjectName("login");
    login_->setText(QString::fromStdString(login));
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    error_->setObjectName("loginError");
    error_->setStyleSheet("color: #b00000");
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->hide();

    auto* form = new QFormLayout;
    form->addRow(QtText(THostText::LoginOperator), login_);
    form->addRow(QtText(THostText::LoginPassword), password_);
    buttons_->button(QDialogButtonBox::Ok)->setText(QtText(THostText::LoginEnter));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QtText(THostText::LoginQuit));
    // Goes to Accept and not to QDialog's accept, which would close the dialog before the login
    // was checked.
    connect(buttons_, &QDialogButtonBox::accepted, this, &TLoginDialog::Accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QtMessage<THostText::LoginServer>(server.toStdString()), this));
    layout->addLayout(form);
    layout->addWidget(error_);
    layout->addWidget(buttons_);
    setMinimumWidth(320);
    (login.empty() ? login_ : password_)->setFocus();
}

TLoginDialog::~TLoginDialog() { password_->clear(); }

TLogin TLoginDialog::Entered() const {
    // The login loses the spaces around it; the password is taken exactly as typed, since spaces
    // may belong to it.
    return TLogin{login_->text().trimmed().toStdString(), password_->text().toStdString()};
}

void TLoginDialog::Accept() {
    if (login_->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), QtText(THostText::LoginNoOperator));
        login_->setFocus();
        return;
    }
    if (password_->text().isEmpty()) {
        QMessageBox::warning(this, windowTitle(), QtText(THostText::LoginNoPassword));
        password_->setFocus();
        return;
    }
    if (Verified()) accept();
}

bool TLoginDialog::Verified() {
    // The check waits on the network while the window repaints: neither a
    // second "Entrar" nor "Sair" may cut into it.
    buttons_->setEnabled(false);
    // Disabled buttons are not enough: Escape and the window's close button reach reject without
    // them, and it looks at this flag.
    verifying_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TLogin entered = Entered();
    const std::optional<QString> complaint = verifier_(entered);
    // The copy is needed just for the call above, so its characters are overwritten as soon as the
    // verifier returns.
    Wipe(entered.Password);
    QApplication::restoreOverrideCursor();
    verifying_ = false;
    buttons_->setEnabled(true);
    if (!complaint) return true;
    ShowComplaint(*complaint);
    // The login stays for another try; only the password must be typed again.
    password_->clear();
    password_->setFocus();
    return false;
}

void TLoginDialog::ShowComplaint(const QString& complaint) {
    error_->setText(complaint);
    error_->show();
    // The dialog grows to the whole text within the screen; the fields keep their size.
    const int frame = width() - error_->width();
    // The text may use nine tenths of the screen's width less what surrounds the label: on a
    // 1920-pixel screen with 40 around it, 1728 - 40 = 1688.
    const int screenRoom = screen()->availableGeometry().width() * 9 / 10;
    error_->setMinimumWidth(FittingTextWidth(error_->fontMetrics(), complaint, error_->width(), screenRoom - frame));
    adjustSize();
}

void TLoginDialog::reject() {
    // While the check runs the request is dropped, not put off: the person must ask again
    // afterwards.
    if (!verifying_) QDialog::reject();
}

std::optional<TLogin> TLoginDialog::Ask() {
    std::optional<TLogin> result;
    // Read before the field is cleared below. Giving up leaves the result empty, and the password
    // is cleared either way.
    if (exec() == QDialog::Accepted) result = Entered();
    password_->clear();
    return result;
}

}  // namespace host
