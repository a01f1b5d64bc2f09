// StdCtrls: the standard controls a form asks a person for values with - label, button, check
// box, edit box, combo box, memo - and the scroll box. Headless: state, published properties
// and input through the form's input functions; the paint library draws them.
#pragma once

#include <cstdint>
#include <memory>

#include "Classes.h"
#include "Controls.h"
#include "Forms.h"
#include "TypInfo.h"

namespace Stdctrls {

using Classes::TComponent;
using Classes::TNotifyEvent;
using Controls::TControl;
using Controls::TShiftState;
using Controls::TWinControl;

CCL_PLATFORM_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);
CCL_PLATFORM_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed);
CCL_PLATFORM_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList);
CCL_PLATFORM_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth);
CCL_PLATFORM_ENUM(TBorderStyle, bsNone, bsSingle);

// The letter a caption marks with '&' ("&Name" -> 'N', "&&" is a plain '&'), in upper case;
// 0 when none is marked.
[[nodiscard]] char AcceleratorOf(const AnsiString& caption);
// The caption as shown: the '&' marks taken out.
[[nodiscard]] AnsiString StripAccelerator(const AnsiString& caption);

// Text on a form. With ShowAccelChar the '&' marks the hot key: Alt and the letter (or the
// letter alone when the focused control takes no characters) focuses FocusControl; the label
// forgets that control when it is freed. With AutoSize the label takes the size of its text.
class TLabel : public TControl {
    CCL_PLATFORM_CLASS(TLabel, TControl)
public:
    // Its Notification acts on FocusControl only, which it links with by FreeNotification: a
    // form of many labels is no pass over all of them at each insert and removal.
    CCL_LINKED_NOTIFICATION(TLabel);
    explicit TLabel(TComponent* owner);

    [[nodiscard]] TAlignment Alignment() const noexcept { return FAlignment; }
    void SetAlignment(TAlignment value);
    [[nodiscard]] bool AutoSize() const noexcept { return FAutoSize; }
    void SetAutoSize(bool value);
    [[nodiscard]] bool ShowAccelChar() const noexcept { return FShowAccelChar; }
    void SetShowAccelChar(bool value) { FShowAccelChar = value; Invalidate(); }
    [[nodiscard]] bool Transparent() const noexcept { return FTransparent; }
    void SetTransparent(bool value) { FTransparent = value; Invalidate(); }
    [[nodiscard]] TWinControl* FocusControl() const noexcept { return FFocusControl; }
    void SetFocusControl(TWinControl* value);

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;
    void TextChanged() override;

private:
    void AdjustBounds();
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FAutoSize = true;
    bool FShowAccelChar = true;
    bool FTransparent = false;
    TWinControl* FFocusControl = nullptr;
};

// A push button. A click (the mouse released over it, Space while it has the focus, Enter on
// it, its '&' hot key) runs OnClick, then hands ModalResult to its form; Enter anywhere on the
// form reaches the Default button and Esc the Cancel button. The second press of a double
// click is a click of its own: two quick clicks click twice.
class TButton : public TWinControl {
    CCL_PLATFORM_CLASS(TButton, TWinControl)
public:
    explicit TButton(TComponent* owner);

    [[nodiscard]] bool Default() const noexcept { return FDefault; }
    void SetDefault(bool value) { FDefault = value; Invalidate(); }
    [[nodiscard]] bool Cancel() const noexcept { return FCancel; }
    void SetCancel(bool value) noexcept { FCancel = value; }
    [[nodiscard]] Forms::TModalResult ModalResult() const noexcept { return FModalResult; }
    void SetModalResult(Forms::TModalResult value) noexcept { FModalResult = value; }
    // Drawn pushed in: the left button is held over it, or Space is held.
    [[nodiscard]] bool Down() const noexcept { return FDown; }

    void Click() override;
    void MouseDown(Controls::TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Controls::TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    void KeyDowned(std::uint16_t& key, TShiftState shift) override;
    void KeyUpped(std::uint16_t& key, TShiftState shift) override;

private:
    void SetDown(bool value);
    bool FDefault = false;
    bool FCancel = false;
    bool FDown = false;
    bool FPressed = false;  // the left button went down on it
    bool FDoublePress = false;  // ... as the second press of a double click
    Forms::TModalResult FModalResult = Forms::mrNone;
};

// A box that is checked or not (or grayed, with AllowGrayed). A click or Space goes round
// unchecked -> checked -> grayed (when allowed) -> unchecked; OnClick fires on each change.
class TCheckBox : public TWinControl {
    CCL_PLATFORM_CLASS(TCheckBox, TWinControl)
public:
    explicit TCheckBox(TComponent* owner);

    [[nodiscard]] bool AllowGrayed() const noexcept { return FAllowGrayed; }
    // Turning it off turns a grayed box unchecked.
    void SetAllowGrayed(bool value);
    [[nodiscard]] TCheckBoxState State() const noexcept { return FState; }
    // EInvalidOperation for cbGrayed when AllowGrayed is off. OnClick fires on a change.
    void SetState(TCheckBoxState value);
    [[nodiscard]] bool Checked() const noexcept { return FState == TCheckBoxState::cbChecked; }
    void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    [[nodiscard]] TAlignment Alignment() const noexcept { return FAlignment; }
    void SetAlignment(TAlignment value) { FAlignment = value; Invalidate(); }
    // A click: the next state.
    void Toggle();
    void Click() override;

protected:
    void KeyPressed(char key) override;

private:
    bool FAllowGrayed = false;
    bool FClicking = false;
    TCheckBoxState FState = TCheckBoxState::cbUnchecked;
    TAlignment FAlignment = TAlignment::taRightJustify;
};

// The inside of an edit box: where its text starts (the sunken edge and a margin).
inline constexpr int EditMargin = 3;

// One or more lines of text a person types into: a caret, a selection made with the mouse or
// Shift and the movement keys, Home/End, Backspace/Delete, Ctrl+A, and Ctrl+X/C/V through the
// platform's clipboard. Any character of the code page can be typed (those below space are
// keys, not text). MaxLength (0: none) bounds the length, ReadOnly refuses changes (copying
// still works), OnChange fires once for each change of the text.
//
// Positions are character indexes into the text (0..length); a memo's text holds its lines
// joined with CR LF and the caret never stands between the two.
class TCustomEdit : public TWinControl {
    CCL_PLATFORM_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner);

    // The whole text; setting it puts the caret at the start and clears the selection.
    [[nodiscard]] virtual AnsiString EditText() const { return Text(); }
    void SetEditText(const AnsiString& value);

    [[nodiscard]] int MaxLength() const noexcept { return FMaxLength; }
    // 0 means no limit; a shorter limit cuts the text at once.
    void SetMaxLength(int value);
    [[nodiscard]] bool ReadOnly() const noexcept { return FReadOnly; }
    void SetReadOnly(bool value) noexcept { FReadOnly = value; }
    [[nodiscard]] bool HideSelection() const noexcept { return FHideSelection; }
    void SetHideSelection(bool value) { FHideSelection = value; Invalidate(); }
    [[nodiscard]] bool AutoSelect() const noexcept { return FAutoSelect; }
    void SetAutoSelect(bool value) noexcept { FAutoSelect = value; }
    [[nodiscard]] TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value) { FBorderStyle = value; Invalidate(); }
    [[nodiscard]] bool Modified() const noexcept { return FModified; }
    void SetModified(bool value) noexcept { FModified = value; }

    // The caret and the selection: the selection runs from the anchor to the caret.
    [[nodiscard]] int CaretPos() const noexcept { return FCaret; }
    [[nodiscard]] int SelStart() const noexcept { return FCaret < FAnchor ? FCaret : FAnchor; }
    [[nodiscard]] int SelLength() const noexcept { return FCaret < FAnchor ? FAnchor - FCaret : FCaret - FAnchor; }
    void SetSelStart(int value);
    void SetSelLength(int value);
    [[nodiscard]] AnsiString SelText() const;
    // Replaces the selection (the caret when none) with `value`, as typing does: cut to
    // MaxLength, nothing when ReadOnly.
    void SetSelText(const AnsiString& value);
    void SelectAll();
    void ClearSelection() { SetSelText(AnsiString()); }
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void Clear() { SetEditText(AnsiString()); }

    void MouseDown(Controls::TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Controls::TMouseButton button, TShiftState shift, int x, int y) override;
    [[nodiscard]] Controls::TCursor CursorAt(int x, int y) const override;

    // Text position of a point in the control (the nearest gap between characters).
    [[nodiscard]] virtual int PosAt(int x, int y) const;
    // How far the text is scrolled: the first line shown and the pixels left of the view.
    [[nodiscard]] int ScrollX() const noexcept { return FScrollX; }
    [[nodiscard]] int ScrollY() const noexcept { return FScrollY; }

    TNotifyEvent OnChange;

protected:
    virtual void Change() { OnChange(this); }
    // Stores a new text (the class's own place for it), without events.
    virtual void StoreText(const AnsiString& value) { SetText(value); }
    // A text set from outside (SetText) keeps the caret and the selection inside it.
    void TextChanged() override;
    void KeyPressed(char key) override;
    void KeyDowned(std::uint16_t& key, TShiftState shift) override;
    void DoEnter() override;
    // Keeps the caret in view after it moved.
    virtual void ScrollToCaret();
    // Moves the caret (with `extend` the anchor stays: the selection grows or shrinks).
    void MoveCaret(int pos, bool extend);
    [[nodiscard]] virtual bool MultiLine() const noexcept { return false; }
    // Replaces [from, to) with `text` and reports the change.
    void ReplaceRange(int from, int to, const AnsiString& text);
    int FScrollX = 0;
    int FScrollY = 0;

private:
    [[nodiscard]] int Step(int pos, int delta) const;
    int FCaret = 0;
    int FAnchor = 0;
    int FMaxLength = 0;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FAutoSelect = true;
    bool FModified = false;
    bool FSelecting = false;
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
};

// A one-line edit box: Text; PasswordChar shows one character for each.
class TEdit : public TCustomEdit {
    CCL_PLATFORM_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
    [[nodiscard]] char PasswordChar() const noexcept { return FPasswordChar; }
    void SetPasswordChar(char value) { FPasswordChar = value; Invalidate(); }
    // What the box shows: the text, or one PasswordChar per character.
    [[nodiscard]] AnsiString DisplayText() const;
    // Through the edit's rules: cut to MaxLength; OnChange when it really changes.
    void SetTextValue(const AnsiString& value) { SetEditText(value); }

private:
    char FPasswordChar = 0;
};

// Several lines of text: Lines (a TStrings the memo owns; assigning copies), Enter starts a
// new line (WantReturns), Tab is typed only with WantTabs, Up/Down move between lines.
// ScrollBars shows bars for the sides that overflow; WordWrap off keeps each line on one row
// and scrolls sideways.
class TMemo : public TCustomEdit {
    CCL_PLATFORM_CLASS(TMemo, TCustomEdit)
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    [[nodiscard]] Classes::TStrings* Lines() const noexcept { return FLines.get(); }
    void SetLines(Classes::TStrings* value);
    [[nodiscard]] AnsiString EditText() const override;
    [[nodiscard]] TScrollStyle ScrollBars() const noexcept { return FScrollBars; }
    void SetScrollBars(TScrollStyle value) { FScrollBars = value; Invalidate(); }
    [[nodiscard]] bool WordWrap() const noexcept { return FWordWrap; }
    void SetWordWrap(bool value) { FWordWrap = value; Invalidate(); }
    [[nodiscard]] bool WantReturns() const noexcept { return FWantReturns; }
    void SetWantReturns(bool value) noexcept { FWantReturns = value; }
    [[nodiscard]] bool WantTabs() const noexcept { return FWantTabs; }
    void SetWantTabs(bool value) noexcept { FWantTabs = value; }

    // The line and column of a text position, and back.
    [[nodiscard]] Windows::TPoint CaretXY() const;
    [[nodiscard]] int PosOf(int line, int column) const;
    [[nodiscard]] int PosAt(int x, int y) const override;
    // Rows of text that fit in the memo (at least 1).
    [[nodiscard]] int VisibleRows() const;
    bool MouseWheel(TShiftState shift, int delta, int x, int y) override;

protected:
    void StoreText(const AnsiString& value) override;
    void KeyPressed(char key) override;
    void KeyDowned(std::uint16_t& key, TShiftState shift) override;
    void ScrollToCaret() override;
    [[nodiscard]] bool MultiLine() const noexcept override { return true; }
    void DefineProperties(Classes::TFiler* filer) override { TWinControl::DefineProperties(filer); }

private:
    void LinesChanged(TObject* sender);
    std::unique_ptr<Classes::TStringList> FLines;
    TScrollStyle FScrollBars = TScrollStyle::ssNone;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FStoring = false;
};

// Drop-down list height in rows, and the height of a row.
inline constexpr int ComboItemHeight = 16;

// An edit box with a list: csDropDown types any text, csDropDownList only picks one of Items
// (typing a letter picks the next item starting with it). The button, Alt+Down or F4 drops the
// list down under the box (the box holds the mouse meanwhile): Up/Down move through it,
// Enter or a click takes an item, Esc or a click outside closes it. ItemIndex is the item
// whose text the box shows (-1: none); OnChange fires once for each change of the text.
// Under a window system, in a form that has its window, the dropped list is a popup window of
// its own (ListWindow) over the form, whose input the backend sends to the form as a popup
// menu's; headless it is drawn into the form's surface over the controls below the box.
class TComboBox : public TCustomEdit {
    CCL_PLATFORM_CLASS(TComboBox, TCustomEdit)
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    [[nodiscard]] TComboBoxStyle Style() const noexcept { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    [[nodiscard]] Classes::TStrings* Items() const noexcept { return FItems.get(); }
    void SetItems(Classes::TStrings* value);
    [[nodiscard]] int ItemIndex() const noexcept { return FItemIndex; }
    // -1 clears the text; an index outside the items is ignored.
    void SetItemIndex(int value);
    [[nodiscard]] int DropDownCount() const noexcept { return FDropDownCount; }
    void SetDropDownCount(int value) noexcept { FDropDownCount = value < 1 ? 1 : value; }
    [[nodiscard]] bool Sorted() const noexcept { return FItems->Sorted(); }
    void SetSorted(bool value) { FItems->SetSorted(value); }

    [[nodiscard]] bool DroppedDown() const noexcept { return FDroppedDown; }
    void SetDroppedDown(bool value);
    // The row highlighted in the dropped list, and the first row shown.
    [[nodiscard]] int ListIndex() const noexcept { return FListIndex; }
    [[nodiscard]] int ListTop() const noexcept { return FListTop; }
    // The dropped list in the combo box's coordinates (below the box).
    [[nodiscard]] Windows::TRect ListBounds() const;
    [[nodiscard]] int ButtonWidth() const noexcept { return 17; }
    // The popup window showing the dropped list (0: none, the list is drawn into the form).
    [[nodiscard]] std::uintptr_t ListWindow() const noexcept { return FListWindow; }

    void MouseDown(Controls::TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(Controls::TMouseButton button, TShiftState shift, int x, int y) override;
    bool MouseWheel(TShiftState shift, int delta, int x, int y) override;
    [[nodiscard]] int PosAt(int x, int y) const override;
    [[nodiscard]] Controls::TCursor CursorAt(int x, int y) const override;

    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    void KeyPressed(char key) override;
    void KeyDowned(std::uint16_t& key, TShiftState shift) override;
    void DoExit() override;
    void ScrollToCaret() override;
    void Change() override;

private:
    void TakeListItem(int index);
    void SetListIndex(int index);
    void InvalidateList();
    void OpenListWindow(Forms::TCustomForm* form);
    void CloseListWindow() noexcept;
    std::unique_ptr<Classes::TStringList> FItems;
    TComboBoxStyle FStyle = TComboBoxStyle::csDropDown;
    int FItemIndex = -1;
    int FDropDownCount = 8;
    int FListIndex = -1;
    int FListTop = 0;
    bool FDroppedDown = false;
    bool FSettingIndex = false;
    std::uintptr_t FListWindow = 0;
    void* FListSystem = nullptr;  // the window system that made FListWindow
};

// The combo box whose dropped list shows in `window` (nullptr: none), for a window system's
// backend that paints the list and sends its input.
[[nodiscard]] TComboBox* ComboBoxOfListWindow(std::uintptr_t window) noexcept;

// A container whose children may reach past its bounds: it scrolls them (the wheel, or
// ScrollBy) and shows scroll bars for the sides that overflow.
class TScrollBox : public TWinControl {
    CCL_PLATFORM_CLASS(TScrollBox, TWinControl)
public:
    explicit TScrollBox(TComponent* owner);

    [[nodiscard]] TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value) { FBorderStyle = value; Invalidate(); }
    [[nodiscard]] bool AutoScroll() const noexcept { return FAutoScroll; }
    void SetAutoScroll(bool value) { FAutoScroll = value; }
    // How far the children reach (the furthest right and bottom edge).
    [[nodiscard]] Windows::TPoint Range() const;
    // The size of the view inside the border and the bars shown.
    [[nodiscard]] Windows::TPoint ViewSize() const;
    [[nodiscard]] bool HorzBarShown() const;
    [[nodiscard]] bool VertBarShown() const;
    [[nodiscard]] Windows::TPoint ScrollPos() const noexcept { return {FScrollX, FScrollY}; }
    // Scrolls to (x, y) (kept within the range).
    void SetScrollPos(int x, int y);
    void ScrollBy(int dx, int dy) { SetScrollPos(FScrollX + dx, FScrollY + dy); }
    [[nodiscard]] Windows::TPoint ChildOrigin() const override;
    bool MouseWheel(TShiftState shift, int delta, int x, int y) override;
    [[nodiscard]] int BorderWidth() const noexcept { return FBorderStyle == TBorderStyle::bsSingle ? 2 : 0; }

private:
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    bool FAutoScroll = true;
    int FScrollX = 0;
    int FScrollY = 0;
};

// The keys a form's dialog controls take before its focused control: Enter (the default
// button, or the focused button), Esc (the cancel button), Alt+letter (the control whose
// caption marks that letter: a button clicks, a check box toggles, a label focuses its
// FocusControl), Ctrl+Tab (the next page of the page control holding the focus). True when
// the key was taken. The form calls it through Forms::DialogKeyHook.
bool DialogKey(Forms::TCustomForm& form, std::uint16_t key, TShiftState shift);

}  // namespace Stdctrls
