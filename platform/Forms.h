// Forms: forms and the designer interface a form holds while it is designed.
#pragma once

#include "Classes.h"
#include "Controls.h"
#include "Windows.h"

namespace Forms {

using Classes::TComponent;
using Classes::TPersistent;

class TCustomForm;

// The designer of a form, as the form sees it.
struct IDesigner : IUnknown {
    VCL_IID("{04AA5D7A-B0D6-4B1D-AC0D-30A10DECF9BF}");
    virtual void Modified() = 0;
    virtual void Notification(TPersistent* anObject, Classes::TOperation operation) = 0;
    virtual void PaintGrid() = 0;
    virtual void ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName) = 0;
    virtual AnsiString UniqueName(const AnsiString& baseName) = 0;
    virtual TComponent* GetRoot() = 0;
    virtual bool GetIsControl() = 0;
    virtual void SetIsControl(bool value) = 0;
    virtual TCustomForm* GetCustomForm() = 0;
    virtual void SetCustomForm(TCustomForm* value) = 0;
};

class TCustomForm : public Controls::TWinControl {
    VCL_CLASS(TCustomForm, Controls::TWinControl)
public:
    explicit TCustomForm(TComponent* owner) : TWinControl(owner) {}

    [[nodiscard]] const IntfPtr<IDesigner>& Designer() const noexcept { return FDesigner; }
    void SetDesigner(const IntfPtr<IDesigner>& d) { FDesigner = d; }

    // A form streams its components without a parent (menus, actions) first, then its controls.
    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override {
        TComponent::GetChildren(proc, root);
        TWinControl::GetChildren(proc, root);
    }

private:
    IntfPtr<IDesigner> FDesigner;
};

class TForm : public TCustomForm {
    VCL_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

}  // namespace Forms
