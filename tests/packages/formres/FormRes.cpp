// A root class and an item class whose form lives in the package's resources.
#include "Classes.h"
#include "Modules.h"
#include "TypInfo.h"

namespace Formres {

class TPanelItem : public Classes::TComponent {
    VCL_CLASS(TPanelItem, Classes::TComponent)
public:
    explicit TPanelItem(Classes::TComponent* owner) : TComponent(owner) {}
    AnsiString Caption;
    Classes::TComponent* Next = nullptr;
};

class TPanelForm : public Classes::TComponent {
    VCL_CLASS(TPanelForm, Classes::TComponent)
public:
    explicit TPanelForm(Classes::TComponent* owner) : TComponent(owner) {}
    AnsiString Caption;
    int Columns = 1;
};

VCL_PUBLISHED(TPanelItem) {
    Property("Caption", &TPanelItem::Caption);
    Property("Next", &TPanelItem::Next);
}

VCL_PUBLISHED(TPanelForm) {
    Property("Caption", &TPanelForm::Caption);
    Property("Columns", &TPanelForm::Columns, &TPanelForm::Columns, 1);
}

}  // namespace Formres

// Known to streaming by name while the package is loaded.
VCL_INITIALIZATION(FormRes) {
    Classes::RegisterClasses({Formres::TPanelForm::StaticClass(), Formres::TPanelItem::StaticClass()});
}
