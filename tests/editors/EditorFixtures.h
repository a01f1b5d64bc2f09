// Fixtures of the editor tests: a component publishing a property of each named type, and a
// form designer that records what editors ask of it.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"
#include "Dsgnintf.h"
#include "TypInfo.h"

namespace editors_test {

using Classes::TComponent;

enum class TBrushKind { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
CCL_ENUM_TYPEINFO(TBrushKind, ::Typinfo::Types::TBrushStyle())

// A nested object with published properties: Width, Color.
class TEdPen : public Classes::TPersistent {
    CCL_CLASS(TEdPen, Classes::TPersistent)
public:
    std::int32_t Width = 1;
    std::uint32_t Color = 0;
};

// Published: Caption (TCaption), Hint (AnsiString), Color, SignedColor (a colour in an int32), Cursor, TabOrder, Charset,
// FontName, ModalResult, Brush (TBrushStyle), When (TDateTime), Day (TDate), Clock (TTime),
// Count (Integer), Ratio (Double), Link (TComponent), Lines (TStrings), Pen, OnChange.
class TEdSubject : public TComponent {
    CCL_CLASS(TEdSubject, TComponent)
public:
    explicit TEdSubject(TComponent* owner);
    ~TEdSubject() override;

    AnsiString Caption;
    AnsiString Hint;
    std::uint32_t Color = 0;
    std::int32_t SignedColor = 0;
    std::int16_t Cursor = 0;
    std::int16_t TabOrder = -1;
    std::uint8_t Charset = 1;
    AnsiString FontName = "Arial";
    std::int32_t ModalResult = 0;
    TBrushKind Brush = TBrushKind::bsSolid;
    double When = 0;
    double Day = 0;
    double Clock = 0;
    std::int32_t Count = 0;
    double Ratio = 0;
    TComponent* Link = nullptr;
    [[nodiscard]] Classes::TStrings* Lines() const noexcept { return FLines; }
    [[nodiscard]] TEdPen* Pen() const noexcept { return FPen; }
    Classes::TNotifyEvent OnChange;

private:
    Classes::TStringList* FLines;
    TEdPen* FPen;
};

// A root whose published methods events can bind to.
class TEdRoot : public TComponent {
    CCL_CLASS(TEdRoot, TComponent)
public:
    explicit TEdRoot(TComponent* owner) : TComponent(owner) {}
    void SubjectChanged(TObject*) {}
    void OtherChanged(TObject*) {}
    void NotAnEvent(TObject*, int) {}
};

class TRecDesigner : public TInterfacedObject, public Dsgnintf::IFormDesigner {
    CCL_CLASS(TRecDesigner, TInterfacedObject, Dsgnintf::IFormDesigner)
public:
    explicit TRecDesigner(TComponent* root) : Root(root) {}

    TComponent* Root;
    int ModifiedCount = 0;
    std::vector<Classes::TPersistent*> Selected;

    void Modified() override { ++ModifiedCount; }
    void Notification(Classes::TPersistent*, Classes::TOperation) override {}
    void PaintGrid() override {}
    void ValidateRename(TComponent*, const AnsiString&, const AnsiString&) override {}
    AnsiString UniqueName(const AnsiString& baseName) override { return baseName + "1"; }
    TComponent* GetRoot() override { return Root; }
    bool GetIsControl() override { return false; }
    void SetIsControl(bool) override {}
    Forms::TCustomForm* GetCustomForm() override { return nullptr; }
    void SetCustomForm(Forms::TCustomForm*) override {}
    void GetSelections(const IntfPtr<Dsgnintf::IDesignerSelections>&) override {}
    void SetSelections(const IntfPtr<Dsgnintf::IDesignerSelections>&) override {}
    void SelectComponent(Classes::TPersistent* instance) override { Selected.assign(1, instance); }
    TComponent* CreateComponent(TClass, TComponent*, int, int, int, int) override { return nullptr; }
    TComponent* GetComponent(const AnsiString& name) override {
        if (Root && Sysutils::SameText(Root->Name(), name)) return Root;
        return Root ? Root->FindComponent(name) : nullptr;
    }
    AnsiString GetComponentName(TComponent* component) override { return component ? component->Name() : ""; }
    bool MethodExists(const AnsiString&) override { return false; }
    Forms::TCustomForm* GetForm() override { return nullptr; }
    // Records the names it is asked to add and answers MethodToCreate (empty: it cannot).
    Classes::TMethod CreateMethod(const AnsiString& name, const Typinfo::TTypeInfo* eventType) override {
        CreatedMethods.push_back(name);
        CreatedTypes.push_back(eventType);
        return MethodToCreate;
    }
    Classes::TMethod MethodToCreate;
    std::vector<AnsiString> CreatedMethods;
    std::vector<const Typinfo::TTypeInfo*> CreatedTypes;
};

// The editor the tables give for property `name` of `obj`, as the inspector makes it.
std::unique_ptr<Dsgnintf::TPropertyEditor> EditorFor(Classes::TPersistent* obj, const char* name,
                                                     const IntfPtr<Dsgnintf::IFormDesigner>& designer);

// Registers the platform's editors of named types once per program, as a host does at
// start-up. Tests that register more use types and classes of their own, so the tables'
// earlier entries never decide for them.
void RegisterPlatformEditors();

}  // namespace editors_test
