// Dialogs: the platform's message box as a modal form.
#pragma once

#include "Forms.h"
#include "Windows.h"

namespace Dialogs {

// The message box on screen: `text` (its lines one under another) above the buttons of `type`
// (MB_OK, MB_OKCANCEL, MB_YESNO), shown modally; gives IDOK, IDCANCEL, IDYES or IDNO. OK is
// the default button (Yes for MB_YESNO); Esc and the close box answer Cancel (OK for MB_OK, No
// for MB_YESNO). Windows::MessageBoxA uses it when the host installs no handler and forms can be
// shown modally (a window system, or a modal driver); 0 where they cannot.
int MessageBoxForm(const AnsiString& text, const AnsiString& caption, Windows::UINT type);
// The box's form while MessageBoxForm runs (nullptr otherwise), for drivers and tests.
[[nodiscard]] Forms::TCustomForm* ShownMessageBox() noexcept;

}  // namespace Dialogs
