#include "DsnCtrl.h"

#include <algorithm>

namespace Dsnctrl {

TDesignerManager* DsnManager = nullptr;

TDesignerManager::TDesignerManager() : FClients(new Classes::TInterfaceList) {}

TDesignerManager::~TDesignerManager() {
    // Clients let go while the list is still whole: a client whose last reference this is
    // may call back into the manager from its destructor and must find an empty list.
    FSerials.clear();
    FClients->Clear();
    delete FClients;
}

// ---------------------------------------------------------------------------
// Clients
// ---------------------------------------------------------------------------

void TDesignerManager::AddClient(const IntfPtr<IUnknown>& client) {
    // An empty entry would only be queried in vain by every later pass; the manager as its own
    // client would pass every event on to itself without end.
    if (!client) return;
    if (System::QueryIntf<IDesignerNotify>(client).get() == static_cast<IDesignerNotify*>(this)) return;
    FSerials.push_back(FNextSerial);
    try {
        FClients->Add(client);
    } catch (...) {
        FSerials.pop_back();
        throw;
    }
    ++FNextSerial;
}

void TDesignerManager::RemoveClient(const IntfPtr<IUnknown>& client) {
    const int i = FClients->IndexOf(client);
    if (i < 0) return;
    // The bookkeeping goes first: deleting the entry may release the client's last reference,
    // and its destructor may call back into the manager.
    FSerials.erase(FSerials.begin() + i);
    FClients->Delete(i);
}

int TDesignerManager::ClientCount() const { return FClients->Count(); }

// The pass visits the clients registered when it starts, in their order, each once, as long
// as they stay registered. The place in the list is kept as the serial of the client last
// visited rather than as an index, so that clients removed from inside a notification (the
// notified one, an earlier or a later one, also by a nested pass) neither make the pass skip
// a client nor run it past the end of the list. Clients added meanwhile carry serials from
// the pass's limit on and wait for the next pass.
template <class I, class Call>
void TDesignerManager::Notify(Call&& call) {
    const std::uint64_t limit = FNextSerial;
    std::size_t i = 0;
    while (i < FSerials.size()) {
        const std::uint64_t serial = FSerials[i];
        if (serial >= limit) return;  // serials ascend: the rest came during the pass
        {
            // These counted references keep the client alive through its call, even when the
            // call removes it from the list.
            const IntfPtr<IUnknown> client = FClients->Get(static_cast<int>(i));
            IntfPtr<I> intf;
            if (client->QueryInterface(I::IID, intf.put()) == S_OK && intf && call(intf.get())) return;
        }
        if (i < FSerials.size() && FSerials[i] == serial)
            ++i;
        else
            i = static_cast<std::size_t>(std::upper_bound(FSerials.begin(), FSerials.end(), serial) -
                                         FSerials.begin());
    }
}

// ---------------------------------------------------------------------------
// Active designer and designer events
// ---------------------------------------------------------------------------

void TDesignerManager::SetActiveDesigner(const IntfPtr<IFormDesigner>& designer) {
    if (designer == FActiveDesigner) return;
    FActiveDesigner = designer;
    Notify<IDesignIDEEvents>([](IDesignIDEEvents* c) {
        c->ActiveDesignerChanged();
        return false;
    });
}

void TDesignerManager::ItemDeleted(const IntfPtr<IPersistent>& item) {
    Notify<IDesignerNotify>([&](IDesignerNotify* c) {
        c->ItemDeleted(item);
        return false;
    });
}

void TDesignerManager::ItemInserted(const IntfPtr<IPersistent>& item) {
    Notify<IDesignerNotify>([&](IDesignerNotify* c) {
        c->ItemInserted(item);
        return false;
    });
}

void TDesignerManager::ItemsModified(const IntfPtr<IUnknown>& designer) {
    Notify<IDesignerNotify>([&](IDesignerNotify* c) {
        c->ItemsModified(designer);
        return false;
    });
}

void TDesignerManager::SelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>& selection) {
    Notify<IDesignerNotify>([&](IDesignerNotify* c) {
        c->SelectionChanged(selection);
        return false;
    });
}

void TDesignerManager::DesignerInitialized(const IntfPtr<IUnknown>& designer) {
    Notify<IDesignerNotify>([&](IDesignerNotify* c) {
        c->DesignerInitialized(designer);
        return false;
    });
}

void TDesignerManager::DesignerClosed(const IntfPtr<IUnknown>& designer) {
    Notify<IDesignerNotify>([&](IDesignerNotify* c) {
        c->DesignerClosed(designer);
        return false;
    });
}

// ---------------------------------------------------------------------------
// The palette's choice
// ---------------------------------------------------------------------------

void TDesignerManager::SetComponentClass(TClass cls) {
    if (cls == FComponentClass) return;
    if (!cls) FMultiCreate = false;
    FComponentClass = cls;
    NotifyClsChanged();
}

void TDesignerManager::SetMultiCreate(bool value) {
    if (value == FMultiCreate) return;
    FMultiCreate = value;
    NotifyClsChanged();
}

void TDesignerManager::ResetCmpClass() {
    if (FMultiCreate) return;
    SetComponentClass(nullptr);
}

void TDesignerManager::NotifyClsChanged() {
    Notify<IClassSelector>([](IClassSelector* c) {
        c->ComponentClassChanged();
        return false;
    });
}

void TDesignerManager::PaletteChanged() {
    Notify<IClassSelector>([](IClassSelector* c) {
        c->PaletteChanged();
        return false;
    });
}

// ---------------------------------------------------------------------------
// Designer input and queries
// ---------------------------------------------------------------------------

void TDesignerManager::KeyDown(const IntfPtr<IDesigner>& designer, std::uint16_t& key, Classes::TShiftState shift) {
    // A copy, so that a client changing the active designer does not change what the
    // remaining clients are told.
    const IntfPtr<IDesigner> target = designer ? designer : IntfPtr<IDesigner>(FActiveDesigner);
    Notify<IDesignIDEEvents>([&](IDesignIDEEvents* c) {
        c->KeyDown(target, key, shift);
        return key == 0;
    });
}

void TDesignerManager::KeyPress(const IntfPtr<IDesigner>& designer, char& key) {
    const IntfPtr<IDesigner> target = designer ? designer : IntfPtr<IDesigner>(FActiveDesigner);
    Notify<IDesignIDEEvents>([&](IDesignIDEEvents* c) {
        c->KeyPress(target, key);
        return key == 0;
    });
}

void TDesignerManager::GetGlobalComponents(const IntfPtr<IDesigner>& designer, Classes::TList* list) {
    Notify<IDesignIDEEvents>([&](IDesignIDEEvents* c) { return c->GetGlobalComponents(designer, list); });
}

Windows::TPoint TDesignerManager::GetWorkspaceOrigin() {
    Windows::TPoint origin{0, 0};
    Notify<IDesignIDEEvents>([&](IDesignIDEEvents* c) { return c->GetWorkspaceOrigin(origin); });
    return origin;
}

// ---------------------------------------------------------------------------
// The unit
// ---------------------------------------------------------------------------

namespace {
void Initialization() { DsnManager = new TDesignerManager; }
void Finalization() { System::FreeAndNil(DsnManager); }
}  // namespace

System::TUnit UnitInfo("DsnCtrl", Initialization, Finalization);

}  // namespace Dsnctrl
