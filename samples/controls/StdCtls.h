// StdCtls: the standard controls of the sample palette - label, edit, masked edit, button,
// check box.
#pragma once

#include "Controls.h"

namespace Stdctls {

using Classes::TComponent;
using Classes::TNotifyEvent;
using Controls::TControl;
using Controls::TWinControl;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// A caption that names another control; the label forgets the control when it is freed.
class TLabel : public TControl {
    CCL_CLASS(TLabel, TControl)
public:
    explicit TLabel(TComponent* owner) : TControl(owner) {}

    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }
    void SetCaption(const AnsiString& value) { FCaption = value; }
    [[nodiscard]] TAlignment Alignment() const noexcept { return FAlignment; }
    void SetAlignment(TAlignment value) noexcept { FAlignment = value; }
    [[nodiscard]] bool AutoSize() const noexcept { return FAutoSize; }
    void SetAutoSize(bool value) noexcept { FAutoSize = value; }
    [[nodiscard]] TWinControl* FocusControl() const noexcept { return FFocusControl; }
    void SetFocusControl(TWinControl* value);

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;

private:
    AnsiString FCaption;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FAutoSize = true;
    TWinControl* FFocusControl = nullptr;
};

// A one-line text box. OnChange fires whenever Text really changes.
class TEdit : public TWinControl {
    CCL_CLASS(TEdit, TWinControl)
public:
    explicit TEdit(TComponent* owner) : TWinControl(owner) {}

    [[nodiscard]] const AnsiString& Text() const noexcept { return FText; }
    // Cut to MaxLength when that is set.
    virtual void SetText(const AnsiString& value);
    [[nodiscard]] int MaxLength() const noexcept { return FMaxLength; }
    // 0 means no limit; a shorter limit cuts the text at once.
    void SetMaxLength(int value);
    [[nodiscard]] bool ReadOnly() const noexcept { return FReadOnly; }
    void SetReadOnly(bool value) noexcept { FReadOnly = value; }
    [[nodiscard]] char PasswordChar() const noexcept { return FPasswordChar; }
    void SetPasswordChar(char value) noexcept { FPasswordChar = value; }
    // What the box shows: the text, or one PasswordChar per character.
    [[nodiscard]] AnsiString DisplayText() const;

    // Typing: appends to the text unless the box is read-only or full.
    void KeyPress(char key);
    void Clear() { SetText(AnsiString()); }

    TNotifyEvent OnChange;

protected:
    virtual void Change() { OnChange(this); }

private:
    AnsiString FText;
    int FMaxLength = 0;
    bool FReadOnly = false;
    char FPasswordChar = 0;
};

// An edit whose text follows a mask: '0' a digit, 'L' a letter, 'A' a letter or digit, any
// other character itself. Typing skips over the mask's literals. It has no palette bitmap of
// its own: the palette shows that of TEdit.
class TMaskEdit : public TEdit {
    CCL_CLASS(TMaskEdit, TEdit)
public:
    explicit TMaskEdit(TComponent* owner) : TEdit(owner) {}

    [[nodiscard]] const AnsiString& EditMask() const noexcept { return FEditMask; }
    void SetEditMask(const AnsiString& value);
    // The text fills the whole mask.
    [[nodiscard]] bool IsComplete() const;
    // Accepts the text only as far as it matches the mask; the rest is dropped.
    void SetText(const AnsiString& value) override;

private:
    AnsiString FEditMask;
};

enum class TModalResult { mrNone, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo };

class TButton : public TWinControl {
    CCL_CLASS(TButton, TWinControl)
public:
    explicit TButton(TComponent* owner) : TWinControl(owner) {}

    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }
    void SetCaption(const AnsiString& value) { FCaption = value; }
    [[nodiscard]] bool Default() const noexcept { return FDefault; }
    void SetDefault(bool value) noexcept { FDefault = value; }
    [[nodiscard]] bool Cancel() const noexcept { return FCancel; }
    void SetCancel(bool value) noexcept { FCancel = value; }
    [[nodiscard]] TModalResult ModalResult() const noexcept { return FModalResult; }
    void SetModalResult(TModalResult value) noexcept { FModalResult = value; }
    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool value) noexcept { FEnabled = value; }

    // A press: OnClick runs when the button is enabled.
    void Click();

    TNotifyEvent OnClick;

private:
    AnsiString FCaption;
    bool FDefault = false;
    bool FCancel = false;
    bool FEnabled = true;
    TModalResult FModalResult = TModalResult::mrNone;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TWinControl {
    CCL_CLASS(TCheckBox, TWinControl)
public:
    explicit TCheckBox(TComponent* owner) : TWinControl(owner) {}

    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }
    void SetCaption(const AnsiString& value) { FCaption = value; }
    [[nodiscard]] bool AllowGrayed() const noexcept { return FAllowGrayed; }
    // Turning it off turns a grayed box unchecked.
    void SetAllowGrayed(bool value);
    [[nodiscard]] TCheckBoxState State() const noexcept { return FState; }
    // EInvalidOperation for cbGrayed when AllowGrayed is off. OnClick fires on a change.
    void SetState(TCheckBoxState value);
    [[nodiscard]] bool Checked() const noexcept { return FState == TCheckBoxState::cbChecked; }
    void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    // A click: unchecked -> checked -> grayed (when allowed) -> unchecked.
    void Toggle();

    TNotifyEvent OnClick;

private:
    AnsiString FCaption;
    bool FAllowGrayed = false;
    TCheckBoxState FState = TCheckBoxState::cbUnchecked;
};

}  // namespace Stdctls
