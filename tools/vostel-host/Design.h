// The --design command: the design workspace on screen.
#pragma once

#include <string>

namespace vostel_host {

// Opens the design workspace (palette, form window, object inspector) on screen through the
// SDL2 window system, on `formFile` (a text or binary form file; a name that does not exist
// yet starts a new form that Save writes there; empty: a new form), and runs the event loop
// until the workspace is closed. Exit code 1 when no display can be opened or the form cannot
// be read. With `pictures`, the paint routines' picture of each window's client area as it is
// when the close is asked for (palette.png: the main window, form.png, inspector.png) goes into
// that folder. Design.cpp.
int RunDesign(const std::string& formFile, const std::string& pictures = {});

}  // namespace vostel_host
