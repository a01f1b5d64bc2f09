// A package whose form names its own component class: read once the package links.
#include "Classes.h"
#include "Modules.h"
#include "TypInfo.h"

namespace Dials {

class TDialPanel : public Classes::TComponent {
    CCL_CLASS(TDialPanel, Classes::TComponent)
public:
    explicit TDialPanel(Classes::TComponent* owner) : TComponent(owner) {}
    int Needle = 0;
};

CCL_PUBLISHED(TDialPanel) { Property("Needle", &TDialPanel::Needle, &TDialPanel::Needle, 0); }

}  // namespace Dials

CCL_REGISTER_PROC(Dials) { Classes::RegisterComponents("Dials", {Dials::TDialPanel::StaticClass()}); }
