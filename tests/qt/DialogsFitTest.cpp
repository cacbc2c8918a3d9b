// Every message dialog of the platform and the login dialog show their whole
// text, at 96 dpi and at 200 % (one program, run at each scale): the wrapped
// text within its label, its longest word (a fingerprint) whole, nothing
// under the buttons, the fields at their size, the dialog within the screen.
// The pictures stay in build/artifacts/dialog-fit-*.png.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "QtTestSupport.h"
#include "host/TLoginDialog.h"
#include "net/ConnectionMessages.h"
#include "net/TlsTexts.h"
#include "qt/TQtMessageDialog.h"

namespace {

// Measures laid-out dialogs instead of comparing pictures: LongTexts supplies the strings,
// ExpectWhole holds one label's geometry against its dialog, and Save keeps a picture for a person
// to look at. Both tests do their checks from inside the open dialog, through the callback given
// to RunMessageDialog or a timer set before Ask, because those calls return only after the dialog
// has ended. The callback therefore has to end the dialog itself, or the test would wait forever.
// The scale is read from the environment, so one run covers one scale.
const std::filesystem::path Artifacts = PM_ARTIFACTS_DIR;

// An unset or empty variable counts as scale 1. The text goes into the picture's name, so a run at
// 2 writes login-short-2.png beside login-short-1.png and does not overwrite it.
std::string Scale() {
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    return scale.isEmpty() ? "1" : scale.toStdString();
}

void Save(QWidget& dialog, const std::string& name) {
    std::filesystem::create_directories(Artifacts);
    const auto png = Artifacts / ("dialog-fit-" + name + "-" + Scale() + ".png");
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString(png.string()))) << png;
}

// The texts the desktop shows at its longest.
struct TLongText {
    const char* Name;
    std::string Text;
};
std::vector<TLongText> LongTexts() {
    // A run of 64 digits without a space gives word wrap nowhere to break, which makes it the
    // widest word a label has to hold.
    const std::string pinned(64, 'a');
    const std::string received = "3f9d0c21b7e4a85f6d2c9e01b4a7f3c85d6e2a91c0b7f4e38d5a6c2e9f1b0a7d4";
    std::string tried;
    // Each server adds a line of its own, so this text tests the label's height, while the
    // fingerprint tests its width.
    for (const char* server : {"10.0.0.1:2111", "10.0.0.2:2111", "servidor-reserva.empresa.local:2111"})
        tried += "\n- " + Message<TConnectionText::NoServerAnswered>(std::string(server));
    return {
        {"fingerprint", TlsTexts::FingerprintMismatch("servidor-principal.empresa.local:2111", {pinned}, received)},
        {"servers", Message<TConnectionText::NoServerUsable>(std::string("3"), tried)},
        {"short", "Operador ou senha incorretos."},
    };
}

// Nothing of label's text is cut and it lies clear of every button.
void ExpectWhole(QWidget& dialog, const QLabel& label, const std::string& what) {
    SCOPED_TRACE(what);
    const QRect room = label.contentsRect();
    // heightForWidth gives the height the wrapped text needs at the width the label really got;
    // one pixel of difference is let pass.
    EXPECT_LE(label.heightForWidth(room.width()), room.height() + 1) << "wrapped text taller than its label";
    // Word wrap does not break inside a word, so a long one can run off the side while the height
    // still fits; each word is measured alone. Lines are split first, or the last word of one and
    // the first of the next would count as one.
    for (const QString& line : label.text().split('\n'))
        for (const QString& word : line.split(' ', Qt::SkipEmptyParts))
            EXPECT_LE(label.fontMetrics().horizontalAdvance(word), room.width()) << word.toStdString();
    // Label and buttons may sit in different parent widgets, so both rectangles are brought into
    // the dialog's coordinates before they are compared.
    const QRect text(label.mapTo(&dialog, QPoint(0, 0)), label.size());
    EXPECT_TRUE(dialog.rect().contains(text)) << "the text leaves the dialog";
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        const QRect area(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        EXPECT_FALSE(text.intersects(area)) << "text under " << button->text().toStdString();
    }
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.frameGeometry().width(), screen.width());
    EXPECT_LE(dialog.frameGeometry().height(), screen.height());
}

}  // namespace

TEST(DialogsFit, EveryMessageKindShowsItsWholeText) {
    EnsureQtApplication();
    for (const TLongText& text : LongTexts())
        for (const TMsgDlgType type : {mtError, mtWarning, mtInformation, mtConfirmation}) {
            const std::string name = std::string(text.Name) + "-" + std::to_string(static_cast<int>(type));
            // Set by the callback and checked afterwards: a dialog that never showed would
            // otherwise pass without a single check having run.
            bool seen = false;
            RunMessageDialog(nullptr, text.Text, type,
                             type == mtConfirmation ? TMsgDlgButtons{mbYes, mbNo} : TMsgDlgButtons{mbOK},
                             [&](QDialog& dialog) {
                                 seen = true;
                                 SettleQt();
                                 // This is the object name Qt itself gives the text label of a
                                 // QMessageBox.
                                 const auto* label = dialog.findChild<QLabel*>("qt_msgbox_label");
                                 EXPECT_NE(label, nullptr);
                                 if (label) ExpectWhole(dialog, *label, name);
                                 EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
                                 // The geometry is checked for all four kinds, but one picture per
                                 // text is enough.
                                 if (type == mtError) Save(dialog, "message-" + std::string(text.Name));
                                 dialog.reject();
                             });
            EXPECT_TRUE(seen) << name;
        }
}

TEST(DialogsFit, TheLoginDialogGrowsToItsComplaintAndKeepsItsFields) {
    EnsureQtApplication();
    for (const TLongText& text : LongTexts()) {
        // The callback refuses each attempt: the text it returns becomes the complaint shown in
        // the dialog.
        host::TLoginDialog dialog("ana", "servidor-principal.empresa.local:2111",
                                  [&](const host::TLogin&) -> std::optional<QString> {
                                      return QString::fromStdString(text.Text);
                                  });
        auto* password = dialog.findChild<QLineEdit*>("password");
        auto* login = dialog.findChild<QLineEdit*>("login");
        // Ask blocks until the dialog ends, so the steps are queued first and run once its event
        // loop turns. The references they capture stay valid because Ask returns within the same
        // round of the loop.
        QTimer::singleShot(0, &dialog, [&] {
            password->setText("x");
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            SettleQt();
            const auto* error = dialog.findChild<QLabel*>("loginError");
            ExpectWhole(dialog, *error, text.Name);
            EXPECT_TRUE(error->textInteractionFlags() & Qt::TextSelectableByMouse);
            // The room for a long complaint has to come from a taller dialog, not from the fields,
            // so their size hint is the least height accepted.
            for (const QLineEdit* field : {login, password})
                EXPECT_GE(field->height(), field->sizeHint().height()) << "a squashed field";
            Save(dialog, std::string("login-") + text.Name);
            dialog.done(QDialog::Rejected);
        });
        dialog.Ask();
    }
}
