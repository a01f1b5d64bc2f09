// MyButtons.cpp: unit MyButtons, a button on the Samples page.
#include "Captions.h"
#include "Classes.h"
#include "Controls.h"
#include "Modules.h"

namespace Mybuttons {

class TMyButton : public Controls::TWinControl {
    CCL_CLASS(TMyButton, Controls::TWinControl)
public:
    explicit TMyButton(Classes::TComponent* owner) : TWinControl(owner), FCaption(DefaultCaption(ClassName())) {}
    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }

private:
    AnsiString FCaption;
};

// Exported as "@Mybuttons@Register$qqrv"; the host calls it when it loads the package.
CCL_REGISTER_PROC(MyButtons) {
    Classes::RegisterComponents("Samples", {TMyButton::StaticClass()});
}

}  // namespace Mybuttons
