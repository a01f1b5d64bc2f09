// The --design command: the design workspace on screen.
#pragma once

#include <string>

namespace vostel_host {

// Opens the design workspace (palette, form window, object inspector) on screen through the
// SDL2 window system, on `formFile` (a text or binary form file; a name that does not exist
// yet starts a new form that Save writes there; empty: a new form), and runs the event loop
// until the workspace is closed. Exit code 1 when no display can be opened or the form cannot
// be read. Design.cpp.
int RunDesign(const std::string& formFile);

}  // namespace vostel_host
