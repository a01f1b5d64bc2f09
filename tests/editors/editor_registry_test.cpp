// The editor tables: registration order, which registration decides for a property or a
// component, and registrations leaving with the package that made them.
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Modules.h"
#include "SysUtils.h"
#include "packages/TestPackages.h"

namespace editors_test {
namespace {

using namespace Dsgnintf;
using Typinfo::TTypeInfo;

// A property record made from only a name and a type. It lets the lookup be tested without a
// published class behind the property.
struct TFakeProp final : Typinfo::TPropInfo {
    using TPropInfo::TPropInfo;
    // Answers true although no setter is given. The tests here only look editors up through such a
    // record and never write through it.
    [[nodiscard]] bool Writable() const noexcept override { return true; }
};

// Defines an editor that adds nothing to TStringProperty but a class identity of its own, so the
// class a lookup returns tells which registration won. The closing semicolon comes from the place
// of use.
#define EDITOR(Name)                                   \
    class Name : public TStringProperty {              \
        CCL_CLASS(Name, TStringProperty)               \
    public:                                            \
        using TStringProperty::TStringProperty;        \
    }
EDITOR(TEdA);
EDITOR(TEdB);
EDITOR(TEdC);
EDITOR(TEdD);
#undef EDITOR

// The component editors serve the same purpose as the property editors above: they behave like
// TDefaultEditor and differ only by class.
class TCompEdA : public TDefaultEditor {
    CCL_CLASS(TCompEdA, TDefaultEditor)
public:
    using TDefaultEditor::TDefaultEditor;
};
class TCompEdB : public TDefaultEditor {
    CCL_CLASS(TCompEdB, TDefaultEditor)
public:
    using TDefaultEditor::TDefaultEditor;
};

// Shortens the class reference that a property editor registration takes, built from the editor
// type.
template <class E>
TPropertyEditorClass P() {
    return TPropertyEditorClass::Of<E>();
}

TEST(EditorTables, RegistrationsAreKeptInOrderAndNeedTheirParts) {
    // Static because the table keeps the address of the record, as the check of PropertyType
    // shows, and the test never takes its entries out again.
    static const TTypeInfo t = Typinfo::MakeNamedTypeInfo("TOrderType", Typinfo::TypeInfo<AnsiString>());
    // Other tests of the same process may have left entries, so positions and sizes are counted
    // from this base instead of from zero.
    const std::size_t base = PropertyEditorRegistrations().size();
    RegisterPropertyEditor(&t, nullptr, "", P<TEdA>());
    RegisterPropertyEditor(&t, TEdSubject::StaticClass(), "Caption", P<TEdB>());
    const auto& table = PropertyEditorRegistrations();
    ASSERT_EQ(table.size(), base + 2);
    // The first registration sits at base and the second right behind it, each with the type,
    // class filter and property name it was given.
    EXPECT_EQ(table[base].EditorClass.Class, TEdA::StaticClass());
    EXPECT_EQ(table[base].PropertyType, &t);
    EXPECT_EQ(table[base].ComponentClass, nullptr);
    EXPECT_EQ(table[base + 1].EditorClass.Class, TEdB::StaticClass());
    EXPECT_EQ(table[base + 1].ComponentClass, TEdSubject::StaticClass());
    EXPECT_EQ(table[base + 1].PropertyName, "Caption");

    // A registration without a type, without an editor class or without a component class is
    // refused with an exception. The property table's size is compared once more afterwards, so a
    // refused property entry that was added all the same would show.
    EXPECT_THROW(RegisterPropertyEditor(nullptr, nullptr, "", P<TEdA>()), Sysutils::EInvalidOperation);
    EXPECT_THROW(RegisterPropertyEditor(&t, nullptr, "", TPropertyEditorClass{}), Sysutils::EInvalidOperation);
    EXPECT_THROW(RegisterComponentEditor(nullptr, TComponentEditorClass::Of<TCompEdA>()), Sysutils::EInvalidOperation);
    EXPECT_EQ(PropertyEditorRegistrations().size(), base + 2);
}

// Adds registrations one by one so that each new one wins or loses by a single rule. The rules
// rank in this order: distance of the type, a matching property name, distance of the class
// filter, and last the later registration.
TEST(EditorTables, ThePropertyEditorOfTheNearestTypeThenTheNamedPropertyThenTheNearestClassWins) {
    static const TTypeInfo base = Typinfo::MakeNamedTypeInfo("TBaseText", Typinfo::TypeInfo<AnsiString>());
    // A property of this type is no step away from TDerivedText and one step away from TBaseText,
    // which gives the type rule two distances to compare.
    static const TTypeInfo derived = Typinfo::MakeNamedTypeInfo("TDerivedText", &base);
    // Classes made for this test alone, so that no entry from another test can name them as its
    // filter.
    TClass parent = System::TMetaClass::CreateRuntimeClass("TPrecParent", Classes::TComponent::StaticClass());
    TClass child = System::TMetaClass::CreateRuntimeClass("TPrecChild", parent);
    TFakeProp prop("Text", &derived);
    TFakeProp other("Other", &derived);
    auto editorOf = [&](const Typinfo::TPropInfo& p, TClass cls) { return GetEditorClass(&p, cls).Class; };

    EXPECT_EQ(editorOf(prop, child), TStringProperty::StaticClass()) << "nothing registered: the kind's editor";
    RegisterPropertyEditor(&base, nullptr, "", P<TEdA>());
    EXPECT_EQ(editorOf(prop, child), TEdA::StaticClass()) << "a type is edited like the one it is made of";
    RegisterPropertyEditor(&derived, nullptr, "", P<TEdB>());
    // This entry matches both the property name and the exact class, yet sits on the farther type.
    // It loses to the plain TEdB entry, so type distance outranks the other two together.
    RegisterPropertyEditor(&base, child, "Text", P<TEdC>());
    EXPECT_EQ(editorOf(prop, child), TEdB::StaticClass()) << "the nearer type decides first";
    RegisterPropertyEditor(&derived, parent, "", P<TEdC>());
    // Now two entries on the same type compete for Text: TEdC by the class filter on the parent,
    // TEdD by name. The name wins although TEdD has no class filter at all.
    RegisterPropertyEditor(&derived, nullptr, "Text", P<TEdD>());
    EXPECT_EQ(editorOf(prop, child), TEdD::StaticClass()) << "then a registration naming the property";
    // The TEdD entry names Text and so drops out for Other. What is left is TEdB without a filter
    // and TEdC for the parent class, which child inherits from.
    EXPECT_EQ(editorOf(other, child), TEdC::StaticClass()) << "then a class filter";
    EXPECT_EQ(editorOf(other, Classes::TComponent::StaticClass()), TEdB::StaticClass())
        << "a filter for another class does not apply";
    // Child itself is nearer than its parent, so this entry beats TEdC for the same type.
    RegisterPropertyEditor(&derived, child, "", P<TEdA>());
    EXPECT_EQ(editorOf(other, child), TEdA::StaticClass()) << "the nearer class filter";
    // Type, class and empty name are equal to those of the TEdA entry before it, which leaves only
    // the order of registration to decide.
    RegisterPropertyEditor(&derived, child, "", P<TEdD>());
    EXPECT_EQ(editorOf(other, child), TEdD::StaticClass()) << "the later of two equal registrations";
}

// Two related classes that serve as the types of object properties, so that inheritance between
// types can be tested without MakeNamedTypeInfo.
struct TPenBase : Classes::TPersistent {
    CCL_CLASS(TPenBase, Classes::TPersistent)
};
struct TPenChild : TPenBase {
    CCL_CLASS(TPenChild, TPenBase)
};

TEST(EditorTables, ClassTypesAreMatchedByInheritance) {
    TFakeProp prop("Pen", Typinfo::TypeInfo<TPenChild*>());
    // No class is given here, so the entries of this test, which carry no class filter, are told
    // apart by the property's type alone.
    EXPECT_EQ(GetEditorClass(&prop, nullptr).Class, TClassProperty::StaticClass());
    // The entry is for the base class while the property holds TPenChild, so it can match only
    // through inheritance.
    RegisterPropertyEditor(Typinfo::TypeInfo<TPenBase*>(), nullptr, "", P<TEdA>());
    EXPECT_EQ(GetEditorClass(&prop, nullptr).Class, TEdA::StaticClass());
    // A record of the same class made elsewhere (another module's copy) matches as well.
    static const TTypeInfo copy = Typinfo::detail::MakeClassTypeInfo(TPenChild::StaticClass());
    // The record has another address than the one the property carries but describes the same
    // class. If records were compared by address alone, this entry would be missed and TEdA would
    // remain the answer.
    RegisterPropertyEditor(&copy, nullptr, "", P<TEdB>());
    EXPECT_EQ(GetEditorClass(&prop, nullptr).Class, TEdB::StaticClass());
}

// Walks a chain of three classes, C from B from A, and changes the entries for A and B. The last
// part follows an editor made by GetComponentEditor and the references it holds.
TEST(EditorTables, TheComponentEditorOfTheNearestRegisteredAncestorWins) {
    TClass a = System::TMetaClass::CreateRuntimeClass("TCompEdRootA", Classes::TComponent::StaticClass());
    TClass b = System::TMetaClass::CreateRuntimeClass("TCompEdRootB", a);
    TClass c = System::TMetaClass::CreateRuntimeClass("TCompEdRootC", b);
    auto editorOf = [](TClass cls) { return GetComponentEditorClass(cls).Class; };
    EXPECT_EQ(editorOf(c), TDefaultEditor::StaticClass());
    // A null class is accepted too and gets the default editor.
    EXPECT_EQ(editorOf(nullptr), TDefaultEditor::StaticClass());
    RegisterComponentEditor(a, TComponentEditorClass::Of<TCompEdA>());
    EXPECT_EQ(editorOf(c), TCompEdA::StaticClass());
    RegisterComponentEditor(b, TComponentEditorClass::Of<TCompEdB>());
    // Registered after the entry for B, so if the latest entry won regardless of distance, C would
    // now get TDefaultEditor instead of TCompEdB.
    RegisterComponentEditor(a, TComponentEditorClass::Of<TDefaultEditor>());
    EXPECT_EQ(editorOf(c), TCompEdB::StaticClass()) << "the nearer class, though registered earlier";
    EXPECT_EQ(editorOf(a), TDefaultEditor::StaticClass()) << "the later of two for one class";
    RegisterComponentEditor(b, TComponentEditorClass::Of<TCompEdA>());
    EXPECT_EQ(editorOf(b), TCompEdA::StaticClass());

    auto* owner = new Classes::TComponent(nullptr);
    Classes::TComponent* comp = c->Create(owner);
    // The plain pointer is kept to read the reference count. The IntfPtr below holds the reference
    // that keeps the designer alive until the end of the test.
    auto* rec = new TRecDesigner(owner);
    IntfPtr<IFormDesigner> designer(rec);
    std::unique_ptr<TComponentEditor> editor(GetComponentEditor(comp, designer));
    EXPECT_EQ(editor->ClassType(), TCompEdA::StaticClass());
    EXPECT_EQ(editor->Component(), comp);
    const int held = rec->RefCount();  // the caller's and the editor's
    {
        // The inner block ends the life of this reference, so the count can be checked with it and
        // again without it.
        IntfPtr<IFormDesigner> got = editor->GetDesigner();
        EXPECT_EQ(got.get(), designer.get());
        EXPECT_EQ(rec->RefCount(), held + 1) << "a counted reference";
    }
    EXPECT_EQ(rec->RefCount(), held);
    // The editor goes first, while its component still exists and the test still holds the
    // designer whose count is read next.
    editor.reset();
    EXPECT_EQ(rec->RefCount(), held - 1) << "the editor lets go of its designer";
    delete owner;
}

// Records the name of each property it is offered, binds the first event it meets and ends the
// walk there.
class TPickFirstEvent : public TDefaultEditor {
    CCL_CLASS(TPickFirstEvent, TDefaultEditor)
public:
    using TDefaultEditor::TDefaultEditor;
    std::vector<AnsiString> Offered;
    // The two flags are the answer to the walk in Edit: clearing continueWalk stops it, and
    // setting edited reports that a property was dealt with, so the component is not selected.
    void EditProperty(TPropertyEditor* prop, bool& continueWalk, bool& edited) override {
        Offered.push_back(prop->GetName());
        if (prop->GetPropType()->Kind == Typinfo::TTypeKind::tkMethod) {
            // The name is one that TEdRoot publishes. The designer's root is the object the
            // handler gets bound to, which the test checks through Data.
            prop->SetValue("SubjectChanged");
            edited = true;
            continueWalk = false;
        }
    }
};

TEST(DefaultEditor, EditSelectsTheComponentUnlessAPropertyWasEdited) {
    RegisterPlatformEditors();
    auto* root = new TEdRoot(nullptr);
    auto* subject = new TEdSubject(root);
    auto* rec = new TRecDesigner(root);
    IntfPtr<IFormDesigner> designer(rec);

    TDefaultEditor plain(subject, designer);
    EXPECT_EQ(plain.GetVerbCount(), 0);
    // With a verb count of zero, index 0 is already out of range and gives an empty text instead
    // of an error.
    EXPECT_EQ(plain.GetVerb(0), "");
    plain.Edit();
    EXPECT_EQ(rec->Selected, (std::vector<Classes::TPersistent*>{subject}));

    // Cleared so that whatever is found later can only come from the picker.
    rec->Selected.clear();
    TPickFirstEvent picker(subject, designer);
    picker.Edit();
    EXPECT_TRUE(rec->Selected.empty());
    EXPECT_EQ(picker.Offered.back(), "OnChange") << "the walk stops at the edited property";
    // Name is not in TEdSubject's own published table, so the walk covers inherited properties as
    // well.
    EXPECT_EQ(picker.Offered.front(), "Name");
    EXPECT_EQ(subject->OnChange.Method().Data, root);

    // Without a component there is nothing to walk and nothing to select, and Edit must return
    // quietly.
    TDefaultEditor none(nullptr, designer);
    EXPECT_NO_THROW(none.Edit());
    EXPECT_TRUE(rec->Selected.empty());
    delete root;
}

// ---- registrations of packages ----

using RegisterProc = void (*)();

// Finds the registration procedure the package exports for a unit and calls it as a loader would.
// ASSERT leaves only this function, so after a missing procedure the caller goes on and fails at
// its own counts.
void RunRegistration(HMODULE module, const char* unit) {
    auto proc = reinterpret_cast<RegisterProc>(Windows::GetProcAddress(module, System::RegisterProcName(unit).c_str()));
    ASSERT_NE(proc, nullptr);
    // While the scope lives, new entries are recorded under this module. It ends on return, so
    // later registrations of the test count as the program's own.
    Classes::TRegisteringScope scope(module);
    proc();
}

TEST(PackageEditors, RegistrationsOfAPackageLeaveWhenItIsUnloaded) {
    RegisterPlatformEditors();
    // Counted after the platform editors are in, so that the differences below come from the
    // package alone.
    const std::size_t props = PropertyEditorRegistrations().size();
    const std::size_t comps = ComponentEditorRegistrations().size();
    HMODULE module = Sysutils::LoadPackage(test_packages::Path("testpkg_editors"));
    RunRegistration(module, "EdUnit");
    ASSERT_EQ(PropertyEditorRegistrations().size(), props + 2);
    ASSERT_EQ(ComponentEditorRegistrations().size(), comps + 1);
    // A reference into the table. It must not be used after another registration, which could move
    // the entries, nor after the unload, which removes this one.
    const auto& entry = ComponentEditorRegistrations().back();
    EXPECT_EQ(entry.Module, module);
    EXPECT_EQ(entry.ComponentClass->ClassName(), "TPkgGauge");

    // The package's editors work through the tables.
    auto* owner = new Classes::TComponent(nullptr);
    Classes::TComponent* gauge = entry.ComponentClass->Create(owner);
    std::unique_ptr<TComponentEditor> editor(GetComponentEditor(gauge, nullptr));
    EXPECT_EQ(editor->GetVerb(0), "Gauge...");
    auto kind = GetPropertyEditor(gauge, Typinfo::GetPropInfo(gauge, "Kind"), nullptr);
    EXPECT_EQ(kind->GetValue(), "kind gkBar");
    // The editors and the gauge run code that lives in the package, their destructors included, so
    // all three must be gone before the package is unloaded.
    kind.reset();
    editor.reset();
    delete owner;

    Sysutils::UnloadPackage(module);
    EXPECT_EQ(PropertyEditorRegistrations().size(), props) << "its own editor and the platform editor it registered";
    EXPECT_EQ(ComponentEditorRegistrations().size(), comps);
    // What others registered stays and still works.
    TEdSubject subject(nullptr);
    // The package registered a platform editor as well. Taking that entry out must leave the
    // program's own entry, which still gives Caption its editor.
    EXPECT_EQ(GetEditorClass(Typinfo::GetPropInfo(&subject, "Caption"), TEdSubject::StaticClass()).Class,
              TCaptionProperty::StaticClass());
}

// Entries the program registers (no registering module) for a package's type, class or editor
// leave when that package goes; the program's entries for its own parts stay. The second load
// maps the package afresh, so the entries are checked against where it is now, not where it was.
TEST(PackageEditors, EntriesPointingIntoAPackageLeaveWithItWhoeverRegisteredThem) {
    RegisterPlatformEditors();
    const TClass own = System::TMetaClass::CreateRuntimeClass("TStaysWithProgram", Classes::TComponent::StaticClass());
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        // Read anew in each round, because one property entry and one component entry stay behind
        // every time.
        const std::size_t props = PropertyEditorRegistrations().size();
        const std::size_t comps = ComponentEditorRegistrations().size();
        HMODULE module = Sysutils::LoadPackage(test_packages::Path("testpkg_editors"));
        RunRegistration(module, "EdUnit");
        // The package's first entry is at index props. The class reference is copied, since the
        // registrations that follow could move the table's entries.
        const TPropertyEditorClass packageEditor = PropertyEditorRegistrations()[props].EditorClass;
        const TClass gauge = ComponentEditorRegistrations().back().ComponentClass;
        const TTypeInfo* kind = Typinfo::GetPropInfo(gauge, "Kind")->PropType;
        // The scope in RunRegistration has ended, so the entries below belong to no module and can
        // only be tied to the package by what they point to.
        ASSERT_EQ(Classes::RegisteringModule, 0u);
        RegisterPropertyEditor(kind, nullptr, "", P<TEdA>());                          // the package's type
        RegisterPropertyEditor(Typinfo::TypeInfo<AnsiString>(), gauge, "", P<TEdB>());  // its class as filter
        RegisterPropertyEditor(Typinfo::TypeInfo<AnsiString>(), nullptr, "Nowhere", packageEditor);  // its editor
        RegisterPropertyEditor(Typinfo::TypeInfo<AnsiString>(), nullptr, "Stays", P<TEdC>());
        RegisterComponentEditor(gauge, TComponentEditorClass::Of<TCompEdA>());
        RegisterComponentEditor(own, TComponentEditorClass::Of<TCompEdB>());
        // The package made 2 property entries and this test 4, and 1 and 2 component entries.
        ASSERT_EQ(PropertyEditorRegistrations().size(), props + 6);
        ASSERT_EQ(ComponentEditorRegistrations().size(), comps + 3);

        Sysutils::UnloadPackage(module);
        // Of the 6 property entries 5 leave: the package's two and the three that point into it.
        // From here on kind, gauge and packageEditor point to nothing and must not be used.
        ASSERT_EQ(PropertyEditorRegistrations().size(), props + 1);
        EXPECT_EQ(PropertyEditorRegistrations().back().PropertyName, "Stays");
        ASSERT_EQ(ComponentEditorRegistrations().size(), comps + 1);
        EXPECT_EQ(ComponentEditorRegistrations().back().ComponentClass, own);
    }
}

TEST(PackageEditors, RegistrationsOfAPackageWhoseStartUpFailsLeaveWithIt) {
    const std::size_t comps = ComponentEditorRegistrations().size();
    // The load throws, so there is no module handle to unload. The entries have to be gone by the
    // time the exception arrives here.
    EXPECT_THROW(Sysutils::LoadPackage(test_packages::Path("testpkg_editorfail")), Sysutils::EPackageError);
    EXPECT_EQ(ComponentEditorRegistrations().size(), comps);
    TClass cls = System::TMetaClass::CreateRuntimeClass("TAfterFailedStart", Classes::TComponent::StaticClass());
    // A new class derived from TComponent has no entry of its own, so a left-over entry for its
    // ancestor would show up as the answer.
    EXPECT_NE(GetComponentEditorClass(cls).Class->ClassName(), "TFailEditor");
}

}  // namespace
}  // namespace editors_test

namespace editors_test {
namespace {

// The host package registers the standard editors when it starts as host; when it is shut
// down by the loader they leave the tables, whoever else registered stays.
TEST(PackageEditors, TheHostPackagesStandardEditorsLeaveWithIt) {
    RegisterPlatformEditors();
    const std::size_t props = PropertyEditorRegistrations().size();
    const std::size_t comps = ComponentEditorRegistrations().size();
    HMODULE vostel = Sysutils::LoadPackage(std::string(VOSTEL_BIN_DIR) + "/libVostel.so");
    // The counts are those the host registers at start. They have to be changed together with its
    // list of standard editors.
    EXPECT_EQ(PropertyEditorRegistrations().size(), props + 19);
    EXPECT_EQ(ComponentEditorRegistrations().size(), comps + 2);
    // Each new entry must carry the host's module, which tells it from entries that others made
    // for the same types.
    for (std::size_t i = props; i < PropertyEditorRegistrations().size(); ++i)
        EXPECT_EQ(PropertyEditorRegistrations()[i].Module, vostel);
    Sysutils::UnloadPackage(vostel);
    EXPECT_EQ(PropertyEditorRegistrations().size(), props);
    EXPECT_EQ(ComponentEditorRegistrations().size(), comps);
}

}  // namespace
}  // namespace editors_test
