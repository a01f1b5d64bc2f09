// Property editors: which editor each named type gets, the texts they read and write, their
// value lists and attributes, and what they refuse.
#include <gtest/gtest.h>

#include <algorithm>

#include "EditorFixtures.h"
#include "Controls.h"
#include "Graphics.h"

namespace editors_test {
namespace {

using namespace Dsgnintf;

class PropertyEditorTest : public testing::Test {
protected:
    void SetUp() override { RegisterPlatformEditors(); }
    // Only the root is deleted by hand, since the subject and the other components made in the
    // tests are owned by it. The designer interface is a member and is released after this body
    // has run.
    ~PropertyEditorTest() override { delete root; }

    TEdRoot* root = new TEdRoot(nullptr);
    // The subject needs the root above it as owner, so the declaration order matters. It is given
    // a name so that its absence from the Link list in a later test can only come from its being
    // the edited component, not from its being unnamed.
    TEdSubject* subject = [this] {
        auto* s = new TEdSubject(root);
        s->SetName("Subject1");
        return s;
    }();
    // A plain pointer kept beside the interface so that tests can read ModifiedCount; it is usable
    // as long as the designer member below holds the object.
    TRecDesigner* rec = new TRecDesigner(root);
    IntfPtr<IFormDesigner> designer{rec};

    // Makes a new editor on each call, bound to the one subject, so editors made at different
    // moments all work on the same live values.
    std::unique_ptr<TPropertyEditor> Editor(const char* name) { return EditorFor(subject, name, designer); }
};

TEST_F(PropertyEditorTest, NamedTypesGetTheirOwnEditorsAndPlainTypesTheEditorOfTheirKind) {
    // Classes are compared exactly, so an editor derived from the expected one fails too. Color
    // and SignedColor must both get the colour editor although they accept different number
    // ranges, while Count, Tag and Ratio fall back to the editor of their kind.
    struct Row {
        const char* prop;
        TClass editor;
    } rows[] = {
        {"Caption", TCaptionProperty::StaticClass()},         {"Hint", TStringProperty::StaticClass()},
        {"Name", TComponentNameProperty::StaticClass()},      {"Color", TColorProperty::StaticClass()},
        {"SignedColor", TColorProperty::StaticClass()},
        {"Cursor", TCursorProperty::StaticClass()},           {"TabOrder", TTabOrderProperty::StaticClass()},
        {"Charset", TFontCharsetProperty::StaticClass()},     {"FontName", TFontNameProperty::StaticClass()},
        {"ModalResult", TModalResultProperty::StaticClass()}, {"Brush", TBrushStyleProperty::StaticClass()},
        {"When", TDateTimeProperty::StaticClass()},           {"Day", TDateProperty::StaticClass()},
        {"Clock", TTimeProperty::StaticClass()},              {"Count", TIntegerProperty::StaticClass()},
        {"Ratio", TFloatProperty::StaticClass()},             {"Link", TComponentProperty::StaticClass()},
        {"Pen", TClassProperty::StaticClass()},             {"OnChange", TMethodProperty::StaticClass()},
        {"Tag", TIntegerProperty::StaticClass()},
    };
    for (const Row& r : rows) {
        auto e = Editor(r.prop);
        ASSERT_TRUE(e) << r.prop;
        EXPECT_EQ(e->ClassType(), r.editor) << r.prop << " got " << e->ClassName();
        EXPECT_EQ(e->GetName(), r.prop);
        EXPECT_EQ(e->GetComponent(0), subject);
        EXPECT_EQ(e->PropCount(), 1);
        EXPECT_EQ(e->Designer().get(), designer.get());
    }
}

// The rows run in order on one subject, so each starts from what the row before left behind.
// Typing 255 into Color stores $000000FF, shown as clRed; typing clred next finds that value
// already there, so nothing is reported. Reordering or removing rows can therefore change which of
// them count as changes.
TEST_F(PropertyEditorTest, SetValueThenGetValueGivesTheEditorsText) {
    root->SetName("Root1");
    auto* other = new TEdSubject(root);
    other->SetName("Other");
    // The typed and shown texts differ where the editor normalises: 0,25 is read with a comma but
    // shown with a point, 06:30 gains its seconds, and a date at midnight is shown without a time.
    // $00FF0000 is blue because the lowest byte of a colour is red and the third is blue.
    struct Row {
        const char* prop;
        const char* typed;
        const char* shown;
        // False for a row that types a value the property already holds.
        bool changes = true;
    } rows[] = {
        {"Caption", "Hello", "Hello"},
        {"Color", "clBtnFace", "clBtnFace"},
        {"Color", "$00123456", "$00123456"},
        {"Color", "255", "clRed"},
        {"Color", "clred", "clRed", false},
        {"SignedColor", "clWindowText", "clWindowText"},
        {"SignedColor", "$80000010", "clBtnShadow"},
        {"SignedColor", "$00FF0000", "clBlue"},
        {"Cursor", "crHourGlass", "crHourGlass"},
        {"Cursor", "5", "5"},
        {"Charset", "RUSSIAN_CHARSET", "RUSSIAN_CHARSET"},
        {"Charset", "0", "ANSI_CHARSET"},
        {"ModalResult", "mrCancel", "mrCancel"},
        {"ModalResult", "100", "100"},
        {"Brush", "bsCross", "bsCross"},
        {"TabOrder", "3", "3"},
        {"Count", " -42 ", "-42"},
        {"Ratio", "2.5", "2.5"},
        {"Ratio", "0,25", "0.25"},
        {"When", "31.12.1999 23:59:58", "31.12.1999 23:59:58"},
        {"When", "01.01.2000", "01.01.2000"},
        {"When", "", ""},
        {"Day", "29.02.2024", "29.02.2024"},
        {"Clock", "06:30", "06:30:00"},
        {"Link", "Other", "Other"},
        {"Link", "Root1", "Root1"},
        {"Link", "", ""},
        {"FontName", "Tahoma", "Tahoma"},
        {"OnChange", "SubjectChanged", "SubjectChanged"},
        {"OnChange", "", ""},
    };
    for (const Row& r : rows) {
        auto e = Editor(r.prop);
        // The counter runs on through the whole table, so each row is measured against its own
        // starting count.
        const int before = rec->ModifiedCount;
        e->SetValue(r.typed);
        EXPECT_EQ(e->GetValue(), r.shown) << r.prop << " <- '" << r.typed << "'";
        EXPECT_EQ(rec->ModifiedCount, before + (r.changes ? 1 : 0))
            << r.prop << ": a change is reported to the designer, a value it held already is not";
    }
    // The last Link row typed an empty text, which must clear the reference rather than look for a
    // component with no name.
    EXPECT_EQ(subject->Link, nullptr);
    EXPECT_EQ(subject->SignedColor, 0xFF0000);
    EXPECT_EQ(subject->FontName, "Tahoma");
    // Days are counted from 30 December 1899. The result is whole because the date editor replaces
    // only the day and the subject had no time of day to keep.
    EXPECT_DOUBLE_EQ(subject->Day, 45351.0);  // 29 February 2024
}

// A text that is no number or name and a number that is out of range get different messages. For
// Color, $12G4 is rejected as a value because G is no hexadecimal digit, while $100000000 is well
// formed but is 4294967296, one above the upper limit, so the range is reported. 1e999 is too
// large for a double and counts as invalid instead of becoming infinity.
TEST_F(PropertyEditorTest, TextsAnEditorCannotReadLeaveTheValueAlone) {
    struct Row {
        const char* prop;
        const char* typed;
        const char* message;
    } rows[] = {
        {"Color", "clNoSuchColour", "'clNoSuchColour' is not a value of TColor"},
        {"Color", "$12G4", "'$12G4' is not a value of TColor"},
        {"Color", "$100000000", "Value must be between 0 and 4294967295"},
        {"SignedColor", "$100000000", "Value must be between -2147483648 and 2147483647"},
        {"Cursor", "40000", "Value must be between -32768 and 32767"},
        {"TabOrder", "-2", "Value must be between -1 and 32767"},
        {"Charset", "256", "Value must be between 0 and 255"},
        {"Brush", "bsPlaid", "'bsPlaid' is not a value of TBrushStyle"},
        {"Count", "12x", "'12x' is not a valid integer value"},
        {"Ratio", "two", "'two' is not a valid floating point value"},
        {"Ratio", "1e999", "'1e999' is not a valid floating point value"},
        {"When", "31.02.2000", "'31.02.2000' is not a valid date and time"},
        {"When", "01.01.2000 25:00", "'01.01.2000 25:00' is not a valid date and time"},
        {"Day", "29.02.2023", "'29.02.2023' is not a valid date"},
        {"Clock", "12:60", "'12:60' is not a valid time"},
        {"Link", "Nobody", "There is no component named 'Nobody'"},
        {"OnChange", "No such method", "'No such method' is not a valid method name"},
        {"OnChange", "NoSuchMethod", "Method NoSuchMethod not found in TEdRoot"},
        {"OnChange", "NotAnEvent", "Method NotAnEvent does not fit the event OnChange"},
    };
    // Starts from values other than zero, so that a failed write which reset the property to zero
    // would be noticed.
    subject->Color = 7;
    subject->Count = 7;
    for (const Row& r : rows) {
        auto e = Editor(r.prop);
        const AnsiString before = e->GetValue();
        const int modified = rec->ModifiedCount;
        try {
            e->SetValue(r.typed);
            // Records the failure without leaving the test, so the remaining rows are still tried.
            ADD_FAILURE() << r.prop << " took '" << r.typed << "'";
        } catch (const Sysutils::Exception& ex) {
            EXPECT_EQ(ex.Message(), r.message) << r.prop;
        }
        // A refusal must come before anything is written or reported: both the text and the
        // designer's count have to be what they were before the attempt.
        EXPECT_EQ(e->GetValue(), before) << r.prop;
        EXPECT_EQ(rec->ModifiedCount, modified) << r.prop;
    }
    EXPECT_EQ(subject->Link, nullptr);
}

TEST_F(PropertyEditorTest, ValueListsOfColoursCursorsCharsetsModalResultsAndBrushStyles) {
    auto listOf = [&](const char* prop) { return Editor(prop)->ValueList(); };
    // Compares by content, since the list elements are AnsiString objects and not bare character
    // pointers.
    auto has = [](const std::vector<AnsiString>& v, const char* s) { return std::find(v.begin(), v.end(), s) != v.end(); };

    auto colours = listOf("Color");
    EXPECT_TRUE(has(colours, "clBlack") && has(colours, "clBtnFace") && has(colours, "clWindowText"));
    // Measured against the identifier table itself, so adding a colour there needs no change here,
    // but an editor that drops some entries fails.
    EXPECT_EQ(colours.size(), Graphics::ColorIdents().Entries().size());
    auto cursors = listOf("Cursor");
    EXPECT_TRUE(has(cursors, "crDefault") && has(cursors, "crHandPoint"));
    auto charsets = listOf("Charset");
    EXPECT_TRUE(has(charsets, "DEFAULT_CHARSET") && has(charsets, "RUSSIAN_CHARSET") && has(charsets, "OEM_CHARSET"));
    // The whole list is compared, order included, because stepping through the values with Edit
    // follows this order.
    EXPECT_EQ(listOf("ModalResult"),
              (std::vector<AnsiString>{"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore", "mrYes", "mrNo",
                                       "mrAll", "mrNoToAll", "mrYesToAll"}));
    EXPECT_EQ(listOf("Brush"), (std::vector<AnsiString>{"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                                         "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"}));
    EXPECT_TRUE(has(listOf("FontName"), "Arial"));

    // Components: the root and its named components of the property's class, but not the
    // edited component itself.
    root->SetName("Root1");
    (new TEdSubject(root))->SetName("Second");
    new TEdSubject(root);  // unnamed: not offered
    // The subject has a name and the same class as Second, yet is missing because it is the
    // component being edited.
    EXPECT_EQ(listOf("Link"), (std::vector<AnsiString>{"Root1", "Second"}));
    // Events: the root's published methods of the event's signature.
    EXPECT_EQ(listOf("OnChange"), (std::vector<AnsiString>{"SubjectChanged", "OtherChanged"}));
}

TEST_F(PropertyEditorTest, AttributesFollowTheBitsOfTheContract) {
    // Each attribute's place in the enumeration is its bit number, so paDialog at place 2 gives 4
    // and paReadOnly at place 6 gives 64. Inserting an attribute before them would shift the bits,
    // and the set must also stay two bytes wide.
    EXPECT_EQ(TPropertyAttributes{TPropertyAttribute::paDialog}.ToBits(), 1u << 2);
    EXPECT_EQ(TPropertyAttributes{TPropertyAttribute::paReadOnly}.ToBits(), 1u << 6);
    static_assert(sizeof(TPropertyAttributes) == 2);

    using A = TPropertyAttribute;
    EXPECT_EQ(Editor("Hint")->GetAttributes(), (TPropertyAttributes{A::paMultiSelect, A::paRevertable}));
    EXPECT_TRUE(Editor("Caption")->GetAttributes().Contains(A::paAutoUpdate));
    // Without paMultiSelect a property is not offered when several components are selected; the
    // test with two subjects below relies on this for Name and TabOrder.
    EXPECT_FALSE(Editor("Name")->GetAttributes().Contains(A::paMultiSelect));
    EXPECT_FALSE(Editor("TabOrder")->GetAttributes().Contains(A::paMultiSelect));
    EXPECT_TRUE(Editor("Color")->GetAttributes().Contains(A::paValueList));
    auto pen = Editor("Pen")->GetAttributes();
    // The two go together for an object property: its own text cannot be typed over, but the
    // properties of the object beneath it can be edited.
    EXPECT_TRUE(pen.Contains(A::paSubProperties) && pen.Contains(A::paReadOnly));
}

// The list has eleven entries whose positions equal their values, 0 to 10. From 10 the next
// position would be 11, so the first step wraps to 0 and the second gives 1. The same editor
// serves both steps, so it must look up the current value each time.
TEST_F(PropertyEditorTest, EditStepsThroughTheValueList) {
    subject->ModalResult = 10;  // the last one: wraps to the first
    auto e = Editor("ModalResult");
    e->Edit();
    EXPECT_EQ(subject->ModalResult, 0);
    e->Edit();
    EXPECT_EQ(subject->ModalResult, 1);
    auto hint = Editor("Hint");  // no list: nothing happens
    hint->Edit();
    EXPECT_EQ(subject->Hint, "");
}

// The whole part of a value is the day and the fraction the time of day, which is left out of the
// text at midnight. Before the base date the fraction still counts forward: -1.25 is day -1, 29
// December 1899, plus a quarter of a day, 06:00.
TEST_F(PropertyEditorTest, DateAndTimeTextsRoundTrip) {
    struct Row {
        double value;
        const char* dateTime;
    } rows[] = {
        {0.0, "30.12.1899"},           {1.0, "31.12.1899"},           {36526.5, "01.01.2000 12:00:00"},
        {-1.25, "29.12.1899 06:00:00"}, {2958465.0, "31.12.9999"},     {45351.999988426, "29.02.2024 23:59:59"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DateTimeToText(r.value), r.dateTime);
        // The tolerance of 1e-6 days is about 0.09 seconds, enough for rounding in the fraction
        // but too small to hide an error of one second.
        EXPECT_NEAR(TextToDateTime(r.dateTime), r.value, 1e-6) << r.dateTime;
    }
    EXPECT_EQ(TimeToText(36526.75), "18:00:00");
    // The date editor keeps the time of day and the time editor the day.
    subject->Day = 36526.75;
    // Only the whole part moves, from 36526 to 36527; the fraction .75, which is 18:00, stays.
    Editor("Day")->SetValue("02.01.2000");
    EXPECT_DOUBLE_EQ(subject->Day, 36527.75);
    subject->Clock = 36526.75;
    // The reverse case: day 36526 stays and the fraction goes from .75 to .25.
    Editor("Clock")->SetValue("06:00");
    EXPECT_DOUBLE_EQ(subject->Clock, 36526.25);
    EXPECT_EQ(DateToText(36526.75), "01.01.2000");
}

TEST_F(PropertyEditorTest, SeveralComponentsShowAValueOnlyWhenTheyAgree) {
    auto* second = new TEdSubject(root);
    subject->Count = 5;
    second->Count = 5;
    subject->Caption = "A";
    second->Caption = "B";
    std::vector<std::unique_ptr<TPropertyEditor>> editors;
    // An empty set of kinds means no filtering. Each editor is handed over to the callback, which
    // must move it into the vector to keep it alive.
    GetComponentProperties({subject, second}, {}, designer,
                           [&](std::unique_ptr<TPropertyEditor> e) { editors.push_back(std::move(e)); });
    // Returns a pointer that the vector still owns, or null when no editor of that name was
    // delivered; the null result is itself checked for Name and TabOrder.
    auto find = [&](const char* name) -> TPropertyEditor* {
        for (auto& e : editors)
            if (e->GetName() == name) return e.get();
        return nullptr;
    };
    ASSERT_TRUE(find("Count") && find("Caption"));
    EXPECT_EQ(find("Name"), nullptr) << "names are edited one component at a time";
    EXPECT_EQ(find("TabOrder"), nullptr);
    // Both subjects hold 5, so the value is shown; their captions differ, A and B, so the text is
    // empty until a write makes them equal.
    EXPECT_EQ(find("Count")->GetVisualValue(), "5");
    EXPECT_EQ(find("Caption")->GetVisualValue(), "");
    EXPECT_EQ(find("Count")->PropCount(), 2);
    // One write goes to each selected component, not just the first.
    find("Caption")->SetValue("Both");
    EXPECT_EQ(subject->Caption, "Both");
    EXPECT_EQ(second->Caption, "Both");
    // With two components the valid indexes are 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW((void)find("Count")->GetComponent(2), Classes::EListError);

    // A kind filter keeps the properties of those kinds only.
    std::vector<AnsiString> events;
    GetComponentProperties({subject}, {Typinfo::TTypeKind::tkMethod}, designer,
                           [&](std::unique_ptr<TPropertyEditor> e) { events.push_back(e->GetName()); });
    EXPECT_EQ(events, (std::vector<AnsiString>{"OnChange"}));

    // An editor whose second entry was never set refuses to write, and writes nobody.
    TIntegerProperty half(designer, 2);
    // The editor is made for two entries but only entry 0 is filled. The write must be refused
    // before the first entry is touched, or the subject would be left with 9.
    half.SetPropEntry(0, subject, Typinfo::GetPropInfo(subject, "Count"));
    EXPECT_THROW(half.SetValue("9"), Sysutils::EInvalidOperation);
    EXPECT_EQ(subject->Count, 5);
    // Without an instance there is nothing to edit, so the lookup gives null instead of an editor.
    EXPECT_EQ(GetPropertyEditor(nullptr, Typinfo::GetPropInfo(subject, "Count"), designer), nullptr);

    // A string editor put on a property of another kind (a fixed text for an object) does not
    // read the objects as strings.
    struct TFixedText : TStringProperty {
        using TStringProperty::TStringProperty;
        AnsiString GetValue() override { return "(Pen)"; }
    };
    TFixedText fixed(designer, 2);
    fixed.SetPropEntry(0, subject, Typinfo::GetPropInfo(subject, "Pen"));
    fixed.SetPropEntry(1, second, Typinfo::GetPropInfo(second, "Pen"));
    // GetValue gives the same text for both entries, but the pens are not strings to compare, so
    // they count as unequal and the visual value stays empty.
    EXPECT_FALSE(fixed.AllEqual());
    EXPECT_EQ(fixed.GetVisualValue(), "");
}

TEST_F(PropertyEditorTest, AClassPropertyListsTheEditorsOfItsObject) {
    auto e = Editor("Pen");
    // The text is the class name of the object in parentheses, not anything read from its
    // properties.
    EXPECT_EQ(e->GetValue(), "(TEdPen)");
    std::vector<std::unique_ptr<TPropertyEditor>> subs;
    e->GetProperties([&](std::unique_ptr<TPropertyEditor> sub) { subs.push_back(std::move(sub)); });
    // Stops the test on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[0]->GetName(), "Width");
    EXPECT_EQ(subs[1]->GetName(), "Color");
    EXPECT_EQ(subs[1]->ClassType(), TColorProperty::StaticClass());
    // The sub-editor writes into the subject's own pen and reports to the same designer, which is
    // why the count becomes 1.
    subs[1]->SetValue("clNavy");
    EXPECT_EQ(subject->Pen()->Color, Graphics::clNavy);
    EXPECT_EQ(rec->ModifiedCount, 1);
    // An object without published properties of its own has none beneath.
    int lines = 0;
    Editor("Lines")->GetProperties([&](std::unique_ptr<TPropertyEditor>) { ++lines; });
    EXPECT_EQ(lines, 0);
}

TEST_F(PropertyEditorTest, AControlsColourCursorAndFontGetThePlatformEditors) {
    // With no component class and an empty property name, the registration covers font properties
    // wherever they are published. It has to precede the lookup of Font below.
    RegisterPropertyEditor(Typinfo::TypeInfo<Graphics::TFont*>(), nullptr, "", TPropertyEditorClass::Of<TFontProperty>());
    auto* control = new Controls::TControl(root);
    auto color = EditorFor(control, "Color", designer);
    auto cursor = EditorFor(control, "Cursor", designer);
    auto font = EditorFor(control, "Font", designer);
    EXPECT_EQ(color->ClassType(), TColorProperty::StaticClass());
    EXPECT_EQ(cursor->ClassType(), TCursorProperty::StaticClass());
    ASSERT_EQ(font->ClassType(), TFontProperty::StaticClass());
    color->SetValue("clBtnFace");
    EXPECT_EQ(control->Color(), Graphics::clBtnFace);
    cursor->SetValue("crHandPoint");
    EXPECT_EQ(control->Cursor(), Controls::crHandPoint);

    EXPECT_EQ(font->GetValue(), "(TFont)");
    std::vector<std::unique_ptr<TPropertyEditor>> subs;
    // The sub-editors work on the control's own font object, so setting Charset through one of
    // them must show up in control->Font().
    font->GetProperties([&](std::unique_ptr<TPropertyEditor> e) { subs.push_back(std::move(e)); });
    auto sub = [&](const char* name) -> TPropertyEditor* {
        for (auto& e : subs)
            if (e->GetName() == name) return e.get();
        return nullptr;
    };
    // The three pointers are dereferenced below, so a missing sub-property must end the test here.
    ASSERT_TRUE(sub("Charset") && sub("Color") && sub("Name"));
    EXPECT_EQ(sub("Charset")->ClassType(), TFontCharsetProperty::StaticClass());
    EXPECT_EQ(sub("Charset")->GetValue(), "DEFAULT_CHARSET");
    sub("Charset")->SetValue("RUSSIAN_CHARSET");
    EXPECT_EQ(control->Font()->Charset(), Graphics::RUSSIAN_CHARSET);
    EXPECT_EQ(sub("Color")->GetValue(), "clWindowText");
}

}  // namespace
}  // namespace editors_test
