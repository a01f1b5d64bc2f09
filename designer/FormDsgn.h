// FormDsgn: a form designer for hosts, reporting what happens in it to the designer manager.
#pragma once

#include <memory>
#include <vector>

#include "Classes.h"
#include "Dsgnintf.h"
#include "Forms.h"

namespace Formdsgn {

using Classes::TComponent;
using Classes::TPersistent;
using Dsgnintf::IDesignerSelections;
using Dsgnintf::IFormDesigner;
using Forms::TCustomForm;

// The designer of one root component (usually a form) as a host or a test drives it: it keeps
// the selection, names new components, and reports its events to `Dsnctrl::DsnManager`
// (nothing when there is no manager): DesignerInitialized when made, SelectionChanged when
// the selection changes, ItemsModified on Modified, ItemInserted/ItemDeleted on Notification,
// DesignerClosed once when closed. Freeing the root closes the designer; a freed component
// leaves the selection. The designer does not make itself the manager's active designer:
// the host does (Activate). The root and every component it owns, now or later, carry
// csDesigning while the designer is open (Close takes it away again unless the root had it
// before). The designer adds no methods to the root: CreateMethod answers none.
class TFormDesigner : public TInterfacedObject, public IFormDesigner {
    CCL_CLASS(TFormDesigner, TInterfacedObject, IFormDesigner, Forms::IDesigner)
public:
    // A designer for `form`, which is also its root.
    [[nodiscard]] static IntfPtr<IFormDesigner> Create(TCustomForm* form);
    // A designer for any root; `form` is the form that shows it (may be nullptr).
    [[nodiscard]] static IntfPtr<IFormDesigner> Create(TComponent* root, TCustomForm* form);
    // The object behind a reference that Create made; nullptr for any other designer.
    [[nodiscard]] static TFormDesigner* From(const IntfPtr<IUnknown>& designer);
    ~TFormDesigner() override;

    // Makes this the designer manager's active designer.
    void Activate();
    // Reports DesignerClosed (once), then forgets root, form and selection; a closed designer
    // reports nothing more.
    void Close();
    [[nodiscard]] bool Closed() const noexcept { return FClosed; }
    // How often Modified has been called.
    [[nodiscard]] int ModifiedCount() const noexcept { return FModifiedCount; }
    [[nodiscard]] const std::vector<TPersistent*>& Selection() const noexcept { return FSelection; }

    // IDesigner
    void Modified() override;
    void Notification(TPersistent* anObject, Classes::TOperation operation) override;
    void PaintGrid() override;
    // Raises EComponentError for a name that is not an identifier or that another component
    // of the root (or the root) holds; an empty name passes.
    void ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName) override;
    // The base name without a leading "T", followed by the lowest number from 1 that gives a
    // name no component of the root (nor the root) holds: TMenuItem -> MenuItem1.
    AnsiString UniqueName(const AnsiString& baseName) override;
    TComponent* GetRoot() override { return FRoot; }
    bool GetIsControl() override { return FIsControl; }
    void SetIsControl(bool value) override { FIsControl = value; }
    TCustomForm* GetCustomForm() override { return FForm; }
    void SetCustomForm(TCustomForm* value) override { FForm = value; }

    // IFormDesigner
    // Appends the selection to the list, in order.
    void GetSelections(const IntfPtr<IDesignerSelections>& list) override;
    // The selection becomes exactly the listed objects, in their order (empty entries are
    // left out).
    void SetSelections(const IntfPtr<IDesignerSelections>& list) override;
    void SelectComponent(TPersistent* instance) override;
    // A new component of the class owned by the root, named by UniqueName, placed under
    // `parent` (when it takes one) and, for a control, at the given bounds; it is reported
    // inserted, becomes the selection and the form counts as modified.
    TComponent* CreateComponent(TClass componentClass, TComponent* parent, int left, int top, int width,
                                int height) override;
    TComponent* GetComponent(const AnsiString& name) override;
    AnsiString GetComponentName(TComponent* component) override;
    bool MethodExists(const AnsiString& name) override;
    TCustomForm* GetForm() override { return FForm; }

protected:
    TFormDesigner(TComponent* root, TCustomForm* form);

private:
    void Removed(TComponent* component);
    void SetSelection(std::vector<TPersistent*> selection);
    [[nodiscard]] IntfPtr<IUnknown> Self() { return IntfPtr<IUnknown>(static_cast<IFormDesigner*>(this)); }
    [[nodiscard]] bool NameTaken(const AnsiString& name, const TComponent* self) const;

    TComponent* FRoot;
    TCustomForm* FForm;
    std::vector<TPersistent*> FSelection;
    // Tells Removed when the root or a selected component is freed.
    Classes::TComponentWatch FWatch{[this](TComponent* c) { Removed(c); }};
    int FModifiedCount = 0;
    bool FIsControl = false;
    bool FClosed = false;
    bool FRootFreeing = false;
    bool FMadeDesigning = false;  // the root was not being designed before this designer
};

}  // namespace Formdsgn
