// Fixtures of the adapter tests: the package's factories installed for the test's duration,
// and components that count their destruction or rename by rules of their own.
#pragma once

#include <gtest/gtest.h>

#include "Classes.h"
#include "Controls.h"
#include "Dsgnintf.h"
#include "Install.h"
#include "SysUtils.h"
#include "ToolObj.h"

namespace adapter_test {

using Dsgnintf::IComponent;
using Dsgnintf::IInstanceAccess;
using Dsgnintf::IPersistent;

// Installs the package's factories and puts back what was there before.
class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override { Libreg::InstallAdapterFactories(); }
    void TearDown() override {
        Dsgnintf::MakeIPersistentProc = SavedPersistent;
        Dsgnintf::MakeIComponentProc = SavedComponent;
    }

private:
    Dsgnintf::TMakeIPersistentProc SavedPersistent = Dsgnintf::MakeIPersistentProc;
    Dsgnintf::TMakeIComponentProc SavedComponent = Dsgnintf::MakeIComponentProc;
};

// A component that counts its destructions.
class TCountedComponent : public Classes::TComponent {
    CCL_CLASS(TCountedComponent, Classes::TComponent)
public:
    explicit TCountedComponent(Classes::TComponent* owner) : TComponent(owner) {}
    ~TCountedComponent() override {
        if (Destroyed) ++*Destroyed;
    }
    int* Destroyed = nullptr;
};

// A persistent object that is not a component and names itself.
class TNamedPersistent : public Classes::TPersistent {
    CCL_CLASS(TNamedPersistent, Classes::TPersistent)
public:
    AnsiString GetNamePath() override { return "Own.Path"; }
};

// The object behind an adapter reference.
inline TObject* Behind(const IntfPtr<IPersistent>& p) { return Dsgnintf::InstanceOf(p); }
inline TObject* Behind(const IntfPtr<IComponent>& p) { return Dsgnintf::InstanceOf(p); }

}  // namespace adapter_test
