// The conclusion against the real application server: rdmPendencias and its
// authenticator on a SQLite file, behind the network front end, with the
// date fixed. What the database holds afterwards is read from the file.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <tuple>

#include "ScreenTexts.h"
#include "TModuleHarness.h"
#include "TTempDir.h"
#include "auth/PasswordHashing.h"
#include "auth/TPasswordAuthenticator.h"
#include "dataset/TClientDataSet.h"
#include "rdm/TRdmPendencias.h"
#include "store/AccessKey.h"
#include "store/TClock.h"
#include "store/TStore.h"
#include "ui/TMaskEdit.h"

namespace {

using TKind = TScriptedRecord::TKind;

// Gives the server the same instant at every call, so the results do not depend on the day of the
// run. Its day is the closing date that Seed records; the two have to be changed together.
class TFixedClock : public server::TClock {
public:
    TDateTime Now() const override { return TDateTime::Encode({2024, 6, 20, 9, 30, 0}); }
};

// A valid access key for the n-th note.
std::string AccessKey(int n) {
    // The parts make 28 + 9 + 6 = 43 digits, and the check digit completes the 44 of an access
    // key. Adding n to 100000000 keeps the number nine digits wide for n from 0 to 899999999, so
    // different notes get different keys of equal length.
    std::string key = "3524061234567800019055001000" + std::to_string(100000000 + n) + "100001";
    key.resize(43, '0');
    return key + server::Mod11CheckDigit(key);
}

// company, IE, closing date, operator of each recorded conclusion.
using TConclusionRow = std::tuple<std::string, std::string, std::string, std::string>;

// Reads the rows through a read-only connection of its own rather than through the store, so it
// sees what was really committed to the file. A test may call it in the middle of a run, while the
// store is still open.
std::vector<TConclusionRow> RecordedConclusions(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::vector<TConclusionRow> rows;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and that one must be
        // closed too; closing a null one does nothing.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return rows;
    }
    sqlite3_stmt* query = nullptr;
    // Ordering by id keeps the rows in the order of their recording, which comparisons with a list
    // depend on.
    sqlite3_prepare_v2(db, "SELECT company, ie, closing_date, operator FROM conclusions ORDER BY id", -1, &query,
                       nullptr);
    auto text = [&](int column) {
        // SQLite's pointer is good only until the next step or the finalize, so the text is copied
        // into a string at once.
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, column)));
    };
    while (sqlite3_step(query) == SQLITE_ROW) rows.emplace_back(text(0), text(1), text(2), text(3));
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still alive.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

// A test queues the user's steps on host, then calls host.IniProc(), which runs the screen against
// the real server objects, and finally reads the database file. The members form a chain,
// directory, file, store, server module, authenticator and harness, each using earlier ones. They
// are destroyed in reverse, so the store is gone before its directory.
class ConclusionEndToEnd : public ::testing::Test {
protected:
    // Two companies with an IE each, both closing today, with notes awaiting
    // conclusion; one operator who may open the screen and conclude.
    static server::TStore& Seed(server::TStore& store) {
        // The same day as TFixedClock's, at midnight.
        const TDateTime today = TDateTime::EncodeDate(2024, 6, 20);
        store.AddCompany({"01", "Empresa Um"});
        store.AddCompany({"02", "Empresa Dois"});
        store.AddStateRegistration({"01", "111111111", 20, today});
        store.AddStateRegistration({"02", "333333333", 20, today});
        // The login and password are the constants that the scripted user types, so the two sides
        // agree; the store receives the hash, not the password.
        store.AddOperator({TFakeAuthenticator::kLogin,
                           server::HashPassword(TFakeAuthenticator::kPassword, server::kMinPasswordIterations), true,
                           true});
        std::vector<server::TReceivedNote> notes;
        // Notes 0 and 1 belong to company 01 and note 2 to company 02, with values 0, 10 and 20.
        // That gives the two pending rows that the tests count for company 01.
        for (int n = 0; n < 3; ++n)
            notes.push_back({n < 2 ? "01" : "02", n < 2 ? "111111111" : "333333333", AccessKey(n),
                             "Fornecedor " + std::to_string(n), TDateTime::EncodeDate(2024, 6, 3), 10.0 * n, '0', '0'});
        auto problems = store.ImportNotes(notes).Problems;
        // ADD_FAILURE rather than an ASSERT, which can only be used in a function returning void.
        // The store is returned in either case because rdm is initialized from it.
        if (!problems.empty()) ADD_FAILURE() << problems[0].Message;
        return store;
    }

    // The screen comes up over company 01 with its two notes.
    void ScriptShowing() { host.User().AnswerDialog(mrOk, ScreenTexts::AberturaTela); }
    // Only queues the click and the password; the dialog that follows differs between success and
    // refusal, so each test adds its own answer.
    void ScriptConclusion(const std::string& password) {
        host.User().ClickButton("sbtConfirma").EnterPassword(password);
    }
    std::string Box(const char* name) { return host.Find<TMaskEdit>(name).Text(); }

    TTempDir dir;  // the database file of this test's own, gone with it
    const std::filesystem::path file = dir.Path() / "pendencias.db";
    server::TStore store{{file, true}};
    TFixedClock clock;
    // Seed runs inside this initializer, after the store is built and before the server module
    // first receives it.
    server::TRdmPendencias rdm{Seed(store), clock};
    server::TPasswordAuthenticator authenticator{store};
    TModuleHarness host{rdm, authenticator};
};

TEST_F(ConclusionEndToEnd, SuccessRecordsOneConclusionInTheOperatorsNameAndClosesTheScreen) {
    ScriptShowing();
    ScriptConclusion(TFakeAuthenticator::kPassword);
    host.User().AnswerDialog(mrOk, ScreenTexts::ManiConcluidas);

    host.IniProc();

    // Comparing the whole list also proves that there is no second row.
    EXPECT_EQ(RecordedConclusions(file),
              (std::vector<TConclusionRow>{{"01", "111111111", "2024-06-20", TFakeAuthenticator::kLogin}}));
    EXPECT_FALSE(host.Form()->Showing());
    EXPECT_EQ(host.User().Records(TKind::MessageDialog).size(), 2u) << "the warning, then the one report";
    // The screen's boxes and tables are as they were.
    EXPECT_EQ(Box("medCdEmpresa"), "01");
    EXPECT_EQ(Box("medIE"), "111111111");
    EXPECT_EQ(host.Find<TClientDataSet>("cdsPendencias").RecordCount(), 2);
    EXPECT_EQ(host.Find<TClientDataSet>("cdsFiltro").RecordCount(), 2);
}

TEST_F(ConclusionEndToEnd, ARefusalSendsNothingAndIsAskedAgainAtTheNextClick) {
    ScriptShowing();
    // Queued like a good conclusion, but the password does not match the stored hash, so the
    // framework's message follows instead of the report.
    ScriptConclusion("errada");
    host.User().AnswerDialog(mrOk);  // the framework says why
    ScriptConclusion("também errada");
    host.User()
        .AnswerDialog(mrOk)
        .Do([&](TForm& form) {
            EXPECT_TRUE(form.Showing());
            // Checked between the refusal and the closing, while the screen is still up, and once
            // more after the run.
            EXPECT_TRUE(RecordedConclusions(file).empty());
        })
        .CloseForm();

    host.IniProc();

    EXPECT_TRUE(RecordedConclusions(file).empty());
    EXPECT_EQ(host.User().Records(TKind::PasswordPrompt).size(), 2u);
}

TEST_F(ConclusionEndToEnd, TheDateSentIsTheFilterRowsEvenWhenTheBoxesWereTypedByHand) {
    ScriptShowing();
    // Company 02 and its IE exist in Seed and close on the same 20 June, so the server can accept
    // the typed pair and the expected date stays the same.
    host.User().Click("medCdEmpresa").Type("02").Click("medIE").Type("333333333");
    ScriptConclusion(TFakeAuthenticator::kPassword);
    host.User().AnswerDialog(mrOk, ScreenTexts::ManiConcluidas);

    host.IniProc();

    EXPECT_EQ(RecordedConclusions(file),
              (std::vector<TConclusionRow>{{"02", "333333333", "2024-06-20", TFakeAuthenticator::kLogin}}));
}

TEST_F(ConclusionEndToEnd, AnEmptyBoxIsSentAsEmptyTextAndTheClearRefusalLeavesTheScreenAsItWas) {
    ScriptShowing();
    host.User().Do([&](TForm&) { host.Find<TMaskEdit>("medIE").SetText(""); });
    ScriptConclusion(TFakeAuthenticator::kPassword);
    // Declared outside the script because the step that fills it runs only within IniProc, and the
    // check comes after that.
    std::string refusal;
    host.User()
        .AnswerDialog(mrOk)
        .Do([&](TForm& form) {
            EXPECT_TRUE(form.Showing());
            EXPECT_EQ(Box("medCdEmpresa"), "01");
            EXPECT_EQ(host.Find<TClientDataSet>("cdsPendencias").RecordCount(), 2);
            // The newest dialog is the refusal just answered; it has to be read here, before the
            // final report is added behind it.
            refusal = host.User().DialogTexts().back();
        })
        // Put right, the next click concludes.
        .Do([&](TForm&) { host.Find<TMaskEdit>("medIE").SetText("111111111"); });
    ScriptConclusion(TFakeAuthenticator::kPassword);
    host.User().AnswerDialog(mrOk, ScreenTexts::ManiConcluidas);

    host.IniProc();

    EXPECT_NE(refusal.find("IE"), std::string::npos) << "the server names what is wrong: " << refusal;
    // Index 0 is the warning at opening, 1 the refusal and 2 the final report.
    EXPECT_EQ(host.User().Records(TKind::MessageDialog).at(1)->DialogType, mtError);
    // One row for two attempts: the refused one left nothing in the file.
    EXPECT_EQ(RecordedConclusions(file).size(), 1u);
}

TEST_F(ConclusionEndToEnd, IsSentWithAnEmptyPendingList) {
    ScriptShowing();
    // Going from the grid to the IE box empties the pending list. The count is checked at that
    // point, to be sure that the conclusion below really starts from an empty list.
    host.User().Click("medIE").Do([&](TForm&) {
        EXPECT_EQ(host.Find<TClientDataSet>("cdsPendencias").RecordCount(), 0);
    });
    ScriptConclusion(TFakeAuthenticator::kPassword);
    host.User().AnswerDialog(mrOk, ScreenTexts::ManiConcluidas);

    host.IniProc();

    EXPECT_EQ(RecordedConclusions(file).size(), 1u);
}

}  // namespace
