// Controls: the base classes of visual controls (the controls layer builds on these).
#pragma once

#include <vector>

#include "Classes.h"

namespace Controls {

using Classes::TComponent;

class TWinControl;

class TControl : public TComponent {
    // Gives the class its runtime record, with TComponent named as its parent class.
    VCL_CLASS(TControl, TComponent)
public:
    // The owner goes to TComponent; the parent is a separate link that starts as nullptr and is
    // not set here.
    explicit TControl(TComponent* owner) : TComponent(owner) {}
    ~TControl() override;

    [[nodiscard]] TWinControl* Parent() const noexcept { return FParent; }
    // Moves the control into another parent's list of child controls (nullptr: none).
    virtual void SetParent(TWinControl* parent);

    [[nodiscard]] TComponent* GetParentComponent() const override;
    // True even while FParent is nullptr, so a caller must still test Parent() before using it.
    [[nodiscard]] bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* value) override;
    void BeforeDestruction() override;

private:
    TWinControl* FParent = nullptr;
    friend class TWinControl;
};

class TWinControl : public TControl {
    VCL_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner) : TControl(owner) {}
    ~TWinControl() override;

    [[nodiscard]] int ControlCount() const noexcept { return static_cast<int>(FControls.size()); }
    [[nodiscard]] TControl* Controls(int index) const;
    [[nodiscard]] bool ContainsControl(const TControl* c) const;
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    // For a form, TCustomForm::GetChildren calls this after TComponent's version, so a component
    // handed out by both would reach proc twice.
    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override;
    void BeforeDestruction() override;

private:
    // Plain pointers: destroying the vector by itself frees no control.
    std::vector<TControl*> FControls;
};

}  // namespace Controls
