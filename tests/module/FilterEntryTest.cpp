// The module's entry at one company and IE: it opens the screen as IniProc
// does, then runs what a user's pick of that company and IE with the search
// buttons and the leaving of the filter panel run. Each test drives the one
// way and the other on a server that records every call, and compares.
#include <gtest/gtest.h>

#include "ScreenTexts.h"
#include "TModuleHarness.h"
#include "dataset/TClientDataSet.h"
#include "dataset/TStringField.h"
#include "ui/TMaskEdit.h"

namespace {

using TKind = TScriptedRecord::TKind;

// What the screen shows and the server saw, once the filter was put.
struct TOutcome {
    std::vector<std::string> Methods;
    std::vector<std::vector<Variant>> Args;
    std::vector<TKind> Interactions;  // the scripted user's log, pickers and cursors aside
    std::string Company, Name, Ie;    // the boxes
    std::string FilterRowIe;          // the filter table's current row, which the conclusion reads
    int Notes = 0;
    bool operator==(const TOutcome&) const = default;
};

void PrintTo(const TOutcome& o, std::ostream* os) {
    *os << "{";
    for (std::size_t i = 0; i < o.Methods.size(); ++i) *os << o.Methods[i] << "/" << o.Args[i].size() << " ";
    *os << "boxes " << o.Company << "|" << o.Name << "|" << o.Ie << " row " << o.FilterRowIe << " notes " << o.Notes
        << "}";
}

TOutcome Observe(TModuleHarness& host) {
    TOutcome outcome;
    for (const TRecordedCall& call : host.Server().Calls()) {
        outcome.Methods.push_back(call.Method);
        outcome.Args.push_back(call.Args);
    }
    for (const TScriptedRecord& record : host.User().Log())
        if (record.Kind != TKind::Picker && record.Kind != TKind::Cursor) outcome.Interactions.push_back(record.Kind);
    outcome.Company = host.Find<TMaskEdit>("medCdEmpresa").Text();
    outcome.Name = host.Find<TMaskEdit>("medNmEmpresa").Text();
    outcome.Ie = host.Find<TMaskEdit>("medIE").Text();
    outcome.FilterRowIe = host.Find<TStringField>("cdsFiltroCDINSCESTA").AsString();
    outcome.Notes = host.Find<TClientDataSet>("cdsPendencias").RecordCount();
    return outcome;
}

// Company 02's list has three notes, the opening's (company 01) two.
void ScriptServer(TModuleHarness& host) {
    host.ScriptOpening(TModuleHarness::TypicalFiltro(), SomePendingRows(2));
    host.Server().On("getPendencias", [](const std::vector<Variant>& args) -> Variant {
        return PendingListPacket(SomePendingRows(args.at(0).AsString() == "02" ? 3 : 2));
    });
}

// The user acknowledges the warning, picks the filter table's row with both
// search buttons, enters the filter panel from the grid and leaves it.
TOutcome ByTheUser(int row) {
    TModuleHarness host;
    ScriptServer(host);
    TOutcome outcome;
    host.User()
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .ClickButton("btpEmpresa")
        .Pick(row)
        .ClickButton("btpIE")
        .Pick(row)
        .Click("medIE")
        .Click("dbgPendencias")
        .Do([&](TForm&) { outcome = Observe(host); })
        .CloseForm();
    host.IniProc();
    host.User().VerifyDone();
    return outcome;
}

TOutcome ByTheEntry(const char* company, const char* ie) {
    TModuleHarness host;
    ScriptServer(host);
    TOutcome outcome;
    host.User().AnswerDialog(mrOk, ScreenTexts::AberturaTela).Do([&](TForm&) { outcome = Observe(host); }).CloseForm();
    host.IniProcFiltro(company, ie);
    host.User().VerifyDone();
    return outcome;
}

}  // namespace

TEST(FilterEntry, OpensAsIniProcThenMakesTheCallsOfAUsersPickAndReload) {
    const TOutcome entry = ByTheEntry("02", "333333333");

    EXPECT_EQ(entry, ByTheUser(2));
    EXPECT_EQ(entry.Methods, (std::vector<std::string>{"getAbreTela", "AtualizaDatasPendencias", "getFiltroPendencia",
                                                       "getPendencias", "getPendencias"}));
    EXPECT_EQ(entry.Args.back(), (std::vector<Variant>{Variant("02"), Variant("333333333")}));
    EXPECT_EQ(entry.Interactions, (std::vector<TKind>{TKind::ProgressShown, TKind::ProgressHidden, TKind::MessageDialog,
                                                      TKind::ProgressShown, TKind::ProgressHidden}))
        << "the opening's search, the warning, then the reload";
    EXPECT_EQ(entry.Name, "Empresa Dois");
    EXPECT_EQ(entry.FilterRowIe, "333333333") << "the conclusion takes that row's closing date";
    EXPECT_EQ(entry.Notes, 3);
}

TEST(FilterEntry, TheOpeningsOwnCompanyAndIeReloadAsAVisitOfTheFilterPanelDoes) {
    EXPECT_EQ(ByTheEntry("01", "111111111"), ByTheUser(0));
}

TEST(FilterEntry, APairTheNewFilterTableLacksIsRefusedAndNothingOpens) {
    TModuleHarness host;
    ScriptServer(host);
    host.User().AnswerDialog(mrOk,
                             "A empresa 02, IE 999, não tem fechamento de manifestação pendente; a tela não foi "
                             "aberta. Atualize o painel de fechamentos.");
    host.IniProcFiltro("02", "999");
    host.User().VerifyDone();

    EXPECT_EQ(host.Server().Methods(), (std::vector<std::string>{"getAbreTela", "AtualizaDatasPendencias",
                                                                 "getFiltroPendencia", "getPendencias"}))
        << "the creation's table is current: no second reading";
    EXPECT_EQ(host.User().DialogTexts().size(), 1u) << "no warning of a showing";
}

// An IE imported after the screen's creation: its table lacks the pair, so
// the entry reads the table again and opens the screen there.
TEST(FilterEntry, AScreenCreatedBeforeAPairCameReadsTheFilterTableAgainAndOpensThere) {
    TModuleHarness host;
    ScriptServer(host);
    host.User().AnswerDialog(mrOk).CloseForm();
    host.IniProc();
    host.Server().ClearCalls();
    std::vector<TFilterRow> later = TModuleHarness::TypicalFiltro();
    later.push_back({SomeClosingDate(), "05", "Empresa Cinco", "555555555"});
    host.Server().Answer("getFiltroPendencia", FilterPacket(later));
    TOutcome outcome;
    host.User().AnswerDialog(mrOk, ScreenTexts::AberturaTela).Do([&](TForm&) { outcome = Observe(host); }).CloseForm();

    host.IniProcFiltro("05", "555555555");
    host.User().VerifyDone();

    EXPECT_EQ(outcome.Methods, (std::vector<std::string>{"getFiltroPendencia", "getPendencias"}));
    EXPECT_EQ(outcome.Args.back(), (std::vector<Variant>{Variant("05"), Variant("555555555")}));
    EXPECT_EQ(outcome.Company, "05");
    EXPECT_EQ(outcome.Name, "Empresa Cinco");
    EXPECT_EQ(outcome.Ie, "555555555");
    EXPECT_EQ(outcome.FilterRowIe, "555555555") << "the conclusion takes that row's closing date";
}

// The pair is absent from the table read again too: refused, nothing shown,
// never the previous showing's pair; the table's row stays on the boxes'.
TEST(FilterEntry, APairAbsentAfterReadingTheTableAgainIsRefusedAndNothingOpens) {
    TModuleHarness host;
    ScriptServer(host);
    host.User().AnswerDialog(mrOk).ClickButton("btpIE").Pick(1).CloseForm();
    host.IniProc();
    host.Server().ClearCalls();
    host.User().ClearLog();
    host.User().AnswerDialog(mrOk,
                             "A empresa 05, IE 555555555, não tem fechamento de manifestação pendente; a tela não "
                             "foi aberta. Atualize o painel de fechamentos.");

    host.IniProcFiltro("05", "555555555");
    host.User().VerifyDone();

    EXPECT_EQ(host.Server().Methods(), std::vector<std::string>{"getFiltroPendencia"});
    EXPECT_EQ(host.User().DialogTexts().size(), 1u) << "no warning of a showing";
    EXPECT_EQ(host.Find<TMaskEdit>("medIE").Text(), "222222222");
    EXPECT_EQ(host.Find<TStringField>("cdsFiltroCDINSCESTA").AsString(), "222222222");
}

TEST(FilterEntry, AScreenAlreadyCreatedIsShownAgainAndReloadedOnly) {
    TModuleHarness host;
    ScriptServer(host);
    host.User().AnswerDialog(mrOk).CloseForm();
    host.IniProc();
    host.Server().ClearCalls();
    host.User().AnswerDialog(mrOk, ScreenTexts::AberturaTela).CloseForm();

    host.IniProcFiltro("01", "222222222");

    EXPECT_EQ(host.Server().Methods(), std::vector<std::string>{"getPendencias"});
    EXPECT_EQ(host.Server().Calls()[0].Args, (std::vector<Variant>{Variant("01"), Variant("222222222")}));
    EXPECT_EQ(host.Find<TMaskEdit>("medIE").Text(), "222222222");
    // The entry's filter was for that showing only.
    host.Server().ClearCalls();
    host.User().AnswerDialog(mrOk).CloseForm();
    host.IniProc();
    EXPECT_TRUE(host.Server().Calls().empty());
    host.User().VerifyDone();
}

TEST(FilterEntry, AFailedReloadIsShownAndTheScreenStaysWithTheOpeningsList) {
    TModuleHarness host;
    ScriptServer(host);
    host.Server().On("getPendencias", [](const std::vector<Variant>& args) -> Variant {
        if (args.at(0).AsString() == "02") return Variant::Error("servidor indisponível");
        return PendingListPacket(SomePendingRows(2));
    });
    bool shown = false;
    host.User()
        .AnswerDialog(mrOk, ScreenTexts::AberturaTela)
        .AnswerDialog(mrOk, "servidor indisponível")
        .Do([&](TForm& form) {
            shown = form.Showing();
            EXPECT_EQ(host.Find<TClientDataSet>("cdsPendencias").RecordCount(), 2);
        })
        .CloseForm();

    host.IniProcFiltro("02", "333333333");

    EXPECT_TRUE(shown);
    host.User().VerifyDone();
}
