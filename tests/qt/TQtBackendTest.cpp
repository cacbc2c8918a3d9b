// The renderer mirrors the model and hands input back as platform
// operations: these tests drive real Qt widgets with synthetic events and
// check both what the model did and what Qt shows.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "component/WaitPump.h"
#include "qt/TQtFormWindow.h"
#include "qt/TQtGlyph.h"
#include "qt/TQtKeys.h"
#include "qt/TQtProgressWindow.h"
#include "ui/KeyCodes.h"
#include "ui/TApplication.h"
#include "ui/TLabel.h"
#include "ui/TMaskEdit.h"
#include "ui/TPanel.h"
#include "ui/TScreen.h"
#include "ui/TSpeedButton.h"

namespace {

// A form like a filter panel: a panel holding two rows, each a panel with an
// edit box, and a speed button beside the first box.
struct TFilterForm {
    // Form comes first because members are initialised in declaration order: the initialisers
    // below pass Form.get(), which would be read before it was set if Form stood after them.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TPanel* Filter = new TPanel(Form.get());
    TPanel* RowA = new TPanel(Form.get());
    TPanel* RowB = new TPanel(Form.get());
    TLabel* Label = new TLabel(Form.get());
    TMaskEdit* Code = new TMaskEdit(Form.get());
    TSpeedButton* Search = new TSpeedButton(Form.get());
    TMaskEdit* Ie = new TMaskEdit(Form.get());
    TMaskEdit* Outside = new TMaskEdit(Form.get());

    // RowA and RowB are 37 high and stack to 74 inside the 80 of Filter, while Outside starts at
    // 120 on the form itself. That puts Code and Ie in different rows of one panel, and Outside
    // beyond both, which the focus tests depend on.
    TFilterForm() {
        Form->SetName("frmTest");
        Form->SetCaption("Teste");
        Form->SetBorderStyle(bsSingle);
        Form->SetClientWidth(400);
        Form->SetClientHeight(200);
        Place(*Filter, "panFiltro", *Form, 0, 0, 400, 80);
        Place(*RowA, "panA", *Filter, 0, 0, 400, 37);
        Place(*RowB, "panB", *Filter, 0, 37, 400, 37);
        Place(*Label, "lblCode", *RowA, 16, 12, 49, 13);
        Label->SetCaption("Empresa");
        Place(*Code, "medCode", *RowA, 72, 8, 25, 21);
        // Two digit positions: the typing test counts on this mask to refuse letters and a third
        // digit.
        Code->SetEditMask("99;0; ");
        Place(*Search, "btpSearch", *RowA, 101, 8, 21, 21);
        Place(*Ie, "medIe", *RowB, 107, 8, 121, 21);
        Place(*Outside, "medOutside", *Form, 10, 120, 100, 21);
        for (TWinControl* c : std::initializer_list<TWinControl*>{Code, Ie, Outside}) c->SetTabStop(true);
        Outside->SetTabOrder(0);
    }
    // Bounds count from the parent, not from the form: Ie at top 8 in RowB, itself at top 37, lies
    // 45 below the top of Filter's interior, before RowB's frame is added.
    static void Place(TControl& c, const char* name, TWinControl& parent, int l, int t, int w, int h) {
        c.SetName(name);
        c.SetParent(&parent);
        c.SetBounds(l, t, w, h);
    }
};

class QtBackendTest : public ::testing::Test {
protected:
    // Declared before the form so that it is destroyed after it: the controls go away while the
    // backend that holds their widgets still exists.
    TQtBackendScope scope;
    TFilterForm f;
    TQtBackend& Backend() { return scope.Backend(); }
    // Looks the widget up anew at each call. The reference lasts no longer than the widget, so a
    // test that destroys a control must keep a QPointer instead.
    QWidget& W(const TControl& c) { return WidgetOf(Backend(), c); }
    void ShowForm() {
        f.Form->Show();
        // Qt gives keyboard focus only inside the active window. Without this the hasFocus()
        // checks would fail even when the right widget had been chosen.
        QApplication::setActiveWindow(&W(*f.Form));
        SettleQt();
    }
};

TEST_F(QtBackendTest, MirrorsTheTreeAt96DpiPositionsInsideFrames) {
    ShowForm();
    auto& window = static_cast<TQtFormWindow&>(W(*f.Form));
    EXPECT_EQ(window.windowTitle(), "Teste");
    EXPECT_EQ(window.size(), QSize(400, 200));
    // Equal minimum and maximum sizes are how a Qt window is held at one size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a single border is not resizable";
    // Children sit inside their parent's frame (a raised bevel: 1 pixel).
    const int frame = f.RowA->FrameWidth();
    // With a frame of 1, Code's left 72 becomes 73 and its top 8 becomes 9; the width and height
    // stay as set.
    EXPECT_EQ(W(*f.Code).geometry(), QRect(72 + frame, 8 + frame, 25, 21));
    EXPECT_EQ(W(*f.Code).parentWidget(), &W(*f.RowA));
    EXPECT_EQ(W(*f.Code).objectName(), "medCode");
    // A substitute font never cuts a caption: the label is at least as wide.
    EXPECT_GE(W(*f.Label).width(), 49);

    // The form is already on screen here, so these setters must reach the existing widgets. The
    // checks follow at once, with no events processed in between.
    f.Code->SetBounds(80, 8, 30, 21);
    f.Ie->SetVisible(false);
    f.Search->SetEnabled(false);
    EXPECT_EQ(W(*f.Code).geometry(), QRect(80 + frame, 8 + frame, 30, 21));
    EXPECT_FALSE(W(*f.Ie).isVisible());
    EXPECT_FALSE(W(*f.Search).isEnabled());
}

TEST_F(QtBackendTest, AFixedWindowOpensWhereItsPlacementRuleSaysWithoutAMaximiseButton) {
    f.Form->SetLeft(177);
    f.Form->SetTop(141);
    // The available geometry leaves out taskbars and docks, so its centre can differ from that of
    // the whole screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct TCase {
        TPosition Position;
        QPoint Centre;
    };
    for (TCase c : {TCase{poDesigned, QPoint(177 + 200, 141 + 100)}, TCase{poScreenCenter, screen.center()}}) {
        f.Form->SetPosition(c.Position);
        ShowForm();
        auto& window = static_cast<TQtFormWindow&>(W(*f.Form));
        // QRect::center() halves the sum of the first and last pixel. A window at 177..576 by
        // 141..340 therefore has its centre at (376, 240), a distance of 2 from the expected (377,
        // 241), within the 4 allowed.
        EXPECT_LE((window.geometry().center() - c.Centre).manhattanLength(), 4) << c.Position;  // centres round
        EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint) << "a window that cannot be resized";
        EXPECT_EQ(window.minimumSize(), window.maximumSize());
        // Hidden again so that the next pass shows the form afresh under its own placement rule.
        f.Form->Hide();
    }
}

TEST_F(QtBackendTest, TypingGoesThroughTheMaskAndChangeRules) {
    int changes = 0;
    f.Code->OnChange = [&](TObject*) { ++changes; };
    ShowForm();
    f.Code->SetFocus();
    auto& edit = static_cast<QLineEdit&>(W(*f.Code));
    // Of the five keys only 1 and 2 get through: a and x are not digits, and 3 finds both
    // positions taken. Refused keys must not raise OnChange, hence two changes and not five.
    QTest::keyClicks(&edit, "1a2x3");
    EXPECT_EQ(f.Code->Text(), "12") << "letters are refused and two positions hold two digits";
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(changes, 2);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(f.Code->Text(), "1");
    // The widget is held to EditText(), the form of the text meant for display, while Text() gives
    // the plain "1".
    EXPECT_EQ(edit.text().toStdString(), f.Code->EditText());
    EXPECT_EQ(changes, 3);
}

TEST_F(QtBackendTest, TabMovesThroughTheFocusManagerAndQtFollows) {
    std::vector<std::string> exits;
    f.Code->OnExit = [&](TObject*) { exits.push_back("medCode"); };
    f.RowA->OnExit = [&](TObject*) { exits.push_back("panA"); };
    f.Filter->OnExit = [&](TObject*) { exits.push_back("panFiltro"); };
    ShowForm();
    f.Code->SetFocus();
    QTest::keyClick(&W(*f.Code), Qt::Key_Tab);
    EXPECT_EQ(f.Form->ActiveControl(), f.Ie);
    // Exits run from the inside out, and only for what the focus really leaves. Ie is in RowB, so
    // Code and RowA are left, but Filter holds both rows and must stay silent.
    EXPECT_EQ(exits, (std::vector<std::string>{"medCode", "panA"}));
    EXPECT_TRUE(W(*f.Ie).hasFocus());

    // A handler that sends the focus back ends the move there, in Qt too.
    f.Ie->OnExit = [&](TObject*) { f.Ie->SetFocus(); };
    // The recorders on Code, RowA and Filter are still in place, and Ie's new handler records
    // nothing, so an empty list afterwards means that none of the three ran.
    exits.clear();
    QTest::keyClick(&W(*f.Ie), Qt::Key_Backtab);
    EXPECT_EQ(f.Form->ActiveControl(), f.Ie);
    EXPECT_TRUE(exits.empty()) << "panFiltro's exit must not run after the redirect";
    EXPECT_TRUE(W(*f.Ie).hasFocus());
}

TEST_F(QtBackendTest, ClicksMoveTheFocusButSpeedButtonsLeaveIt) {
    int exits = 0, clicks = 0;
    f.Code->OnExit = [&](TObject*) { ++exits; };
    f.Search->OnClick = [&](TObject*) { ++clicks; };
    ShowForm();
    f.Code->SetFocus();
    // The model is checked here and not only the widget: Code must remain the active control, or
    // its exit rules would run each time the button beside it is used.
    QTest::mouseClick(&W(*f.Search), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(exits, 0) << "a speed button takes no focus";
    EXPECT_EQ(f.Form->ActiveControl(), f.Code);

    QTest::mouseClick(&W(*f.Outside), Qt::LeftButton);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(f.Form->ActiveControl(), f.Outside);
    EXPECT_TRUE(W(*f.Outside).hasFocus());

    // A press released outside the button is no click.
    QTest::mousePress(&W(*f.Search), Qt::LeftButton);
    // The position is relative to the button, so (-5, -5) is beyond its top left corner. The count
    // stays at the 1 from the first click.
    QTest::mouseRelease(&W(*f.Search), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(clicks, 1);
}

TEST_F(QtBackendTest, AnErrorOfAHandlerGoesToTheApplicationNotIntoQt) {
    // Qt does not support exceptions passing through its event dispatch, so the backend has to
    // stop this one before it returns to Qt. The application then reports it in a message box.
    f.Code->OnExit = [](TObject*) { throw Exception("Empresa deve ser informada."); };
    std::vector<std::string> shown;
    // The handler must close the dialog, since the message box would otherwise wait for a person.
    Backend().OnDialogShown = [&](QDialog& dialog) {
        shown.push_back(static_cast<QMessageBox&>(dialog).text().toStdString());
        dialog.reject();
    };
    ShowForm();
    f.Code->SetFocus();
    QTest::keyClick(&W(*f.Code), Qt::Key_Tab);
    EXPECT_EQ(shown, std::vector<std::string>{"Empresa deve ser informada."});
    // The exit failed, so the move is abandoned and the focus stays where the error arose.
    EXPECT_EQ(f.Form->ActiveControl(), f.Code);
}

TEST_F(QtBackendTest, ModalLoopEndsWhenThePlatformFormCloses) {
    int closes = 0;
    // Captured by reference in both handlers: changing it between the two close requests changes
    // what OnClose replies.
    TCloseAction answer = caNone;
    f.Form->OnClose = [&](TObject*, TCloseAction& action) {
        ++closes;
        action = answer;
    };
    // ShowModal() blocks, so the window has to be closed from within this callback. The first
    // request is answered with caNone and leaves the loop running; the second, with caHide, ends
    // it, and closing without a chosen result gives mrCancel.
    Backend().OnFormShown = [&](TForm&, TQtFormWindow& window) {
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
        window.close();  // the close button: the form says caNone and stays
        EXPECT_TRUE(window.isVisible());
        answer = caHide;
        window.close();
    };
    EXPECT_EQ(f.Form->ShowModal(), mrCancel);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(W(*f.Form).isVisible());
    EXPECT_FALSE(f.Form->Visible());
}

// Qt defers input from the window system while the pump runs (it processes
// events without user input); posted events cannot show that, so this test
// checks the animation only.
TEST_F(QtBackendTest, WaitPumpKeepsTheProgressAnimationMoving) {
    ShowForm();
    Backend().ShowProgress(f.Form.get(), 6, "Buscando notas pendentes de conclusão.");
    TQtProgressWindow& progress = Backend().ProgressWindow();
    ASSERT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.Text(), "Buscando notas pendentes de conclusão.");
    // Painting may already have happened while the window was being shown, so only the frames
    // after this point are counted.
    const int framesAtStart = progress.FramesPainted();

    QElapsedTimer clock;
    clock.start();
    // Control does not return to an event loop here, so the pump is the only chance to repaint.
    // With 10 ms sleeps there are at most about 30 rounds in 300 ms; asking for just 3 frames
    // leaves room for a slow machine.
    while (clock.elapsed() < 300) {  // a blocking call waiting, pumping now and then
        PumpWhileWaiting();
        QThread::msleep(10);
    }
    EXPECT_GE(progress.FramesPainted() - framesAtStart, 3) << "the animation must keep moving";

    Backend().HideProgress();
    EXPECT_FALSE(progress.isVisible());
    Backend().HideProgress();  // closing twice is harmless
}

TEST_F(QtBackendTest, ScreenCursorBecomesTheOverrideCursor) {
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. A null result after crDefault shows that the hourglass
    // was taken off and no other cursor was left beneath it.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtBackendTest, DestroyedControlsLoseTheirWidgets) {
    ShowForm();
    // A QPointer turns null when its object is destroyed, so the widget can still be asked about
    // after the control is gone.
    QPointer<QWidget> ie = &W(*f.Ie);
    delete f.Ie;
    f.Ie = nullptr;
    ASSERT_FALSE(ie.isNull());
    EXPECT_FALSE(ie->isVisible());
    // The widget is hidden at once but destroyed later, so that a control may be deleted while its
    // widget is still handling an event. No event loop is running here, so the deferred deletion
    // has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ie.isNull());
}

TEST(QtGlyphTest, BottomLeftColourIsTransparentAndSecondImageIsTheDisabledOne) {
    EnsureQtApplication();
    constexpr std::uint32_t olive = 0x808000, black = 0x000000, grey = 0x808080;
    TBitmap glyph;
    // Two 16 by 16 images side by side, filled with olive. The bottom left pixel is thus olive,
    // which makes that colour the transparent one.
    glyph.SetSize(32, 16, olive);
    glyph.SetPixel(3, 4, black);
    // Column 19 of the strip is column 3 of the second image, so the same position reads black in
    // one image and grey in the other.
    glyph.SetPixel(16 + 3, 4, grey);
    const QImage normal = GlyphImage(glyph, 2, 0).toImage();
    const QImage disabled = GlyphImage(glyph, 2, 1).toImage();
    ASSERT_EQ(normal.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(normal.pixel(0, 15)), 0);
    EXPECT_EQ(normal.pixel(3, 4), 0xFF000000u);
    EXPECT_EQ(disabled.pixel(3, 4), 0xFF808080u);
    // With two images the valid indexes are 0 and 1; a third image, like an empty bitmap, gives a
    // null result rather than a failure.
    EXPECT_TRUE(GlyphImage(glyph, 2, 2).isNull());
    EXPECT_TRUE(GlyphImage(TBitmap(), 2, 0).isNull());
}

}  // namespace

namespace {

TEST(QtKeysTest, KeysBecomeKeyDownsAndTypedCharactersAsOnTheDesktop) {
    // A key event names the keyboard it came from, which the application
    // owns; without one, Qt makes a keyboard that nobody frees.
    EnsureQtApplication();
    struct TCase {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        // Empty when the key has no virtual key code, as for ç, which arrives only as a typed
        // character.
        std::optional<std::uint16_t> Down;
        std::u32string Typed;
    };
    // Qt's own text is not always typed text: Delete carries "\x7f" and Ctrl+V "\x16", yet both
    // must yield no characters, whereas Backspace, Return and Escape do yield theirs. The keypad's
    // Enter must be indistinguishable from Return.
    const TCase cases[] = {
        {Qt::Key_7, Qt::NoModifier, "7", '7', U"7"},
        {Qt::Key_A, Qt::ShiftModifier, "A", 'A', U"A"},
        {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN, U"\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN, U"\r"},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", VK_ESCAPE, U"\x1b"},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", VK_BACK, U"\b"},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", VK_DELETE, U""},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", VK_TAB, U""},
        {Qt::Key_V, Qt::ControlModifier, "\x16", 'V', U""},
        {Qt::Key_F5, Qt::NoModifier, "", VK_F5, U""},
        {Qt::Key_Ccedilla, Qt::NoModifier, "ç", std::nullopt, U"ç"},
    };
    for (const TCase& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.Key, c.Modifiers, c.Text);
        EXPECT_EQ(VirtualKeyOf(c.Key), c.Down) << c.Key;
        EXPECT_EQ(TypedCharacters(event), c.Typed) << c.Key;
    }
    EXPECT_TRUE(ShiftStateOf(Qt::ControlModifier | Qt::ShiftModifier).Contains(ssCtrl));
    EXPECT_TRUE(ShiftStateOf(Qt::ControlModifier | Qt::ShiftModifier).Contains(ssShift));
    EXPECT_FALSE(ShiftStateOf(Qt::ControlModifier).Contains(ssAlt));
}

}  // namespace
