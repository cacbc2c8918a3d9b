// The host's panel of the due closings and its status bar's counts, on Qt's
// offscreen platform: the panel loads the demo from a real server and is
// rendered to build/artifacts/closing-panel.png; the counts follow the
// framework's notice of the screen's list.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "PlainSession.h"
#include "QtTestSupport.h"
#include "TFormatSettingsScope.h"
#include "TServerProcess.h"
#include "framework/TClientSession.h"
#include "framework/TManifestationLimits.h"
#include "host/PendingListStatus.h"
#include "host/TClosingPanel.h"

namespace {

const std::string BinDir = PM_BIN_DIR;
const std::filesystem::path Artifacts = PM_ARTIFACTS_DIR;

// QTableWidget gives a null item for a cell never set, so this may be asked only of cells that the
// panel has filled.
QString Cell(const QTableWidget& table, int row, int column) { return table.item(row, column)->text(); }

// Qt needs its application object before any widget, hence SetUp. The session and the limits are
// process-wide, so TearDown empties both; otherwise one test's login or limits would reach the
// next.
class ClosingPanel : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApplication(); }
    void TearDown() override {
        TClientSession::Instance().Clear();
        TManifestationLimits::Instance().Clear();
    }
    // As a member it is in force from before SetUp until after TearDown, and the expected texts
    // with comma decimals rely on it.
    TFormatSettingsScope brazilian{TFormatSettings::Brazilian()};
};

}  // namespace

TEST_F(ClosingPanel, ShowsTheDemosClosingsTheMostUrgentFirstAndRendersThem) {
    // Declared before the panel, so it is destroyed after it. It must be running before the login,
    // which needs its port.
    TServerProcess server(BinDir + "/pendencias-server");
    LogInOverPlainTcp(server.Port(), DemoLogin, DemoPassword);
    host::TClosingOverviewSource source;
    // The panel gets its rows from a callable, which lets other tests supply fixed rows or throw.
    // This one refers to source, so source must outlive the panel.
    host::TClosingPanel panel([&] { return source.Load(); });
    panel.resize(1100, 300);
    panel.show();
    panel.Refresh();
    SettleQt();

    auto* table = panel.findChild<QTableWidget*>("closingTable");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 6) << "three companies with two IEs each, all closing today";
    EXPECT_EQ(Cell(*table, 0, 0), "02") << "the company whose limit is 45 days comes first";
    // Empty for the first row, which has nothing to be compared with. Equal neighbours are
    // allowed, since several closings may have the same days left.
    std::optional<std::int64_t> previous;
    for (const host::TClosingRow& row : panel.Rows()) {
        // An assertion, because the value is dereferenced just below.
        ASSERT_TRUE(row.DaysLeft);
        if (previous) {
            EXPECT_LE(*previous, *row.DaysLeft) << "by urgency";
        }
        previous = row.DaysLeft;
    }
    EXPECT_LE(*panel.Rows().front().DaysLeft, 10) << "the demo has notes near their limit";
    EXPECT_TRUE(TManifestationLimits::Instance().NoteLimit("03", TDateTime::EncodeDate(2026, 1, 1)))
        << "the limits went to the screens' table";

    // Saving doesn't create directories; without this the image couldn't be written on a fresh
    // build.
    std::filesystem::create_directories(Artifacts);
    const auto png = Artifacts / "closing-panel.png";
    EXPECT_TRUE(panel.grab().save(QString::fromStdString(png.string()))) << png;

    // A spy records only what is emitted after it is made, so it comes before the click.
    QSignalSpy opened(&panel, &host::TClosingPanel::OpenRequested);
    EXPECT_TRUE(table->selectedItems().isEmpty()) << "no row is chosen for the user";
    EXPECT_FALSE(panel.findChild<QPushButton*>("openButton")->isEnabled());
    // The selection has to come first: click() on a disabled button does nothing. Row 1 is taken
    // instead of row 0 so that opening the chosen row differs from opening the first.
    table->selectRow(1);
    panel.findChild<QPushButton*>("openButton")->click();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), Cell(*table, 1, 0));
    EXPECT_EQ(opened.at(0).at(1).toString(), Cell(*table, 1, 2));
}

TEST_F(ClosingPanel, ARefusedOrFailedLoadSaysWhyAndKeepsTheRows) {
    TServerProcess server(BinDir + "/pendencias-server");
    // The login itself succeeds; it is the load that is refused, and the panel must turn that
    // error into its message.
    LogInOverPlainTcp(server.Port(), "nada", NadaPassword);
    host::TClosingOverviewSource source;
    host::TClosingPanel panel([&] { return source.Load(); });
    panel.Refresh();
    EXPECT_EQ(panel.findChild<QLabel*>("closingMessage")->text(),
              "Não foi possível atualizar os fechamentos: O operador 'nada' não tem permissão para abrir esta tela. "
              "Peça a permissão ao administrador do sistema.");

    std::vector<host::TClosingRow> rows(1);
    bool fail = false;
    // Needs no server: fail is captured by reference, so the first Refresh fills one row and the
    // second meets the exception. Refresh must catch it itself, or the test would end there.
    host::TClosingPanel kept([&] {
        if (fail) throw std::runtime_error("servidor fora do ar");
        return rows;
    });
    kept.Refresh();
    fail = true;
    kept.Refresh();
    EXPECT_EQ(kept.findChild<QTableWidget*>("closingTable")->rowCount(), 1);
    EXPECT_TRUE(kept.findChild<QLabel*>("closingMessage")->text().endsWith("servidor fora do ar"));
}

// Each urgency as the panel words and colours it; with no rows, every title
// still whole.
TEST_F(ClosingPanel, DaysLeftAreWordedWholeAndAnEmptyPanelShowsWholeTitles) {
    // Shown is the text expected in the last column, and Coloured tells whether the row's first
    // cell has a background.
    struct TCase {
        std::optional<std::int64_t> DaysLeft;
        const char* Shown;
        bool Coloured;
    };
    // Negative values are days past the limit, and -1 has its own singular. 3 is coloured and 30
    // is not; where between them the change falls isn't fixed here. The cases already run from the
    // most urgent to the one without a limit, so table row r can be checked against cases[r] even
    // though the panel orders by urgency.
    const TCase cases[] = {{-10, "vencido há 10 dias", true},
                           {-1, "vencido há 1 dia", true},
                           {0, "vence hoje", true},
                           {3, "3", true},
                           {30, "30", false},
                           {std::nullopt, "sem prazo correndo", false}};
    std::vector<host::TClosingRow> rows;
    for (const TCase& c : cases) {
        host::TClosingRow row;
        row.DaysLeft = c.DaysLeft;
        rows.push_back(row);
    }
    bool empty = false;
    host::TClosingPanel panel([&] { return empty ? std::vector<host::TClosingRow>{} : rows; });
    panel.resize(900, 300);
    panel.show();
    panel.Refresh();
    SettleQt();
    auto* table = panel.findChild<QTableWidget*>("closingTable");
    const int daysColumn = table->columnCount() - 1;
    for (int r = 0; r < table->rowCount(); ++r) {
        EXPECT_EQ(Cell(*table, r, daysColumn).toStdString(), cases[r].Shown);
        // An item without a background of its own has a brush of style NoBrush, so this tests for
        // colour without fixing which one.
        EXPECT_EQ(table->item(r, 0)->background().style() != Qt::NoBrush, cases[r].Coloured) << cases[r].Shown;
    }

    empty = true;
    panel.Refresh();
    // An empty table is reached in two ways, by losing its rows and by never having had any. The
    // column widths could differ between them, so both are checked.
    host::TClosingPanel neverFilled([] { return std::vector<host::TClosingRow>{}; });
    neverFilled.resize(900, 300);
    neverFilled.show();
    neverFilled.Refresh();
    SettleQt();
    for (const host::TClosingPanel* shown : {&panel, &neverFilled}) {
        // The size hint is the width a title needs, so a section narrower than that would cut it.
        const QHeaderView* titles = shown->findChild<QTableWidget*>("closingTable")->horizontalHeader();
        for (int c = 0; c < titles->count(); ++c)
            EXPECT_GE(titles->sectionSize(c), titles->sectionSizeHint(c))
                << "title cut: " << titles->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    }
    std::filesystem::create_directories(Artifacts);
    EXPECT_TRUE(panel.grab().save(QString::fromStdString((Artifacts / "closing-panel-empty.png").string())));
}

// Nothing passes the status to the notifier: making it is enough for it to hear each notice.
// 12345.678 is rounded to two decimals and shown as 12.345,68.
TEST_F(ClosingPanel, TheCountsLineShowsTheCountsOfEachLoadOfTheScreensList) {
    host::TPendingListStatus status;
    NotifyPendingList({"01", "110042490114", 14, 12345.678, 3});
    EXPECT_EQ(status.text(),
              "Empresa 01, IE 110042490114: 14 notas, R$ 12.345,68, 3 com prazo legal vencido ou em até 10 dias");
    // The new notice replaces the earlier text. One note takes the singular, and nullopt reads as
    // unknown, which is not the same as a count of 0.
    NotifyPendingList({"02", "100", 1, 0, std::nullopt});
    EXPECT_EQ(status.text(), "Empresa 02, IE 100: 1 nota, R$ 0,00, prazo legal desconhecido");
}

// A status that goes is told nothing more, and leaves a status made after
// it listening (the host's window made again before the old one is gone).
TEST_F(ClosingPanel, TheStatusStopsListeningWhenItGoes) {
    { host::TPendingListStatus gone; }
    ASSERT_FALSE(HasPendingListObserver()) << "a status that went still listens";

    // Held by pointer so that it can go before the later one, the reverse of the order in which
    // locals are destroyed. By then the later status has taken over the notices, so the earlier
    // must withdraw only if it is still the one registered.
    auto earlier = std::make_unique<host::TPendingListStatus>();
    host::TPendingListStatus later;
    earlier.reset();
    ASSERT_TRUE(HasPendingListObserver()) << "the earlier status took the later one's notices with it";
    const TPendingListSummary summary{"01", "1", 1, 0, 0};
    NotifyPendingList(summary);
    // Compared with the function that words the summary, as this test is about who receives the
    // notice, not about its text.
    EXPECT_EQ(later.text(), host::PendingListText(summary));
}
