// Dsgnintf: the design-time object interfaces, designer notifications, selections, the
// adapter factories and custom modules.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Classes.h"
#include "Forms.h"
#include "TypInfo.h"
#include "Windows.h"

namespace Menus {
class TMenuItem;
}

namespace Dsgnintf {

using Classes::TComponent;
using Classes::TPersistent;
using Forms::IDesigner;

// The events of a persistent object, as design-time code enumerates them.
struct IEventInfos : IUnknown {
    CCL_IID("{250D1934-1FE0-4673-83AC-4C8ABA0A532D}");
    virtual int GetCount() = 0;
    virtual AnsiString GetEventValue(int index) = 0;
    virtual AnsiString GetEventName(int index) = 0;
    virtual void ClearEvent(int index) = 0;
};

// Hands out the object behind a design-time interface.
struct IInstanceAccess : IUnknown {
    CCL_IID("{F9D448F2-50BC-11D1-9FB5-0020AF3D82DA}");
    virtual TObject* GetInstance() = 0;
};

struct IPersistent : IUnknown {
    CCL_IID("{82330133-65D1-11D1-9FBB-0020AF3D82DA}");
    virtual void DestroyObject() = 0;
    virtual bool Equals(const IntfPtr<IPersistent>& other) = 0;
    virtual AnsiString GetClassname() = 0;
    virtual IntfPtr<IEventInfos> GetEventInfos() = 0;
    virtual AnsiString GetNamePath() = 0;
    virtual IntfPtr<IPersistent> GetOwner() = 0;
    virtual bool InheritsFrom(const AnsiString& className) = 0;
    virtual bool IsComponent() = 0;
    virtual bool IsControl() = 0;
    virtual bool IsWinControl() = 0;
};

struct IComponent : IPersistent {
    CCL_IID("{B2F6D681-5098-11D1-9FB5-0020AF3D82DA}");
    virtual IntfPtr<IComponent> FindComponent(const AnsiString& name) = 0;
    virtual std::int32_t GetComponentCount() = 0;
    virtual IntfPtr<IComponent> GetComponents(std::int32_t index) = 0;
    virtual Classes::TComponentState GetComponentState() = 0;
    virtual Classes::TComponentStyle GetComponentStyle() = 0;
    virtual Windows::TSmallPoint GetDesignInfo() = 0;
    virtual Windows::TPoint GetDesignOffset() = 0;
    virtual Windows::TPoint GetDesignSize() = 0;
    virtual AnsiString GetName() = 0;
    // The component's owner. IPersistent's GetOwner stands beside it under the same name in
    // the platform's declaration; in C++ this slot is spelled Intf_GetOwner.
    virtual IntfPtr<IComponent> Intf_GetOwner() = 0;
    virtual IntfPtr<IComponent> GetParent() = 0;
    virtual void SetDesignInfo(const Windows::TSmallPoint& value) = 0;
    virtual void SetDesignOffset(const Windows::TPoint& value) = 0;
    virtual void SetDesignSize(const Windows::TPoint& value) = 0;
    virtual void SetName(const AnsiString& value) = 0;
};

// An ordered list of persistent objects, as designers pass selections.
struct IDesignerSelections : IUnknown {
    CCL_IID("{5CB0D8CE-DF04-4247-87F0-D898C9EFA21C}");
    virtual int Add(const IntfPtr<IPersistent>& item) = 0;
    virtual bool Equals(const IntfPtr<IDesignerSelections>& list) = 0;
    virtual IntfPtr<IPersistent> Get(int index) = 0;
    virtual int GetCount() = 0;
};

// The design notifications a designer sends to the windows that follow it.
struct IDesignerNotify : IUnknown {
    CCL_IID("{3250122F-D336-11D2-B725-00C04FA35D12}");
    virtual void ItemDeleted(const IntfPtr<IPersistent>& item) = 0;
    virtual void ItemInserted(const IntfPtr<IPersistent>& item) = 0;
    virtual void ItemsModified(const IntfPtr<IUnknown>& designer) = 0;
    virtual void SelectionChanged(const IntfPtr<IDesignerSelections>& selection) = 0;
    virtual void DesignerInitialized(const IntfPtr<IUnknown>& designer) = 0;
    virtual void DesignerClosed(const IntfPtr<IUnknown>& designer) = 0;
};

// The form designer: a designer with selections and the form it designs.
struct IFormDesigner : IDesigner {
    CCL_IID("{ADDD444D-1B03-11D3-A8F8-00C04FA32F53}");
    // Copies the current selection into the list (appending).
    virtual void GetSelections(const IntfPtr<IDesignerSelections>& list) = 0;
    // Makes the listed objects the selection, in that order.
    virtual void SetSelections(const IntfPtr<IDesignerSelections>& list) = 0;
    virtual void SelectComponent(TPersistent* instance) = 0;
    // Creates a component of the class on the designed root, named by the designer.
    virtual TComponent* CreateComponent(TClass componentClass, TComponent* parent, int left, int top, int width,
                                        int height) = 0;
    virtual TComponent* GetComponent(const AnsiString& name) = 0;
    virtual AnsiString GetComponentName(TComponent* component) = 0;
    virtual bool MethodExists(const AnsiString& name) = 0;
    virtual Forms::TCustomForm* GetForm() = 0;
    // Adds an event handler of that name and event type to the designed root and answers it
    // bound to the root. A designer that cannot add code answers an empty method, as here.
    virtual Classes::TMethod CreateMethod(const AnsiString& /*name*/, const Typinfo::TTypeInfo* /*eventType*/) {
        return {};
    }
};

// The platform's selection list: persistent objects in order, handed out as IDesignerSelections.
class TDesignerSelectionList : public TInterfacedObject, public IDesignerSelections {
    CCL_PLATFORM_CLASS(TDesignerSelectionList, TInterfacedObject, IDesignerSelections)
public:
    TDesignerSelectionList() = default;

    int Add(TPersistent* item);
    [[nodiscard]] TPersistent* Items(int index) const;  // EListError outside 0..Count-1
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FList.size()); }
    void Clear() noexcept { FList.clear(); }

    // IDesignerSelections. Items arrive and leave through the adapter factory.
    int Add(const IntfPtr<IPersistent>& item) override;
    bool Equals(const IntfPtr<IDesignerSelections>& list) override;
    IntfPtr<IPersistent> Get(int index) override;
    int GetCount() override { return Count(); }

private:
    std::vector<TPersistent*> FList;
};

// The host's edit commands, and which of them a designer or design window can carry out now.
enum class TEditAction {
    eaUndo,
    eaRedo,
    eaCut,
    eaCopy,
    eaPaste,
    eaDelete,
    eaSelectAll,
    eaPrint,
    eaBringToFront,
    eaSendToBack,
    eaAlignToGrid
};
enum class TEditStateFlag {
    esCanUndo,
    esCanRedo,
    esCanCut,
    esCanCopy,
    esCanPaste,
    esCanDelete,
    esCanZOrder,
    esCanAlignGrid,
    esCanEditOle,
    esCanTabOrder,
    esCanCreationOrder,
    esCanPrint,
    esCanSelectAll
};
using TEditState = TSet<TEditStateFlag, std::uint16_t>;

// The object behind a design-time interface (IInstanceAccess), or nullptr.
TObject* InstanceOf(const IntfPtr<IUnknown>& intf);
template <class I>
TObject* InstanceOf(const IntfPtr<I>& intf) {
    return InstanceOf(IntfPtr<IUnknown>(intf.get()));
}

// ---------------------------------------------------------------------------
// Adapter factories: the host installs its own; unset, the wrappers give empty references.
// ---------------------------------------------------------------------------

using TMakeIPersistentProc = IntfPtr<IPersistent> (*)(TPersistent* instance);
using TMakeIComponentProc = IntfPtr<IComponent> (*)(TComponent* instance);
extern TMakeIPersistentProc MakeIPersistentProc;
extern TMakeIComponentProc MakeIComponentProc;
IntfPtr<IPersistent> MakeIPersistent(TPersistent* instance);
IntfPtr<IComponent> MakeIComponent(TComponent* instance);

// ---------------------------------------------------------------------------
// Custom modules
// ---------------------------------------------------------------------------

// The design-time companion of a family of root components. Its virtual constructor takes
// the root's IComponent; a class that derives from it declares that constructor and makes
// it known with CCL_CUSTOM_MODULE in one source file.
class TCustomModule : public TObject {
    CCL_PLATFORM_CLASS(TCustomModule, TObject)
public:
    explicit TCustomModule(const IntfPtr<IComponent>& root) : FRoot(root) {}
    ~TCustomModule() override = default;

    virtual void ExecuteVerb(int index);
    virtual AnsiString GetVerb(int index);
    virtual int GetVerbCount();
    virtual void Saving();
    virtual void ValidateComponent(TComponent* component);
    [[nodiscard]] const IntfPtr<IComponent>& Root() const noexcept { return FRoot; }

private:
    IntfPtr<IComponent> FRoot;
};
using TCustomModuleClass = TClass;
using TCustomModuleFactory = TCustomModule* (*)(const IntfPtr<IComponent>& root);

// The virtual constructor of custom module classes: builds an object of `cls` (through the
// nearest class with a registered constructor). Raises EInvalidOperation for a class that is
// not a custom module class.
TCustomModule* CreateCustomModule(TCustomModuleClass cls, const IntfPtr<IComponent>& root);
void RegisterCustomModuleFactory(TCustomModuleClass cls, TCustomModuleFactory factory);
void UnregisterCustomModuleFactory(TCustomModuleClass cls);

namespace detail {
template <class T>
struct CustomModuleRegistrar {
    CustomModuleRegistrar() {
        RegisterCustomModuleFactory(T::StaticClass(), [](const IntfPtr<IComponent>& root) -> TCustomModule* {
            return new T(root);
        });
    }
    ~CustomModuleRegistrar() { UnregisterCustomModuleFactory(T::StaticClass()); }
};
}  // namespace detail
#define CCL_CUSTOM_MODULE(Cls) \
    static const ::Dsgnintf::detail::CustomModuleRegistrar<Cls> cclCustomModuleRegistrar_##Cls

// Registration of custom modules: the hook the host installs, and the call design packages make.
using TRegisterCustomModuleProc = void (*)(int group, TClass componentBaseClass, TCustomModuleClass customModuleClass);
extern TRegisterCustomModuleProc RegisterCustomModuleProc;
// The editor group registrations belong to; -1 outside any group.
extern int CurrentGroup;
void RegisterCustomModule(TClass componentBaseClass, TCustomModuleClass customModuleClass);


// ---------------------------------------------------------------------------
// Property editors
// ---------------------------------------------------------------------------

using Sysutils::Exception;
CCL_PLATFORM_EXCEPTION(EPropertyError, Exception);

// What an inspector may offer for a property. The bit positions are part of the editors'
// contract (has-dialog is bit 2, read-only bit 6).
enum class TPropertyAttribute {
    paValueList,      // 0: GetValues lists the values the property takes
    paSubProperties,  // 1: GetProperties gives editors of the value's own properties
    paDialog,         // 2: Edit opens a dialog
    paMultiSelect,    // 3: shown when several components are selected
    paAutoUpdate,     // 4: SetValue after every change of the text, not only at its end
    paSortList,       // 5: the value list is shown sorted
    paReadOnly,       // 6: the value cannot be typed in
    paRevertable,     // 7: the value can be put back to the inherited one
    paFullWidthName,  // 8: the name takes the whole row, there is no value column
};
using TPropertyAttributes = TSet<TPropertyAttribute, std::uint16_t>;

class TPropertyEditor;
using TGetStrProc = std::function<void(const AnsiString& value)>;
// Receives each editor made by GetProperties; the receiver owns it.
using TGetPropEditProc = std::function<void(std::unique_ptr<TPropertyEditor> editor)>;

// A property editor class: the class reference and how to build an editor of it.
struct TPropertyEditorClass {
    TClass Class = nullptr;
    TPropertyEditor* (*Create)(const IntfPtr<IFormDesigner>& designer, int propCount) = nullptr;
    template <class Editor>
    static TPropertyEditorClass Of() {
        return {Editor::StaticClass(), [](const IntfPtr<IFormDesigner>& d, int n) -> TPropertyEditor* {
                    return new Editor(d, n);
                }};
    }
    explicit operator bool() const noexcept { return Class != nullptr; }
    bool operator==(const TPropertyEditorClass& o) const noexcept { return Class == o.Class; }
};

// Edits one property of one or more objects (all the selected components that have it).
// The virtual operations keep the platform's slot order.
class TPropertyEditor : public TObject {
    CCL_PLATFORM_CLASS(TPropertyEditor, TObject)
public:
    // An editor of `propCount` objects; the objects come with SetPropEntry.
    TPropertyEditor(const IntfPtr<IFormDesigner>& designer, int propCount);
    ~TPropertyEditor() override;
    TPropertyEditor(const TPropertyEditor&) = delete;
    TPropertyEditor& operator=(const TPropertyEditor&) = delete;

    // The inspector selected the property.
    virtual void Activate();
    // Whether every edited object holds the same value (the value is shown only then).
    virtual bool AllEqual();
    // Whether the inspector completes a typed value from GetValues.
    virtual bool AutoFill();
    // The inspector's double click or dialog button. Here: with a value list, the next value.
    virtual void Edit();
    virtual TPropertyAttributes GetAttributes();
    // The longest text the value cell takes.
    virtual int GetEditLimit();
    virtual AnsiString GetName();
    virtual void GetProperties(const TGetPropEditProc& proc);
    virtual AnsiString GetValue();
    virtual void GetValues(const TGetStrProc& proc);
    // Called once the objects are set, before the editor is used.
    virtual void Initialize();
    virtual void SetValue(const AnsiString& value);

    // The i-th edited object; EListError outside 0..PropCount-1.
    [[nodiscard]] TPersistent* GetComponent(int index) const;
    [[nodiscard]] int PropCount() const noexcept { return FPropCount; }
    [[nodiscard]] const IntfPtr<IFormDesigner>& Designer() const noexcept { return FDesigner; }
    [[nodiscard]] const Typinfo::TPropInfo* GetPropInfo() const noexcept;
    // The property of the i-th edited object; EListError outside 0..PropCount-1.
    [[nodiscard]] const Typinfo::TPropInfo* GetPropInfoAt(int index) const;
    [[nodiscard]] const Typinfo::TTypeInfo* GetPropType() const noexcept;
    // Sets the object and property the editor edits at `index` (0..PropCount-1).
    void SetPropEntry(int index, TPersistent* instance, const Typinfo::TPropInfo* propInfo);
    // The value the editor shows: empty when the objects disagree, otherwise GetValue.
    [[nodiscard]] AnsiString GetVisualValue();
    // The values GetValues lists, in its order.
    [[nodiscard]] std::vector<AnsiString> ValueList();

    // The property of the first object, and setting it in every object. Setting is all or
    // nothing and quiet when nothing changes: an entry without object or property raises
    // EInvalidOperation and a property without setter EPropertyError ("... is read-only")
    // before anything is written; objects that hold the value already are not written; when
    // a setter refuses, the objects written before it get their old values back and the
    // refusal passes on. The designer's Modified follows once when any object changed.
    [[nodiscard]] std::int64_t GetOrdValue() const { return GetOrdValueAt(0); }
    [[nodiscard]] std::int64_t GetOrdValueAt(int index) const;
    void SetOrdValue(std::int64_t value);
    [[nodiscard]] double GetFloatValue() const { return GetFloatValueAt(0); }
    [[nodiscard]] double GetFloatValueAt(int index) const;
    void SetFloatValue(double value);
    [[nodiscard]] AnsiString GetStrValue() const { return GetStrValueAt(0); }
    [[nodiscard]] AnsiString GetStrValueAt(int index) const;
    void SetStrValue(const AnsiString& value);
    [[nodiscard]] TObject* GetObjValue() const { return GetObjValueAt(0); }
    [[nodiscard]] TObject* GetObjValueAt(int index) const;
    void SetObjValue(TObject* value);
    [[nodiscard]] Classes::TMethod GetMethodValue() const { return GetMethodValueAt(0); }
    [[nodiscard]] Classes::TMethod GetMethodValueAt(int index) const;
    void SetMethodValue(const Classes::TMethod& value);
    // The same, each object receiving the value computed from its own (a set with one
    // element more, a date that keeps the object's time of day).
    void SetOrdValueEach(const std::function<std::int64_t(std::int64_t old)>& value);
    void SetFloatValueEach(const std::function<double(double old)>& value);
    // Tells the designer that the edited objects changed.
    void Modified();
    // Whether every edited property has a setter. The base attributes add paReadOnly when
    // one has none.
    [[nodiscard]] bool AllWritable() const noexcept;
    // Raises what the setters above raise before they write: EInvalidOperation for an entry
    // without object or property, EPropertyError "Property %s is read-only".
    void CheckEntries() const;

private:
    struct TInstProp {
        TPersistent* Instance = nullptr;
        const Typinfo::TPropInfo* PropInfo = nullptr;
    };
    // Checks every entry, then writes the entries for which `changes` holds (see above).
    void WriteEntries(const std::function<bool(const TInstProp&)>& changes,
                      const std::function<void(const TInstProp&)>& write,
                      const std::function<void(const TInstProp&)>& undo);
    IntfPtr<IFormDesigner> FDesigner;
    int FPropCount;
    std::vector<TInstProp> FPropList;
};

// Editors of ordinal properties share the comparison of their values.
class TOrdinalProperty : public TPropertyEditor {
    CCL_PLATFORM_CLASS(TOrdinalProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    int GetEditLimit() override;
};

// Integers in decimal, checked against the type's range.
class TIntegerProperty : public TOrdinalProperty {
    CCL_PLATFORM_CLASS(TIntegerProperty, TOrdinalProperty)
public:
    using TOrdinalProperty::TOrdinalProperty;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
protected:
    // Stores a value after checking it against the type's range ("Value must be between...").
    void SetCheckedValue(std::int64_t value);
};

// Enumerations (Boolean among them) by their identifiers.
class TEnumProperty : public TOrdinalProperty {
    CCL_PLATFORM_CLASS(TEnumProperty, TOrdinalProperty)
public:
    using TOrdinalProperty::TOrdinalProperty;
    TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const AnsiString& value) override;
};

// Sets as "[a,b]", with one True/False row beneath for each element (TSetElementProperty).
class TSetProperty : public TOrdinalProperty {
    CCL_PLATFORM_CLASS(TSetProperty, TOrdinalProperty)
public:
    using TOrdinalProperty::TOrdinalProperty;
    TPropertyAttributes GetAttributes() override;
    void GetProperties(const TGetPropEditProc& proc) override;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

// One element of a set property: named after the element, "True" when the set holds it.
// Setting it adds the element to (or takes it from) each object's own set.
class TSetElementProperty : public TPropertyEditor {
    CCL_PLATFORM_CLASS(TSetElementProperty, TPropertyEditor)
public:
    // An editor of element `element` (its ordinal) of the set that `parent` edits, for
    // the same objects.
    TSetElementProperty(TPropertyEditor& parent, int element);
    bool AllEqual() override;
    TPropertyAttributes GetAttributes() override;
    AnsiString GetName() override;
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const AnsiString& value) override;
    [[nodiscard]] int Element() const noexcept { return FElement; }

private:
    [[nodiscard]] bool HasElement(int index) const;
    int FElement;
};

// Characters: the character itself for a visible one (! to ~), otherwise "#" and its code;
// typed, one character, "#N" or "#$hh" (an empty text is #0).
class TCharProperty : public TOrdinalProperty {
    CCL_PLATFORM_CLASS(TCharProperty, TOrdinalProperty)
public:
    using TOrdinalProperty::TOrdinalProperty;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

// Floating point as the shortest text that reads back as the same value (of the property's
// own precision); typed values outside the type's range are refused.
class TFloatProperty : public TPropertyEditor {
    CCL_PLATFORM_CLASS(TFloatProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

class TStringProperty : public TPropertyEditor {
    CCL_PLATFORM_CLASS(TStringProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    int GetEditLimit() override;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

// An object held by the property: shown as "(TClassName)" with its properties beneath.
class TClassProperty : public TPropertyEditor {
    CCL_PLATFORM_CLASS(TClassProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    // The text names the property's type, the same for every object.
    bool AllEqual() override;
    TPropertyAttributes GetAttributes() override;
    void GetProperties(const TGetPropEditProc& proc) override;
    AnsiString GetValue() override;
};

// An event: the name of the designed root's method it is bound to.
class TMethodProperty : public TPropertyEditor {
    CCL_PLATFORM_CLASS(TMethodProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    // An empty event gets a new handler: named after the component and the event
    // (Button1Click, then Button1Click1... while the root has a method of that name) and
    // made by the designer's CreateMethod; where the designer makes none, the event stays
    // empty. A bound event is left as it is (there is no code editor to show it in).
    void Edit() override;
    TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    // Binds the event to the root's published method of that name, or to the one the
    // designer creates for a new name; empty clears it. Refused: a name that is no
    // identifier, a method neither there nor made, a method of another signature.
    void SetValue(const AnsiString& value) override;
    // The name Edit gives a new handler; empty when the component has no name.
    [[nodiscard]] AnsiString NewMethodName();
};

// ---- The platform's editors of named types ----

// A component reference, by the designer's name for it; the list holds the designed root
// and its components of the property's class, leaving out the edited objects themselves
// (a form is not its own ActiveControl).
class TComponentProperty : public TPropertyEditor {
    CCL_PLATFORM_CLASS(TComponentProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    TPropertyAttributes GetAttributes() override;
    int GetEditLimit() override;
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const AnsiString& value) override;
};

// A component's Name: one component at a time, since names are unique. An empty name is
// refused (the component would leave every list); the designer's ValidateRename checks the
// others before the component's own rules do.
class TComponentNameProperty : public TStringProperty {
    CCL_PLATFORM_CLASS(TComponentNameProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    int GetEditLimit() override;
    void SetValue(const AnsiString& value) override;
};

// A caption follows every keystroke.
class TCaptionProperty : public TStringProperty {
    CCL_PLATFORM_CLASS(TCaptionProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
};

// A font: its properties beneath. There is no font dialog without an IDE.
class TFontProperty : public TClassProperty {
    CCL_PLATFORM_CLASS(TFontProperty, TClassProperty)
public:
    using TClassProperty::TClassProperty;
};

class TFontNameProperty : public TStringProperty {
    CCL_PLATFORM_CLASS(TFontNameProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& proc) override;
};

// Integer properties whose values have identifiers: the identifier where there is one,
// otherwise the number; typed values may be either.
class TIdentIntegerProperty : public TIntegerProperty {
    CCL_PLATFORM_CLASS(TIdentIntegerProperty, TIntegerProperty)
public:
    using TIntegerProperty::TIntegerProperty;
    TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const AnsiString& value) override;
protected:
    [[nodiscard]] virtual const Classes::TIdentMap& Idents() const = 0;
    // The text of a value without an identifier.
    [[nodiscard]] virtual AnsiString NumberText(std::int64_t value) const;
    // A stored value as the identifiers and texts count it, and back.
    [[nodiscard]] virtual std::int64_t ShownValue(std::int64_t stored) const { return stored; }
    [[nodiscard]] virtual std::int64_t StoredValue(std::int64_t shown) const { return shown; }
};

// Colours: clXxx identifiers, others as "$00BBGGRR". A colour is a 32-bit pattern, also
// where a signed integer holds it (system colours are negative there).
class TColorProperty : public TIdentIntegerProperty {
    CCL_PLATFORM_CLASS(TColorProperty, TIdentIntegerProperty)
public:
    using TIdentIntegerProperty::TIdentIntegerProperty;
protected:
    [[nodiscard]] const Classes::TIdentMap& Idents() const override;
    [[nodiscard]] AnsiString NumberText(std::int64_t value) const override;
    [[nodiscard]] std::int64_t ShownValue(std::int64_t stored) const override;
    [[nodiscard]] std::int64_t StoredValue(std::int64_t shown) const override;
};

class TCursorProperty : public TIdentIntegerProperty {
    CCL_PLATFORM_CLASS(TCursorProperty, TIdentIntegerProperty)
public:
    using TIdentIntegerProperty::TIdentIntegerProperty;
protected:
    [[nodiscard]] const Classes::TIdentMap& Idents() const override;
};

class TFontCharsetProperty : public TIdentIntegerProperty {
    CCL_PLATFORM_CLASS(TFontCharsetProperty, TIdentIntegerProperty)
public:
    using TIdentIntegerProperty::TIdentIntegerProperty;
protected:
    [[nodiscard]] const Classes::TIdentMap& Idents() const override;
};

class TModalResultProperty : public TIdentIntegerProperty {
    CCL_PLATFORM_CLASS(TModalResultProperty, TIdentIntegerProperty)
public:
    using TIdentIntegerProperty::TIdentIntegerProperty;
protected:
    [[nodiscard]] const Classes::TIdentMap& Idents() const override;
};

class TBrushStyleProperty : public TEnumProperty {
    CCL_PLATFORM_CLASS(TBrushStyleProperty, TEnumProperty)
public:
    using TEnumProperty::TEnumProperty;
};

// A control's place in its parent's tab order: one control at a time. A control with a
// parent shows the place it has in the parent's tab list (also one parented in code, whose
// own value is still -1); typing that place back changes nothing.
class TTabOrderProperty : public TIntegerProperty {
    CCL_PLATFORM_CLASS(TTabOrderProperty, TIntegerProperty)
public:
    using TIntegerProperty::TIntegerProperty;
    TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

// Shortcuts as "Ctrl+S", "Shift+Del", ... ("(None)" for none, a number for a key without a
// name); the list holds the common ones. Typed, any such text, "(None)" or empty, or a number.
class TShortCutProperty : public TOrdinalProperty {
    CCL_PLATFORM_CLASS(TShortCutProperty, TOrdinalProperty)
public:
    using TOrdinalProperty::TOrdinalProperty;
    TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    void SetValue(const AnsiString& value) override;
};

// Dates and times as "dd.mm.yyyy hh:nn:ss" (the time left out at midnight), dates as
// "dd.mm.yyyy", times as "hh:nn:ss"; milliseconds, where there are any, as ".zzz" after the
// seconds; an empty text is 0. Typing a date keeps the value's time of day, typing a time
// keeps its day. A typed text that shows as the value already does leaves it alone.
class TDateTimeProperty : public TPropertyEditor {
    CCL_PLATFORM_CLASS(TDateTimeProperty, TPropertyEditor)
public:
    using TPropertyEditor::TPropertyEditor;
    bool AllEqual() override;
    TPropertyAttributes GetAttributes() override;
    int GetEditLimit() override;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

class TDateProperty : public TDateTimeProperty {
    CCL_PLATFORM_CLASS(TDateProperty, TDateTimeProperty)
public:
    using TDateTimeProperty::TDateTimeProperty;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

class TTimeProperty : public TDateTimeProperty {
    CCL_PLATFORM_CLASS(TTimeProperty, TDateTimeProperty)
public:
    using TDateTimeProperty::TDateTimeProperty;
    AnsiString GetValue() override;
    void SetValue(const AnsiString& value) override;
};

// The texts of dates and times the editors above read and write (see SysUtils).
using Sysutils::DateTimeToText;
using Sysutils::DateToText;
using Sysutils::TimeToText;
using Sysutils::TextToDateTime;
using Sysutils::TextToDate;
using Sysutils::TextToTime;

// The identifiers of modal results the editor above lists (colours, cursors and charsets
// have theirs in Graphics and Controls).
[[nodiscard]] const Classes::TIdentMap& ModalResultIdents();
// The shortcuts a shortcut editor lists, after "(None)".
[[nodiscard]] const std::vector<std::uint16_t>& CommonShortCuts();
// The font names a font-name editor offers.
[[nodiscard]] const std::vector<AnsiString>& FontNames();

// Editors for the published properties of `components` that all of them have and whose
// kinds are in `filter` (every kind when empty), in the order of the first component's
// properties; each editor is chosen by the registrations and receives every component.
using TTypeKinds = TSet<Typinfo::TTypeKind, std::uint32_t>;
void GetComponentProperties(const std::vector<TPersistent*>& components, TTypeKinds filter,
                            const IntfPtr<IFormDesigner>& designer, const TGetPropEditProc& proc);

// ---------------------------------------------------------------------------
// Component editors
// ---------------------------------------------------------------------------

class TComponentEditor;
struct TComponentEditorClass {
    TClass Class = nullptr;
    TComponentEditor* (*Create)(TComponent* component, const IntfPtr<IFormDesigner>& designer) = nullptr;
    template <class Editor>
    static TComponentEditorClass Of() {
        return {Editor::StaticClass(), [](TComponent* c, const IntfPtr<IFormDesigner>& d) -> TComponentEditor* {
                    return new Editor(c, d);
                }};
    }
    explicit operator bool() const noexcept { return Class != nullptr; }
    bool operator==(const TComponentEditorClass& o) const noexcept { return Class == o.Class; }
};

// What the form designer offers for a component: its verbs (the designer's context menu)
// and its default edit (a double click). Virtual operations in the platform's slot order.
class TComponentEditor : public TObject {
    CCL_PLATFORM_CLASS(TComponentEditor, TObject)
public:
    TComponentEditor(TComponent* component, const IntfPtr<IFormDesigner>& designer);
    ~TComponentEditor() override;
    TComponentEditor(const TComponentEditor&) = delete;
    TComponentEditor& operator=(const TComponentEditor&) = delete;

    virtual void Edit();
    virtual void ExecuteVerb(int index);
    virtual AnsiString GetVerb(int index);
    virtual int GetVerbCount();
    // Lets the editor adjust the menu item made for verb `index` before it is shown.
    virtual void PrepareItem(int index, Menus::TMenuItem* item);
    // The designer copied the component to the clipboard; an editor may add formats.
    virtual void Copy();

    // The component the editor was made for (may be nil).
    [[nodiscard]] TComponent* Component() const noexcept { return FComponent; }
    // The editor's form designer, a counted reference.
    [[nodiscard]] IntfPtr<IFormDesigner> GetDesigner() const { return FDesigner; }

private:
    TComponent* FComponent;
    IntfPtr<IFormDesigner> FDesigner;
};

// The editor of components nobody registered one for. Without an IDE there is no code
// editor to open on a default event, so its edit offers each property editor of the
// component to EditProperty (which may edit it and stop the walk) and, when none was
// edited, makes the component the designer's selection for the host's inspector.
class TDefaultEditor : public TComponentEditor {
    CCL_PLATFORM_CLASS(TDefaultEditor, TComponentEditor)
public:
    using TComponentEditor::TComponentEditor;
    void Edit() override;
    // One property editor of the component; set `continueWalk` false to stop after it and
    // `edited` when the property was edited. Here: nothing.
    virtual void EditProperty(TPropertyEditor* prop, bool& continueWalk, bool& edited);
};

// ---------------------------------------------------------------------------
// The editor tables
// ---------------------------------------------------------------------------

struct TPropertyEditorRegistration {
    const Typinfo::TTypeInfo* PropertyType = nullptr;
    TClass ComponentClass = nullptr;  // nil: every class
    AnsiString PropertyName;          // empty: every name
    TPropertyEditorClass EditorClass;
    HMODULE Module = 0;               // the module that was registering
};

struct TComponentEditorRegistration {
    TClass ComponentClass = nullptr;
    TComponentEditorClass EditorClass;
    HMODULE Module = 0;
};

// Raises EInvalidOperation for a nil type or editor class.
void RegisterPropertyEditor(const Typinfo::TTypeInfo* propertyType, TClass componentClass,
                            const AnsiString& propertyName, const TPropertyEditorClass& editorClass);
// Raises EInvalidOperation for a nil component or editor class.
void RegisterComponentEditor(TClass componentClass, const TComponentEditorClass& editorClass);
// Both tables in registration order.
[[nodiscard]] const std::vector<TPropertyEditorRegistration>& PropertyEditorRegistrations();
[[nodiscard]] const std::vector<TComponentEditorRegistration>& ComponentEditorRegistrations();

// The editor class for a property of a component of class `componentClass`: among the
// matching registrations the one of the nearest type wins, then one that names the property,
// then the nearest component class filter, then the later one; with none, the platform's
// editor of a named type nobody registers one for (TShortCutProperty), else the editor of
// the property's kind (TIntegerProperty, TCharProperty, TSetProperty, TClassProperty, ...).
[[nodiscard]] TPropertyEditorClass GetEditorClass(const Typinfo::TPropInfo* propInfo, TClass componentClass);
// A new editor of that property of the one object (the caller owns it), initialized; nullptr
// without an object or property.
[[nodiscard]] std::unique_ptr<TPropertyEditor> GetPropertyEditor(TPersistent* instance, const Typinfo::TPropInfo* propInfo,
                                                                 const IntfPtr<IFormDesigner>& designer);
// The editor class for a component of class `componentClass`: the registration for the
// nearest class it inherits from, the later of two for one class; TDefaultEditor otherwise.
[[nodiscard]] TComponentEditorClass GetComponentEditorClass(TClass componentClass);
// A new component editor for the component (the caller frees it).
[[nodiscard]] TComponentEditor* GetComponentEditor(TComponent* component, const IntfPtr<IFormDesigner>& designer);

// Drops the registrations that belong to a module: made while it was registering, or whose
// editor class, type or component class lives in it. The package loader calls it when it
// shuts a package down or gives up starting it.
void UnregisterModuleEditors(HMODULE module);

}  // namespace Dsgnintf
