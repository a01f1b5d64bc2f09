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

void TDesignerManager::ReleaseRemovedInPass() noexcept {
    // Released out of the list first: a client freed here may call back into the manager.
    std::vector<IntfPtr<IUnknown>> removed;
    removed.swap(FRemovedInPass);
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
    const bool known = object && object->QueriesByTable();
    TClient entry{client, FNextSerial, {}, known};
    // The class's table answers for the object's class alone, which does not change while the
    // object lives: its answers now are those of every later pass.
    if (known) {
        entry.Found[kSlot<IDesignerNotify>] = object->TableInterface(IDesignerNotify::IID);
        entry.Found[kSlot<IDesignIDEEvents>] = object->TableInterface(IDesignIDEEvents::IID);
        entry.Found[kSlot<IClassSelector>] = object->TableInterface(IClassSelector::IID);
    }
    FClients.push_back(std::move(entry));
    ++FNextSerial;
    ++FChanges;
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
    ++FChanges;
    if (FPassDepth > 0) FRemovedInPass.push_back(std::move(ref));
}

int TDesignerManager::ClientCount() const { return static_cast<int>(FClients.size()); }

// The pass visits the clients registered when it starts, in their order, each once, as long
// as they stay registered. While no client comes or goes (FChanges stays), the next client is
// the next entry. Once the list changed, the place in the list is kept as the serial of the
// client last visited rather than as an index, so that clients removed from inside a
// notification (the notified one, an earlier or a later one, also by a nested pass) neither
// make the pass skip a client nor run it past the end of the list. Clients added meanwhile
// carry serials from the pass's limit on and wait for the next pass.
//
// Every client is asked for I on every pass, once: a platform object by its class's table
// (the answer its QueryInterface gives, which depends on the object's class alone: it is read
// when the client is added and kept), any other through QueryInterface. The call
// goes through the list's reference, which stays valid for the call even when the client is
// removed meanwhile (see RemoveClient).
template <class I, class Call>
bool TDesignerManager::Ask(const TClient& client, Call& call) {
    if (client.Known) {
        void* found = client.Found[kSlot<I>];
        return found && call(static_cast<I*>(found));
    }
    IntfPtr<I> intf;
    return client.Ref->QueryInterface(I::IID, intf.put()) == S_OK && intf && call(intf.get());
}

template <class I, class Call>
void TDesignerManager::Notify(Call&& call) {
    static_assert(kSlot<I> < 3 && (kSlot<I> != 2 || std::is_same_v<I, IClassSelector>));
    const std::uint64_t limit = FNextSerial;
    TPassScope pass(*this);
    // Unchanged, the list is not reallocated either: the entries stay where they are.
    const std::uint64_t changes = FChanges;
    for (const TClient *client = FClients.data(), *end = client + FClients.size(); client != end; ++client) {
        const std::uint64_t serial = client->Serial;
        if (Ask<I>(*client, call)) return;
        if (FChanges != changes) [[unlikely]] {
            NotifyAfter<I>(serial, limit, call);
            return;
        }
    }
}

// The rest of a pass whose list changed under it, after the client of that serial.
template <class I, class Call>
void TDesignerManager::NotifyAfter(std::uint64_t serial, std::uint64_t limit, Call& call) {
    auto serialOf = [](const TClient& c) { return c.Serial; };
    Classes::WalkChangingList(FClients, Classes::IndexAfter(FClients, serial, serialOf), serialOf,
                              [&](const TClient& client) {
                                  // Serials ascend: the rest came during the pass.
                                  return client.Serial >= limit || Ask<I>(client, call);
                              });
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
