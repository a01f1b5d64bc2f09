#include "Classes.h"
#include "Dsgnintf.h"
#include "Modules.h"

namespace Custommod {

class TModRoot : public Classes::TComponent {
    VCL_CLASS(TModRoot, Classes::TComponent)
public:
    explicit TModRoot(Classes::TComponent* owner) : TComponent(owner) {}
};
class TModChild : public TModRoot {
    VCL_CLASS(TModChild, TModRoot)
public:
    explicit TModChild(Classes::TComponent* owner) : TModRoot(owner) {}
};
class TModOther : public Classes::TComponent {
    VCL_CLASS(TModOther, Classes::TComponent)
public:
    explicit TModOther(Classes::TComponent* owner) : TComponent(owner) {}
};

// Counts made and freed custom module objects, for the tests (exported as CustModCounts).
int Made = 0;
int Freed = 0;

class TChildModule : public Dsgnintf::TCustomModule {
    VCL_CLASS(TChildModule, Dsgnintf::TCustomModule)
public:
    explicit TChildModule(const IntfPtr<Dsgnintf::IComponent>& root) : TCustomModule(root) { ++Made; }
    ~TChildModule() override { ++Freed; }
};
VCL_CUSTOM_MODULE(TChildModule);

class TRootModule : public Dsgnintf::TCustomModule {
    VCL_CLASS(TRootModule, Dsgnintf::TCustomModule)
public:
    explicit TRootModule(const IntfPtr<Dsgnintf::IComponent>& root) : TCustomModule(root) { ++Made; }
    ~TRootModule() override { ++Freed; }
};
VCL_CUSTOM_MODULE(TRootModule);

void Counts(int& made, int& freed) {
    made = Made;
    freed = Freed;
}

}  // namespace Custommod

VCL_EXPORT_PROC("CustModCounts", &Custommod::Counts);

VCL_REGISTER_PROC(CustMod) {
    using namespace Custommod;
    Classes::RegisterComponents("Modules", {TModRoot::StaticClass(), TModChild::StaticClass(), TModOther::StaticClass()});
    Dsgnintf::RegisterCustomModule(TModChild::StaticClass(), TChildModule::StaticClass());
    Dsgnintf::RegisterCustomModule(TModRoot::StaticClass(), TRootModule::StaticClass());
}
