// Dialogs: the platform's message box as a modal form.
#pragma once

#include "Forms.h"
#include "Windows.h"

namespace Dialogs {

// The message box on screen: `text` (its lines one under another) above the buttons of `type`
// (MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL), shown modally; gives IDOK, IDCANCEL, IDYES or
// IDNO. OK is the default button (Yes for MB_YESNO and MB_YESNOCANCEL); Esc and the close box
// answer Cancel (OK for MB_OK, No for MB_YESNO). Windows::MessageBoxA uses it when the host installs no handler and forms can be
// shown modally (a window system, or a modal driver); 0 where they cannot.
int MessageBoxForm(const AnsiString& text, const AnsiString& caption, Windows::UINT type);
// The box's form while MessageBoxForm runs (nullptr otherwise), for drivers and tests.
[[nodiscard]] Forms::TCustomForm* ShownMessageBox() noexcept;

}  // namespace Dialogs

namespace Dialogs {

// What a file dialog starts with and gives back.
struct TFileDialogOptions {
    AnsiString Title;
    // In: the folder shown (a file's folder, the file's name in the path box); out: the file
    // chosen, its whole path.
    AnsiString FileName;
    // Pairs "text|masks" joined by '|', masks by ';': "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*".
    AnsiString Filter;
    int FilterIndex = 1;  // 1-based, as chosen when the dialog closes
};

// The platform's file dialogs, shown modally: the folder's subfolders ("name/", "../" above)
// and its files that match the chosen filter, a path box (a name in the folder, or a path) and
// the filter's list. A click on a file puts its name into the path box; OK (or Enter) on a
// folder, or a path naming one, opens it. Open takes an existing file only; Save asks (the
// message box, Yes/No) before it names a file that exists. True with `o.FileName` set when a
// file was chosen, false on Cancel, Esc or the close box.
bool OpenFileDialog(TFileDialogOptions& o);
bool SaveFileDialog(TFileDialogOptions& o);
// The dialog's form while one runs (nullptr otherwise), for drivers and tests.
[[nodiscard]] Forms::TCustomForm* ShownFileDialog() noexcept;

}  // namespace Dialogs
