// The editors as an object inspector drives them, headless: every row of real platform
// components and of a component publishing every kind of property, with the standard
// editors the host registers at start-up and the reference form designer. A shown text
// typed back changes nothing; a refusal changes nothing; several selected components are
// set all together or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <sstream>

#include "Modules.h"
#include "ActnList.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "EditorFixtures.h"
#include "ExtCtrls.h"
#include "FormDsgn.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "ToolWin.h"

namespace editors_test {

// Three values, so that a set can hold the two outer ones and leave a gap in the middle.
CCL_ENUM(TEdTone, etSoft, etLoud, etShrill);
using TEdTones = System::TSet<TEdTone, std::uint8_t>;

// Publishes a property of every kind the editors know, each with a value worth showing.
class TEdEvery : public TComponent {
    CCL_CLASS(TEdEvery, TComponent)
public:
    // The size makes Glyph a bitmap with content, shown as (TBitmap), whereas EmptyGlyph stays
    // empty and is shown as (None).
    explicit TEdEvery(TComponent* owner) : TComponent(owner) { Glyph->SetSize(2, 2); }
    // Frees the five objects created with the component. Link and Popup are only references to
    // other components and are left alone.
    ~TEdEvery() override {
        delete Font;
        delete Lines;
        delete Picture;
        delete Glyph;
        delete EmptyGlyph;
    }

    std::int32_t Count = 7;
    // Minus 1099511627776, far outside 32 bits, so a detour through a 32-bit integer would lose
    // it.
    std::int64_t Big = -(std::int64_t{1} << 40);
    // A tab has no visible shape, so the row has to show its code, #9.
    char Letter = '\t';
    TEdTone Tone = TEdTone::etLoud;
    bool Flag = true;
    TEdTones Tones{TEdTone::etSoft, TEdTone::etShrill};
    // Must be shown as 0.1. Printed with the digits of a double it would read 0.10000000149011612.
    float Single = 0.1f;
    // The sum is not the double nearest to 0.3. It takes 17 digits, 0.30000000000000004, to read
    // the same value back.
    double Ratio = 0.1 + 0.2;
    // The smallest positive double. A text that rounds it to zero would change the property when
    // typed back.
    double Tiny = 5e-324;
    // The blanks on both sides belong to the value, so an editor that trims its input would alter
    // it.
    AnsiString Text = "  spaced  ";
    AnsiString Caption = "&Open";
    std::uint32_t Color = Graphics::clBtnFace;
    std::int16_t Cursor = -21;  // crHandPoint
    std::uint8_t Charset = 204;
    std::int32_t ModalResult = Forms::mrCancel;
    // Days are the whole part and the time is the fraction of a day: 36526 is the date, .5 is
    // noon, and 123 of the day's 86400000 milliseconds follow.
    double When = 36526.5 + 123 / 86400000.0;    // 01.01.2000 12:00:00.123
    // The row shows the date alone, so the quarter of a day is invisible and must survive an edit.
    double Day = 45351.0 + 0.25;                 // 29.02.2024, 06:00
    // 12 hours are 43200000 ms, 34 minutes 2040000 ms and 56.789 seconds 56789 ms, together
    // 45296789.
    double Clock = 36526.0 + 45296789 / 86400000.0;  // 12:34:56.789
    // A tenth of a day is 02:24:00, but the stored double is not exactly what that text gives when
    // read. Typing the shown text back must still leave the stored bits alone.
    double Stamp = 36526.1;                      // a fraction of no whole millisecond
    Actnlist::TShortCut Key = Actnlist::scCtrl | 'S';
    TComponent* Link = nullptr;
    Menus::TPopupMenu* Popup = nullptr;
    Graphics::TFont* Font = new Graphics::TFont;
    Classes::TStringList* Lines = new Classes::TStringList;
    Graphics::TPicture* Picture = new Graphics::TPicture;
    Graphics::TBitmap* Glyph = new Graphics::TBitmap;
    Graphics::TBitmap* EmptyGlyph = new Graphics::TBitmap;
    Classes::TNotifyEvent OnChange;
    Classes::TNotifyEvent OnIdle;
    // Has no setter behind it, which makes its row read-only.
    [[nodiscard]] AnsiString Version() const { return "1.0"; }
    [[nodiscard]] std::int32_t Limit() const noexcept { return FLimit; }
    // Throws before it stores, so a refused value leaves the old one in place. Here the object
    // itself refuses, not the editor, which the tests of failed edits rely on.
    void SetLimit(std::int32_t value) {
        if (value > MaxLimit) throw Sysutils::EInvalidOperation(Sysutils::Format("Limit above %d", {MaxLimit}));
        FLimit = value;
    }
    // Public and separate for each object, so that one of two selected components can refuse a
    // value the other takes.
    std::int32_t MaxLimit = 100;

    // The getters below hand out the owned objects for rows without a setter. Their contents can
    // be edited, the pointers cannot be replaced.
    [[nodiscard]] Graphics::TFont* GetFont() const { return Font; }
    [[nodiscard]] Classes::TStrings* GetLines() const { return Lines; }
    [[nodiscard]] Graphics::TPicture* GetPicture() const { return Picture; }
    [[nodiscard]] Graphics::TBitmap* GetGlyph() const { return Glyph; }
    [[nodiscard]] Graphics::TBitmap* GetEmptyGlyph() const { return EmptyGlyph; }

private:
    std::int32_t FLimit = 0;
};

// A designed form whose class publishes the handlers its events can bind to.
class TEdForm : public Forms::TForm {
    CCL_CLASS(TEdForm, Forms::TForm)
public:
    explicit TEdForm(TComponent* owner) : TForm(owner) {}
    // The handlers are empty because the tests check only what an event is bound to, by name and
    // by address.
    void EveryChange(TObject*) {}
    void Every1Change(TObject*) {}  // takes the name a new handler of Every1.OnChange would get
    void Clicked(TObject*) {}
    // The additional char parameter makes this method unfit for a notify event, which the refusal
    // test uses.
    void Keyed(TObject*, char&) {}
};

CCL_PUBLISHED(TEdEvery) {
    using namespace Typinfo::Types;
    Property("Count", &TEdEvery::Count);
    Property("Big", &TEdEvery::Big);
    Property("Letter", &TEdEvery::Letter);
    Property("Tone", &TEdEvery::Tone);
    Property("Flag", &TEdEvery::Flag);
    Property("Tones", &TEdEvery::Tones);
    Property("Single", &TEdEvery::Single);
    Property("Ratio", &TEdEvery::Ratio);
    Property("Tiny", &TEdEvery::Tiny);
    Property("Text", &TEdEvery::Text);
    // The types named here and below select the editors registered for them. Without one, a
    // property gets the editor that suits its C++ type.
    Property("Caption", &TEdEvery::Caption).Type(TCaption());
    Property("Color", &TEdEvery::Color).Type(TColor());
    Property("Cursor", &TEdEvery::Cursor).Type(TCursor());
    Property("Charset", &TEdEvery::Charset).Type(TFontCharset());
    Property("ModalResult", &TEdEvery::ModalResult).Type(TModalResult());
    Property("When", &TEdEvery::When).Type(TDateTime());
    Property("Day", &TEdEvery::Day).Type(TDate());
    Property("Clock", &TEdEvery::Clock).Type(TTime());
    Property("Stamp", &TEdEvery::Stamp).Type(TDateTime());
    Property("Key", &TEdEvery::Key).Type(TShortCut());
    Property("Link", &TEdEvery::Link);
    Property("Popup", &TEdEvery::Popup);
    Property("Font", &TEdEvery::GetFont, nullptr);
    Property("Lines", &TEdEvery::GetLines, nullptr);
    Property("Picture", &TEdEvery::GetPicture, nullptr);
    Property("Glyph", &TEdEvery::GetGlyph, nullptr);
    Property("EmptyGlyph", &TEdEvery::GetEmptyGlyph, nullptr);
    Property("Version", &TEdEvery::Version, nullptr);
    // The setter is called on each write, so its exception reaches whoever typed the value.
    Property("Limit", &TEdEvery::Limit, &TEdEvery::SetLimit);
    Property("OnChange", &TEdEvery::OnChange);
    Property("OnIdle", &TEdEvery::OnIdle);
}

// Makes the handlers known by name. A method missing here could not be typed into an event row.
CCL_PUBLISHED(TEdForm) {
    Method<&TEdForm::EveryChange>("EveryChange");
    Method<&TEdForm::Every1Change>("Every1Change");
    Method<&TEdForm::Clicked>("Clicked");
    Method<&TEdForm::Keyed>("Keyed");
}

namespace {

using namespace Dsgnintf;
using Typinfo::TPropInfo;
using Typinfo::TTypeKind;

// ---------------------------------------------------------------------------
// What an object holds: every published property, nested objects and collection items
// included, as text. Two equal snapshots mean nothing changed.
// ---------------------------------------------------------------------------

void SnapObject(std::ostringstream& out, TObject* obj, const std::string& path, int depth);

void SnapValue(std::ostringstream& out, TObject* obj, const TPropInfo* p, const std::string& path, int depth) {
    out << path << p->Name << '=';
    switch (p->PropType->Kind) {
        // The raw bits are written instead of a decimal text, so that a change in the last place,
        // which rounding would hide, still makes two snapshots differ.
        case TTypeKind::tkFloat: {
            const double v = p->GetFloat(obj);
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            out << std::hex << bits << std::dec << '\n';
            return;
        }
        case TTypeKind::tkLString:
            out << '"' << p->GetStr(obj) << "\"\n";
            return;
        // Both halves are written, so the same function bound to another object counts as a
        // change.
        case TTypeKind::tkMethod: {
            const Classes::TMethod m = p->GetMethod(obj);
            out << m.Code << '/' << m.Data << '\n';
            return;
        }
        case TTypeKind::tkClass: {
            // The address goes in before the contents, so an object replaced by an equal copy is
            // noticed as well.
            TObject* held = p->GetObj(obj);
            out << held << '\n';
            // References stop here; owned objects (no components) are walked into.
            if (held && !System::Is<TComponent>(held)) SnapObject(out, held, path + p->Name + ".", depth + 1);
            return;
        }
        // The remaining kinds, such as integers, characters, enumerations and sets, are compared
        // by their ordinal value.
        default:
            out << p->GetOrd(obj) << '\n';
    }
}

// Writes the published properties first and then contents that may not be published: the size of a
// graphic, the class inside a picture, the text of lines and the items of a collection. It calls
// itself for items and, through SnapValue, for owned objects.
void SnapObject(std::ostringstream& out, TObject* obj, const std::string& path, int depth) {
    // Ends the walk at a null object and below the fourth level, so objects that refer to each
    // other cannot make it run on for ever.
    if (!obj || depth > 4) return;
    for (const TPropInfo* p : Typinfo::GetPropList(obj->ClassType())) SnapValue(out, obj, p, path, depth);
    if (auto* g = System::DynCast<Graphics::TGraphic>(obj))
        out << path << "(graphic)=" << g->Width() << 'x' << g->Height() << '\n';
    if (auto* pic = System::DynCast<Graphics::TPicture>(obj))
        out << path << "(picture)=" << (pic->Graphic() ? pic->Graphic()->ClassName() : "none") << '\n';
    if (auto* lines = System::DynCast<Classes::TStrings>(obj)) out << path << "(lines)=" << lines->Text() << '\n';
    if (auto* items = System::DynCast<Classes::TCollection>(obj))
        for (int i = 0; i < items->Count(); ++i)
            SnapObject(out, items->Items(i), path + std::to_string(i) + ".", depth + 1);
}

// Covers the root and the components it owns directly. The text holds addresses, so it can be
// compared only with another snapshot of the same objects in the same run.
std::string Snapshot(TComponent* root) {
    std::ostringstream out;
    SnapObject(out, root, root->Name() + ".", 0);
    for (int i = 0; i < root->ComponentCount(); ++i)
        SnapObject(out, root->Components(i), root->Components(i)->Name() + ".", 0);
    return out.str();
}

// ---------------------------------------------------------------------------
// Rows: the editors GetComponentProperties gives, and those beneath paSubProperties.
// ---------------------------------------------------------------------------

struct TRow {
    // Names joined by dots from the top row down, for example Font.Style.fsBold.
    std::string Path;
    std::unique_ptr<TPropertyEditor> Editor;
};

// Adds the row for one editor and then, if it has sub-properties, the rows beneath it, so a parent
// comes before its children. The rows keep all editors alive, parents included.
void CollectRows(std::vector<TRow>& rows, std::unique_ptr<TPropertyEditor> editor, const std::string& prefix,
                 int depth) {
    // Taken before the editor is moved into the list. Moving the owner does not move the editor,
    // so the pointer stays good even when the list grows.
    TPropertyEditor* e = editor.get();
    std::string path = prefix + e->GetName();
    rows.push_back({path, std::move(editor)});
    // Top rows have depth 0 and the deepest possible rows depth 3. Font.Style.fsBold needs depth
    // 2, and the limit keeps nested objects from unfolding without end.
    if (depth < 3 && e->GetAttributes().Contains(TPropertyAttribute::paSubProperties))
        e->GetProperties(
            [&](std::unique_ptr<TPropertyEditor> sub) { CollectRows(rows, std::move(sub), path + ".", depth + 1); });
}

// Given one object, this yields its rows. Given several, each editor stands for a property in all
// of them at once.
std::vector<TRow> Rows(const std::vector<Classes::TPersistent*>& objects, const IntfPtr<IFormDesigner>& designer) {
    std::vector<TRow> rows;
    GetComponentProperties(objects, {}, designer,
                           [&](std::unique_ptr<TPropertyEditor> e) { CollectRows(rows, std::move(e), "", 0); });
    return rows;
}

// The result belongs to the list and lives no longer than it does. A missing path is recorded as a
// failure and gives null, so callers test the pointer where they could go on without it.
TPropertyEditor* Find(std::vector<TRow>& rows, const std::string& path) {
    for (TRow& r : rows)
        if (r.Path == path) return r.Editor.get();
    ADD_FAILURE() << "no row " << path;
    return nullptr;
}

// The standard editors as the host registers them at start-up: the host package started
// as a host does, for the tests of this file.
class InspectorTest : public testing::Test {
protected:
    // Loading the host is what fills the editor tables. It happens once for all tests of the
    // fixture, and the entries leave again with the unload after the last one.
    static void SetUpTestSuite() { host = Sysutils::LoadPackage(std::string(VOSTEL_BIN_DIR) + "/libVostel.so"); }
    static void TearDownTestSuite() { Sysutils::UnloadPackage(host); }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works with empty
        // tables.
        ASSERT_NE(host, 0u);
        form->SetName("Form1");
        // The designer takes the form over before the menu item, the action, the tool button and
        // the splitter are created below, so those appear on a form that is already being
        // designed.
        designer = Formdsgn::TFormDesigner::Create(form);
        every->SetName("Every1");
        every->Popup = popup;
        popup->SetName("PopupMenu1");
        menu->SetName("MainMenu1");
        auto* item = new Menus::TMenuItem(form);
        item->SetName("Open1");
        item->SetCaption("&Open");
        // Known values for the shortcut test, which expects Ctrl+O here and Shift+Del for the
        // action below.
        item->SetShortCut(Actnlist::scCtrl | 'O');
        menu->Items()->Add(item);
        auto* action = new Actnlist::TAction(form);
        action->SetName("Action1");
        action->SetShortCut(Actnlist::scShift | 0x2E);
        list->SetName("ListView1");
        list->SetParent(form);
        // The list view takes tab place 0 explicitly. The two trees get none and still have to
        // show 1 and 2.
        list->SetTabOrder(0);
        list->Columns()->Add();
        // Parented in code after the list view: no tab place of their own yet.
        tree->SetName("TreeView1");
        tree->SetParent(form);
        tree2->SetName("TreeView2");
        tree2->SetParent(form);
        tree2->SetPopupMenu(popup);
        bar->SetName("ToolBar1");
        bar->SetParent(form);
        auto* button = new Toolwin::TToolButton(form);
        button->SetName("ToolButton1");
        button->SetParent(bar);
        auto* splitter = new Extctrls::TSplitter(form);
        splitter->SetName("Splitter1");
        splitter->SetParent(form);
        // The starting state for the event tests: OnChange is bound to a handler the form
        // publishes, while OnIdle stays empty.
        every->OnChange = Classes::TNotifyEvent::Bind<&TEdForm::EveryChange>(form);
        every->Link = tree;
        every->Lines->Add("one");
    }
    ~InspectorTest() override {
        // The designer reference is dropped first, while the form it designs still exists.
        // Deleting the form then frees the components it owns, so none of them is deleted here.
        designer = nullptr;
        delete form;
    }

    // The number of times the designer was told of a change. The tests compare it before and after
    // an edit to see whether the edit was reported.
    [[nodiscard]] int Modified() const { return Formdsgn::TFormDesigner::From(designer)->ModifiedCount(); }

    static inline HMODULE host = 0;
    // Must stay the first of the component members. Members are initialised in the order of
    // declaration, and those below pass the form as their owner.
    TEdForm* form = new TEdForm(nullptr);
    IntfPtr<IFormDesigner> designer;
    TEdEvery* every = new TEdEvery(form);
    Menus::TPopupMenu* popup = new Menus::TPopupMenu(form);
    Menus::TMainMenu* menu = new Menus::TMainMenu(form);
    Comctrls::TListView* list = new Comctrls::TListView(form);
    Comctrls::TTreeView* tree = new Comctrls::TTreeView(form);
    Comctrls::TTreeView* tree2 = new Comctrls::TTreeView(form);
    Toolwin::TToolBar* bar = new Toolwin::TToolBar(form);
};

// Goes over the form and each component it owns and writes every editable row's own text back.
// Object, designer count and shown text must all come out unchanged.
TEST_F(InspectorTest, EveryShownTextTypedBackLeavesTheObjectAsItWas) {
    std::vector<Classes::TPersistent*> objects{form};
    for (int i = 0; i < form->ComponentCount(); ++i) objects.push_back(form->Components(i));
    int checked = 0;
    for (Classes::TPersistent* obj : objects) {
        std::vector<TRow> rows = Rows({obj}, designer);
        for (TRow& row : rows) {
            const std::string where = obj->ClassName() + " " + row.Path;
            // A row without write access refuses any text, its own included, so there is nothing
            // to write back.
            if (row.Editor->GetAttributes().Contains(TPropertyAttribute::paReadOnly)) continue;
            const AnsiString shown = row.Editor->GetVisualValue();
            // The snapshot covers the whole form rather than the edited object, so side effects on
            // other components are found too.
            const std::string before = Snapshot(form);
            const int modified = Modified();
            try {
                row.Editor->SetValue(shown);
            } catch (const Sysutils::Exception& e) {
                // A refusal is recorded with the row and its text, and the loop goes on, so one
                // run lists all rows that fail.
                ADD_FAILURE() << where << " refuses its own text '" << shown << "': " << e.Message();
                continue;
            }
            EXPECT_EQ(Snapshot(form), before) << where << " <- '" << shown << "'";
            EXPECT_EQ(Modified(), modified) << where << ": nothing changed, the designer hears nothing";
            EXPECT_EQ(row.Editor->GetVisualValue(), shown) << where;
            ++checked;
        }
    }
    // Guards against a test that passes because it looked at nothing, for example when the rows
    // come back empty.
    EXPECT_GT(checked, 100);
}

TEST_F(InspectorTest, TheRowsThatUsedToChangeShowTheirWholeValue) {
    std::vector<TRow> rows = Rows({every}, designer);
    // The values come from the initialisers of TEdEvery and from SetUp, so a change there has to
    // be repeated in this table.
    struct Row {
        const char* path;
        const char* shown;
    } table[] = {
        {"Ratio", "0.30000000000000004"},
        {"Single", "0.1"},
        {"Tiny", "5e-324"},
        {"When", "01.01.2000 12:00:00.123"},
        {"Clock", "12:34:56.789"},
        {"Day", "29.02.2024"},
        {"Stamp", "01.01.2000 02:24:00"},
        {"EmptyGlyph", "(None)"},
        {"Glyph", "(TBitmap)"},
        {"Picture", "(None)"},
        {"Letter", "#9"},
        {"Key", "Ctrl+S"},
        {"Tones", "[etSoft,etShrill]"},
        {"Tones.etLoud", "False"},
        {"Tones.etShrill", "True"},
        {"Link", "TreeView1"},
        {"OnChange", "EveryChange"},
        {"Version", "1.0"},
    };
    for (const Row& r : table)
        if (TPropertyEditor* e = Find(rows, r.path)) {
            EXPECT_EQ(e->GetValue(), r.shown) << r.path;
        }
    // A control parented in code shows the place it has among its siblings.
    EXPECT_EQ(EditorFor(tree, "TabOrder", designer)->GetValue(), "1");
    EXPECT_EQ(EditorFor(tree2, "TabOrder", designer)->GetValue(), "2");
    // The shown place is worked out from the siblings. Asking for it must not store it, so the
    // control still holds -1.
    EXPECT_EQ(tree->TabOrder(), -1);
    // Milliseconds are read as they are shown, and a date keeps the time of day.
    auto when = EditorFor(every, "When", designer);
    // The fraction counts as a decimal part of a second: .5 is 500 ms, shown as .500, which makes
    // 1500 ms after midnight.
    when->SetValue("02.01.2000 00:00:01.5");
    EXPECT_EQ(when->GetValue(), "02.01.2000 00:00:01.500");
    EXPECT_EQ(every->When, 36527.0 + 1500 / 86400000.0);
    auto day = EditorFor(every, "Day", designer);
    day->SetValue("01.03.2024");
    // The day after 29.02.2024 is 45352, and the hidden quarter of a day from the old value is put
    // back on top.
    EXPECT_EQ(every->Day, 45352.25);
}

TEST_F(InspectorTest, RefusalsNameWhatWasTypedAndChangeNothing) {
    // A value other than the initial 0, so that a refused edit that resets the property instead of
    // leaving it would be noticed.
    every->SetLimit(3);
    struct Row {
        Classes::TPersistent* obj;
        const char* path;
        const char* typed;
        const char* message;
    } table[] = {
        {every, "Single", "1e300", "Value must be between -3.4028235e+38 and 3.4028235e+38"},
        {every, "Single", "-3.5e38", "Value must be between -3.4028235e+38 and 3.4028235e+38"},
        {every, "Ratio", "1e999", "'1e999' is not a valid floating point value"},
        {every, "Count", "3000000000", "Value must be between -2147483648 and 2147483647"},
        {every, "Tone", "etQuiet", "'etQuiet' is not a value of TEdTone"},
        {every, "Flag", "yes", "'yes' is not a value of Boolean"},
        {every, "Color", "clNoSuch", "'clNoSuch' is not a value of TColor"},
        {every, "Cursor", "crNoSuch", "'crNoSuch' is not a value of TCursor"},
        {every, "Charset", "KLINGON_CHARSET", "'KLINGON_CHARSET' is not a value of TFontCharset"},
        {every, "ModalResult", "mrPerhaps", "'mrPerhaps' is not a value of TModalResult"},
        {every, "Link", "Nobody", "There is no component named 'Nobody'"},
        {every, "Popup", "MainMenu1", "'MainMenu1' is not a TPopupMenu"},
        {every, "Name", "", "A component must have a name"},
        {every, "Name", "  ", "A component must have a name"},
        {every, "Name", "Form1", "A component named Form1 already exists"},
        {every, "Name", "Two words", "'Two words' is not a valid component name"},
        {every, "Version", "2.0", "Property Version is read-only"},
        {every, "OnChange", "Every Change", "'Every Change' is not a valid method name"},
        {every, "OnChange", "EveryChanged", "Method EveryChanged not found in TEdForm"},
        {every, "OnChange", "Keyed", "Method Keyed does not fit the event OnChange"},
        {every, "Letter", "ab", "'ab' is not a character: type one, or # and its code"},
        {every, "Letter", "#256", "Value must be between 0 and 255"},
        {every, "Letter", "#x", "'#x' is not a character: type one, or # and its code"},
        {every, "Key", "Ctrl+Nope", "'Ctrl+Nope' is not a value of TShortCut"},
        {every, "Tones", "[etSoft,etNone]", "Invalid property element: etNone"},
        {every, "Tones.etLoud", "Maybe", "'Maybe' is not a value of Boolean"},
        {every, "Picture", "(TBitmap)", "'(TBitmap)' is no picture: load one with the dialog or clear it"},
        {every, "When", "01.01.2000 12:00:00.1234", "'01.01.2000 12:00:00.1234' is not a valid date and time"},
        {every, "Limit", "200", "Limit above 100"},
        {form, "ActiveControl", "Every1", "'Every1' is not a TWinControl"},
        {form, "Font.Style.fsBold", "Bold", "'Bold' is not a value of Boolean"},
    };
    // Each line tries one text on one row. The message must match in full, and then the form and
    // the designer's count must be as they were.
    for (const Row& r : table) {
        // Built anew for each line, so no editor carries anything over from the refusal before it.
        std::vector<TRow> rows = Rows({r.obj}, designer);
        TPropertyEditor* e = Find(rows, r.path);
        if (!e) continue;
        const std::string before = Snapshot(form);
        const int modified = Modified();
        try {
            e->SetValue(r.typed);
            // Reached only if no exception came. The snapshot below is then still compared and
            // shows what was changed.
            ADD_FAILURE() << r.path << " took '" << r.typed << "'";
        } catch (const Sysutils::Exception& ex) {
            EXPECT_EQ(ex.Message(), r.message) << r.path << " <- '" << r.typed << "'";
        }
        EXPECT_EQ(Snapshot(form), before) << r.path << " <- '" << r.typed << "'";
        EXPECT_EQ(Modified(), modified) << r.path;
    }
}

TEST_F(InspectorTest, ARowWithoutSetterIsReadOnly) {
    auto version = EditorFor(every, "Version", designer);
    EXPECT_TRUE(version->GetAttributes().Contains(TPropertyAttribute::paReadOnly));
    // The counter-example: a row with a setter must not be marked, or the check above would prove
    // nothing.
    EXPECT_FALSE(EditorFor(every, "Count", designer)->GetAttributes().Contains(TPropertyAttribute::paReadOnly));
    // Objects edited in place stay editable without a setter: a picture is cleared, a font's
    // rows are its own.
    EXPECT_FALSE(EditorFor(every, "Picture", designer)->GetAttributes().Contains(TPropertyAttribute::paReadOnly));
}

TEST_F(InspectorTest, SeveralComponentsAreSetAllTogetherOrNotAtAll) {
    auto* second = new TEdEvery(form);
    second->SetName("Every2");
    // With this limit 50 is fine for the first component, which allows 100, and too much for the
    // second. The failure thus comes after the first has been written.
    second->MaxLimit = 10;
    second->Popup = popup;
    // Shares no element with the set of the first, so each element row starts out with different
    // answers.
    second->Tones = {TEdTone::etLoud};
    // The same date as in the first component but 18:00 instead of 06:00.
    second->Day = 45351.75;
    std::vector<TRow> rows = Rows({every, second}, designer);

    // The second refuses: the first gets its old value back and the designer hears nothing.
    TPropertyEditor* limit = Find(rows, "Limit");
    ASSERT_TRUE(limit);
    const std::string before = Snapshot(form);
    EXPECT_THROW(limit->SetValue("50"), Sysutils::EInvalidOperation);
    // A value of 50 here would mean that the first component was left changed after the second
    // refused.
    EXPECT_EQ(every->Limit(), 0);
    EXPECT_EQ(second->Limit(), 0);
    EXPECT_EQ(Snapshot(form), before);
    EXPECT_EQ(Modified(), 0);
    // Both take it: one Modified; the same again: none.
    limit->SetValue("5");
    EXPECT_EQ(every->Limit(), 5);
    EXPECT_EQ(second->Limit(), 5);
    EXPECT_EQ(Modified(), 1);
    // Both hold 5 already, so nothing is written and the count stays at 1.
    limit->SetValue("5");
    EXPECT_EQ(Modified(), 1);

    // Shown where all agree: a shared reference, a class row, a set element.
    EXPECT_EQ(Find(rows, "Popup")->GetVisualValue(), "PopupMenu1");
    EXPECT_EQ(Find(rows, "Font")->GetVisualValue(), "(TFont)");
    EXPECT_EQ(Find(rows, "Lines")->GetVisualValue(), "(TStrings)");
    EXPECT_EQ(Find(rows, "Picture")->GetVisualValue(), "(None)");
    // The first set holds etShrill and the second does not. Objects that disagree are shown as an
    // empty text, and the same goes for etLoud the other way round.
    EXPECT_EQ(Find(rows, "Tones.etShrill")->GetVisualValue(), "");
    EXPECT_EQ(Find(rows, "Tones.etLoud")->GetVisualValue(), "");
    // Changed behind the editor's back: the row compares the objects each time it is asked, and
    // now they differ.
    second->Popup = nullptr;
    EXPECT_EQ(Find(rows, "Popup")->GetVisualValue(), "");

    // An element joins each object's own set; a date keeps each object's time of day.
    Find(rows, "Tones.etLoud")->SetValue("true");
    // Only the one element is added. Had the first set been copied to both, the second would hold
    // etSoft and etShrill too.
    EXPECT_EQ(every->Tones, (TEdTones{TEdTone::etSoft, TEdTone::etLoud, TEdTone::etShrill}));
    EXPECT_EQ(second->Tones, (TEdTones{TEdTone::etLoud}));
    EXPECT_EQ(Find(rows, "Tones.etLoud")->GetVisualValue(), "True");
    EXPECT_EQ(Modified(), 2) << "the one that held it already is not written";
    Find(rows, "Day")->SetValue("01.03.2024");
    // Both get the new date 45352, while the fractions .25 and .75 remain their own.
    EXPECT_EQ(every->Day, 45352.25);
    EXPECT_EQ(second->Day, 45352.75);
    EXPECT_EQ(Modified(), 3);
}

TEST_F(InspectorTest, TheFormDesignerDesignsItsComponentsAndTheFormKeepsAnyActiveControl) {
    using Classes::TComponentStateFlag;
    EXPECT_TRUE(form->ComponentState().Contains(TComponentStateFlag::csDesigning));
    EXPECT_TRUE(tree->ComponentState().Contains(TComponentStateFlag::csDesigning));
    TComponent* made = designer->CreateComponent(Comctrls::TTreeView::StaticClass(), form, 0, 0, 10, 10);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->ComponentState().Contains(TComponentStateFlag::csDesigning));
    // Created directly, without going through the designer. The state has to come from the form
    // that owns it.
    auto* read = new Comctrls::TTreeView(form);  // as the reader inserts what it reads
    EXPECT_TRUE(read->ComponentState().Contains(TComponentStateFlag::csDesigning));

    // Hidden and disabled controls, on a form that is not shown, are stored at design time.
    tree->SetVisible(false);
    tree2->SetEnabled(false);
    auto active = EditorFor(form, "ActiveControl", designer);
    active->SetValue("TreeView1");
    EXPECT_EQ(form->ActiveControl(), tree);
    active->SetValue("TreeView2");
    EXPECT_EQ(form->ActiveControl(), tree2);
    EXPECT_EQ(active->GetValue(), "TreeView2");
    // The list holds the form's controls, not the form.
    std::vector<AnsiString> values = active->ValueList();
    EXPECT_EQ(std::count(values.begin(), values.end(), "Form1"), 0);
    EXPECT_EQ(std::count(values.begin(), values.end(), "TreeView1"), 1);
    EXPECT_EQ(std::count(values.begin(), values.end(), "ToolBar1"), 1);
    // Every1 is a component of the form but no window control, so it cannot be active and must not
    // be offered.
    EXPECT_EQ(std::count(values.begin(), values.end(), "Every1"), 0);

    // Closed, the designer leaves a form that runs: the focus rules hold again.
    Formdsgn::TFormDesigner::From(designer)->Close();
    EXPECT_FALSE(form->ComponentState().Contains(TComponentStateFlag::csDesigning));
    EXPECT_FALSE(tree->ComponentState().Contains(TComponentStateFlag::csDesigning));
    // The hidden tree was accepted earlier while the form was being designed. Now the same call
    // throws, and the control chosen last stays active.
    EXPECT_THROW(form->SetActiveControl(tree), Sysutils::EInvalidOperation);
    EXPECT_EQ(form->ActiveControl(), tree2);
}

TEST_F(InspectorTest, EditingAnEmptyEventAsksForAHandlerNamedAfterComponentAndEvent) {
    // The reference designer adds no code: the event stays empty, and nobody hears of it.
    auto idle = EditorFor(every, "OnIdle", designer);
    ASSERT_EQ(idle->ClassType(), TMethodProperty::StaticClass());
    // The name is made of the component's name and the event's name without its leading On, so
    // Every1 and OnIdle give Every1Idle.
    EXPECT_EQ(static_cast<TMethodProperty*>(idle.get())->NewMethodName(), "Every1Idle");
    idle->Edit();
    EXPECT_FALSE(every->OnIdle.Assigned());
    EXPECT_EQ(Modified(), 0);
    // A bound event stays bound to its handler.
    auto change = EditorFor(every, "OnChange", designer);
    // For a bound event Edit leads to the existing handler. It must neither ask for a new one nor
    // change the binding.
    change->Edit();
    EXPECT_EQ(change->GetValue(), "EveryChange");

    // A designer that adds handlers is asked for one of a name the root does not hold.
    auto* rec = new TRecDesigner(form);
    IntfPtr<IFormDesigner> creating(rec);
    // What the recording designer hands back when asked for a new method. Clicked stands in for
    // freshly written code, so the binding can be checked.
    rec->MethodToCreate = Typinfo::MethodAddress(form, "Clicked");
    every->OnChange = nullptr;
    auto edit = EditorFor(every, "OnChange", creating);
    edit->Edit();
    // The plain name would be Every1Change, but the form already publishes a method of that name,
    // so a 1 is added to the end.
    EXPECT_EQ(rec->CreatedMethods, (std::vector<AnsiString>{"Every1Change1"}));
    // The event's type goes along with the name, so that the designer can give the handler the
    // right parameters.
    EXPECT_EQ(rec->CreatedTypes, (std::vector<const Typinfo::TTypeInfo*>{edit->GetPropType()}));
    EXPECT_EQ(every->OnChange.Method(), rec->MethodToCreate);
    EXPECT_EQ(rec->ModifiedCount, 1);
    // A new name typed in is asked for too; the root's own methods are bound as they are.
    auto idle2 = EditorFor(every, "OnIdle", creating);
    idle2->SetValue("WhenIdle");
    EXPECT_EQ(rec->CreatedMethods.back(), "WhenIdle");
    EXPECT_EQ(every->OnIdle.Method(), rec->MethodToCreate);
    idle2->SetValue("EveryChange");
    // EveryChange exists in the form and fits the event, so the designer is not asked and the
    // count stays at 2.
    EXPECT_EQ(rec->CreatedMethods.size(), 2u);
    EXPECT_EQ(idle2->GetValue(), "EveryChange");
    // A component without a name gets no handler.
    every->SetName("");
    every->OnIdle = nullptr;
    idle2->Edit();
    EXPECT_EQ(rec->CreatedMethods.size(), 2u);
    EXPECT_FALSE(every->OnIdle.Assigned());
}

TEST_F(InspectorTest, SetsExpandIntoOneTrueFalseRowPerElement) {
    auto tones = EditorFor(every, "Tones", designer);
    EXPECT_TRUE(tones->GetAttributes().Contains(TPropertyAttribute::paSubProperties));
    std::vector<std::unique_ptr<TPropertyEditor>> elements;
    // The callback receives ownership of each editor. They have to be stored, since an editor that
    // is not taken is destroyed when the callback returns.
    tones->GetProperties([&](std::unique_ptr<TPropertyEditor> e) { elements.push_back(std::move(e)); });
    ASSERT_EQ(elements.size(), 3u);
    std::vector<AnsiString> names, values;
    for (auto& e : elements) {
        names.push_back(e->GetName());
        values.push_back(e->GetValue());
        EXPECT_EQ(e->ValueList(), (std::vector<AnsiString>{"False", "True"}));
        EXPECT_TRUE(e->GetAttributes().Contains(TPropertyAttribute::paValueList));
    }
    EXPECT_EQ(names, (std::vector<AnsiString>{"etSoft", "etLoud", "etShrill"}));
    EXPECT_EQ(values, (std::vector<AnsiString>{"True", "False", "True"}));
    // The first element is True, the last entry of its list, so the step wraps round to False and
    // takes etSoft out of the set.
    elements[0]->Edit();  // steps to the next value of its list
    EXPECT_EQ(every->Tones, TEdTones{TEdTone::etShrill});
    EXPECT_EQ(tones->GetValue(), "[etShrill]");

    // A real control's font style.
    std::vector<TRow> rows = Rows({tree}, designer);
    TPropertyEditor* bold = Find(rows, "Font.Style.fsBold");
    ASSERT_TRUE(bold);
    // The write passes through three levels: the element changes the style set, which belongs to
    // the tree's font. The parent row must then show the new set.
    bold->SetValue("True");
    EXPECT_TRUE(tree->Font()->Style().Contains(Graphics::TFontStyle::fsBold));
    EXPECT_EQ(Find(rows, "Font.Style")->GetValue(), "[fsBold]");
}

TEST_F(InspectorTest, CharactersShowThemselvesOrTheirCode) {
    auto letter = EditorFor(every, "Letter", designer);
    ASSERT_EQ(letter->ClassType(), TCharProperty::StaticClass());
    struct Row {
        const char* typed;
        char stored;
        const char* shown;
    } table[] = {
        {"z", 'z', "z"},   {" ", ' ', "#32"},   {"#65", 'A', "A"}, {"#$7E", '~', "~"},
        {"", '\0', "#0"},  {"#233", '\xE9', "#233"}, {"#127", '\x7F', "#127"}, {" #9 ", '\t', "#9"},
    };
    // The typed forms are a plain character, a decimal code after # and a hexadecimal one after
    // #$. A blank is shown as #32 because it could not be seen, and code 233 stays 233 even where
    // char is signed.
    for (const Row& r : table) {
        letter->SetValue(r.typed);
        EXPECT_EQ(every->Letter, r.stored) << "'" << r.typed << "'";
        EXPECT_EQ(letter->GetValue(), r.shown) << "'" << r.typed << "'";
    }
}

TEST_F(InspectorTest, ShortCutsShowAndTakeTheirNames) {
    auto* item = menu->Items()->Items(0);
    // Looked up by the name given in SetUp. A missing component or one of another class gives
    // null, which stops the test before it is used.
    auto* action = System::DynCast<Actnlist::TAction>(form->FindComponent("Action1"));
    ASSERT_TRUE(action);
    auto itemKey = EditorFor(item, "ShortCut", designer);
    auto actionKey = EditorFor(action, "ShortCut", designer);
    auto key = EditorFor(every, "Key", designer);
    // The three properties belong to different classes but share one type, so all must arrive at
    // the same editor.
    for (auto* e : {itemKey.get(), actionKey.get(), key.get()})
        EXPECT_EQ(e->ClassType(), TShortCutProperty::StaticClass()) << e->GetName();
    EXPECT_EQ(itemKey->GetValue(), "Ctrl+O");
    EXPECT_EQ(actionKey->GetValue(), "Shift+Del");
    struct Row {
        const char* typed;
        std::uint16_t stored;
        const char* shown;
    } table[] = {
        {"ctrl+s", Actnlist::scCtrl | 'S', "Ctrl+S"},
        {"Shift+Del", Actnlist::scShift | 0x2E, "Shift+Del"},
        {"Ctrl+Alt+F5", Actnlist::scCtrl | Actnlist::scAlt | 0x74, "Ctrl+Alt+F5"},
        {"(None)", 0, "(None)"},
        {"", 0, "(None)"},
        {"16467", Actnlist::scCtrl | 'S', "Ctrl+S"},
        {"255", 255, "255"},  // a key without a name stays a number
    };
    // Names are read without regard to case and shown in their usual spelling. A number works too:
    // 16467 is 16384 for Ctrl plus 83 for S.
    for (const Row& r : table) {
        itemKey->SetValue(r.typed);
        EXPECT_EQ(item->ShortCut(), r.stored) << r.typed;
        EXPECT_EQ(itemKey->GetValue(), r.shown) << r.typed;
    }
    std::vector<AnsiString> values = key->ValueList();
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), "(None)");
    // A count of exactly one checks two things: the shortcut is offered, and it is not listed
    // twice.
    for (const char* common : {"Ctrl+A", "Ctrl+S", "Ctrl+Z", "F1", "F12", "Shift+F3", "Ctrl+F4", "Ins", "Shift+Ins",
                               "Ctrl+Ins", "Del", "Shift+Del", "Ctrl+Del", "Alt+BkSp", "Shift+Alt+BkSp"})
        EXPECT_EQ(std::count(values.begin(), values.end(), common), 1) << common;
    for (const AnsiString& v : values) {  // every entry is one the editor takes back
        // Each entry must come back as the same text, so that picking from the list never ends in
        // a refusal or another spelling.
        key->SetValue(v);
        EXPECT_EQ(key->GetValue(), v);
    }
}

}  // namespace
}  // namespace editors_test
