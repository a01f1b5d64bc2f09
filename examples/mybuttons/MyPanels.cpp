// MyPanels.cpp: unit MyPanels, a panel on a page with a Cyrillic name.
#include "Classes.h"
#include "Controls.h"
#include "Modules.h"
#include "SysUtils.h"

namespace Mybuttons {

class TMyPanel : public Controls::TWinControl {
    CCL_CLASS(TMyPanel, Controls::TWinControl)
public:
    explicit TMyPanel(Classes::TComponent* owner) : TWinControl(owner) {}
};

// Texts of the platform are Windows-1251: "..."_ansi converts the UTF-8 of this source while
// compiling (a character the code page lacks is a compile error).
CCL_REGISTER_PROC(MyPanels) {
    Classes::RegisterComponents("Панели"_ansi, {TMyPanel::StaticClass()});
}

// Run when the package is loaded and when it is unloaded.
CCL_INITIALIZATION(MyPanels) {}
CCL_FINALIZATION(MyPanels) {}

}  // namespace Mybuttons
