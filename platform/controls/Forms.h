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
    CCL_IID("{04AA5D7A-B0D6-4B1D-AC0D-30A10DECF9BF}");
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
    CCL_CLASS(TCustomForm, Controls::TWinControl)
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
    CCL_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// The application object: the owner of the program's windows.
class TApplication : public TComponent {
    CCL_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* owner);

    // The application's window handle; a host with a native window of its own sets it.
    [[nodiscard]] Windows::HWND Handle() const noexcept { return FHandle; }
    void SetHandle(Windows::HWND value) noexcept { FHandle = value; }
    // The full path and file name of the running executable.
    [[nodiscard]] AnsiString GetExeName() const;

private:
    Windows::HWND FHandle;
};

// The screen the application runs on; a headless host tells it its size.
class TScreen : public TComponent {
    CCL_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}

    [[nodiscard]] std::int32_t GetWidth() const noexcept { return FWidth; }
    void SetWidth(std::int32_t value) noexcept { FWidth = value; }
    [[nodiscard]] std::int32_t GetHeight() const noexcept { return FHeight; }
    void SetHeight(std::int32_t value) noexcept { FHeight = value; }

private:
    std::int32_t FWidth = 1024;
    std::int32_t FHeight = 768;
};

// Created when the platform is loaded and freed when it is unloaded.
extern TApplication* Application;
extern TScreen* Screen;

}  // namespace Forms
