#include "DsnCtrl.h"

#include <algorithm>

namespace Dsnctrl {

TDesignerManager* DsnManager = nullptr;

TDesignerManager::TDesignerManager() = default;

TDesignerManager::~TDesignerManager() {
    // Clients let go while the list is still whole: a client whose last reference this is
    // may call back into the manager from its destructor and must find an empty list.
    std::vector<TClient> clients;
    clients.swap(FClients);
    std::vector<IntfPtr<IUnknown>> removed;
    removed.swap(FRemovedInPass);
    clients.clear();
    removed.clear();
}

TDesignerManager::TPassScope::~TPassScope() {
    if (--Manager.FPassDepth > 0 || Manager.FRemovedInPass.empty()) return;
    // Released out of the list first: a client freed here may call back into the manager.
    std::vector<IntfPtr<IUnknown>> removed;
    removed.swap(Manager.FRemovedInPass);
    removed.clear();
}

// ---------------------------------------------------------------------------
// Clients
// ---------------------------------------------------------------------------

void TDesignerManager::AddClient(const IntfPtr<IUnknown>& client) {
    // An empty entry would only be queried in vain by every later pass; the manager as its own
    // client would pass every event on to itself without end.
    if (!client) return;
    // The object behind the reference, found through the run-time type, not by a query: a
    // client sees exactly one query per pass, none for being added.
    TObject* object = dynamic_cast<TObject*>(client.get());
    if (object == static_cast<TObject*>(this)) return;
    TObject::TLookupProc lookup = object ? object->ObjLookupProc() : nullptr;
    FClients.push_back(TClient{client, object, lookup, FNextSerial});
    ++FNextSerial;
}

void TDesignerManager::RemoveClient(const IntfPtr<IUnknown>& client) {
    auto it = std::find_if(FClients.begin(), FClients.end(),
                           [&](const TClient& c) { return c.Ref.get() == client.get(); });
    if (it == FClients.end()) return;
    // The entry goes first: releasing may free the client, and its destructor may call back
    // into the manager. A pass running may be in the middle of a call to this client, through
    // the list's reference: then the reference waits for the outermost pass to end.
    IntfPtr<IUnknown> ref = std::move(it->Ref);
    FClients.erase(it);
    if (FPassDepth > 0) FRemovedInPass.push_back(std::move(ref));
}

int TDesignerManager::ClientCount() const { return static_cast<int>(FClients.size()); }

// The pass visits the clients registered when it starts, in their order, each once, as long
// as they stay registered. The place in the list is kept as the serial of the client last
// visited rather than as an index, so that clients removed from inside a notification (the
// notified one, an earlier or a later one, also by a nested pass) neither make the pass skip
// a client nor run it past the end of the list. Clients added meanwhile carry serials from
// the pass's limit on and wait for the next pass.
//
// Every client is asked for I on every pass, once: a platform object by its class's uncounted
// lookup (the answer its QueryInterface gives; the function is found when the client is added,
// the question is asked on every pass), any other through QueryInterface. The call
// goes through the list's reference, which stays valid for the call even when the client is
// removed meanwhile (see RemoveClient).
template <class I, class Call>
void TDesignerManager::Notify(Call&& call) {
    const std::uint64_t limit = FNextSerial;
    TPassScope pass(*this);
    std::size_t i = 0;
    while (i < FClients.size()) {
        const TClient& client = FClients[i];
        const std::uint64_t serial = client.Serial;
        if (serial >= limit) return;  // serials ascend: the rest came during the pass
        if (client.Lookup) {
            void* found = client.Lookup(client.Object, I::IID);
            if (found && call(static_cast<I*>(found))) return;
        } else {
            IntfPtr<I> intf;
            if (client.Ref->QueryInterface(I::IID, intf.put()) == S_OK && intf && call(intf.get())) return;
        }
        if (i < FClients.size() && FClients[i].Serial == serial)
            ++i;
        else
            i = static_cast<std::size_t>(
                std::upper_bound(FClients.begin(), FClients.end(), serial,
                                 [](std::uint64_t s, const TClient& c) { return s < c.Serial; }) -
                FClients.begin());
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
