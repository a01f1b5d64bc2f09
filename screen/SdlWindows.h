// SdlWindows: the window system of the platform's forms on SDL2 (library cclsdl).
#pragma once

#include <memory>

#include "WinBridge.h"

namespace Sdlwin {

// Starts SDL's video and gives the window system that makes every shown form a window and
// every open popup menu a popup window, paints them through the paint library and feeds
// SDL's events into the forms. Sysutils::Exception with SDL's reason when there is no display.
// Install it with Winbridge::SetWindowSystem; uninstall it before it is destroyed.
[[nodiscard]] std::unique_ptr<Winbridge::IWindowSystem> CreateWindowSystem();

}  // namespace Sdlwin
