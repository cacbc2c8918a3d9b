/*
 * Checks a group of small framework routines: the blank test and zero padding of texts, the
 * handling of good and failed server replies, the error dialog that can abort an action, the
 * progress window and the session's getters. Where something is shown, a TScriptedUser is created
 * first; it holds the answers scripted in advance and logs what appeared, so an empty log proves
 * that nothing was shown. The session is a singleton, so its test clears it at the end.
 */
#include <gtest/gtest.h>

#include "TScriptedUser.h"
#include "core/Exceptions.h"
#include "framework/CheckResultServ.h"
#include "framework/MensErro.h"
#include "framework/SessionRoutines.h"
#include "framework/ShowAvi.h"
#include "framework/TClientSession.h"
#include "framework/TextRoutines.h"
#include "ui/TApplication.h"

namespace {

using TRecordKind = TScriptedRecord::TKind;

// Tabs and line breaks count as blanks too. One other character is enough to make a text
// non-empty, even with blanks around it.
TEST(EmptyString, IsTrueForNoCharactersOrBlanksOnly) {
    struct {
        const char* text;
        bool empty;
    } cases[] = {{"", true},    {" ", true},   {"  ", true}, {"\t \n", true}, {"1", false},
                 {" 1", false}, {"1 ", false}, {"0", false}, {"ção", false},  {" . ", false}};
    for (const auto& c : cases) EXPECT_EQ(EmptyString(c.text), c.empty) << "'" << c.text << "'";
}

// Trimming comes first and the zeros go on the left: " 1 " becomes "1" and then "01". Longer texts
// are not cut, inner blanks stay, and a text of blanks only gives an empty result rather than
// "00", so a field left blank does not turn into a code.
TEST(Ajusta, TrimsAndPadsNonEmptyTextsWithZerosToTheWidth) {
    struct {
        const char* text;
        int width;
        const char* result;
    } cases[] = {
        {"1", 2, "01"},
        {" 1 ", 2, "01"},
        {"01", 2, "01"},
        {"", 2, ""},
        {"  ", 2, ""},
        {"123", 2, "123"},
        {" 123 ", 2, "123"},
        {"1", 0, "1"},
        {"7", 4, "0007"},
        {"A", 2, "0A"},
        {"1 2", 4, "01 2"},
        // widths count characters: "é" is two bytes, one character
        {"é", 3, "00é"},
    };
    for (const auto& c : cases) EXPECT_EQ(Ajusta(c.text, c.width), c.result) << "'" << c.text << "', " << c.width;
}

TEST(CheckResultServ, ReturnsTheDataOfAGoodReply) {
    TScriptedUser user;
    const OleVariant packet = TDataPacket(std::string("\x01\x02", 2));
    // Data, null and a plain value all come back unchanged, whatever the raise flag and the help
    // context are.
    for (const OleVariant& reply : {packet, OleVariant(), OleVariant(true)}) {
        EXPECT_EQ(CheckResultServ(reply, true, 0), reply);
        EXPECT_EQ(CheckResultServ(reply, false, 7), reply);
    }
    EXPECT_TRUE(user.Log().empty());
}

TEST(CheckResultServ, RaisesTheServerTextOfAFailedReplyAndShowsNothing) {
    TScriptedUser user;
    // EAbort is caught ahead of Exception to tell a silent abort from an error that carries the
    // server's text.
    try {
        CheckResultServ(OleVariant::Error("IE 123 não encontrada"), true, 0);
        FAIL() << "a failed reply returned normally";
    } catch (const EAbort&) {
        FAIL() << "a failed reply must not be a silent abort";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "IE 123 não encontrada");
    }
    EXPECT_TRUE(user.Log().empty());
}

TEST(CheckResultServ, WithoutRaiseShowsTheServerTextWithTheHelpContextAndGivesNull) {
    TScriptedUser user;
    user.AnswerDialog(mrOk, "falhou");
    // The failure reaches the caller as null, the same value a good but empty reply gives, so null
    // alone does not tell the two apart.
    EXPECT_TRUE(CheckResultServ(OleVariant::Error("falhou"), false, 42).IsNull());
    ASSERT_EQ(user.Log().size(), 1u);
    EXPECT_EQ(user.Log()[0].DialogType, mtError);
    EXPECT_EQ(user.Log()[0].HelpContext, 42);
    EXPECT_EQ(user.Log()[0].Buttons, TMsgDlgButtons({mbOK}));
}

TEST(MensErro, ShowsAnErrorDialogThenAbortsSilently) {
    TScriptedUser user;
    user.AnswerDialog(mrOk, "Empresa deve ser informada.");
    // The dialog comes before the exception. EAbort stands for an error the user has already seen.
    EXPECT_THROW(MensErro("Empresa deve ser informada.", true), EAbort);
    ASSERT_EQ(user.Log().size(), 1u);
    EXPECT_EQ(user.Log()[0].DialogType, mtError);
    EXPECT_EQ(user.Log()[0].Buttons, TMsgDlgButtons({mbOK}));
    EXPECT_EQ(user.Log()[0].HelpContext, 0);
}

TEST(MensErro, TheAbortEndsAUserActionWithNoSecondMessage) {
    TScriptedUser user;
    bool after = false;
    user.AnswerDialog(mrOk, "IE deve ser informada.");
    // RunUserAction ends the action at the EAbort and shows nothing for it, so the line after
    // MensErro does not run and the log holds a single dialog.
    Application->RunUserAction([&] {
        MensErro("IE deve ser informada.", true);
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(user.DialogTexts(), std::vector<std::string>{"IE deve ser informada."});
}

TEST(MensErro, WithoutAbortReturnsOnceTheDialogIsClosed) {
    TScriptedUser user;
    user.AnswerDialog(mrOk, "aviso");
    // Without the abort flag the caller goes on after the dialog, so it has to stop by itself if
    // it must.
    EXPECT_NO_THROW(MensErro("aviso", false));
    EXPECT_EQ(user.DialogTexts(), std::vector<std::string>{"aviso"});
}

TEST(ShowAvi, ShowsAndClosesTheProgressWindowAndClosingTwiceIsHarmless) {
    TScriptedUser user;
    ActiveShowAvi(nullptr, avSearching, "Buscando notas pendentes de conclusão.");
    DeactiveShowAvi();
    DeactiveShowAvi();
    // At least two records, not exactly two: the test leaves open whether the second close is
    // logged.
    ASSERT_GE(user.Log().size(), 2u);
    EXPECT_EQ(user.Log()[0].Kind, TRecordKind::ProgressShown);
    // The record keeps the animation as a number, and avSearching arrives as 6.
    EXPECT_EQ(user.Log()[0].ProgressKind, 6);
    EXPECT_EQ(user.Log()[0].Text, "Buscando notas pendentes de conclusão.");
    EXPECT_EQ(user.Log()[1].Kind, TRecordKind::ProgressHidden);
}

// No scripted user exists here, so there is nothing that could show or hide a window.
TEST(ShowAvi, ClosingWithoutABackendDoesNothing) { EXPECT_NO_THROW(DeactiveShowAvi()); }

TEST(ClientSession, GivesTheOperatorAndTheServerInUseToTheRoutines) {
    TClientSession& session = TClientSession::Instance();
    session.SetLogin("maria");
    session.SetPassword("segredo");
    session.SetServers(TServerList({{"srv1.example", 4100}, {"srv2.example", 4200}}, TServerTrust::Plain()));
    EXPECT_EQ(Operador(), "maria");
    EXPECT_EQ(WebURL(), "srv1.example");
    EXPECT_EQ(WebPort(), 4100);
    // Reports the server at index 0 as failed, which makes the second one the server in use.
    session.Servers()->Failed(0);
    EXPECT_EQ(WebURL(), "srv2.example") << "the routines follow the server in use";
    EXPECT_EQ(WebPort(), 4200);
    EXPECT_EQ(session.Password(), "segredo");
    session.SetPassword("x");
    EXPECT_EQ(session.Password(), "x");
    // With no server list left, the host is empty and the port 0; the getters do not raise.
    session.Clear();
    EXPECT_EQ(Operador(), "");
    EXPECT_EQ(session.Password(), "");
    EXPECT_EQ(WebURL(), "");
    EXPECT_EQ(WebPort(), 0);
}

}  // namespace
