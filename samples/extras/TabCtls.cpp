/*
 * Puts the page control on the palette and registers its sheets without an icon.
 */
#include "TabCtls.h"

#include "Modules.h"

namespace Tabctls {

CCL_REGISTER_PROC(TabCtls) {
    Classes::RegisterComponents("Дополнительно"_ansi, {Comctrls::TPageControl::StaticClass()});
    Classes::RegisterNoIcon({Comctrls::TTabSheet::StaticClass()});
}

}  // namespace Tabctls
