/*
 * Checks the base screen TfrmRotiGeral, directly and through the two screens derived from it: the
 * components its layout builds, its Escape and Enter keys, and how a derived handler replaces its
 * own. The key tests queue actions on a scripted user and then call ShowModal, which plays them
 * while the screen is open. What a Do step sees in the middle is kept in local variables and
 * checked after the screen has closed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TScriptedUser.h"
#include "TestScreens.h"
#include "ui/KeyCodes.h"
#include "ui/TApplication.h"

namespace {

// Builds the form through the application, so its layout is loaded and its creation handler runs,
// and passes ownership to the caller.
template <class T>
std::unique_ptr<T> Create() {
    T* form = nullptr;
    Application->CreateForm(form);
    return std::unique_ptr<T>(form);
}

TEST(TfrmRotiGeral, ItsLayoutBuildsTheBaseScreen) {
    TScriptedUser user;
    auto form = Create<TfrmRotiGeral>();
    // An ASSERT and not an EXPECT, because the lines below dereference these pointers.
    ASSERT_TRUE(form->lblCodTela && form->grbDadosRel && form->panMenu && form->panBotoes && form->sbtConfirma &&
                form->msgPadrao);
    EXPECT_EQ(form->grbDadosRel->Parent(), form.get());
    EXPECT_EQ(form->panMenu->Parent(), form.get());
    EXPECT_EQ(form->panBotoes->Parent(), form->panMenu);
    EXPECT_EQ(form->sbtConfirma->Parent(), form->panBotoes);
    EXPECT_EQ(form->lblCodTela->Parent(), form->panMenu);
    EXPECT_EQ(form->panMenu->Align(), alRight);
    // The menu panel starts at 936, exactly where the content area, 936 wide, ends.
    EXPECT_EQ(form->panMenu->Left(), 936);
    EXPECT_EQ(form->panMenu->Height(), 485);
    EXPECT_EQ(form->grbDadosRel->Width(), 936);
    EXPECT_EQ(form->grbDadosRel->Height(), 485);
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_TRUE(form->OnCreate && form->OnClose && form->OnKeyDown && form->OnKeyPress);
    EXPECT_TRUE(form->sbtConfirma->Flat());
    EXPECT_EQ(form->sbtConfirma->NumGlyphs(), 2);
    EXPECT_EQ(form->sbtConfirma->Glyph().Width(), 32);
    EXPECT_FALSE(form->msgPadrao->HasMsg(""));
    // Its creation handler names the screen when the layout did not.
    EXPECT_EQ(form->lblCodTela->Caption(), "frmRotiGeral");
    EXPECT_TRUE(user.Log().empty());
}

// Escape only hides the screen, so the same object can be shown a second time and closed with the
// focus in a box.
TEST(TfrmRotiGeral, EscapeClosesTheScreenWhichCanBeShownAgain) {
    TScriptedUser user;
    auto form = Create<TfrmTeste>();
    user.Press(VK_ESCAPE);
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(form->Visible());
    user.Click("medB").Press(VK_ESCAPE);
    EXPECT_EQ(form->ShowModal(), mrCancel);
    user.VerifyDone();
}

TEST(TfrmRotiGeral, EscapeWithAModifierLeavesTheScreenOpen) {
    TScriptedUser user;
    auto form = Create<TfrmTeste>();
    bool stillShown = false;
    // Since Shift+Escape does not close the screen, the script needs CloseForm to let ShowModal
    // return.
    user.Press(VK_ESCAPE, {ssShift}).Do([&](TForm& f) { stillShown = f.Visible(); }).CloseForm();
    form->ShowModal();
    EXPECT_TRUE(stillShown);
}

// The Enter character moves the focus and is then dropped: medA holds "1" and nothing more.
TEST(TfrmRotiGeral, EnterMovesToTheNextControlAndIsUsedUp) {
    TScriptedUser user;
    auto form = Create<TfrmTeste>();
    TWinControl* afterFirst = nullptr;
    TWinControl* afterSecond = nullptr;
    user.Click("medA")
        .Type("1\r")
        .Do([&](TForm& f) { afterFirst = f.ActiveControl(); })
        .Type("\r")
        .Do([&](TForm& f) { afterSecond = f.ActiveControl(); })
        .CloseForm();
    form->ShowModal();
    EXPECT_EQ(afterFirst, form->medB);
    EXPECT_EQ(afterSecond, form->medA);  // the tab order wraps around
    EXPECT_EQ(form->medA->Text(), "1");
    EXPECT_EQ(form->medB->Text(), "");
}

// The screen has two boxes, so a key that moved the focus both on key down and on its character
// would wrap around to medA. Finding medB proves a single move.
TEST(TfrmRotiGeral, TheReturnKeyMovesTheFocusOnce) {
    TScriptedUser user;
    auto form = Create<TfrmTeste>();
    TWinControl* focused = nullptr;
    user.Click("medA").Press(VK_RETURN).Do([&](TForm& f) { focused = f.ActiveControl(); }).CloseForm();
    form->ShowModal();
    EXPECT_EQ(focused, form->medB);
}

TEST(TfrmRotiGeral, ADerivedHandlerOfTheSameNameTakesTheBasesPlace) {
    TScriptedUser user;
    auto form = Create<TfrmTeste>();
    // One call and not two: the derived handler replaces the base's instead of running beside it.
    EXPECT_EQ(form->createCount, 1);
    // It called the base's handler itself.
    EXPECT_EQ(form->lblCodTela->Caption(), "frmTeste");
}

TEST(TfrmRotiGeral, AScreenCanTurnTheKeysOff) {
    TScriptedUser user;
    auto form = Create<TfrmSemTeclas>();
    TWinControl* focused = nullptr;
    bool stillShown = false;
    user.Click("medA")
        .Type("\r")
        .Press(VK_ESCAPE)
        .Do([&](TForm& f) {
            focused = f.ActiveControl();
            stillShown = f.Visible();
        })
        .CloseForm();
    form->ShowModal();
    EXPECT_EQ(focused, form->medA);
    EXPECT_TRUE(stillShown);
    // Turning the keys off leaves the creation handler inherited from TfrmTeste in force.
    EXPECT_EQ(form->createCount, 1);
}

TEST(TfrmRotiGeral, ClosingKeepsTheScreenAlive) {
    auto form = std::make_unique<TfrmRotiGeral>(nullptr);
    // Starts from caFree to show that the handler overwrites the action. Hiding matters because
    // the creator owns the form: here a unique_ptr would delete it a second time if closing freed
    // it.
    TCloseAction action = caFree;
    form->FormClose(form.get(), action);
    EXPECT_EQ(action, caHide);
}

}  // namespace
