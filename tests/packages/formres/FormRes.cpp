// A root class and an item class whose form lives in the package's resources.
#include "Classes.h"
#include "Modules.h"
#include "TypInfo.h"

namespace Formres {

class TPanelItem : public Classes::TComponent {
    CCL_CLASS(TPanelItem, Classes::TComponent)
public:
    explicit TPanelItem(Classes::TComponent* owner) : TComponent(owner) {}
    AnsiString Caption;
    Classes::TComponent* Next = nullptr;
};

class TPanelForm : public Classes::TComponent {
    CCL_CLASS(TPanelForm, Classes::TComponent)
public:
    explicit TPanelForm(Classes::TComponent* owner) : TComponent(owner) {}
    AnsiString Caption;
    int Columns = 1;
};

CCL_PUBLISHED(TPanelItem) {
    Property("Caption", &TPanelItem::Caption);
    Property("Next", &TPanelItem::Next);
}

CCL_PUBLISHED(TPanelForm) {
    Property("Caption", &TPanelForm::Caption);
    Property("Columns", &TPanelForm::Columns, &TPanelForm::Columns, 1);
}

}  // namespace Formres

// Known to streaming by name while the package is loaded.
CCL_INITIALIZATION(FormRes) {
    Classes::RegisterClasses({Formres::TPanelForm::StaticClass(), Formres::TPanelItem::StaticClass()});
}
