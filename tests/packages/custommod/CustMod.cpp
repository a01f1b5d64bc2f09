/*
 * Registers three components, ties custom module classes to two of them, and counts the module
 * objects built and destroyed. TModChild derives from TModRoot yet has a module class of its own,
 * while TModOther is related to neither and gets none. Both module classes add to the same pair of
 * counters, which an exported procedure reads out.
 */
#include "Classes.h"
#include "Dsgnintf.h"
#include "Modules.h"

namespace Custommod {

class TModRoot : public Classes::TComponent {
    CCL_CLASS(TModRoot, Classes::TComponent)
public:
    explicit TModRoot(Classes::TComponent* owner) : TComponent(owner) {}
};
class TModChild : public TModRoot {
    CCL_CLASS(TModChild, TModRoot)
public:
    explicit TModChild(Classes::TComponent* owner) : TModRoot(owner) {}
};
class TModOther : public Classes::TComponent {
    CCL_CLASS(TModOther, Classes::TComponent)
public:
    explicit TModOther(Classes::TComponent* owner) : TComponent(owner) {}
};

// Counts made and freed custom module objects, for the tests (exported as CustModCounts).
int Made = 0;
// Grows in the module destructors, so Made minus Freed is the number of module objects still
// alive.
int Freed = 0;

class TChildModule : public Dsgnintf::TCustomModule {
    CCL_CLASS(TChildModule, Dsgnintf::TCustomModule)
public:
    explicit TChildModule(const IntfPtr<Dsgnintf::IComponent>& root) : TCustomModule(root) { ++Made; }
    ~TChildModule() override { ++Freed; }
};
CCL_CUSTOM_MODULE(TChildModule);

class TRootModule : public Dsgnintf::TCustomModule {
    CCL_CLASS(TRootModule, Dsgnintf::TCustomModule)
public:
    explicit TRootModule(const IntfPtr<Dsgnintf::IComponent>& root) : TCustomModule(root) { ++Made; }
    ~TRootModule() override { ++Freed; }
};
CCL_CUSTOM_MODULE(TRootModule);

// Nothing here resets the totals, so they keep running across calls.
void Counts(int& made, int& freed) {
    made = Made;
    freed = Freed;
}

}  // namespace Custommod

CCL_EXPORT_PROC("CustModCounts", &Custommod::Counts);

CCL_REGISTER_PROC(CustMod) {
    using namespace Custommod;
    Classes::RegisterComponents("Modules", {TModRoot::StaticClass(), TModChild::StaticClass(), TModOther::StaticClass()});
    // A TModChild is also a TModRoot, so by ancestry both entries fit it; the derived class is
    // registered first.
    Dsgnintf::RegisterCustomModule(TModChild::StaticClass(), TChildModule::StaticClass());
    Dsgnintf::RegisterCustomModule(TModRoot::StaticClass(), TRootModule::StaticClass());
}
