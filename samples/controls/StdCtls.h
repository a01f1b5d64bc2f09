// StdCtls: the standard controls of the sample palette. Label, edit, button and check box are
// the platform's own (Stdctrls), registered on the Standard page; the masked edit is this
// package's, an edit whose text follows a mask.
#pragma once

#include "StdCtrls.h"

namespace Stdctls {

using Classes::TComponent;

// An edit whose text follows a mask: '0' a digit, 'L' a letter, 'A' a letter or digit, any
// other character itself. Typing skips over the mask's literals. It has no palette bitmap of
// its own: the palette shows that of TEdit.
class TMaskEdit : public Stdctrls::TEdit {
    CCL_CLASS(TMaskEdit, Stdctrls::TEdit)
public:
    explicit TMaskEdit(TComponent* owner) : Stdctrls::TEdit(owner) {}

    [[nodiscard]] const AnsiString& EditMask() const noexcept { return FEditMask; }
    void SetEditMask(const AnsiString& value);
    // The text fills the whole mask.
    [[nodiscard]] bool IsComplete() const;

protected:
    // Accepts the text only as far as it matches the mask; the rest is dropped.
    void StoreText(const AnsiString& value) override;

private:
    AnsiString FEditMask;
};

}  // namespace Stdctls
