// Dsgnwnds: the base of design windows, tool forms that follow a form designer's events.
#pragma once

#include <vector>

#include "Classes.h"
#include "Dsgnintf.h"
#include "Forms.h"
#include "Libintf.h"

namespace Dsgnwnds {

using Classes::TComponent;
using Dsgnintf::IDesignerSelections;
using Dsgnintf::IFormDesigner;
using Dsgnintf::IPersistent;
using Dsgnintf::TDesignerSelectionList;
using Dsgnintf::TEditAction;
using Dsgnintf::TEditState;

// A form that works on a designed form through its form designer (`Designer`) and hears the
// designer events as an IDesignerNotify client of the component library. It registers
// itself through `Libintf::CompLib->RegisterDesignWindow` when it is constructed and
// unregisters through the same service when it is destroyed, so a hidden window still hears
// that its designed form closed. Without a component-library service it hears nothing.
class TDesignWindow : public Forms::TForm, public Dsgnintf::IDesignerNotify {
    CCL_PLATFORM_CLASS(TDesignWindow, Forms::TForm, Dsgnintf::IDesignerNotify)
public:
    explicit TDesignWindow(TComponent* owner);
    ~TDesignWindow() override;
    void BeforeDestruction() override;

    // The form designer the window works through: a counted reference. It hides the form's
    // own designer (the one a form has while it is itself designed), which stays reachable
    // through TCustomForm.
    [[nodiscard]] const IntfPtr<IFormDesigner>& Designer() const noexcept { return FDesigner; }
    void SetDesigner(const IntfPtr<IFormDesigner>& designer) { FDesigner = designer; }

    // The ten operations a design window may override, in this order.
    // A name for a new component: the designer's unique name for the component's class
    // (empty without a designer).
    virtual AnsiString UniqueName(TComponent* component);
    // Which of the host's edit commands the window can carry out now; the base: none.
    virtual TEditState GetEditState();
    // Carries out a host edit command; the base does nothing.
    virtual void EditAction(TEditAction action);
    // The designer events, mapped: ItemDeleted, ItemInserted, SelectionChanged, ItemsModified
    // and DesignerClosed (with the closed designer's form). The base does nothing with them.
    virtual void ComponentDeleted(const IntfPtr<IPersistent>& item);
    virtual void ComponentInserted(const IntfPtr<IPersistent>& item);
    virtual void SelectionChanged(TDesignerSelectionList* selection);
    virtual void FormClosed(Forms::TCustomForm* form);
    virtual void FormModified();
    // The host steps its design windows out of the way (a modal run, its main window
    // minimised) and brings them back: the base hides a visible window and shows again the
    // one it hid.
    virtual void WindowHide();
    virtual void WindowShow();

    // The clipboard's components, in the platform's component format.
    [[nodiscard]] bool ClipboardComponents() const;
    // Puts the selected components on the clipboard, as seen from `root` (the component that
    // owns them). Objects that are not components, and components whose parent chain holds
    // another selected one (they go inside it), are not written on their own. An empty
    // selection leaves the clipboard as it was. Without a root, the first one's owner is it.
    void CopyComponents(TComponent* root, TDesignerSelectionList* selection);
    // Creates the clipboard's components with `owner` under `parent` (a pasted menu item joins
    // a parent menu item) and adds each top-level one to `selection`, in clipboard order. A name
    // taken in the owner is replaced by `UniqueName`, or by the first free one of its stem when
    // the designer gives none that is free. Broken data creates nothing (EReadError); without
    // an owner nothing is pasted.
    void PasteComponents(TComponent* owner, TComponent* parent, TDesignerSelectionList* selection);

    // Whether the window is a client of the designer manager now.
    [[nodiscard]] bool IsRegistered() const noexcept { return static_cast<bool>(FRegisteredWith); }

    // IDesignerNotify: what the designer manager calls.
    void ItemDeleted(const IntfPtr<IPersistent>& item) override;
    void ItemInserted(const IntfPtr<IPersistent>& item) override;
    void ItemsModified(const IntfPtr<IUnknown>& designer) override;
    void SelectionChanged(const IntfPtr<IDesignerSelections>& selection) override;
    void DesignerInitialized(const IntfPtr<IUnknown>& designer) override;
    void DesignerClosed(const IntfPtr<IUnknown>& designer) override;

private:
    void Unregister() noexcept;

    IntfPtr<IFormDesigner> FDesigner;
    // The service the window registered with: it unregisters there even if the global has
    // been replaced since.
    IntfPtr<Libintf::ICompLibService> FRegisteredWith;
    bool FHiddenByHost = false;
};

// The form a designer edits, from any of its interfaces: IFormDesigner.GetForm, else
// IDesigner.GetCustomForm; nullptr for anything else.
[[nodiscard]] Forms::TCustomForm* FormOfDesigner(const IntfPtr<IUnknown>& designer);

}  // namespace Dsgnwnds
