// The standard controls through the form's input functions, as a person uses them: typing,
// selecting, the clipboard, the drop-down list, the dialog keys, modal forms; and form files
// carrying them load and round-trip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Clipbrd.h"
#include "ControlsFixtures.h"
#include "Forms.h"
#include "PageCtrl.h"
#include "StdCtrls.h"
#include "WinBridge.h"

namespace {

using Controls::TMouseButton;
using Controls::TShiftState;
using Controls::TShiftStateFlag;

constexpr TShiftState None{};
const TShiftState Shift{TShiftStateFlag::ssShift};
const TShiftState Ctrl{TShiftStateFlag::ssCtrl};
const TShiftState Alt{TShiftStateFlag::ssAlt};
// The state passed with mouse moves while the left button is held, as in a drag.
const TShiftState Left{TShiftStateFlag::ssLeft};

// The controls belong to the form, and the form to Application, so none of them is freed here. The
// guard comes first, so it is constructed before the form and destroyed after the other members.
struct Dialog {
    Ctltest::ScreenGuard guard;
    Forms::TForm* form = new Forms::TForm(Forms::Application);
    Stdctrls::TLabel* label = new Stdctrls::TLabel(form);
    Stdctrls::TEdit* edit = new Stdctrls::TEdit(form);
    Stdctrls::TComboBox* combo = new Stdctrls::TComboBox(form);
    Stdctrls::TMemo* memo = new Stdctrls::TMemo(form);
    Stdctrls::TCheckBox* check = new Stdctrls::TCheckBox(form);
    Stdctrls::TButton* ok = new Stdctrls::TButton(form);
    Stdctrls::TButton* cancel = new Stdctrls::TButton(form);
    // Counts the edit's OnChange calls. Setting text from a test may count too, so a test that
    // checks the number sets it to 0 first.
    int changes = 0;

    // Gives the controls their parent before anything else, then places them. The form is shown
    // before the edit is focused, so each test begins with input going to the edit. OnChange
    // captures `this`, so a Dialog must stay where it was constructed.
    Dialog() {
        form->SetBounds(0, 0, 400, 300);
        for (Controls::TControl* c : std::initializer_list<Controls::TControl*>{label, edit, combo, memo, check, ok, cancel})
            c->SetParent(form);
        label->SetBounds(8, 8, 60, 13);
        label->SetCaption("&Name:");
        label->SetFocusControl(edit);
        edit->SetBounds(80, 8, 121, 21);  // 6 pixels a character: "hello" ends at x = 80 + 3 + 30
        combo->SetBounds(80, 40, 145, 21);
        combo->Items()->Add("Apple");
        combo->Items()->Add("Banana");
        combo->Items()->Add("Blueberry");
        memo->SetBounds(80, 80, 185, 89);
        check->SetBounds(80, 180, 97, 17);
        check->SetCaption("&Visible");
        ok->SetBounds(200, 260, 75, 25);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->SetModalResult(Forms::mrOk);
        cancel->SetBounds(300, 260, 75, 25);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(Forms::mrCancel);
        edit->OnChange = [this](TObject*) { ++changes; };
        form->Show();
        edit->SetFocus();
    }
    // Sends characters only, with no key down or up around them. Backspace and Enter can be typed
    // this way as "\b" and "\r".
    void Type(const std::string& text) {
        for (char c : text) form->HandleKeyPress(c);
    }
    // Sends a key down and up but no character, so a letter passed here acts as a shortcut such as
    // Ctrl+A and is not typed by this helper.
    void Key(std::uint16_t key, TShiftState shift = None) {
        form->HandleKeyDown(key, shift);
        form->HandleKeyUp(key, shift);
    }
    // Presses and releases at one place; drags and releases elsewhere call the form directly.
    void Click(int x, int y, TShiftState shift = None) {
        form->HandleMouseDown(TMouseButton::mbLeft, shift, x, y);
        form->HandleMouseUp(TMouseButton::mbLeft, shift, x, y);
    }
};

// Each row: keys on an edit holding "hello world" with the caret at the end, and what it holds then.
TEST(EditBox, KeysEditTheTextAtTheCaretAndSelection) {
    struct Step {
        std::uint16_t key;  // 0: type `chars`
        TShiftState shift;
        const char* chars;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* text;
        int selStart;
        int selLength;
    };
    // SelStart is the lower end whichever way the selection grew: two Shift+Left from 11 give
    // start 9 and length 2. In the cut and paste row, "h" is cut from the front, leaving 10
    // characters; End moves behind them, and the paste gives "ello worldh" with the caret at 11.
    const Case cases[] = {
        {"typing appends", {{0, None, "!?"}}, "hello world!?", 13, 0},
        {"Home then typing inserts", {{Windows::VK_HOME, None, ""}, {0, None, ">"}}, ">hello world", 1, 0},
        {"Shift+Left selects backwards", {{Windows::VK_LEFT, Shift, ""}, {Windows::VK_LEFT, Shift, ""}}, "hello world", 9, 2},
        {"typing replaces the selection", {{Windows::VK_LEFT, Shift, ""}, {0, None, "D"}}, "hello worlD", 11, 0},
        {"Shift+Home selects to the start", {{Windows::VK_HOME, Shift, ""}}, "hello world", 0, 11},
        {"Left drops the selection at its start", {{Windows::VK_HOME, Shift, ""}, {Windows::VK_LEFT, None, ""}}, "hello world", 0, 0},
        {"Backspace deletes before the caret", {{0, None, "\b\b"}}, "hello wor", 9, 0},
        {"Delete at the end does nothing", {{Windows::VK_DELETE, None, ""}}, "hello world", 11, 0},
        {"Delete after Home", {{Windows::VK_HOME, None, ""}, {Windows::VK_DELETE, None, ""}}, "ello world", 0, 0},
        {"Ctrl+A selects all", {{'A', Ctrl, ""}}, "hello world", 0, 11},
        {"Ctrl+X cuts, Ctrl+V pastes", {{Windows::VK_HOME, None, ""}, {Windows::VK_RIGHT, Shift, ""}, {'X', Ctrl, ""},
                                        {Windows::VK_END, None, ""}, {'V', Ctrl, ""}}, "ello worldh", 11, 0},
        {"Windows-1251 letters are typed", {{0, None, "\xC0\xFF\xB8"}}, "hello world\xC0\xFF\xB8", 14, 0},
        {"control characters are not text", {{0, None, "\x01\x1B"}}, "hello world", 11, 0},
        {"End after Home", {{Windows::VK_HOME, None, ""}, {Windows::VK_END, Shift, ""}}, "hello world", 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each row, so no caret or selection carries over from the row before.
        Dialog d;
        d.edit->SetEditText("hello world");
        // Puts the caret behind the 11 characters explicitly, as the rows expect, whatever setting
        // the text did to it.
        d.edit->SetSelStart(11);
        for (const Step& s : c.steps) {
            if (s.key)
                d.Key(s.key, s.shift);
            else
                d.Type(s.chars);
        }
        EXPECT_EQ(d.edit->Text(), c.text);
        EXPECT_EQ(d.edit->SelStart(), c.selStart);
        EXPECT_EQ(d.edit->SelLength(), c.selLength);
    }
}

TEST(EditBox, ClipboardCopyKeepsTheTextAndReadOnlyRefusesChangesButCopies) {
    Dialog d;
    d.edit->SetEditText("secret");
    d.Key('A', Ctrl);
    d.Key('C', Ctrl);
    EXPECT_EQ(Clipbrd::Clipboard()->AsText(), "secret");
    d.edit->SetReadOnly(true);
    // The whole text is still selected, so a cut or a typed character that got through would
    // visibly change it.
    d.Key('X', Ctrl);
    d.Type("zz\b");
    d.Key('V', Ctrl);
    EXPECT_EQ(d.edit->Text(), "secret");
    d.edit->SetReadOnly(false);
    Clipbrd::Clipboard()->SetAsText("two\r\nlines");
    // End drops the selection first, so the paste appends to the text and does not replace it.
    d.Key(Windows::VK_END);
    d.Key('V', Ctrl);
    EXPECT_EQ(d.edit->Text(), "secrettwolines") << "a one-line box drops the line breaks";
}

TEST(EditBox, MaxLengthBoundsTypingAndPastingAndOnChangeFiresOncePerChange) {
    Dialog d;
    d.edit->SetMaxLength(5);
    // Setting up the form may already have fired OnChange, so counting starts afresh here.
    d.changes = 0;
    d.Type("abcdefg");
    EXPECT_EQ(d.edit->Text(), "abcde");
    EXPECT_EQ(d.changes, 5) << "one change per character taken, none for those refused";
    Clipbrd::Clipboard()->SetAsText("XYZ");
    d.Key(Windows::VK_HOME);
    // Selects the "a" of "abcde". With it replaced, 4 of the 5 allowed characters remain, so there
    // is room for only the "X" of "XYZ". Removing the selection and inserting the text count as
    // one change together.
    d.Key(Windows::VK_RIGHT, Shift);
    d.Key('V', Ctrl);
    EXPECT_EQ(d.edit->Text(), "Xbcde") << "a paste fills only the room the selection leaves";
    EXPECT_EQ(d.changes, 6);
    d.edit->SetEditText("Xbcde");
    EXPECT_EQ(d.changes, 6) << "the same text is no change";
}

TEST(EditBox, TheMousePlacesTheCaretAndDragsOrShiftClicksASelection) {
    Dialog d;
    d.edit->SetEditText("hello world");
    // Characters are 6 pixels wide from x = 80 + 3: the gap after "he" is at 95.
    d.Click(96, 15);
    EXPECT_EQ(d.edit->SelStart(), 2);
    EXPECT_EQ(d.edit->SelLength(), 0);
    // With Shift the earlier caret stays as the anchor: 114 is nearest to the gap at 83 + 5 * 6 =
    // 113, which selects positions 2 to 5.
    d.Click(114, 15, Shift);
    EXPECT_EQ(d.edit->SelText(), "llo");
    d.form->HandleMouseDown(TMouseButton::mbLeft, None, 83, 15);
    // 500 lies outside the form too, which is 400 wide, and the selection still runs to the end of
    // the text.
    d.form->HandleMouseMove(Left, 500, 15);  // dragged past the box: the capture keeps it
    d.form->HandleMouseUp(TMouseButton::mbLeft, None, 500, 15);
    EXPECT_EQ(d.edit->SelText(), "hello world");
    // A move without a button over the edit changes the pointer's shape and is no longer part of a
    // drag.
    d.form->HandleMouseMove(None, 100, 15);
    EXPECT_EQ(d.form->ShownCursor(), Controls::crIBeam);
}

TEST(EditBox, TabbingInSelectsAllAndALabelsHotKeyFocusesItsControl) {
    Dialog d;
    d.edit->SetEditText("abc");
    // Moves the focus away first, so that the hot key really has to bring it back to the edit.
    d.check->SetFocus();
    d.Key('N', Alt);
    EXPECT_EQ(d.form->ActiveControl(), d.edit);
    // Arriving by keyboard selects the whole text, so typing would replace it.
    EXPECT_EQ(d.edit->SelLength(), 3);
    EXPECT_EQ(Stdctrls::AcceleratorOf("&Name:"), 'N');
    // A doubled ampersand is a literal one and marks nothing; the mark is the single one before
    // "c", reported in upper case.
    EXPECT_EQ(Stdctrls::AcceleratorOf("Fish && &chips"), 'C');
    EXPECT_EQ(Stdctrls::StripAccelerator("Fish && &chips"), "Fish & chips");
    // The constructor gave the label a width of 60, and setting the caption then shrank it to the
    // 5 characters of "Name:".
    EXPECT_EQ(d.label->Width(), 5 * 6) << "an auto-sized label is as wide as its text without the mark";
}

TEST(ComboBox, DropDownListPicksWithTheMouseAndKeysAndTypingSelects) {
    Dialog d;
    int changes = 0;
    d.combo->OnChange = [&](TObject*) { ++changes; };
    d.combo->SetStyle(Stdctrls::TComboBoxStyle::csDropDownList);
    d.combo->SetFocus();
    // In this style typing does not edit but moves to the next item with that first letter: "b"
    // takes Banana, a second "b" Blueberry. No item starts with "x", so the index stays and no
    // change fires.
    d.Type("b");
    EXPECT_EQ(d.combo->ItemIndex(), 1);
    d.Type("b");
    EXPECT_EQ(d.combo->Text(), "Blueberry") << "the next item with the letter";
    d.Type("x");
    EXPECT_EQ(d.combo->ItemIndex(), 2);
    EXPECT_EQ(changes, 2);
    // A click on the box drops the list down below it; a click on a row takes it.
    d.Click(100, 50);
    ASSERT_TRUE(d.combo->DroppedDown());
    // The list opens with the current item highlighted.
    EXPECT_EQ(d.combo->ListIndex(), 2);
    const Windows::TRect list = d.combo->ListBounds();
    // List bounds are relative to the combo box, so a top of 21 is directly below its own height.
    EXPECT_EQ(list.Top, 21);
    // The y value adds up the combo's top at 40, its height of 21, a border of 1 and 3 pixels into
    // the first row. Hovering moves the highlight only; the click below takes the item.
    d.form->HandleMouseMove(None, 100, 40 + 21 + 1 + 3);  // over the first row
    EXPECT_EQ(d.combo->ListIndex(), 0);
    d.Click(100, 40 + 21 + 1 + 3);
    EXPECT_FALSE(d.combo->DroppedDown());
    EXPECT_EQ(d.combo->Text(), "Apple");
    // Alt+Down, Down, Enter; Esc closes without taking; a click outside closes.
    d.Key(Windows::VK_DOWN, Alt);
    d.Key(Windows::VK_DOWN);
    d.Key(Windows::VK_RETURN);
    EXPECT_EQ(d.combo->Text(), "Banana");
    EXPECT_EQ(d.form->ModalResult(), Forms::mrNone) << "Enter in the dropped list is no default button";
    d.Key(Windows::VK_DOWN, Alt);
    d.Key(Windows::VK_DOWN);
    // Down had moved the highlight on to Blueberry; Esc drops that choice, so neither the text nor
    // the count of changes moves.
    d.Key(Windows::VK_ESCAPE);
    EXPECT_FALSE(d.combo->DroppedDown());
    EXPECT_EQ(d.combo->Text(), "Banana");
    d.Click(100, 50);
    ASSERT_TRUE(d.combo->DroppedDown());
    d.Click(390, 10);
    EXPECT_FALSE(d.combo->DroppedDown());
    EXPECT_EQ(d.combo->Text(), "Banana");
    // The four changes are Banana and Blueberry by typing, Apple by mouse and Banana by Enter. The
    // lists closed by Esc or an outside click add none.
    EXPECT_EQ(changes, 4);
}

// The style is left as the form set it, which allows free text. The index follows what is typed:
// it is 0 while the text equals "Apple" and -1 once an "s" is added.
TEST(ComboBox, DropDownTakesAnyTextAndFindsTheItemItNames) {
    Dialog d;
    d.combo->SetFocus();
    d.Type("Apple");
    EXPECT_EQ(d.combo->ItemIndex(), 0) << "the typed text names an item";
    d.Type("s");
    EXPECT_EQ(d.combo->ItemIndex(), -1);
    EXPECT_EQ(d.combo->Text(), "Apples");
    // With no item matched, Down starts at the first one, and the next press goes on from there;
    // the list stays closed meanwhile.
    d.Key(Windows::VK_DOWN);
    EXPECT_EQ(d.combo->Text(), "Apple");
    d.Key(Windows::VK_DOWN);
    EXPECT_EQ(d.combo->Text(), "Banana");
    // The button drops the list.
    d.Click(80 + 145 - 5, 50);
    EXPECT_TRUE(d.combo->DroppedDown());
}

TEST(Memo, EnterSplitsLinesArrowsMoveBetweenThemAndLinesFollow) {
    Dialog d;
    d.memo->SetFocus();
    d.Type("one\rtwo\rthree");
    ASSERT_EQ(d.memo->Lines()->Count(), 3);
    EXPECT_EQ(d.memo->Lines()->Get(2), "three");
    // The point is column and row, both counted from 0: behind the 5 letters of "three" on the
    // third line.
    EXPECT_EQ(d.memo->CaretXY(), (Windows::TPoint{5, 2}));
    d.Key(Windows::VK_UP);
    EXPECT_EQ(d.memo->CaretXY(), (Windows::TPoint{3, 1})) << "as far as the shorter line goes";
    d.Key(Windows::VK_HOME);
    // Home went to the start of "two", so the Backspace removes the whole break before it and
    // leaves the caret between "one" and "two".
    d.Type("\b");
    EXPECT_EQ(d.memo->Lines()->Get(0), "onetwo") << "Backspace at a line's start joins it to the one before";
    EXPECT_EQ(d.memo->Lines()->Count(), 2);
    d.Key(Windows::VK_RIGHT, Shift);
    d.Key(Windows::VK_END, Shift);
    EXPECT_EQ(d.memo->SelText(), "two");
    // The selection's moving end stands at column 6 of "onetwo". "three" has 5 characters, so it
    // lands at that line's end; the anchor before "two" stays, and the line break counts as part
    // of the text.
    d.Key(Windows::VK_DOWN, Shift);
    EXPECT_EQ(d.memo->SelText(), "two\r\nthree");
    EXPECT_EQ(d.form->ModalResult(), Forms::mrNone) << "the memo takes Enter, not the default button";
    // Lines set from outside show at once.
    d.memo->Lines()->SetText("a\r\nb");
    EXPECT_EQ(d.memo->EditText(), "a\r\nb");
    // The caret was at the end of the old text; replacing the text through Lines puts it back to
    // the start.
    EXPECT_EQ(d.memo->CaretPos(), 0);
}

TEST(Memo, ScrollsToKeepTheCaretInViewAndTheWheelScrolls) {
    Dialog d;
    d.memo->SetFocus();
    // Each round ends in Enter, so there are 21 lines in the end and the caret is on row 20, the
    // empty last one.
    for (int i = 0; i < 20; ++i) d.Type("line\r");
    const int rows = d.memo->VisibleRows();
    EXPECT_EQ(rows, (89 - 6) / 13);
    // 83 usable pixels at 13 a row give 6 full rows. Showing row 20 at the bottom means starting
    // at 20 - 6 + 1 = 15.
    EXPECT_EQ(d.memo->ScrollY(), 20 - rows + 1);
    d.form->HandleMouseWheel(None, Controls::WHEEL_DELTA, 100, 100);
    // One notch up scrolls 3 rows, to 12. Rows 12 to 17 show then, so the wheel may leave the
    // caret out of view.
    EXPECT_EQ(d.memo->ScrollY(), 20 - rows + 1 - 3);
    // Moving the caret brings the view back to it, here to the very first line.
    d.Key(Windows::VK_HOME, Ctrl);
    EXPECT_EQ(d.memo->ScrollY(), 0);
}

TEST(ButtonsAndCheckBox, ClicksSpaceAndTheDialogKeys) {
    Dialog d;
    int clicks = 0;
    d.ok->OnClick = [&](TObject*) { ++clicks; };
    d.Click(210, 270);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(d.form->ModalResult(), Forms::mrOk);
    // The result stays set until someone clears it, so it is reset to let later checks see only
    // their own clicks.
    d.form->SetModalResult(Forms::mrNone);
    // Pressed but released elsewhere: no click; Down follows the mouse.
    d.form->HandleMouseDown(TMouseButton::mbLeft, None, 210, 270);
    EXPECT_TRUE(d.ok->Down());
    d.form->HandleMouseMove(Left, 10, 10);
    EXPECT_FALSE(d.ok->Down());
    d.form->HandleMouseUp(TMouseButton::mbLeft, None, 10, 10);
    EXPECT_EQ(clicks, 1);
    // Two quick clicks are two clicks (the second press comes as a double click); a double
    // click released elsewhere is none.
    const TShiftState doubled{Controls::TShiftStateFlag::ssDouble};
    // The plain click makes 2 and the double-click press, released on the button, makes 3. The
    // pair after it is released at (10, 10) and adds nothing.
    d.Click(210, 270);
    d.form->HandleMouseDown(TMouseButton::mbLeft, doubled, 210, 270);
    d.form->HandleMouseUp(TMouseButton::mbLeft, None, 210, 270);
    EXPECT_EQ(clicks, 3);
    d.form->HandleMouseDown(TMouseButton::mbLeft, doubled, 210, 270);
    d.form->HandleMouseUp(TMouseButton::mbLeft, None, 10, 10);
    EXPECT_EQ(clicks, 3);
    d.form->SetModalResult(Forms::mrNone);
    // Enter in the edit reaches the default button, Esc the cancel button.
    d.edit->SetFocus();
    d.Key(Windows::VK_RETURN);
    EXPECT_EQ(d.form->ModalResult(), Forms::mrOk);
    // The result is not cleared in between: the cancel button replaces the mrOk left by Enter.
    d.Key(Windows::VK_ESCAPE);
    EXPECT_EQ(d.form->ModalResult(), Forms::mrCancel);
    // Space toggles the focused check box; its hot key too.
    d.check->SetFocus();
    d.Type(" ");
    EXPECT_TRUE(d.check->Checked());
    // The letter comes from the mark in "&Visible". The hot key clears the check that the space
    // set.
    d.Key('V', Alt);
    EXPECT_FALSE(d.check->Checked());
    d.check->SetEnabled(false);
    d.Key('V', Alt);
    EXPECT_FALSE(d.check->Checked()) << "a disabled control takes no hot key";
}

TEST(ModalForm, RunsUntilAResultAndTheOtherFormsTakeNoInput) {
    Ctltest::ScreenGuard guard;
    auto* main = new Forms::TForm(Forms::Application);
    main->SetBounds(0, 0, 200, 100);
    auto* probe = new Ctltest::TProbe(main);
    probe->SetParent(main);
    probe->SetBounds(0, 0, 50, 50);
    main->Show();
    probe->SetFocus();
    Dialog d;
    int turns = 0;
    // The driver is called again and again while ShowModal runs and supplies the input that a user
    // would give. Here turn 1 types and turn 2 presses Enter, which sets a result and ends the
    // run. The driver in place before is kept, to be restored at the end.
    auto old = Forms::SetModalDriver([&](Forms::TCustomForm& form) {
        ++turns;
        EXPECT_TRUE(form.Modal());
        main->HandleKeyPress('x');  // refused: the dialog is modal
        if (turns == 1) d.Type("typed");
        if (turns == 2) d.Key(Windows::VK_RETURN);
    });
    // Dialog has already shown its form, and ShowModal refuses a visible one.
    d.form->Hide();
    EXPECT_EQ(d.form->ShowModal(), Forms::mrOk);
    EXPECT_EQ(turns, 2);
    EXPECT_FALSE(d.form->Visible());
    EXPECT_FALSE(d.form->Modal());
    // The main form got an "x" on both turns, and none of them reached its focused probe.
    EXPECT_EQ(probe->Typed, "");
    EXPECT_EQ(d.edit->Text(), "typed");
    main->HandleKeyPress('y');
    EXPECT_EQ(probe->Typed, "y") << "input comes back once the modal form ends";
    // Closing the window is Cancel; ShowModal on a shown form is refused.
    Forms::SetModalDriver([&](Forms::TCustomForm& form) { form.HandleCloseRequest(); });
    // The mrOk of the first run does not end this one early or leak into its result.
    EXPECT_EQ(d.form->ShowModal(), Forms::mrCancel);
    // The main form is still visible, so it cannot be run modally.
    EXPECT_THROW(main->ShowModal(), Sysutils::EInvalidOperation);
    Forms::SetModalDriver(nullptr);
    EXPECT_THROW(d.form->ShowModal(), Sysutils::EInvalidOperation) << "without input it would wait forever";
    // The drivers installed above capture local variables by reference, so they must not stay in
    // place after the test.
    Forms::SetModalDriver(old);
}

TEST(PageControl, TabsCtrlTabAndTheSheetsShowingOnlyTheActiveOne) {
    Ctltest::ScreenGuard guard;
    auto* form = new Forms::TForm(Forms::Application);
    form->SetBounds(0, 0, 300, 200);
    auto* pages = new Comctrls::TPageControl(form);
    pages->SetParent(form);
    pages->SetBounds(0, 0, 300, 200);
    std::vector<Comctrls::TTabSheet*> sheets;
    // The sheets belong to the form but are attached to the page control, which orders them as
    // added; the first one becomes the active page.
    for (const char* caption : {"One", "Two", "Three"}) {
        auto* sheet = new Comctrls::TTabSheet(form);
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
        sheets.push_back(sheet);
    }
    auto* edit = new Stdctrls::TEdit(form);
    // Puts the focus inside the first sheet, so the Ctrl+Tab below arrives while a control on a
    // page is focused, not the page control itself.
    edit->SetParent(sheets[0]);
    form->Show();
    edit->SetFocus();
    EXPECT_TRUE(sheets[0]->Visible());
    EXPECT_FALSE(sheets[1]->Visible());
    // A hidden sheet is laid out like the visible one, inset by the margin on each side.
    EXPECT_EQ(sheets[1]->Left(), Comctrls::SheetMargin);
    EXPECT_EQ(sheets[1]->Width(), 300 - 2 * Comctrls::SheetMargin);
    form->HandleKeyDown(Windows::VK_TAB, Ctrl);
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
    // With Shift added, the same key goes back a page.
    form->HandleKeyDown(Windows::VK_TAB, TShiftState{TShiftStateFlag::ssCtrl, TShiftStateFlag::ssShift});
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    // A click on the third tab: "One" is 3*6+12 wide from x = 2, "Two" as wide.
    const Windows::TRect third = pages->TabRect(2);
    EXPECT_EQ(third.Left, 2 + 30 + 30);
    // Captured by reference, so the one handler first refuses the change and, after the value is
    // switched, allows it.
    bool allow = false;
    pages->OnChanging = [&](TObject*, bool& a) { a = allow; };
    form->HandleMouseDown(TMouseButton::mbLeft, None, third.Left + 3, 10);
    form->HandleMouseUp(TMouseButton::mbLeft, None, third.Left + 3, 10);
    EXPECT_EQ(pages->ActivePage(), sheets[0]) << "OnChanging refused";
    allow = true;
    // No release follows: the page already changes on the press.
    form->HandleMouseDown(TMouseButton::mbLeft, None, third.Left + 3, 10);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    // The sheets share the same area, so the hit test has to pass over the two hidden ones.
    EXPECT_EQ(pages->ControlAtPos(50, 50, false, false), sheets[2]);
}

TEST(ScrollBox, ScrollsChildrenThatReachPastItAndHitTestsFollow) {
    Ctltest::ScreenGuard guard;
    auto* form = new Forms::TForm(Forms::Application);
    form->SetBounds(0, 0, 300, 200);
    auto* box = new Stdctrls::TScrollBox(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 100, 100);
    auto* edit = new Stdctrls::TEdit(form);
    edit->SetParent(box);
    // Reaches from 200 to 221 in a box 100 high, which gives the range of 221 and the vertical
    // bar. Its width of 50 fits, so there is no horizontal bar.
    edit->SetBounds(0, 200, 50, 21);
    form->Show();
    EXPECT_TRUE(box->VertBarShown());
    EXPECT_FALSE(box->HorzBarShown());
    EXPECT_EQ(box->Range().Y, 221);
    form->HandleMouseWheel(None, -Controls::WHEEL_DELTA * 10, 50, 50);
    // Ten notches ask for more than there is. The box shows 96 pixels inside a border of 2 on each
    // side, so the scroll stops at 221 - 96 = 125.
    EXPECT_EQ(box->ScrollPos().Y, 221 - 96) << "no further than the range";
    // The edit now shows at 10 + 2 + 200 - 125 = 87 in the form.
    EXPECT_EQ(edit->FormOrigin().Y, 87);
    // The scrolled edit covers 87 to 108 in the form, so a press at 90 hits it only if the hit
    // test takes the scroll position into account.
    form->HandleMouseDown(TMouseButton::mbLeft, None, 20, 90);
    form->HandleMouseUp(TMouseButton::mbLeft, None, 20, 90);
    EXPECT_EQ(form->ActiveControl(), edit);
}

// Takes form text to binary, to live components, and back through binary to text. Each stream is
// rewound before it is read, because writing leaves the position at its end. The new root is owned
// here and freed on return.
std::string RoundTrip(const std::string& text) {
    Classes::TMemoryStream src;
    src.Write(text.data(), static_cast<std::int64_t>(text.size()));
    src.SetPosition(0);
    Classes::TMemoryStream bin;
    Classes::ObjectTextToBinary(&src, &bin);
    bin.SetPosition(0);
    std::unique_ptr<Classes::TComponent> form(bin.ReadComponent(nullptr));
    Classes::TMemoryStream out;
    out.WriteComponent(form.get());
    out.SetPosition(0);
    Classes::TMemoryStream back;
    Classes::ObjectBinaryToText(&out, &back);
    return std::string(reinterpret_cast<const char*>(back.Memory()), static_cast<std::size_t>(back.Size()));
}

TEST(StandardControlsStreaming, AFormFileCarryingEveryControlLoadsAndRoundTrips) {
    // The result is compared as text, so the order and spelling of properties must be the writer's
    // own. Label1 names Edit1, and PageControl1 names TabSheet2, before those objects appear, so
    // such references can be resolved only once the named objects have been read.
    const std::string text =
        "object Form1: TForm\r\n"
        "  Left = 0\r\n"
        "  Top = 0\r\n"
        "  Width = 400\r\n"
        "  Height = 300\r\n"
        "  Color = clBtnFace\r\n"
        "  Font.Charset = DEFAULT_CHARSET\r\n"
        "  Font.Color = clWindowText\r\n"
        "  Font.Height = -11\r\n"
        "  Font.Name = 'MS Sans Serif'\r\n"
        "  Font.Style = []\r\n"
        "  OldCreateOrder = False\r\n"
        "  PixelsPerInch = 96\r\n"
        "  TextHeight = 13\r\n"
        "  object Label1: TLabel\r\n"
        "    Left = 8\r\n"
        "    Top = 8\r\n"
        "    Width = 36\r\n"
        "    Height = 13\r\n"
        "    Caption = '&Name:'\r\n"
        "    FocusControl = Edit1\r\n"
        "  end\r\n"
        "  object Edit1: TEdit\r\n"
        "    Left = 56\r\n"
        "    Top = 8\r\n"
        "    Width = 121\r\n"
        "    Height = 21\r\n"
        "    TabOrder = 0\r\n"
        "    MaxLength = 20\r\n"
        "    Text = 'Edit1'\r\n"
        "  end\r\n"
        "  object ComboBox1: TComboBox\r\n"
        "    Left = 56\r\n"
        "    Top = 40\r\n"
        "    Width = 145\r\n"
        "    Height = 21\r\n"
        "    TabOrder = 1\r\n"
        "    Items.Strings = (\r\n"
        "      'Apple'\r\n"
        "      'Banana')\r\n"
        "    ItemIndex = 1\r\n"
        "    Style = csDropDownList\r\n"
        "    Text = 'Banana'\r\n"
        "  end\r\n"
        "  object Memo1: TMemo\r\n"
        "    Left = 56\r\n"
        "    Top = 72\r\n"
        "    Width = 185\r\n"
        "    Height = 89\r\n"
        "    TabOrder = 2\r\n"
        "    Lines.Strings = (\r\n"
        "      'first'\r\n"
        "      'second')\r\n"
        "    ScrollBars = ssVertical\r\n"
        "    WordWrap = False\r\n"
        "  end\r\n"
        "  object CheckBox1: TCheckBox\r\n"
        "    Left = 56\r\n"
        "    Top = 168\r\n"
        "    Width = 97\r\n"
        "    Height = 17\r\n"
        "    TabOrder = 3\r\n"
        "    Caption = 'Visible'\r\n"
        "    State = cbChecked\r\n"
        "  end\r\n"
        "  object PageControl1: TPageControl\r\n"
        "    Left = 248\r\n"
        "    Top = 8\r\n"
        "    Width = 145\r\n"
        "    Height = 150\r\n"
        "    TabOrder = 4\r\n"
        "    ActivePage = TabSheet2\r\n"
        "    object TabSheet1: TTabSheet\r\n"
        "      Caption = 'One'\r\n"
        "    end\r\n"
        "    object TabSheet2: TTabSheet\r\n"
        "      Caption = 'Two'\r\n"
        "      object ScrollBox1: TScrollBox\r\n"
        "        Left = 0\r\n"
        "        Top = 0\r\n"
        "        Width = 100\r\n"
        "        Height = 60\r\n"
        "        TabOrder = 0\r\n"
        "      end\r\n"
        "    end\r\n"
        "  end\r\n"
        "  object Button1: TButton\r\n"
        "    Left = 240\r\n"
        "    Top = 240\r\n"
        "    Width = 75\r\n"
        "    Height = 25\r\n"
        "    TabOrder = 5\r\n"
        "    Caption = 'OK'\r\n"
        "    Default = True\r\n"
        "    ModalResult = 1\r\n"
        "  end\r\n"
        "end\r\n";
    Ctltest::ScreenGuard guard;
    Ctltest::ClassScope classes{Forms::TForm::StaticClass()};
    const std::string again = RoundTrip(text);
    EXPECT_EQ(again, text);
    // And what was read is what the file says.
    Classes::TMemoryStream src;
    src.Write(text.data(), static_cast<std::int64_t>(text.size()));
    src.SetPosition(0);
    Classes::TMemoryStream bin;
    Classes::ObjectTextToBinary(&src, &bin);
    bin.SetPosition(0);
    // Read a second time, because RoundTrip() gives back only text. An equal text alone would not
    // show that the values reached the controls.
    std::unique_ptr<Classes::TComponent> root(bin.ReadComponent(nullptr));
    auto* label = System::As<Stdctrls::TLabel>(root->FindComponent("Label1"));
    // Compares object identity: the name in the file has become a pointer to the edit of this same
    // tree.
    EXPECT_EQ(label->FocusControl(), root->FindComponent("Edit1"));
    auto* combo = System::As<Stdctrls::TComboBox>(root->FindComponent("ComboBox1"));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "Banana");
    auto* memo = System::As<Stdctrls::TMemo>(root->FindComponent("Memo1"));
    // The strings are joined by line breaks with none after the last.
    EXPECT_EQ(memo->EditText(), "first\r\nsecond");
    auto* pages = System::As<Comctrls::TPageControl>(root->FindComponent("PageControl1"));
    EXPECT_EQ(pages->ActivePage(), root->FindComponent("TabSheet2"));
    // The file says nothing about visibility; it follows from the other sheet being the active
    // page.
    EXPECT_FALSE(System::As<Comctrls::TTabSheet>(root->FindComponent("TabSheet1"))->Visible());
    EXPECT_EQ(System::As<Stdctrls::TButton>(root->FindComponent("Button1"))->ModalResult(), Forms::mrOk);
}

// A window system that only records: its key downs are all the form gets (no characters of
// Enter, Backspace or Esc come after them unless it says it types them).
struct KeysOnlyWindows : Winbridge::IWindowSystem {
    // Answered by TypesControlCharacters(), and set before the window system is installed, so a
    // form asking at any time gets the value of the current case.
    bool typesControlCharacters = false;
    // Counts up before returning, so handles start at 1, differ from each other and are never 0.
    Winbridge::TNativeWindow CreateNativeWindow(Forms::TCustomForm*, bool, const Windows::TRect&) override { return ++last; }
    void DestroyNativeWindow(Winbridge::TNativeWindow) noexcept override {}
    void SetCaption(Winbridge::TNativeWindow, const AnsiString&) override {}
    void SetBounds(Winbridge::TNativeWindow, const Windows::TRect&) override {}
    void SetVisible(Winbridge::TNativeWindow, bool) override {}
    void Invalidate(Winbridge::TNativeWindow) override {}
    void Present(Winbridge::TNativeWindow, const Graphics::TBitmap&) override {}
    void SetCapture(Winbridge::TNativeWindow, bool) override {}
    void SetCursor(Winbridge::TNativeWindow, Controls::TCursor) override {}
    void PumpEvents(bool) override {}
    [[nodiscard]] bool TypesControlCharacters() const noexcept override { return typesControlCharacters; }
    Winbridge::TNativeWindow last = 0;
};

// Under a window system that gives text only, Enter and Backspace still break and delete lines:
// the form types their characters after a key down the focused control left alone; Enter a
// dialog key took types nothing, nor do Ctrl+Enter and a window system that types them itself.
TEST(StdControls, KeyDownsTypeEnterAndBackspaceWhereTheWindowSystemGivesTextOnly) {
    struct Case {
        bool typesItself;
        std::vector<std::pair<std::uint16_t, TShiftState>> keys;
        std::string memo;
    };
    // The memo starts from "ab" and a line break. One Backspace removes the whole break and the
    // second the "b", leaving "a". In the last row the window system claims to type these
    // characters itself; as the test sends none, the text stays as it was.
    const Case cases[] = {
        {false, {{Windows::VK_RETURN, None}}, "ab\r\n\r\n"},
        {false, {{Windows::VK_BACK, None}, {Windows::VK_BACK, None}}, "a"},
        {false, {{Windows::VK_RETURN, Ctrl}, {Windows::VK_BACK, Alt}}, "ab\r\n"},
        {true, {{Windows::VK_RETURN, None}, {Windows::VK_BACK, None}}, "ab\r\n"},
    };
    for (const Case& c : cases) {
        // Declared outside the inner block, so it outlives the Dialog whose form uses it. The form
        // is destroyed before the window system is taken away again.
        KeysOnlyWindows windows;
        windows.typesControlCharacters = c.typesItself;
        Winbridge::SetWindowSystem(&windows);
        {
            Dialog d;
            d.memo->SetFocus();
            d.Type("ab\r");
            for (const auto& [key, shift] : c.keys) d.Key(key, shift);
            EXPECT_EQ(d.memo->EditText(), c.memo) << c.typesItself << " " << c.keys.size();
            // Enter went to the memo as text in these cases, so the default button must not have
            // been pressed.
            EXPECT_EQ(d.form->ModalResult(), Forms::mrNone);
            d.edit->SetFocus();
            d.Key(Windows::VK_RETURN);  // the default button's key: nothing typed into the memo
            EXPECT_EQ(d.memo->EditText(), c.memo);
        }
        Winbridge::SetWindowSystem(nullptr);
    }
}

// Text set from outside keeps the caret and the selection inside it (where they were, as far as
// the new text goes): typing into an edit emptied that way failed before.
TEST(Edit, TextSetFromOutsideKeepsTheCaretInside) {
    Dialog d;
    d.Type("hello");
    // Selects the last letter, so both a caret and a selection lie beyond the end once the text is
    // emptied.
    d.Key(Windows::VK_LEFT, Shift);
    d.edit->SetText("");
    d.Type("x");
    EXPECT_EQ(d.edit->Text(), "x");
    // The "x" left the caret at 1, which also fits "ab", so the caret is not moved and "c" goes
    // between the two letters.
    d.edit->SetText("ab");
    d.Type("c");
    EXPECT_EQ(d.edit->Text(), "acb") << "the caret stays after the first character";
}

}  // namespace
