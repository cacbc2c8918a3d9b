/*
 * Drives a masked edit box key by key and checks its text, its caret, its change events and its
 * hold on the focus. TBox wraps one box without a form and logs the text at every change, which
 * serves most tests; the last two put boxes on a shown form because they are about entering and
 * leaving. Two texts matter throughout: EditText is what the box shows, with blanks and literals,
 * while Text is the value handed to the program.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exceptions.h"
#include "ui/KeyCodes.h"
#include "ui/TForm.h"
#include "ui/TMaskEdit.h"

namespace {

// An edit box that counts its change events.
struct TBox {
    // The mask is set before the handler is attached, so setting it cannot add an entry to
    // changes. The handler captures this, and a TBox must therefore stay where it was made.
    TBox(const std::string& mask = "") {
        edit.SetEditMask(mask);
        edit.OnChange = [this](TObject*) { changes.push_back(edit.Text()); };
    }
    // Sends one KeyPress per character, so a string of two accepted characters gives two change
    // events. KeyPress takes its character by reference and gets a copy to alter.
    void Type(std::u32string_view text) {
        for (char32_t ch : text) {
            char32_t key = ch;
            edit.KeyPress(key);
        }
    }
    void Key(std::uint16_t key, TShiftState shift = {}) { edit.KeyDown(key, shift); }

    TMaskEdit edit{nullptr};
    std::vector<std::string> changes;
};

// Text leaves out blanks at the end but keeps those before a character: a 1 typed at caret 1 of an
// empty 99 gives " 1", and at caret 0 it gives "1" while EditText is "1 ".
struct TMaskCase {
    const char* Mask;
    int Caret;  // where typing starts
    std::u32string Typed;
    const char* Text;
    const char* EditText;
};

class MaskTable : public ::testing::TestWithParam<TMaskCase> {};

TEST_P(MaskTable, TypingGivesTheText) {
    const TMaskCase& c = GetParam();
    TBox box(c.Mask);
    box.edit.SetSelStart(c.Caret);
    box.Type(c.Typed);
    EXPECT_EQ(box.edit.Text(), c.Text);
    EXPECT_EQ(box.edit.EditText(), c.EditText);
}

// A mask has three parts: the positions, 1 or 0 for keeping the literals in Text, and the blank.
// Thus 12345 in 000-00 reads 123-45 with 1 and 12345 with 0. A refused character leaves the caret
// where it is: of 1ção in LL the 1 is passed over, ç and ã fill both positions, and the o finds
// none left.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskTable,
    ::testing::Values(
        // The company code box: two optional digits, blanks as spaces.
        TMaskCase{"99;0; ", 0, U"", "", "  "}, TMaskCase{"99;0; ", 0, U"1", "1", "1 "},
        TMaskCase{"99;0; ", 1, U"1", " 1", " 1"}, TMaskCase{"99;0; ", 0, U"12", "12", "12"},
        TMaskCase{"99;0; ", 0, U"123", "12", "12"}, TMaskCase{"99;0; ", 0, U"a1-b2", "12", "12"},
        TMaskCase{"99;0; ", 0, U" ", "", "  "},
        // Literals, saved or not, and escapes.
        TMaskCase{"000-00;1;_", 0, U"12345", "123-45", "123-45"},
        TMaskCase{"000-00;0;_", 0, U"12345", "12345", "123-45"}, TMaskCase{"000-00;0;_", 0, U"12", "12", "12_-__"},
        TMaskCase{"\\(99\\);1; ", 0, U"7", "(7 )", "(7 )"},
        // Letters, case conversion, alphanumerics, any character, signs.
        TMaskCase{">LL<ll;0;_", 0, U"abCD", "ABcd", "ABcd"}, TMaskCase{"LL;0;_", 0, U"1ção", "çã", "çã"},
        TMaskCase{"aaa;0;_", 0, U"a-1b", "a1b", "a1b"}, TMaskCase{"ccc;0;_", 0, U"#?!", "#?!", "#?!"},
        TMaskCase{"#99;0;_", 0, U"-42", "-42", "-42"}));

// With a mask the number of positions wins over the length set by code, so 10 becomes 2. Literals
// count as well: 000-00 has six.
TEST(MaskEdit, MaxLengthFollowsTheMask) {
    TBox box("99;0; ");
    box.edit.SetMaxLength(10);
    EXPECT_EQ(box.edit.MaxLength(), 2);
    TBox literals("000-00;0;_");
    EXPECT_EQ(literals.edit.MaxLength(), 6);
}

// Text set by code raises the event just as typing does, but only if it differs from the text
// held.
TEST(MaskEdit, ChangeEventsComeForEveryChangeAndNeverForTheSameText) {
    TBox box("99;0; ");
    box.Type(U"1");
    box.Type(U"x");  // refused: no change
    box.Type(U"2");
    box.edit.SetText("12");  // the text it holds
    box.edit.SetText("34");
    box.edit.SetText("");
    box.edit.SetText("");
    EXPECT_EQ(box.changes, (std::vector<std::string>{"1", "12", "34", ""}));

    // Overtyping a digit with the same digit changes nothing.
    box.edit.SetText("5");
    // SetText("5") has logged a change of its own, which must go before the typing is judged.
    box.changes.clear();
    box.edit.SetSelStart(0);
    box.Type(U"5");
    EXPECT_TRUE(box.changes.empty());
}

TEST(MaskEdit, ChangeHandlerSeesTheNewTextAndCaret) {
    TBox box;
    int caretSeen = -1;
    // Takes the place of TBox's handler. The caret has to be moved before the event is raised:
    // after the second letter the handler must read 2, not 1.
    box.edit.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &box.edit);
        caretSeen = box.edit.SelStart();
    };
    box.Type(U"ab");
    EXPECT_EQ(caretSeen, 2);
}

// In a mask the characters do not close up: deleting the 1 of "12" leaves " 2". The last backspace
// meets a position that is blank already, so it adds no event after the "".
TEST(MaskEdit, BackspaceAndDeleteBlankPositionsOut) {
    TBox box("99;0; ");
    box.Type(U"12");
    box.Key(VK_BACK);
    EXPECT_EQ(box.edit.Text(), "1");
    box.Type(U"2");
    box.Key(VK_HOME);
    box.Key(VK_DELETE);
    EXPECT_EQ(box.edit.Text(), " 2");
    box.Key(VK_END);
    box.Key(VK_BACK);
    box.Key(VK_BACK);
    EXPECT_EQ(box.edit.Text(), "");
    EXPECT_EQ(box.changes, (std::vector<std::string>{"1", "12", "1", "12", " 2", ""}));
}

TEST(MaskEdit, SelectionIsReplacedByTyping) {
    TBox box("99;0; ");
    box.edit.SetText("12");
    box.edit.SelectAll();
    // Both selected positions are blanked before the 3 goes in; otherwise the old 2 would remain
    // behind it.
    box.Type(U"3");
    EXPECT_EQ(box.edit.Text(), "3");

    TBox plain;
    plain.edit.SetText("abcdef");
    plain.edit.SetSelStart(1);
    // Shift with an arrow key extends the selection from caret 1, taking b and then c.
    plain.Key(VK_RIGHT, {ssShift});
    plain.Key(VK_RIGHT, {ssShift});
    EXPECT_EQ(plain.edit.SelText(), "bc");
    plain.Type(U"X");
    EXPECT_EQ(plain.edit.Text(), "aXdef");
    plain.Key('A', {ssCtrl});
    plain.Key(VK_DELETE);
    EXPECT_EQ(plain.edit.Text(), "");
}

TEST(MaskEdit, TextSetByCodeIsKeptEvenWhenItDoesNotFitTheMask) {
    TBox box("99;0; ");
    box.edit.SetText("ABC");
    EXPECT_EQ(box.edit.Text(), "ABC");
    EXPECT_EQ(box.edit.EditText(), "ABC");
    EXPECT_EQ(box.changes, (std::vector<std::string>{"ABC"}));
    // The user's edit starts from the text placed into the positions.
    box.edit.SetSelStart(0);
    // Only now is ABC fitted to the two positions: C falls off, the 5 replaces A, and B stays
    // although a user could not have typed it.
    box.Type(U"5");
    EXPECT_EQ(box.edit.Text(), "5B");
}

// The limit counts characters, not bytes: ção fits in 3 though it takes 5 bytes in UTF-8.
TEST(MaskEdit, WithoutAMaskAnyTextUpToMaxLengthCharacters) {
    TBox box;
    box.edit.SetMaxLength(3);
    box.Type(U"çãoX");
    EXPECT_EQ(box.edit.Text(), "ção");
    box.edit.SetText("");
    // The line break is dropped before the limit applies, so c still gets in as the third
    // character.
    EXPECT_TRUE(box.edit.PasteText("ab\ncdef"));
    EXPECT_EQ(box.edit.Text(), "abc");

    TBox unlimited;
    std::u32string longText(500, U'é');
    unlimited.Type(longText);
    // Size is in bytes, and each é takes two of them.
    EXPECT_EQ(unlimited.edit.Text().size(), 1000u);
    EXPECT_EQ(unlimited.changes.size(), 500u);
}

TEST(MaskEdit, PasteIntoAMaskStepsOverLiteralsAndSkipsRefusedCharacters) {
    TBox box("000-00;1;_");
    EXPECT_TRUE(box.edit.PasteText("12x3-45"));
    EXPECT_EQ(box.edit.Text(), "123-45");
    // A paste is one change however many characters it brings, and it succeeds even though the x
    // was left out.
    EXPECT_EQ(box.changes.size(), 1u);
}

TEST(MaskEdit, ReadOnlyRefusesEveryEdit) {
    TBox box;
    box.edit.SetText("abc");
    box.edit.SetReadOnly(true);
    // The caret is put behind the c so that the backspace would have something to delete. The one
    // event logged comes from SetText, before the box became read-only.
    box.edit.SetSelStart(3);
    box.Type(U"d");
    box.Key(VK_BACK);
    EXPECT_FALSE(box.edit.PasteText("x"));
    EXPECT_EQ(box.edit.Text(), "abc");
    EXPECT_EQ(box.changes.size(), 1u);
}

// The four faults are an escape with nothing after it, a second part other than 0 or 1, a blank of
// two characters, and a fourth part. A refused mask leaves the former one in place, here the empty
// one.
TEST(MaskEdit, MalformedMasksAreRefusedNamingTheMask) {
    TBox box;
    for (const char* mask : {"99\\", "99;2; ", "99;0;ab", "9;0; ;x"}) {
        try {
            box.edit.SetEditMask(mask);
            ADD_FAILURE() << "accepted " << mask;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(mask), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(box.edit.EditMask(), "");
}

TEST(MaskEdit, LeavingWithARequiredPositionUnfilledRaisesAndKeepsTheFocus) {
    // Declared first, so the boxes it owns are destroyed before it; a form going first would
    // delete objects that live on the stack.
    TForm form(nullptr);
    TMaskEdit code(&form);
    code.SetParent(&form);
    code.SetEditMask("00;0; ");
    TMaskEdit other(&form);
    other.SetParent(&form);
    form.Show();
    code.SetFocus();
    char32_t one = U'1';
    code.KeyPress(one);
    // A 0 in the mask demands a digit, and only one of two has been typed. The exception must come
    // before the focus moves.
    EXPECT_THROW(other.SetFocus(), EEditError);
    EXPECT_EQ(form.ActiveControl(), &code);
    char32_t two = U'2';
    code.KeyPress(two);
    other.SetFocus();
    EXPECT_EQ(form.ActiveControl(), &other);
    // A text set by code is not the user's: leaving does not check it.
    code.SetText("");
    code.SetFocus();
    other.SetFocus();
    EXPECT_EQ(form.ActiveControl(), &other);
}

TEST(MaskEdit, AutoSelectSelectsAllOnEnter) {
    TForm form(nullptr);
    TMaskEdit first(&form);
    first.SetParent(&form);
    TMaskEdit second(&form);
    second.SetParent(&form);
    second.SetText("old");
    form.Show();
    // Showing the form puts the focus on the first box, so one Tab leads to the second.
    form.DispatchKeyDown(VK_TAB);
    ASSERT_EQ(form.ActiveControl(), &second);
    // Replaces "old" only because entering the box selected it; without that the n would be added
    // to the old text.
    form.DispatchKeyPress(U'n');
    EXPECT_EQ(second.Text(), "n");
}

}  // namespace
