/*
 * Lets the user edit a string list property in a modal memo dialog and writes the confirmed lines
 * back to the edited objects. TStringListProperty::Edit picks the dialog, gives it a private copy
 * of the first object's lines and copies them back only when the dialog answers true, so a
 * cancelled edit changes nothing. StringListDialog builds its form in code, and ShownDialog points
 * to that form while it runs.
 */
#include "Stredit.h"

#include <memory>
#include <string>

#include "StdCtrls.h"

namespace Stredit {

using Dsgnintf::TPropertyAttribute;

TEditStringsProc EditStringsProc = nullptr;

namespace {
// Borrowed: the form belongs to the unique_ptr in StringListDialog, which sets this just before
// showing it.
Forms::TCustomForm* ShownDialog = nullptr;
AnsiString LineCount(int n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }
}  // namespace

Forms::TCustomForm* ShownStringListDialog() noexcept { return ShownDialog; }

bool StringListDialog(const AnsiString& caption, Classes::TStrings* lines) {
    auto* form = new Forms::TForm(Forms::Application);
    const std::unique_ptr<Forms::TForm> owned(form);
    form->SetName("StrEditDlg");
    form->SetCaption("String list editor - " + caption);
    form->SetBorderStyle(Forms::TFormBorderStyle::bsDialog);
    form->SetPosition(Forms::TPosition::poScreenCenter);
    // A client area of 420 x 269 (8 pixels around the controls) inside the window's frame:
    // a 4-pixel edge around it and an 18-pixel caption bar with its line.
    form->SetBounds(0, 0, 420 + 8, 269 + 8 + 18 + 1);
    form->SetColor(Graphics::clBtnFace);
    auto* count = new Stdctrls::TLabel(form);
    count->SetParent(form);
    count->SetBounds(8, 8, 100, 13);
    auto* memo = new Stdctrls::TMemo(form);
    memo->SetName("Memo");
    memo->SetParent(form);
    memo->SetBounds(8, 26, 404, 200);
    memo->SetScrollBars(Stdctrls::TScrollStyle::ssBoth);
    memo->SetWordWrap(false);
    // Filled before OnChange is attached, so the first count is set by hand on the next line.
    memo->Lines()->Assign(lines);
    count->SetCaption(LineCount(memo->Lines()->Count()));
    memo->OnChange = [count, memo](TObject*) { count->SetCaption(LineCount(memo->Lines()->Count())); };
    // Ctrl+Enter confirms from inside the memo, where Enter starts a new line.
    auto* ok = new Stdctrls::TButton(form);
    memo->OnKeyDown = [ok](TObject*, std::uint16_t& key, Controls::TShiftState shift) {
        if (key == Windows::VK_RETURN && shift.Contains(Controls::TShiftStateFlag::ssCtrl)) {
            // Zeroing the key marks it as handled, so the memo does not also act on it; the click
            // then closes the form through the button's modal result.
            key = 0;
            ok->Click();
        }
    };
    ok->SetName("OKButton");
    ok->SetParent(form);
    ok->SetBounds(256, 236, 75, 25);
    ok->SetCaption("OK");
    ok->SetDefault(true);
    ok->SetModalResult(Forms::mrOk);
    auto* cancel = new Stdctrls::TButton(form);
    cancel->SetName("CancelButton");
    cancel->SetParent(form);
    cancel->SetBounds(337, 236, 75, 25);
    cancel->SetCaption("Cancel");
    cancel->SetCancel(true);
    cancel->SetModalResult(Forms::mrCancel);
    // Focus waits for OnShow because a control cannot take it before its form is visible.
    form->OnShow = [memo](TObject*) { memo->SetFocus(); };
    ShownDialog = form;
    // Declared after `owned` and so destroyed before it: ShownDialog is cleared before the form is
    // freed, also when ShowModal throws.
    struct Done {
        ~Done() { ShownDialog = nullptr; }
    } done;
    if (form->ShowModal() != Forms::mrOk) return false;
    lines->Assign(memo->Lines());
    return true;
}

void TStringListProperty::Edit() {
    auto* lines = System::DynCast<Classes::TStrings>(GetObjValue());
    // The host's dialog comes first; the built-in one steps in only where a modal form can be
    // shown.
    TEditStringsProc dialog = EditStringsProc;
    if (!dialog && Forms::ModalInputAvailable()) dialog = &StringListDialog;
    if (!lines || !dialog) return;
    Classes::TStringList copy;
    copy.Assign(lines);
    AnsiString caption = GetName();
    // For a component Memo1 and its property Lines the caption is "Memo1.Lines"; without a
    // component name it is just "Lines".
    if (auto* c = System::DynCast<Classes::TComponent>(GetComponent(0)); c && !c->Name().empty())
        caption = c->Name() + "." + caption;
    if (!dialog(caption, &copy)) return;
    for (int i = 0; i < PropCount(); ++i)
        if (auto* target = System::DynCast<Classes::TStrings>(GetObjValueAt(i))) target->Assign(&copy);
    Modified();
}

Dsgnintf::TPropertyAttributes TStringListProperty::GetAttributes() {
    // paMultiSelect keeps the property available for several selected objects, which the loop in
    // Edit serves.
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paDialog, TPropertyAttribute::paReadOnly};
}

// The records of the classes Stredit.h declares: made here, though the host package that
// includes the header inlines their code.
CCL_DEFINE_CLASS(TStringListProperty);

}  // namespace Stredit
