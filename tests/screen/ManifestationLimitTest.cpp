// What the screen makes of each company's limit for manifestations: the hint
// of a note's key cell, and the counts it tells the host's observer after
// every load of its list, near the limit included.
#include <gtest/gtest.h>

#include "ScreenTexts.h"
#include "TFormatSettingsScope.h"
#include "TModuleHarness.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TField.h"
#include "framework/PendingListNotice.h"
#include "framework/TManifestationLimits.h"
#include "ui/TDBGrid.h"

namespace {

TDateTime Day(int y, int m, int d) { return TDateTime::EncodeDate(y, m, d); }

// Company 01's limit is 30 days and the server's today 2024-06-25.
// Notes: limit 2024-07-03 (8 days), 2024-07-20 (25 days), a conclusive
// manifestation, limit 2024-06-19 (passed 6 days ago, no value), limit today.
std::vector<TPendingRow> Notes() {
    // The base rows are overwritten only in what the hint and the counts depend on: date of issue,
    // status and value.
    std::vector<TPendingRow> rows = SomePendingRows(5);
    rows[0].Issued = Day(2024, 6, 3);
    rows[0].Value = 100;
    rows[1].Issued = Day(2024, 6, 20);
    rows[1].Value = 200.5;
    // Its limit, 31 May, has passed. Were the status ignored, this note would be counted as near
    // and its hint would say overdue.
    rows[2].Issued = Day(2024, 5, 1);
    rows[2].Status = "1";
    rows[2].Value = 300;
    rows[3].Issued = Day(2024, 5, 20);
    // No value here and a zero in the next row: neither adds to the total, which stays 100 + 200.5
    // + 300 = 600.5.
    rows[3].Value.reset();
    rows[4].Issued = Day(2024, 5, 26);
    rows[4].Value = 0;
    return rows;
}

// Collects in told, in order, each summary the screen reports. The limits and the observer are in
// place before the script runs, so the opening's load is the first one told.
class ManifestationLimit : public ::testing::Test {
protected:
    void SetUp() override {
        TManifestationLimits::Instance().Set({{"01", 30}}, Day(2024, 6, 25));
        SetPendingListObserver([this](const TPendingListSummary& summary) { told.push_back(summary); });
        host.ScriptOpening(TModuleHarness::TypicalFiltro(), Notes());
    }
    void TearDown() override {
        // The observer is global and captures this fixture, so it must go before the fixture does.
        // told is also destroyed before host, and a late report would write to a dead vector.
        SetPendingListObserver({});
        TManifestationLimits::Instance().Clear();
    }

    TDBGrid& Grid() { return host.Find<TDBGrid>("dbgPendencias"); }
    // Finds the column by its field, so the tests don't depend on the grid's column order. A
    // missing column throws, since an index of -1 would only fail later and less clearly.
    int KeyColumn() {
        for (int c = 0; c < Grid().Columns().Count(); ++c)
            if (Grid().Columns()[c].Field()->FieldName() == "NRACESSONFE") return c;
        throw std::runtime_error("the grid has no key column");
    }

    // Declared before the host so that the day/month/year format is in force for the host's whole
    // life; the expected hints are written in it.
    TFormatSettingsScope brazilian{TFormatSettings::Brazilian()};
    TModuleHarness host;
    std::vector<TPendingListSummary> told;
};

}  // namespace

TEST_F(ManifestationLimit, TheKeyCellsHintSaysTheNotesLimitAndTheDaysToIt) {
    // Filled while the screen is shown and compared after it closes.
    std::vector<std::string> hints;
    host.User()
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .Do([&](TForm&) {
            for (int row = 0; row < 5; ++row) hints.push_back(Grid().CellHint(row, KeyColumn()));
            EXPECT_EQ(Grid().CellHint(0, KeyColumn() + 1), "") << "only the key cell";
        })
        .CloseForm();
    host.IniProc();

    EXPECT_EQ(hints, (std::vector<std::string>{
                         "Prazo legal de manifestação: 03/07/2024, daqui a 8 dia(s).",
                         "Prazo legal de manifestação: 20/07/2024, daqui a 25 dia(s).",
                         "Manifestação conclusiva feita: o prazo legal já foi cumprido.",
                         "Prazo legal de manifestação: 19/06/2024, vencido há 6 dia(s).",
                         "Prazo legal de manifestação: 25/06/2024, hoje.",
                     }));
}

TEST_F(ManifestationLimit, EveryLoadOfTheListTellsItsCountsAndTheNotesNearTheirLimit) {
    // Answers by the second argument, the IE, so the reload after the search can be told from the
    // opening by its count: one note against five.
    host.Server().On("getPendencias", [](const std::vector<Variant>& args) -> Variant {
        return PendingListPacket(args.at(1).AsString() == "222222222" ? SomePendingRows(1) : Notes());
    });
    host.User()
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .ClickButton("btpIE")
        .Pick(1)
        .Click("medIE")  // the grid's exit empties the list
        .Click("dbgPendencias")
        .CloseForm();
    host.IniProc();

    // The opening, the emptying and the reload. The search itself tells nothing: it changes the IE
    // box but leaves the focus in the grid, and the list is emptied only when the focus moves to
    // medIE.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].Company, "01");
    EXPECT_EQ(told[0].Ie, "111111111");
    EXPECT_EQ(told[0].Notes, 5);
    EXPECT_DOUBLE_EQ(told[0].Value, 600.5);
    EXPECT_EQ(told[0].NearLimit, 3) << "8 days, passed and today; not 25 days nor the concluded one";
    EXPECT_EQ(told[1].Notes, 0) << "emptied";
    EXPECT_EQ(told[1].NearLimit, 0);
    EXPECT_EQ(told[2].Ie, "222222222");
    EXPECT_EQ(told[2].Notes, 1);
}

TEST_F(ManifestationLimit, AnUnknownLimitLeavesTheHintAloneAndTheNearCountUnknown) {
    // Replaces the limits from SetUp, leaving company 01 without one.
    TManifestationLimits::Instance().Set({{"02", 30}}, Day(2024, 6, 25));
    // Starts as a text no hint has, so the empty string expected below proves that the step ran.
    std::string hint = "?";
    host.User()
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .Do([&](TForm&) { hint = Grid().CellHint(0, KeyColumn()); })
        .CloseForm();
    host.IniProc();

    EXPECT_EQ(hint, "");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].Notes, 5);
    // Without a limit the count is left unset, unlike the emptied list above, where it is a known
    // 0. The other counts are still told.
    EXPECT_FALSE(told[0].NearLimit);
}
