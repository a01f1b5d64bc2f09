// The --edit-menu demo: the menu designer opened on a menu of a form file, a scripted edit.
#pragma once

#include <string>

#include "System.h"

namespace vostel_host {

// Reads the text form `formFile`, opens the menu designer on its menu `menuName` through the
// menu's component editor, carries out a short edit as a person would (new items, a
// separator, a submenu, a cut and a paste), prints both views before and after, and writes
// the edited form as text to `outFile` (standard output when empty). With `windowPng`, also
// writes a picture of the menu designer window as the edit leaves it (before it is closed).
// Files are written whole or not at all; a file to write that is the form's own is refused
// before anything is read. Returns the exit code.
int RunEditMenu(const std::string& formFile, const std::string& menuName, const std::string& outFile,
                const std::string& windowPng = {});

// With --window: the same menu designer on screen for a person (the tool bar, the tree and
// list, the popup menu and the keys work; Ctrl+X, Ctrl+C, Ctrl+V and Del are the host's edit
// commands, reaching the window's GetEditState/EditAction, Ins its New Item). Closing the
// window writes the edited form to `outFile`, or back to `formFile` with `save`, else to
// standard output. With `windowPng`, the paint routines' picture of the window's client area
// as it is when the close is asked for (what the screen showed then). Exit code 1 when no
// display can be opened. EditMenuWindow.cpp.
int RunEditMenuWindow(const std::string& formFile, const std::string& menuName, const std::string& outFile, bool save,
                      const std::string& windowPng = {});

// The whole file; Sysutils::Exception when it cannot be read.
std::string ReadFile(const std::string& name);
// The class named in a text form's first line ("object Name: TClass"); TForm when none.
AnsiString RootClassName(const std::string& text);

}  // namespace vostel_host
