#include "Dsgnwnds.h"

#include <algorithm>
#include <utility>

#include "Clipbrd.h"

namespace Dsgnwnds {

using Classes::TPersistent;

TDesignWindow::TDesignWindow(TComponent* owner) : TForm(owner) {
    if (Libintf::CompLib) {
        FRegisteredWith = Libintf::CompLib;
        FRegisteredWith->RegisterDesignWindow(this);
    }
}

TDesignWindow::~TDesignWindow() {
    // A window whose construction failed after this base was built is destroyed without
    // BeforeDestruction; it must not stay behind in the manager's clients either.
    Unregister();
}

void TDesignWindow::BeforeDestruction() {
    // Leave the manager first: while the window's parts are being freed it must not be
    // called any more.
    Unregister();
    TForm::BeforeDestruction();
}

void TDesignWindow::Unregister() noexcept {
    if (IntfPtr<Libintf::ICompLibService> service = std::move(FRegisteredWith)) {
        try {
            service->UnregisterDesignWindow(this);
        } catch (...) {
            // Nothing a window being destroyed could do about it.
        }
    }
}

AnsiString TDesignWindow::UniqueName(TComponent* component) {
    if (!FDesigner || !component) return {};
    return FDesigner->UniqueName(component->ClassName());
}

TEditState TDesignWindow::GetEditState() { return {}; }
void TDesignWindow::EditAction(TEditAction) {}
void TDesignWindow::ComponentDeleted(const IntfPtr<IPersistent>&) {}
void TDesignWindow::ComponentInserted(const IntfPtr<IPersistent>&) {}
void TDesignWindow::SelectionChanged(TDesignerSelectionList*) {}
void TDesignWindow::FormClosed(Forms::TCustomForm*) {}
void TDesignWindow::FormModified() {}

void TDesignWindow::WindowHide() {
    if (!Visible()) return;
    FHiddenByHost = true;
    Hide();
}

void TDesignWindow::WindowShow() {
    // A window shown again meanwhile, or never hidden by the host, is left as it is.
    if (!std::exchange(FHiddenByHost, false) || Visible()) return;
    Show();
}

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

bool TDesignWindow::ClipboardComponents() const { return Clipbrd::Clipboard()->HasFormat(Clipbrd::ComponentFormat()); }

void TDesignWindow::CopyComponents(TComponent* root, TDesignerSelectionList* selection) {
    if (!selection) return;
    std::vector<TComponent*> selected;
    for (int i = 0; i < selection->Count(); ++i)
        if (auto* c = System::DynCast<TComponent>(selection->Items(i)))
            if (std::find(selected.begin(), selected.end(), c) == selected.end()) selected.push_back(c);
    // A component inside another selected one is written with it; on its own as well, it
    // would be pasted twice.
    auto insideAnother = [&](TComponent* c) {
        for (TComponent* p = c->GetParentComponent(); p; p = p->GetParentComponent())
            if (std::find(selected.begin(), selected.end(), p) != selected.end()) return true;
        return false;
    };
    std::vector<TComponent*> written;
    for (TComponent* c : selected)
        if (!insideAnother(c)) written.push_back(c);
    if (written.empty()) return;
    // Without a root the children would be left out (a parent writes those its root owns).
    Clipbrd::Clipboard()->SetComponents(root ? root : written.front()->Owner(), written);
}

void TDesignWindow::PasteComponents(TComponent* owner, TComponent* parent, TDesignerSelectionList* selection) {
    // Components without an owner would belong to nobody.
    if (!owner) return;
    auto rename = [this, owner](Classes::TReader*, TComponent* c, AnsiString& name) {
        if (!owner || name.empty()) return;
        TComponent* holder = owner->FindComponent(name);
        if (!holder || holder == c) return;
        AnsiString proposed = UniqueName(c);
        TComponent* other = proposed.empty() ? nullptr : owner->FindComponent(proposed);
        if (!proposed.empty() && Sysutils::IsValidIdent(proposed) && (!other || other == c))
            name = proposed;
        else
            name = Clipbrd::UniqueComponentName(owner, name, c);
    };
    std::vector<TComponent*> pasted = Clipbrd::Clipboard()->GetComponents(owner, parent, rename);
    if (selection)
        for (TComponent* c : pasted) selection->Add(c);
}

// ---------------------------------------------------------------------------
// IDesignerNotify
// ---------------------------------------------------------------------------

Forms::TCustomForm* FormOfDesigner(const IntfPtr<IUnknown>& designer) {
    if (!designer) return nullptr;
    if (auto formDesigner = System::QueryIntf<IFormDesigner>(designer)) return formDesigner->GetForm();
    if (auto plain = System::QueryIntf<Forms::IDesigner>(designer)) return plain->GetCustomForm();
    return nullptr;
}

void TDesignWindow::ItemDeleted(const IntfPtr<IPersistent>& item) { ComponentDeleted(item); }
void TDesignWindow::ItemInserted(const IntfPtr<IPersistent>& item) { ComponentInserted(item); }
void TDesignWindow::ItemsModified(const IntfPtr<IUnknown>&) { FormModified(); }

void TDesignWindow::SelectionChanged(const IntfPtr<IDesignerSelections>& selection) {
    // The platform's own list is handed on as it is; any other is copied into one.
    if (auto* own = dynamic_cast<TDesignerSelectionList*>(selection.get())) {
        SelectionChanged(own);
        return;
    }
    IntfPtr<IDesignerSelections> keep = System::MakeIntf<TDesignerSelectionList, IDesignerSelections>();
    auto* copy = static_cast<TDesignerSelectionList*>(keep.get());
    if (selection)
        for (int i = 0, n = selection->GetCount(); i < n; ++i)
            if (auto* p = System::DynCast<TPersistent>(Dsgnintf::InstanceOf(selection->Get(i)))) copy->Add(p);
    SelectionChanged(copy);
}

void TDesignWindow::DesignerInitialized(const IntfPtr<IUnknown>&) {}

void TDesignWindow::DesignerClosed(const IntfPtr<IUnknown>& designer) { FormClosed(FormOfDesigner(designer)); }

}  // namespace Dsgnwnds

// The records of the classes and enumerations that Dsgnwnds.h declares: defined here, once for
// every library that uses them.
namespace Dsgnwnds {
CCL_DEFINE_CLASS(TDesignWindow);
}  // namespace Dsgnwnds
