// Modal forms: ShowModal's nested loop and the input the other forms do not take meanwhile.
#include <algorithm>
#include <vector>

#include "Forms.h"
#include "SysUtils.h"
#include "WinBridge.h"

namespace Forms {

TDialogKeyHook DialogKeyHook = nullptr;

namespace {
// The forms running ShowModal, the innermost last.
std::vector<TCustomForm*>& ModalForms() {
    static std::vector<TCustomForm*> forms;
    return forms;
}
TModalDriver& Driver() {
    static TModalDriver driver;
    return driver;
}
}  // namespace

TModalDriver SetModalDriver(TModalDriver driver) {
    TModalDriver old = std::move(Driver());
    Driver() = std::move(driver);
    return old;
}

bool ModalInputAvailable() noexcept { return Winbridge::WindowSystem() != nullptr || static_cast<bool>(Driver()); }

bool TCustomForm::TakesInput() const noexcept {
    const std::vector<TCustomForm*>& modal = ModalForms();
    return modal.empty() || modal.back() == this;
}

TModalResult TCustomForm::ShowModal() {
    if (FModal || Visible()) throw Sysutils::EInvalidOperation("Cannot make a visible window modal");
    Winbridge::IWindowSystem* ws = Winbridge::WindowSystem();
    if (!ws && !Driver()) throw Sysutils::EInvalidOperation("A modal form needs a window system or a modal driver");
    FModal = true;
    FModalResult = mrNone;
    ModalForms().push_back(this);
    // Whatever happens in the loop, the form stops being modal.
    struct Leave {
        TCustomForm* form;
        ~Leave() {
            auto& modal = ModalForms();
            modal.erase(std::remove(modal.begin(), modal.end(), form), modal.end());
            form->FModal = false;
        }
    } leave{this};
    TComponent* self = this;
    (void)self;
    Show();
    while (FModalResult == mrNone) {
        if (ws) {
            ws->PumpEvents(true);
            if (Application) Application->Idle();
        } else {
            TModalDriver driver = Driver();  // a copy: the driver may replace itself
            if (!driver) {
                FModalResult = mrCancel;
                break;
            }
            driver(*this);
        }
        if (FReleasing) break;
        // A window system closed under the loop: no more input will come.
        if (Winbridge::WindowSystem() != ws) {
            if (FModalResult == mrNone) FModalResult = mrCancel;
            break;
        }
    }
    const TModalResult result = FModalResult == mrNone ? mrCancel : FModalResult;
    Hide();
    return result;
}

}  // namespace Forms
