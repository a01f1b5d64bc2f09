/*
 * Runs the design session of one root component: it holds the selection, creates and names
 * components, and passes what happens to the clients of DsnManager. Selection changes made through
 * the designer go through SetSelection, which keeps FWatch in step and reports the new list. A
 * session starts in Create and ends in Close, after which the root is gone and the operations that
 * need it do nothing. DsnManager exists only while its unit is running, so it is tested before
 * use.
 */
#include "FormDsgn.h"

#include <algorithm>

#include "Controls.h"
#include "DsnCtrl.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace Formdsgn {

using Dsgnintf::TDesignerSelectionList;
using Dsnctrl::DsnManager;

TFormDesigner::TFormDesigner(TComponent* root, TCustomForm* form)
    : FRoot(root), FForm(form) {
    if (!FRoot) return;
    FWatch.Watch(FRoot);
    // The root and what it owns are being designed; what it comes to own later (created here
    // or read into it) inherits the state from it.
    FMadeDesigning = !FRoot->ComponentState().Contains(Classes::TComponentStateFlag::csDesigning);
    // FMadeDesigning has to be read before this call; afterwards csDesigning would be set in any
    // case and Close could not tell whether to take it back.
    FRoot->SetDesigning(true);
}

TFormDesigner::~TFormDesigner() = default;

IntfPtr<IFormDesigner> TFormDesigner::Create(TCustomForm* form) { return Create(form, form); }

IntfPtr<IFormDesigner> TFormDesigner::Create(TComponent* root, TCustomForm* form) {
    // Counted before anything is reported: a client may take and drop references.
    IntfPtr<IFormDesigner> designer(new TFormDesigner(root, form));
    if (DsnManager) DsnManager->DesignerInitialized(IntfPtr<IUnknown>(designer.get()));
    return designer;
}

// Gives nullptr for an empty reference or a designer of another class; the pointer returned holds
// no reference of its own.
TFormDesigner* TFormDesigner::From(const IntfPtr<IUnknown>& designer) {
    return dynamic_cast<TFormDesigner*>(designer.get());
}

void TFormDesigner::Activate() {
    if (DsnManager) DsnManager->SetActiveDesigner(IntfPtr<IFormDesigner>(this));
}

void TFormDesigner::Close() {
    if (FClosed) return;
    // Set before anyone is told, so a client that calls Close again returns at once, and the
    // SetSelection below empties the list without reporting.
    FClosed = true;
    // Kept alive through the pass: a client may let go of the last other reference.
    IntfPtr<IUnknown> self = Self();
    if (DsnManager) DsnManager->DesignerClosed(self);
    // Has to run while FRoot is still set: SetSelection compares with it to leave the root's own
    // watch alone.
    SetSelection({});
    // A root being freed drops its links itself; its list must not change under it.
    if (FRoot && !FRootFreeing) {
        FWatch.Unwatch(FRoot);
        // A root that was already in design state when the designer was made keeps that state.
        if (FMadeDesigning) FRoot->SetDesigning(false);
    }
    FRoot = nullptr;
    FForm = nullptr;
}

void TFormDesigner::Removed(TComponent* component) {
    if (component == FRoot) {
        // Close reads this flag to leave the links of the dying root untouched, so it is set
        // first.
        FRootFreeing = true;
        Close();
        return;
    }
    // Every entry of it: a list may name an object twice.
    std::erase(FSelection, static_cast<TPersistent*>(component));
}

// ---------------------------------------------------------------------------
// IDesigner
// ---------------------------------------------------------------------------

void TFormDesigner::Modified() {
    if (FClosed) return;
    ++FModifiedCount;
    // Holds a reference during the report, since a client may drop the last other one.
    IntfPtr<IUnknown> self = Self();
    if (DsnManager) DsnManager->ItemsModified(self);
}

void TFormDesigner::Notification(TPersistent* anObject, Classes::TOperation operation) {
    if (FClosed || !anObject) return;
    IntfPtr<IUnknown> self = Self();
    if (operation == Classes::TOperation::opRemove) {
        // Works on a copy because SetSelection compares its argument with FSelection; erasing in
        // place would look like no change and go unreported. Clients hear of the new selection
        // before ItemDeleted.
        std::vector<TPersistent*> rest = FSelection;
        std::erase(rest, anObject);
        SetSelection(std::move(rest));
        if (DsnManager) DsnManager->ItemDeleted(Dsgnintf::MakeIPersistent(anObject));
    } else {
        if (DsnManager) DsnManager->ItemInserted(Dsgnintf::MakeIPersistent(anObject));
    }
}

// Nothing is drawn: the host's renderer paints the grid when it paints the form.
void TFormDesigner::PaintGrid() {}

// `self` is the component being renamed and never blocks its own name, so Button1 may become
// BUTTON1. With nullptr, any holder of the name counts.
bool TFormDesigner::NameTaken(const AnsiString& name, const TComponent* self) const {
    if (!FRoot) return false;
    if (FRoot != self && Sysutils::SameText(FRoot->Name(), name)) return true;
    TComponent* holder = FRoot->FindComponent(name);
    return holder && holder != self;
}

void TFormDesigner::ValidateRename(TComponent* component, const AnsiString&, const AnsiString& newName) {
    // An empty name passes unchecked, since several components may be unnamed.
    if (newName.empty()) return;
    if (!Sysutils::IsValidIdent(newName))
        throw Classes::EComponentError(Sysutils::Format("'%s' is not a valid component name", {newName}));
    if (NameTaken(newName, component))
        throw Classes::EComponentError(Sysutils::Format("A component named %s already exists", {newName}));
}

AnsiString TFormDesigner::UniqueName(const AnsiString& baseName) {
    AnsiString base = baseName;
    // The length test keeps a class name of just "T" from becoming empty.
    if (base.size() > 1 && base[0] == 'T') base.erase(0, 1);
    // Takes the lowest free number: for TButton with Button1 and Button3 in use, the result is
    // Button2.
    for (int n = 1;; ++n) {
        AnsiString candidate = base + Sysutils::IntToStr(n);
        if (!NameTaken(candidate, nullptr)) return candidate;
    }
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

void TFormDesigner::SetSelection(std::vector<TPersistent*> selection) {
    // Order counts in this comparison: the same objects in another order are a new selection and
    // are reported.
    if (selection == FSelection) return;
    // The root is skipped in both loops because its watch, set in the constructor, must last until
    // Close whether or not it is selected.
    for (TPersistent* p : FSelection)
        if (auto* c = System::DynCast<TComponent>(p); c && c != FRoot &&
                                                     std::find(selection.begin(), selection.end(), p) == selection.end())
            FWatch.Unwatch(c);
    for (TPersistent* p : selection)
        if (auto* c = System::DynCast<TComponent>(p); c && c != FRoot) FWatch.Watch(c);
    // Stored before the report, so a client that calls GetSelections from SelectionChanged gets
    // the new list.
    FSelection = std::move(selection);
    if (FClosed || !DsnManager) return;
    IntfPtr<IDesignerSelections> report = System::MakeIntf<TDesignerSelectionList, IDesignerSelections>();
    auto* list = static_cast<TDesignerSelectionList*>(report.get());
    for (TPersistent* p : FSelection) list->Add(p);
    IntfPtr<IUnknown> self = Self();
    DsnManager->SelectionChanged(report);
}

// Adds to what the list already holds; it is not emptied first.
void TFormDesigner::GetSelections(const IntfPtr<IDesignerSelections>& list) {
    if (!list) return;
    // The platform's own list takes the objects; any other list gets their adapters.
    if (auto* own = dynamic_cast<TDesignerSelectionList*>(list.get())) {
        for (TPersistent* p : FSelection) own->Add(p);
        return;
    }
    for (TPersistent* p : FSelection) list->Add(Dsgnintf::MakeIPersistent(p));
}

void TFormDesigner::SetSelections(const IntfPtr<IDesignerSelections>& list) {
    // Stays empty when `list` is null, which clears the selection. Entries that lead to no
    // persistent object are left out.
    std::vector<TPersistent*> selection;
    if (auto* own = dynamic_cast<TDesignerSelectionList*>(list.get())) {
        for (int i = 0; i < own->Count(); ++i)
            if (TPersistent* p = own->Items(i)) selection.push_back(p);
    } else if (list) {
        for (int i = 0, n = list->GetCount(); i < n; ++i)
            if (auto* p = System::DynCast<TPersistent>(Dsgnintf::InstanceOf(list->Get(i)))) selection.push_back(p);
    }
    SetSelection(std::move(selection));
}

void TFormDesigner::SelectComponent(TPersistent* instance) {
    if (instance)
        SetSelection({instance});
    else
        SetSelection({});
}

// ---------------------------------------------------------------------------
// Components of the root
// ---------------------------------------------------------------------------

TComponent* TFormDesigner::CreateComponent(TClass componentClass, TComponent* parent, int left, int top, int width,
                                           int height) {
    // Unusable requests are answered with nullptr, while errors during creation are thrown.
    if (FClosed || !FRoot || !componentClass || !componentClass->InheritsFrom(TComponent::StaticClass()))
        return nullptr;
    // The root becomes the owner, which passes on the design state and makes the name count in
    // later NameTaken checks.
    TComponent* c = componentClass->Create(FRoot);
    try {
        c->SetName(UniqueName(componentClass->ClassName()));
        // A component that takes no parent ignores `parent` and is still created.
        if (parent && c->HasParent()) c->SetParentComponent(parent);
        if (auto* control = System::DynCast<Controls::TControl>(c)) {
            // A size of 0 keeps the control's own.
            control->SetBounds(left, top, width > 0 ? width : control->Width(), height > 0 ? height : control->Height());
        }
    } catch (...) {
        // Clients have heard nothing yet, as the reports follow the try block, so the half-made
        // component can be freed without an ItemDeleted.
        delete c;
        throw;
    }
    // Clients hear ItemInserted, then SelectionChanged, then ItemsModified, so the component is
    // known to them before it appears as selected.
    Notification(c, Classes::TOperation::opInsert);
    SelectComponent(c);
    Modified();
    return c;
}

TComponent* TFormDesigner::GetComponent(const AnsiString& name) {
    // Without the test for an empty name, a root that has no name would match it.
    if (!FRoot || name.empty()) return nullptr;
    if (Sysutils::SameText(FRoot->Name(), name)) return FRoot;
    return FRoot->FindComponent(name);
}

AnsiString TFormDesigner::GetComponentName(TComponent* component) { return component ? component->Name() : AnsiString(); }

bool TFormDesigner::MethodExists(const AnsiString& name) {
    // Looks the name up among the root's methods; false for an empty name or once the designer is
    // closed.
    return FRoot && !name.empty() && Typinfo::MethodAddress(FRoot, name).Code != nullptr;
}

}  // namespace Formdsgn
