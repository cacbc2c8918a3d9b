// The grid's "Manifestar…" against the real rdmPendencias on a SQLite file,
// with the sender of the events stood in for (TStandInDesk); the list shown
// afterwards is read back from the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScreenTexts.h"
#include "TModuleHarness.h"
#include "TStandInDesk.h"
#include "TTempDir.h"
#include "auth/PasswordHashing.h"
#include "auth/TPasswordAuthenticator.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TStringField.h"
#include "framework/FrameworkMessages.h"
#include "framework/TManifestationLimits.h"
#include "rdm/TRdmPendencias.h"
#include "store/AccessKey.h"
#include "store/TClock.h"
#include "store/TStore.h"
#include "ui/KeyCodes.h"

namespace {

using TKind = TScriptedRecord::TKind;

const TDateTime kToday = TDateTime::EncodeDate(2024, 6, 20);

// Holds the clock at 09:30 of kToday. The rdm's idea of today then agrees with the date given to
// TManifestationLimits, and the days left in the expected texts don't depend on when the tests
// run.
class TFixedClock : public server::TClock {
public:
    TDateTime Now() const override { return TDateTime::Encode({2024, 6, 20, 9, 30, 0}); }
};

// Distinct n give distinct keys. The prefix has 28 digits, the number 9 (100000000 is added to
// keep that width for the 0 to 204 used here) and the tail 6. These make the 43 digits the check
// digit is computed over, and the digit itself is the 44th.
std::string AccessKey(int n) {
    std::string key = "3524061234567800019055001000" + std::to_string(100000000 + n) + "100001";
    key.resize(43, '0');
    return key + server::Mod11CheckDigit(key);
}

class ManifestationFlow : public ::testing::Test {
protected:
    // Company 01 closing today with two notes awaiting conclusion, the
    // second older, so nearer its limit of 30 days; one operator who may
    // open the screen, conclude and manifest.
    static server::TStore& Seed(server::TStore& store) {
        store.AddCompany({"01", "Empresa Um"});
        store.AddStateRegistration({"01", "111111111", 20, kToday});
        server::TOperatorRecord op{TFakeAuthenticator::kLogin,
                                   server::HashPassword(TFakeAuthenticator::kPassword, server::kMinPasswordIterations),
                                   true, true};
        // Set apart from the two rights above because the last test takes this one away while the
        // screen is open.
        op.MayManifest = true;
        store.AddOperator(op);
        std::vector<server::TReceivedNote> notes;
        // Note 0 is issued on 3 June and note 1 on 1 June. With 30 days their limits are 3 July
        // and 1 July, 13 and 11 days after kToday, so the order by limit is the reverse of the
        // order of import.
        for (int n = 0; n < 2; ++n)
            notes.push_back({"01", "111111111", AccessKey(n), "Fornecedor " + std::to_string(n),
                             TDateTime::EncodeDate(2024, 6, 3 - 2 * n), 10.0 * n, '0', '0'});
        auto problems = store.ImportNotes(notes).Problems;
        // ADD_FAILURE and not an ASSERT, which can't be used in a function that returns a value. A
        // seed that fails is reported and the test goes on.
        if (!problems.empty()) ADD_FAILURE() << problems[0].Message;
        return store;
    }

    // The limits are one instance shared by the whole process, so each test sets its own and
    // TearDown clears them; otherwise they would reach the tests that run next.
    void SetUp() override { TManifestationLimits::Instance().Set({{"01", 30}}, kToday); }
    void TearDown() override { TManifestationLimits::Instance().Clear(); }

    // The screen comes up over company 01; every row chosen, the menu's item.
    void ScriptManifestarOnEveryRow() {
        // Only queues steps. The last one opens the choice of event, so the caller must queue an
        // answer to it, Choose or CancelChoice, before IniProc. Ctrl+A comes after the click
        // because the key goes to the focused control.
        host.User()
            .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
            .Click("dbgPendencias")
            .Press('A', TShiftState{ssCtrl})
            .RightClickRow("dbgPendencias", 0)
            .ChooseMenuItem("Manifestar…");
    }
    // The status is read as the grid displays it, the key as its stored string. Both come from the
    // screen's own data set, so they show what the last load brought.
    std::string Status(int row) { return host.Find<TStringField>("cdsPendenciasIDSTATUSMANIF").DisplayTextAt(row); }
    std::string Key(int row) { return host.Find<TStringField>("cdsPendenciasNRACESSONFE").AsStringAt(row); }

    // Members are built in this order and destroyed in reverse, and each uses those above it: the
    // store and the desk open the file in dir, the rdm holds the desk's address, the host works on
    // the rdm and the authenticator. Moving one up would hand over an object not yet built.
    TTempDir dir;
    const std::filesystem::path file = dir.Path() / "pendencias.db";
    server::TStore store{{file, true}};
    TFixedClock clock;
    TStandInDesk desk{file};
    // Seed runs here, as the argument, so the rows are in the store before the rdm is built on it.
    server::TRdmPendencias rdm{Seed(store), clock, server::TRdmPendencias::kDefaultListHelpers, &desk};
    server::TPasswordAuthenticator authenticator{store};
    TModuleHarness host{rdm, authenticator};
};

// Has 39 characters, inside the 15 to 255 the event asks for; the count is expected in the second
// choice's TextCount.
const std::string kJustification = "Mercadoria devolvida pelo transportador";

TEST_F(ManifestationFlow, SendsTheChosenEventShowsEachRefusalAndReloadsTheNewStatuses) {
    // Refusing one key of the two gives both outcomes in a single call: one status changes, the
    // other stays.
    desk.refused = AccessKey(0);
    ScriptManifestarOnEveryRow();
    host.User()
        .Choose("Operação não Realizada", "  curta demais  ")
        .AnswerDialog(mrOk,
                      "A justificativa tem 12 caractere(s); a Operação não Realizada pede de 15 a 255. Nada "
                      "foi enviado.")
        .Choose("Operação não Realizada", kJustification)
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk)
        .Do([&](TForm&) {
            ASSERT_EQ(host.Find<TClientDataSet>("cdsPendencias").RecordCount(), 2);
            // Compares by key rather than by row number, so the check holds whatever order the
            // reload gives the rows.
            for (int row = 0; row < 2; ++row)
                EXPECT_EQ(Status(row), Key(row) == AccessKey(1) ? "Op. não Realizada" : "Sem Manifestação") << row;
        })
        .CloseForm();

    host.IniProc();

    ASSERT_EQ(desk.requests.size(), 1u) << "the short justification went nowhere";
    const server::TManifestationRequest& sent = desk.requests[0];
    EXPECT_EQ(sent.AccessKeys, (std::vector<std::string>{AccessKey(1), AccessKey(0)})) << "the nearest limit first";
    EXPECT_EQ(sent.Event, server::TManifestationEvent::NotDone);
    EXPECT_EQ(sent.Justification, kJustification);
    EXPECT_EQ(sent.Operator, TFakeAuthenticator::kLogin);

    const auto choices = host.User().Records(TKind::Choice);
    // The short text is counted without its outer spaces, 12 characters, and refused before any
    // password is asked. The choice then comes up again, hence two choices but one password
    // prompt.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0]->Items,
              (std::vector<std::string>{AccessKey(1) + "\nFornecedor 1 · prazo 01/07/2024, daqui a 11 dia(s)",
                                        AccessKey(0) + "\nFornecedor 0 · prazo 03/07/2024, daqui a 13 dia(s)"}));
    ASSERT_EQ(choices[0]->Options.size(), 4u);
    EXPECT_TRUE(choices[0]->Options[3].NeedsText);
    EXPECT_EQ(choices[1]->TextCount, "39 de 255 caracteres (mínimo 15)");
    EXPECT_EQ(host.User().Records(TKind::PasswordPrompt).size(), 1u);

    const std::vector<std::string> dialogs = host.User().DialogTexts();
    // The opening's warning, the short justification, then the result at index 2.
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[2], "A SEFAZ registrou o evento Operação não Realizada para 1 de 2 nota(s). Recusadas:\n" +
                              AccessKey(0) + ": " + TStandInDesk::kRefusal + " (código 650)");
    std::vector<std::string> progress;
    for (const TScriptedRecord* shown : host.User().Records(TKind::ProgressShown)) progress.push_back(shown->Text);
    EXPECT_EQ(progress,
              (std::vector<std::string>{ScreenTexts::BuscandoNotas, "Enviando à SEFAZ a manifestação de 2 nota(s)...",
                                        ScreenTexts::BuscandoNotas}))
        << "the opening's load, the call, the reload";
}

// With no rows selected, the right-clicked row is the one sent. When nothing is refused the result
// takes its shorter form, without the "1 de 2" and the list of keys.
TEST_F(ManifestationFlow, TheCurrentRowAloneIsSentAndAllRegisteredIsSaidSo) {
    host.User()
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .RightClickRow("dbgPendencias", 1)
        .ChooseMenuItem("Manifestar…")
        .Choose("Ciência da Operação")
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk, "A SEFAZ registrou o evento Ciência da Operação para as 1 nota(s).")
        .CloseForm();

    host.IniProc();

    ASSERT_EQ(desk.requests.size(), 1u);
    EXPECT_EQ(desk.requests[0].AccessKeys.size(), 1u);
    EXPECT_EQ(desk.requests[0].Event, server::TManifestationEvent::Awareness);
    EXPECT_EQ(desk.requests[0].Justification, "");
}

// More notes than one call takes go in calls of the most, one after the
// other, the progress window saying how far they are; one result for all.
TEST_F(ManifestationFlow, ManyNotesGoInCallsOfTheMostOneCallTakes) {
    std::vector<server::TReceivedNote> more;
    // Adds 203 notes to the two seeded, 205 in all. They are imported before IniProc, so the
    // opening's load already lists them and Ctrl+A takes them too.
    for (int n = 2; n < 205; ++n)
        more.push_back({"01", "111111111", AccessKey(n), "Fornecedor " + std::to_string(n), kToday, 1.0, '0', '0'});
    ASSERT_TRUE(store.ImportNotes(more).Problems.empty());
    ScriptManifestarOnEveryRow();
    host.User()
        .Choose("Confirmação da Operação")
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk, "A SEFAZ registrou o evento Confirmação da Operação para as 205 nota(s).")
        .CloseForm();

    host.IniProc();

    std::vector<std::size_t> sizes;
    for (const server::TManifestationRequest& request : desk.requests) sizes.push_back(request.AccessKeys.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 5}));
    std::vector<std::string> progress;
    for (const TScriptedRecord* shown : host.User().Records(TKind::ProgressShown)) progress.push_back(shown->Text);
    // The opening's load, three calls and the reload. Index 1 is the first call and index 3 the
    // last, which starts at 2 * 100 + 1 = 201. A selection that fits in one call gets the plain
    // count instead of a range, as in the first test.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress[1], "Enviando à SEFAZ a manifestação das notas 1 a 100 de 205...");
    EXPECT_EQ(progress[3], "Enviando à SEFAZ a manifestação das notas 201 a 205 de 205...");
}

// Nothing is sent when the user stops, or when the operator has not the
// right to manifest: the authorisation asks for that right, so the refusal
// comes there, before the call (the method refuses it too:
// RdmManifestationTest).
TEST_F(ManifestationFlow, ACancelledChoiceAndAnOperatorWithoutTheRightSendNothing) {
    ScriptManifestarOnEveryRow();
    host.User()
        .CancelChoice()
        .Do([&](TForm&) {
            server::TOperatorChange change;
            // The right is withdrawn in mid-script, after the first choice was cancelled, so the
            // second attempt meets the change with the screen still open and the right password
            // entered.
            change.MayManifest = false;
            store.ChangeOperator(TFakeAuthenticator::kLogin, change);
        })
        .RightClickRow("dbgPendencias", 0)
        .ChooseMenuItem("Manifestar…")
        .Choose("Confirmação da Operação")
        .EnterPassword(TFakeAuthenticator::kPassword)
        .AnswerDialog(mrOk)
        .CloseForm();

    host.IniProc();

    EXPECT_TRUE(desk.requests.empty());
    EXPECT_EQ(host.User().Records(TKind::PasswordPrompt).size(), 1u) << "a cancelled choice asks no password";
    // The opening's warning is in the list as well, so the refusal is taken from the end.
    const std::string refusal = host.User().DialogTexts().back();
    EXPECT_EQ(refusal, TextOf(TFrameworkText::AuthorizeRefused)) << refusal;
    EXPECT_EQ(host.Find<TClientDataSet>("cdsPendencias").RecordCount(), 2) << "the list stays as it was";
}

}  // namespace
