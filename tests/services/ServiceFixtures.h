// Fixtures of the service tests: a fresh designer manager and the package's factories for
// each test, a form designer with a selection of its own, and the rendering of answers
// that the tables of neutral answers compare.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes.h"
#include "Dsgnintf.h"
#include "Forms.h"
#include "DsnCtrl.h"
#include "Libintf.h"
#include "adapters/AdapterFixtures.h"
#include "designer/DesignerFixtures.h"

namespace service_test {

using designer_test::TRecClient;
using Dsgnintf::IDesignerNotify;
using Dsgnintf::IDesignerSelections;
using Dsgnintf::IFormDesigner;
using Dsnctrl::DsnManager;

// Each test gets its own designer manager, started and freed through the unit, and the
// package's adapter factories; what was there before is put back.
class ServiceTest : public adapter_test::FactoryTest {
protected:
    void SetUp() override {
        FactoryTest::SetUp();
        Dsnctrl::UnitInfo.Initialize();
    }
    void TearDown() override {
        Dsnctrl::UnitInfo.Finalize();
        FactoryTest::TearDown();
    }
    // A client of the manager that the test keeps a reference to.
    TRecClient* AddClient(const std::string& name, unsigned supports) {
        auto* c = new TRecClient(name, Log, supports);
        Keep.emplace_back(c->Ref());
        DsnManager->AddClient(c->Ref());
        return c;
    }

    std::vector<std::string> Log;
    std::vector<IntfPtr<IUnknown>> Keep;
};

// A form designer whose selection is a list of objects; it records the lists handed to it.
class TSelectingDesigner : public designer_test::TFakeDesigner {
    CCL_CLASS(TSelectingDesigner, designer_test::TFakeDesigner)
public:
    void GetSelections(const IntfPtr<IDesignerSelections>& list) override {
        for (Classes::TPersistent* p : Selection) list->Add(Dsgnintf::MakeIPersistent(p));
    }
    void SetSelections(const IntfPtr<IDesignerSelections>& list) override { Received.push_back(list.get()); }

    std::vector<Classes::TPersistent*> Selection;
    std::vector<IDesignerSelections*> Received;
};

// A design window: a form whose class implements IDesignerNotify and counts what it hears.
class TNotifyForm : public Forms::TForm, public IDesignerNotify {
    CCL_CLASS(TNotifyForm, Forms::TForm, IDesignerNotify)
public:
    explicit TNotifyForm(Classes::TComponent* owner) : TForm(owner) {}
    void ItemDeleted(const IntfPtr<Dsgnintf::IPersistent>&) override {}
    void ItemInserted(const IntfPtr<Dsgnintf::IPersistent>&) override {}
    void ItemsModified(const IntfPtr<IUnknown>&) override { ++Modified; }
    void SelectionChanged(const IntfPtr<IDesignerSelections>&) override {}
    void DesignerInitialized(const IntfPtr<IUnknown>&) override {}
    void DesignerClosed(const IntfPtr<IUnknown>&) override {}
    int Modified = 0;
};

// The objects of a selection list, in order.
inline std::vector<TObject*> ObjectsOf(const IntfPtr<IDesignerSelections>& list) {
    std::vector<TObject*> r;
    for (int i = 0; i < list->GetCount(); ++i) r.push_back(Dsgnintf::InstanceOf(list->Get(i)));
    return r;
}

// Answers, rendered for comparison with a table's expected text.
inline std::string Show(bool b) { return b ? "true" : "false"; }
inline std::string Show(std::int32_t i) { return std::to_string(i); }
inline std::string Show(std::uint64_t i) { return std::to_string(i); }
inline std::string Show(const AnsiString& s) { return "'" + s + "'"; }
inline std::string Show(const void* p) { return p ? "set" : "null"; }
template <class T>
std::string Show(const IntfPtr<T>& p) {
    return p ? "set" : "empty";
}
inline std::string Show(const Windows::TRect& r) {
    return "(" + Show(r.Left) + "," + Show(r.Top) + "," + Show(r.Right) + "," + Show(r.Bottom) + ")";
}
inline std::string Show(const Windows::TPoint& p) { return "(" + Show(p.X) + "," + Show(p.Y) + ")"; }
template <class E, class B>
std::string Show(const TSet<E, B>& s) {
    return s.Empty() ? "[]" : "[" + std::to_string(s.ToBits()) + "]";
}

// One operation of a service interface: how it is called, what it must answer (with the
// arguments it must leave as they were, rendered after the answer).
struct TCallRow {
    const char* call;
    std::function<std::string()> run;
    const char* expected;
};

// Runs every row; no operation may raise.
inline void RunRows(const std::vector<TCallRow>& rows) {
    for (const TCallRow& r : rows) {
        std::string got;
        try {
            got = r.run();
        } catch (const std::exception& e) {
            got = std::string("raised ") + e.what();
        } catch (...) {
            got = "raised";
        }
        EXPECT_EQ(got, r.expected) << r.call;
    }
}

// Callbacks that count their calls.
struct TCallCounter {
    int calls = 0;
    Classes::TGetStrProc StrProc() {
        return [this](const AnsiString&) { ++calls; };
    }
    Libintf::TGetPropProc PropProc() {
        return [this](Libintf::TIProperty*) { ++calls; };
    }
};

}  // namespace service_test
