// Unit LintWidgets: registrations a package check reports on.
#include "Classes.h"
#include "Dsgnintf.h"
#include "Modules.h"
#include "SysUtils.h"
#include "TypInfo.h"

namespace Lint {

CCL_ENUM(TDialMode, dmLinear, dmLog);

// Publishes the one property that the property editor below is registered for.
class TLintDial : public Classes::TComponent {
    CCL_CLASS(TLintDial, Classes::TComponent)
public:
    explicit TLintDial(Classes::TComponent* owner) : TComponent(owner) {}
    TDialMode Mode = TDialMode::dmLinear;
};

// No default is given here; the member itself starts as dmLinear.
CCL_PUBLISHED(TLintDial) { Property("Mode", &TLintDial::Mode); }

class TLintKnob : public Classes::TComponent {
    CCL_CLASS(TLintKnob, Classes::TComponent)
public:
    explicit TLintKnob(Classes::TComponent* owner) : TComponent(owner) {}
};

// Inherits the knob's constructor and adds only a class identity of its own.
class TLintBigKnob : public TLintKnob {
    CCL_CLASS(TLintBigKnob, TLintKnob)
public:
    using TLintKnob::TLintKnob;
};

// Overrides nothing, so it behaves exactly as TEnumProperty does.
class TDialModeProperty : public Dsgnintf::TEnumProperty {
    CCL_CLASS(TDialModeProperty, Dsgnintf::TEnumProperty)
public:
    using TEnumProperty::TEnumProperty;
};

class TLintDialEditor : public Dsgnintf::TComponentEditor {
    CCL_CLASS(TLintDialEditor, Dsgnintf::TComponentEditor)
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 2; }
    // Relies on the index staying below GetVerbCount: 0 gives "Calibrate..." and everything else,
    // not just 1, gives "Reset".
    AnsiString GetVerb(int index) override { return index == 0 ? "Calibrate..." : "Reset"; }
};

}  // namespace Lint

CCL_REGISTER_PROC(LintWidgets) {
    using namespace Dsgnintf;
    // UTF-8 bytes where Windows-1251 text belongs: shows as a garbled page.
    Classes::RegisterComponents("Приборы", {Lint::TLintDial::StaticClass()});
    // Base and derived class go onto the same page in one call.
    Classes::RegisterComponents("Lint", {Lint::TLintKnob::StaticClass(), Lint::TLintBigKnob::StaticClass()});
    // Registers TLintKnob a second time on the page it is already on, so the repeat is there for a
    // check to find.
    Classes::RegisterComponents("Lint", {Lint::TLintKnob::StaticClass()});
    // The narrowest form of registration: it names the type, the component class and the property,
    // so it is meant for the dial's Mode alone.
    RegisterPropertyEditor(Typinfo::TypeInfo<Lint::TDialMode>(), Lint::TLintDial::StaticClass(), "Mode",
                           TPropertyEditorClass::Of<Lint::TDialModeProperty>());
    RegisterComponentEditor(Lint::TLintDial::StaticClass(), TComponentEditorClass::Of<Lint::TLintDialEditor>());
}
