// The --edit-menu demo: the menu designer opened on a menu of a form file, a scripted edit.
#pragma once

#include <string>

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

}  // namespace vostel_host
