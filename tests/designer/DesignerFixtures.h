// Recording fixtures for the designer manager's tests: clients that log what they hear, and
// a form designer that does nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DsnCtrl.h"
#include "SysUtils.h"

namespace designer_test {

using Dsnctrl::IClassSelector;
using Dsnctrl::IDesignIDEEvents;
using Dsnctrl::TDesignerManager;
using Dsgnintf::IDesignerNotify;
using Dsgnintf::IFormDesigner;
using Forms::IDesigner;

enum Supports : unsigned { kNotify = 1, kIDE = 2, kSelector = 4, kAll = 7 };

// A client that implements all three client interfaces but answers QueryInterface only for
// the chosen ones, so a test can make it take part in some kinds of event and not others.
// Every call is logged as "<name>.<operation>"; OnCall runs after the log line.
class TRecClient : public TInterfacedObject, public IDesignerNotify, public IDesignIDEEvents, public IClassSelector {
    CCL_CLASS(TRecClient, TInterfacedObject, IDesignerNotify, IDesignIDEEvents, IClassSelector)
public:
    TRecClient(std::string name, std::vector<std::string>& log, unsigned supports)
        : Name(std::move(name)), Log(log), Mask(supports) {}
    ~TRecClient() override {
        if (Destroyed) ++*Destroyed;
    }

    HRESULT ObjQueryInterface(const TGUID& iid, void** obj) override {
        if ((iid == IDesignerNotify::IID && !(Mask & kNotify)) || (iid == IDesignIDEEvents::IID && !(Mask & kIDE)) ||
            (iid == IClassSelector::IID && !(Mask & kSelector))) {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        return inherited::ObjQueryInterface(iid, obj);
    }

    // The reference the tests register the client with.
    IntfPtr<IUnknown> Ref() { return IntfPtr<IUnknown>(static_cast<IDesignerNotify*>(this)); }
    // Another interface reference of the same object.
    IntfPtr<IUnknown> OtherRef() { return IntfPtr<IUnknown>(static_cast<IClassSelector*>(this)); }

    // IDesignerNotify
    void ItemDeleted(const IntfPtr<Dsgnintf::IPersistent>& item) override { Hear("ItemDeleted", item.get()); }
    void ItemInserted(const IntfPtr<Dsgnintf::IPersistent>& item) override { Hear("ItemInserted", item.get()); }
    void ItemsModified(const IntfPtr<IUnknown>& d) override { Hear("ItemsModified", d.get()); }
    void SelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>& s) override { Hear("SelectionChanged", s.get()); }
    void DesignerInitialized(const IntfPtr<IUnknown>& d) override { Hear("DesignerInitialized", d.get()); }
    void DesignerClosed(const IntfPtr<IUnknown>& d) override { Hear("DesignerClosed", d.get()); }

    // IDesignIDEEvents
    void ActiveDesignerChanged() override { Hear("ActiveDesignerChanged", nullptr); }
    bool GetGlobalComponents(const IntfPtr<IDesigner>& d, Classes::TList* list) override {
        list->Add(this);
        Hear("GetGlobalComponents", d.get());
        return Answer;
    }
    void KeyDown(const IntfPtr<IDesigner>& d, std::uint16_t& key, Classes::TShiftState shift) override {
        KeysSeen.push_back(key);
        ShiftSeen = shift;
        if (KeyOut) key = static_cast<std::uint16_t>(*KeyOut);
        Hear("KeyDown", d.get());
    }
    void KeyPress(const IntfPtr<IDesigner>& d, char& key) override {
        KeysSeen.push_back(static_cast<unsigned char>(key));
        if (KeyOut) key = static_cast<char>(*KeyOut);
        Hear("KeyPress", d.get());
    }
    bool GetWorkspaceOrigin(Windows::TPoint& origin) override {
        OriginSeen = origin;
        if (OriginOut) origin = *OriginOut;
        Hear("GetWorkspaceOrigin", nullptr);
        return Answer;
    }

    // IClassSelector
    void ComponentClassChanged() override { Hear("ComponentClassChanged", nullptr); }
    void PaletteChanged() override { Hear("PaletteChanged", nullptr); }

    std::string Name;
    std::vector<std::string>& Log;
    unsigned Mask;
    std::function<void()> OnCall;
    bool Answer = false;                      // what the two queries answer
    std::optional<int> KeyOut;                // what KeyDown/KeyPress leave in the key
    std::optional<Windows::TPoint> OriginOut; // what GetWorkspaceOrigin writes
    std::vector<unsigned> KeysSeen;
    Classes::TShiftState ShiftSeen;
    Windows::TPoint OriginSeen{-1, -1};
    std::vector<const void*> ArgsSeen;        // the argument of each call, as a pointer
    int* Destroyed = nullptr;

private:
    void Hear(const char* op, const void* arg) {
        Log.push_back(Name + "." + op);
        ArgsSeen.push_back(arg);
        if (OnCall) OnCall();
    }
};

// A form designer that answers nothing; the manager only passes it around.
class TFakeDesigner : public TInterfacedObject, public IFormDesigner {
    CCL_CLASS(TFakeDesigner, TInterfacedObject, IFormDesigner, IDesigner)
public:
    void Modified() override {}
    void Notification(Classes::TPersistent*, Classes::TOperation) override {}
    void PaintGrid() override {}
    void ValidateRename(Classes::TComponent*, const AnsiString&, const AnsiString&) override {}
    AnsiString UniqueName(const AnsiString& baseName) override { return baseName; }
    Classes::TComponent* GetRoot() override { return nullptr; }
    bool GetIsControl() override { return false; }
    void SetIsControl(bool) override {}
    Forms::TCustomForm* GetCustomForm() override { return nullptr; }
    void SetCustomForm(Forms::TCustomForm*) override {}
    void GetSelections(const IntfPtr<Dsgnintf::IDesignerSelections>&) override {}
    void SetSelections(const IntfPtr<Dsgnintf::IDesignerSelections>&) override {}
    void SelectComponent(Classes::TPersistent*) override {}
    Classes::TComponent* CreateComponent(TClass, Classes::TComponent*, int, int, int, int) override { return nullptr; }
    Classes::TComponent* GetComponent(const AnsiString&) override { return nullptr; }
    AnsiString GetComponentName(Classes::TComponent*) override { return {}; }
    bool MethodExists(const AnsiString&) override { return false; }
    Forms::TCustomForm* GetForm() override { return nullptr; }
};

// A persistent object's interface that answers nothing; events only carry it.
class TFakePersistent : public TInterfacedObject, public Dsgnintf::IPersistent {
    CCL_CLASS(TFakePersistent, TInterfacedObject, Dsgnintf::IPersistent)
public:
    void DestroyObject() override {}
    bool Equals(const IntfPtr<Dsgnintf::IPersistent>& other) override { return other.get() == this; }
    AnsiString GetClassname() override { return "TFakePersistent"; }
    IntfPtr<Dsgnintf::IEventInfos> GetEventInfos() override { return {}; }
    AnsiString GetNamePath() override { return {}; }
    IntfPtr<Dsgnintf::IPersistent> GetOwner() override { return {}; }
    bool InheritsFrom(const AnsiString&) override { return false; }
    bool IsComponent() override { return false; }
    bool IsControl() override { return false; }
    bool IsWinControl() override { return false; }
};

inline IntfPtr<IFormDesigner> MakeDesigner() { return System::MakeIntf<TFakeDesigner, IFormDesigner>(); }

// The names of the clients called, in order, from log lines "<name>.<operation>".
inline std::string Callers(const std::vector<std::string>& log) {
    std::string r;
    for (const auto& line : log) r += line.substr(0, line.find('.'));
    return r;
}

// A manager of the test's own with named clients. The test keeps a reference to each client,
// so that a client the manager lets go can still be inspected.
class ManagerTest : public ::testing::Test {
protected:
    TRecClient* Add(const std::string& name, unsigned supports = kAll) {
        auto* c = New(name, supports);
        M.AddClient(c->Ref());
        return c;
    }
    TRecClient* New(const std::string& name, unsigned supports = kAll) {
        auto* c = new TRecClient(name, Log, supports);
        Keep.emplace_back(static_cast<IDesignerNotify*>(c));
        return c;
    }
    std::vector<std::string> TakeLog() { return std::exchange(Log, {}); }
    std::string TakeCallers() { return Callers(TakeLog()); }

    std::vector<std::string> Log;
    std::vector<IntfPtr<IDesignerNotify>> Keep;
    TDesignerManager M;
};

}  // namespace designer_test
