#include "StdCtls.h"

#include <cctype>

#include "Classes.h"
#include "Modules.h"

namespace Stdctls {

void TLabel::SetFocusControl(TWinControl* value) {
    if (value == FFocusControl) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value) value->FreeNotification(this);
}

void TLabel::Notification(TComponent* c, Classes::TOperation op) {
    TControl::Notification(c, op);
    if (op == Classes::TOperation::opRemove && c == FFocusControl) FFocusControl = nullptr;
}

void TEdit::SetText(const AnsiString& value) {
    AnsiString text = FMaxLength > 0 && static_cast<int>(value.size()) > FMaxLength ? value.substr(0, FMaxLength) : value;
    if (text == FText) return;
    FText = std::move(text);
    Change();
}

void TEdit::SetMaxLength(int value) {
    FMaxLength = value < 0 ? 0 : value;
    if (FMaxLength > 0 && static_cast<int>(FText.size()) > FMaxLength) SetText(FText);
}

AnsiString TEdit::DisplayText() const {
    return FPasswordChar ? AnsiString(FText.size(), FPasswordChar) : FText;
}

void TEdit::KeyPress(char key) {
    if (FReadOnly) return;
    if (key == '\b') {
        if (!FText.empty()) SetText(FText.substr(0, FText.size() - 1));
        return;
    }
    if (FMaxLength > 0 && static_cast<int>(FText.size()) >= FMaxLength) return;
    SetText(FText + key);
}

namespace {
bool MaskAccepts(char mask, char c) {
    const auto u = static_cast<unsigned char>(c);
    switch (mask) {
        case '0': return std::isdigit(u) != 0;
        case 'L': return std::isalpha(u) != 0;
        case 'A': return std::isalnum(u) != 0;
        default: return c == mask;
    }
}
bool IsLiteral(char mask) { return mask != '0' && mask != 'L' && mask != 'A'; }
}  // namespace

void TMaskEdit::SetEditMask(const AnsiString& value) {
    FEditMask = value;
    SetText(Text());
}

void TMaskEdit::SetText(const AnsiString& value) {
    if (FEditMask.empty()) {
        TEdit::SetText(value);
        return;
    }
    // Walk mask and input together; a literal of the mask is put in when the input skips it.
    // Literals put in ahead of input that then does not fit are taken out again.
    AnsiString out;
    std::size_t accepted = 0;
    std::size_t in = 0;
    for (std::size_t m = 0; m < FEditMask.size() && in < value.size(); ++m) {
        const char mc = FEditMask[m];
        if (MaskAccepts(mc, value[in])) {
            out += value[in++];
            accepted = out.size();
        } else if (IsLiteral(mc)) {
            out += mc;
        } else {
            break;
        }
    }
    out.resize(accepted);
    TEdit::SetText(out);
}

bool TMaskEdit::IsComplete() const {
    if (Text().size() != FEditMask.size()) return false;
    for (std::size_t i = 0; i < FEditMask.size(); ++i)
        if (!MaskAccepts(FEditMask[i], Text()[i])) return false;
    return true;
}

void TButton::Click() {
    if (FEnabled) OnClick(this);
}

void TCheckBox::SetAllowGrayed(bool value) {
    FAllowGrayed = value;
    if (!value && FState == TCheckBoxState::cbGrayed) SetState(TCheckBoxState::cbUnchecked);
}

void TCheckBox::SetState(TCheckBoxState value) {
    if (value == TCheckBoxState::cbGrayed && !FAllowGrayed)
        throw Sysutils::EInvalidOperation("A check box can only be grayed when AllowGrayed is set");
    if (value == FState) return;
    FState = value;
    OnClick(this);
}

void TCheckBox::Toggle() {
    switch (FState) {
        case TCheckBoxState::cbUnchecked: SetState(TCheckBoxState::cbChecked); break;
        case TCheckBoxState::cbChecked:
            SetState(FAllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked);
            break;
        case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbUnchecked); break;
    }
}

CCL_REGISTER_PROC(StdCtls) {
    Classes::RegisterComponents("Standard", {TLabel::StaticClass(), TEdit::StaticClass(), TMaskEdit::StaticClass(),
                                             TButton::StaticClass(), TCheckBox::StaticClass()});
}

}  // namespace Stdctls
