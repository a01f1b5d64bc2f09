/*
 * Registers two property editors and one component editor around a small gauge component. The
 * gauge publishes an enumeration property, whose editor adds a prefix to the text its base class
 * yields.
 */
#include "Dsgnintf.h"
#include "Modules.h"
#include "TypInfo.h"

namespace Edpkg {

CCL_ENUM(TGauge, gkBar, gkPie, gkNeedle);

class TPkgGauge : public Classes::TComponent {
    CCL_CLASS(TPkgGauge, Classes::TComponent)
public:
    explicit TPkgGauge(Classes::TComponent* owner) : TComponent(owner) {}
    TGauge Kind = TGauge::gkBar;
};

CCL_PUBLISHED(TPkgGauge) { Property("Kind", &TPkgGauge::Kind); }

class TGaugeKindProperty : public Dsgnintf::TEnumProperty {
    CCL_CLASS(TGaugeKindProperty, Dsgnintf::TEnumProperty)
public:
    using TEnumProperty::TEnumProperty;
    // If the base yields "gkPie", the result is "kind gkPie".
    AnsiString GetValue() override { return "kind " + TEnumProperty::GetValue(); }
};

class TPkgGaugeEditor : public Dsgnintf::TComponentEditor {
    CCL_CLASS(TPkgGaugeEditor, Dsgnintf::TComponentEditor)
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    // GetVerbCount allows only index 0; other indexes get an empty caption.
    AnsiString GetVerb(int index) override { return index == 0 ? "Gauge..." : ""; }
};

}  // namespace Edpkg

CCL_REGISTER_PROC(EdUnit) {
    using namespace Dsgnintf;
    // The null class ties this editor to the enumeration type and not to one component class.
    RegisterPropertyEditor(Typinfo::TypeInfo<Edpkg::TGauge>(), nullptr, "",
                           TPropertyEditorClass::Of<Edpkg::TGaugeKindProperty>());
    // Here the editor class is Dsgnintf's own, not one defined in this unit.
    RegisterPropertyEditor(Typinfo::Types::TCaption(), nullptr, "", TPropertyEditorClass::Of<TCaptionProperty>());
    RegisterComponentEditor(Edpkg::TPkgGauge::StaticClass(), TComponentEditorClass::Of<Edpkg::TPkgGaugeEditor>());
}
