// The standard property and component editors registered at start-up as host.
#pragma once

namespace Libreg {

// The last step of start-up as host: the platform's general editors, the companion
// package's collection, string-list, picture and graphic editors, the menu editors and the
// no-icon registration of menu items, in this order. Never called inside the IDE.
void RegisterStandardEditors();

}  // namespace Libreg
