/*
 * Makes five kinds of registration while its unit initializes and then throws, so all five are in
 * place when start-up fails. They are a page component, a component without an icon, a field
 * class, a custom module and a plain persistent class.
 */
#include "Classes.h"
#include "Db.h"
#include "Dsgnintf.h"
#include "Modules.h"

namespace Startfail {

class TGreedyWidget : public Classes::TComponent {
    CCL_CLASS(TGreedyWidget, Classes::TComponent)
public:
    explicit TGreedyWidget(Classes::TComponent* owner) : TComponent(owner) {}
};
class TGreedyHidden : public Classes::TComponent {
    CCL_CLASS(TGreedyHidden, Classes::TComponent)
public:
    explicit TGreedyHidden(Classes::TComponent* owner) : TComponent(owner) {}
};
class TGreedyField : public Db::TField {
    CCL_CLASS(TGreedyField, Db::TField)
public:
    explicit TGreedyField(Classes::TComponent* owner) : TField(owner) {}
};
class TGreedyModule : public Dsgnintf::TCustomModule {
    CCL_CLASS(TGreedyModule, Dsgnintf::TCustomModule)
public:
    explicit TGreedyModule(const IntfPtr<Dsgnintf::IComponent>& root) : TCustomModule(root) {}
};
CCL_CUSTOM_MODULE(TGreedyModule);
class TGreedyStreamed : public Classes::TPersistent {
    CCL_CLASS(TGreedyStreamed, Classes::TPersistent)
};

}  // namespace Startfail

CCL_INITIALIZATION(Greedy) {
    using namespace Startfail;
    Classes::RegisterComponents("Greedy", {TGreedyWidget::StaticClass()});
    Classes::RegisterNoIcon({TGreedyHidden::StaticClass()});
    Db::RegisterFields({TGreedyField::StaticClass()});
    // Ties the module to the widget class registered first above.
    Dsgnintf::RegisterCustomModule(TGreedyWidget::StaticClass(), TGreedyModule::StaticClass());
    // This class is a TPersistent and no component, so it is registered for lookup by name only.
    Classes::RegisterClass(TGreedyStreamed::StaticClass());
    // Has to stay last: any registration placed after it would never run.
    throw Sysutils::Exception("greedy start-up refused");
}
