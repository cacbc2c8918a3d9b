// The screen as the user reads it, rendered with the faces its layouts name:
// every caption, label, button text and grid title, and a whole access key,
// fits the width the layout gives it, in the laid-out face (never a
// fallback), bold where the layout says so. ctest runs it at 96 dpi and
// again at 150 % and 200 % (QT_SCALE_FACTOR); each run keeps its picture as
// build/artifacts/screen-fonts-<scale>.png.
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "PlainSession.h"
#include "QtTestSupport.h"
#include "TServerProcess.h"
#include "framework/TClientSession.h"
#include "package/Package.h"
#include "qt/TQtFonts.h"
#include "qt/TQtFormWindow.h"
#include "ui/TDBGrid.h"
#include "ui/TFont.h"

namespace {

const std::string BinDir = PM_BIN_DIR;
const std::filesystem::path Artifacts = PM_ARTIFACTS_DIR;

// Control serves as two names at once: the Qt object name of the widget and the component name on
// the form. Both lookups must succeed for each entry.
struct TLaidOutText {
    const char* Control;
    QString Text;
    int Width;  // as the layout gives it
    bool Bold;
};

// The texts of the screen and its base screen with their laid-out widths.
const TLaidOutText Texts[] = {
    {"lblEmpresa", "Empresa", 49, true},
    {"lblIE", "Insc. Estadual", 82, true},
    {"lblCodTela", "XNR47300", 51, false},
    {"sbtConfirma", "Confirmar", 49 - 2, false},  // inside the button's bevel
};

// An unset and an empty QT_SCALE_FACTOR both give "1". The result goes into the picture's name, so
// runs at different scales do not overwrite each other's file.
std::string ScaleName() {
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    return scale.isEmpty() ? "1" : scale.toStdString();
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, so
// the caller still saves the picture and closes the window.
void CheckTheTexts(TForm& form, TQtFormWindow& window) {
    // Checked first because widths measured in a substitute face would say nothing about the
    // layout.
    ASSERT_TRUE(HasLaidOutFace("MS Sans Serif"))
        << "the metric face of \"MS Sans Serif\" (" << LaidOutFace("MS Sans Serif").toStdString()
        << ", Debian package fonts-wine) is not installed: run scripts/install-deps.sh";
    for (const TLaidOutText& t : Texts) {
        SCOPED_TRACE(t.Control);
        // The widget carries the font Qt draws with, the control the caption the form holds; the
        // loop needs both.
        auto* widget = window.findChild<QWidget*>(t.Control);
        auto* control = dynamic_cast<TControl*>(form.FindComponent(t.Control));
        ASSERT_TRUE(widget && control);
        EXPECT_EQ(QString::fromStdString(control->Caption()), t.Text) << "the text the screen shows";
        // QFontInfo describes the face Qt actually matched, while widget->font() alone would
        // repeat the family that was asked for.
        const QFontInfo face(widget->font());
        EXPECT_EQ(face.family(), LaidOutFace("MS Sans Serif")) << "the laid-out face, not a fallback";
        EXPECT_EQ(face.bold(), t.Bold);
        EXPECT_EQ(face.styleName(), t.Bold ? "Bold" : "Regular") << "a real face of that weight";
        // Both sides are in device-independent pixels, so the limit stays the same at every scale:
        // "Empresa" may take 49 whether the factor is 1 or 2.
        EXPECT_LE(QFontMetrics(widget->font()).horizontalAdvance(t.Text), t.Width) << t.Text.toStdString();
    }

    auto* view = window.findChild<QTableView*>("dbgPendencias");
    ASSERT_NE(view, nullptr);
    const auto& grid = dynamic_cast<const TDBGrid&>(*form.FindComponent("dbgPendencias"));
    EXPECT_EQ(QFontInfo(view->font()).family(), LaidOutFace("MS Sans Serif"));
    const QFontMetrics cells(view->font());
    // The header has a font of its own, so titles are measured apart from the cells.
    const QFontMetrics titles(view->horizontalHeader()->font());
    QAbstractItemModel& rows = *view->model();
    for (int column = 0; column < rows.columnCount(); ++column) {
        const QString title = rows.headerData(column, Qt::Horizontal).toString();
        EXPECT_LE(titles.horizontalAdvance(title), grid.CellTextRoom(column)) << title.toStdString();
    }
    // The checks below read row 0, so an empty list must stop here.
    ASSERT_GT(rows.rowCount(), 0);
    const QString key = rows.index(0, 0).data().toString();
    EXPECT_EQ(key.size(), 44);
    EXPECT_LE(cells.horizontalAdvance(key), grid.CellTextRoom(0)) << "the whole access key";
    EXPECT_FALSE(rows.index(0, 0).data(Qt::ToolTipRole).toString().contains(key))
        << "nothing cut, so the hint says only the legal limit";
    // Measured as a literal, so the column is tested with a wide amount whatever amounts the
    // server's data holds.
    const QString largest = "999.999.999,99";
    EXPECT_LE(cells.horizontalAdvance(largest), grid.CellTextRoom(3)) << "the default width of \"Valor\"";
}

TEST(LaidOutFontsRenderTest, EveryTextFitsItsLaidOutWidthInTheLaidOutFace) {
    TServerProcess server(BinDir + "/pendencias-server");
    TQtBackendScope scope;
    LogInOverPlainTcp(server.Port(), DemoLogin, DemoPassword);
    // Both handlers are set before iniProc() runs, because the warning and the form appear during
    // that call.
    scope.Backend().OnDialogShown = [](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr) << "only the closing-day warning comes";
        box->defaultButton()->click();
    };
    bool shown = false;
    scope.Backend().OnFormShown = [&](TForm& form, TQtFormWindow& window) {
        shown = true;
        SettleQt(50);
        CheckTheTexts(form, window);
        std::filesystem::create_directories(Artifacts);
        const auto png = Artifacts / ("screen-fonts-" + ScaleName() + ".png");
        EXPECT_TRUE(window.grab().save(QString::fromStdString(png.string()))) << png;
        window.close();
    };

    const TPackageHandle package = LoadPackage(BinDir + "/libPkg_Xnr47300.so");
    // dlsym finds the entry point by its exported name and gives null when the library has none,
    // hence the assertion before the call.
    auto* iniProc = reinterpret_cast<void (*)()>(dlsym(package.Library, "IniProc"));
    ASSERT_NE(iniProc, nullptr);
    iniProc();
    EXPECT_TRUE(shown);
    // This handler refers to the local variable shown, so it is dropped once the form is done.
    scope.Backend().OnFormShown = nullptr;
    scope.Backend().OnDialogShown = nullptr;
    // The session is shared by the whole process, so the login is cleared here for whatever runs
    // next. The package is unloaded last, after its code has finished.
    TClientSession::Instance().Clear();
    UnloadPackage(package);
}

}  // namespace
