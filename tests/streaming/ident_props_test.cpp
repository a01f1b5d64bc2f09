// Integer properties whose values are written as identifiers: colours and cursors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "Controls.h"
#include "Graphics.h"
#include "stream_fixtures.h"

namespace Identtest {

using namespace Graphics;
using namespace Controls;
using Classes::TPersistent;
using Streamtest::TNode;

// A nested object with one published colour, so that dotted names such as Font.Color have
// something to reach.
class TIdentFont : public TPersistent {
    CCL_CLASS(TIdentFont, TPersistent)
public:
    TIdentFont() = default;
    TColor Color = clDefault;
};

// Publishes colours and cursors the way controls do. The defaults are values the corpus forms
// never write, so that what a form says is exactly what is written back.
class TIdentControl : public TNode {
    CCL_CLASS(TIdentControl, TNode)
public:
    explicit TIdentControl(TComponent* owner) : TNode(owner) {}
    [[nodiscard]] bool HasParent() const override { return true; }

    TCursor Cursor = crDefault;
    TCursor DragCursor = crDrag;
    TColor Color = clDefault;
    TIdentFont* Brush() const { return FBrush.get(); }
    TIdentFont* Pen() const { return FPen.get(); }
    TIdentFont* Font() const { return FFont.get(); }
    // Holds the same 32 bits as Color but reads them as signed: clWindowText, 0x80000008, is
    // -2147483640 here. The identifier lookup has to match on the bits, not on the sign.
    std::int32_t SignedColor = 0;  // a colour some package keeps in a signed integer
    // Takes 0..255 only. clMaroon is 0x80 and fits; clBtnFace is 0x8000000F, so the name is found
    // and the value is then refused.
    std::uint8_t Shade = 0;        // a map whose values do not all fit the property
    int Plain = 0;                 // no identifiers

private:
    std::unique_ptr<TIdentFont> FBrush = std::make_unique<TIdentFont>();
    std::unique_ptr<TIdentFont> FPen = std::make_unique<TIdentFont>();
    std::unique_ptr<TIdentFont> FFont = std::make_unique<TIdentFont>();
};

// The last argument must equal the member's initializer. A property that holds its declared
// default is left out of the stream, so a mismatch would lose the value on the way back.
CCL_PUBLISHED(TIdentFont) { Property("Color", &TIdentFont::Color, &TIdentFont::Color, clDefault).Idents(ColorIdents()); }

// The order of these lines is the order in which the writer emits the properties. The tests
// compare bytes, so moving a line changes what they expect.
CCL_PUBLISHED(TIdentControl) {
    Property("Cursor", &TIdentControl::Cursor, &TIdentControl::Cursor, crDefault).Idents(CursorIdents());
    Property("DragCursor", &TIdentControl::DragCursor, &TIdentControl::DragCursor, crDrag).Idents(CursorIdents());
    Property("Color", &TIdentControl::Color, &TIdentControl::Color, clDefault).Idents(ColorIdents());
    // There is no setter for the three nested objects: they exist from construction on, and the
    // stream carries their own properties under dotted names.
    Property("Brush", &TIdentControl::Brush, nullptr);
    Property("Pen", &TIdentControl::Pen, nullptr);
    Property("Font", &TIdentControl::Font, nullptr);
    Property("SignedColor", &TIdentControl::SignedColor, &TIdentControl::SignedColor, 0).Idents(ColorIdents());
    Property("Shade", &TIdentControl::Shade, &TIdentControl::Shade, 0).Idents(ColorIdents());
    Property("Plain", &TIdentControl::Plain, &TIdentControl::Plain, 0);
}

namespace {

namespace fs = std::filesystem;
using Classes::TComponent;
using Streamtest::Dump;
using Streamtest::DumpTree;
using Streamtest::ReadRoot;
using Streamtest::WriteRoot;

// Also builds the expected side of the comparisons, so a written component is checked as binary
// against the converter's output, value types included.
std::string TextToBinary(const std::string& text) {
    Classes::TReadOnlyMemoryStream in(text.data(), static_cast<std::int64_t>(text.size()));
    Classes::TMemoryStream out;
    Classes::ObjectTextToBinary(&in, &out);
    return out.ToString();
}

// The value goes in verbatim, so a string value must bring its own quotes, as 'clRed' does in the
// table of bad rows.
std::string OneProperty(const std::string& prop, const std::string& value) {
    return "object Ctl: TIdentControl\n  " + prop + " = " + value + "\nend\n";
}

// Classes named by a form, made at run time from TIdentControl for the time of one test. A
// class of that name the platform registers itself (TMenuItem, TTreeView, ...) steps aside
// meanwhile and comes back afterwards.
class RuntimeClasses {
public:
    void Add(const std::string& name) {
        // A repeated name must stop here. Otherwise the class made by the first call would be
        // taken for a platform class, put on the displaced list and registered again after its
        // release.
        if (made_.count(name)) return;
        if (TClass platform = Classes::GetClass(name)) {
            Classes::UnRegisterClass(platform);
            displaced_.push_back(platform);
        }
        // Deriving from TIdentControl gives the new class its published properties, and lets a
        // test cast the component it reads to TIdentControl.
        TClass cls = System::TMetaClass::CreateRuntimeClass(name, TIdentControl::StaticClass());
        Classes::RegisterClass(cls);
        made_[name] = cls;
    }
    // Components of these classes must be gone by now, so a test declares this object before the
    // root it reads. Each class is unregistered before it is released, and the displaced ones
    // return last, when their names are free again.
    ~RuntimeClasses() {
        for (auto& [name, cls] : made_) {
            Classes::UnRegisterClass(cls);
            System::TMetaClass::ReleaseRuntimeClass(cls);
        }
        for (TClass cls : displaced_) Classes::RegisterClass(cls);
    }

private:
    std::map<std::string, TClass> made_;
    std::vector<TClass> displaced_;
};

// Keeps TIdentControl registered for the length of a scope, because the reader finds a class by
// the name in the stream.
struct ClassRegistration {
    ClassRegistration() { Classes::RegisterClass(TIdentControl::StaticClass()); }
    ~ClassRegistration() { Classes::UnRegisterClass(TIdentControl::StaticClass()); }
};

// Takes ownership of the root that ReadRoot returns as a plain pointer.
std::unique_ptr<TComponent> Read(const std::string& bytes) { return std::unique_ptr<TComponent>(ReadRoot(bytes)); }

// ---------------------------------------------------------------------------

struct RoundTripRow {
    // May hold one dot, as in Font.Color: the nested object, then its property.
    const char* prop;
    const char* given;    // in the text form
    // 64 bits wide, to hold both an unsigned colour such as 0x8000000F and a negative cursor such
    // as -21.
    std::int64_t value;   // what the property holds (GetOrd)
    const char* written;  // what the writer gives back
};

// Covers names in any letter case, aliases, numbers that have a name and numbers that have none.
// Colours keep blue in the high byte: 16711680 is 0xFF0000 and comes back as clBlue, while clRed
// is 0x0000FF. An unnamed colour with the top bit set is written as its signed form, so 0xFFFFFFFF
// gives -1.
const RoundTripRow kRoundTrips[] = {
    {"Color", "clBtnFace", 0x8000000F, "clBtnFace"},
    {"Color", "CLBTNFACE", 0x8000000F, "clBtnFace"},
    {"Color", "clred", 0x0000FF, "clRed"},
    {"Color", "clScrollBar", 0x80000000, "clScrollBar"},
    {"Color", "clInfoBk", 0x80000018, "clInfoBk"},
    {"Color", "clNone", 0x1FFFFFFF, "clNone"},
    {"Color", "clBlack", 0, "clBlack"},
    {"Color", "clLtGray", 0xC0C0C0, "clSilver"},             // two names, one value: the first is written
    {"Color", "16711680", 0xFF0000, "clBlue"},                // a number that has a name is written by name
    {"Color", "$00FF00FF", 0xFF00FF, "clFuchsia"},
    {"Color", "16114387", 16114387, "16114387"},              // no name: stays a number
    {"Color", "-2147483633", 0x8000000F, "clBtnFace"},        // the int32 bits of a system colour
    {"Color", "-1", 0xFFFFFFFF, "-1"},
    {"Font.Color", "clWindowText", 0x80000008, "clWindowText"},
    {"Brush.Color", "clHotLight", 0x8000001A, "clHotLight"},
    {"Cursor", "crHandPoint", -21, "crHandPoint"},
    {"Cursor", "crSIZE", -22, "crSizeAll"},
    {"Cursor", "crNone", -1, "crNone"},
    {"Cursor", "crSQLWait", -17, "crSQLWait"},
    {"Cursor", "-5", -5, "-5"},
    {"Cursor", "1", 1, "1"},
    {"DragCursor", "crArrow", -2, "crArrow"},
    {"DragCursor", "crDefault", 0, "crDefault"},
    {"SignedColor", "clWindowText", -2147483640, "clWindowText"},  // same bits in a signed property
    {"SignedColor", "-2147483640", -2147483640, "clWindowText"},
    {"SignedColor", "clRed", 0xFF, "clRed"},
    {"Shade", "clMaroon", 0x80, "clMaroon"},
    {"Shade", "200", 200, "200"},
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the row in a failure, so
// it must stay in the namespace of RoundTripRow.
void PrintTo(const RoundTripRow& r, std::ostream* os) { *os << r.prop << " = " << r.given; }

// GoogleTest builds a new fixture for each row, so the class is registered and unregistered around
// every one of them.
class IdentRoundTrip : public ::testing::TestWithParam<RoundTripRow> {
    ClassRegistration reg_;
};

TEST_P(IdentRoundTrip, ReadsTheValueAndWritesItsIdentifierOrNumber) {
    const RoundTripRow& r = GetParam();
    auto ctl = Read(TextToBinary(OneProperty(r.prop, r.given)));
    TPersistent* obj = ctl.get();
    std::string last = r.prop;
    // Font.Color splits at index 4: obj moves on to the nested font and the name left over is
    // Color. The object has to be fetched before the name is cut, since both steps use the same
    // string.
    if (auto dot = last.find('.'); dot != std::string::npos) {
        obj = System::DynCast<TPersistent>(Typinfo::GetPropInfo(obj, last.substr(0, dot))->GetObj(obj));
        last = last.substr(dot + 1);
    }
    // An unsigned colour arrives here as a positive number, 2147483663 for clBtnFace, while
    // SignedColor arrives negative.
    EXPECT_EQ(Typinfo::GetPropInfo(obj, last)->GetOrd(obj), r.value);
    // Identifiers go into the binary stream as identifiers, numbers in their smallest type.
    EXPECT_EQ(WriteRoot(ctl.get()), TextToBinary(OneProperty(r.prop, r.written)));
}

// Test names may not hold dots or spaces, so the zero-based row index is used instead of the
// property name.
INSTANTIATE_TEST_SUITE_P(Values, IdentRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// Nothing is read first, so the names can come only from the values. DragCursor, Brush, Pen, Shade
// and Plain keep their defaults and are absent from the expected text.
TEST(IdentProps, ValuesSetInCodeAreWrittenByName) {
    ClassRegistration reg;
    TIdentControl ctl(nullptr);
    ctl.SetName("Ctl");
    ctl.Color = clMenuBar;
    // A colour without a name, expected as the decimal number 1193046.
    ctl.Font()->Color = 0x123456;
    ctl.Cursor = crVSplit;
    // The cast turns 0x80000011 into -2147483631, and the writer must still find clGrayText for
    // it.
    ctl.SignedColor = static_cast<std::int32_t>(clGrayText);
    EXPECT_EQ(WriteRoot(&ctl), TextToBinary("object Ctl: TIdentControl\n"
                                            "  Cursor = crVSplit\n"
                                            "  Color = clMenuBar\n"
                                            "  Font.Color = 1193046\n"
                                            "  SignedColor = clGrayText\n"
                                            "end\n"));
}

struct BadRow {
    const char* prop;
    const char* given;
    // Matched as a substring. Some rows stop after "found ", which leaves the wording of what was
    // found open.
    const char* expected;  // "expected ..., found ..." of the message
};

// The first three rows use a name the property's own map does not know, so a colour name is no
// cursor. The next two give a value outside the property's range; 2147483663 is clBtnFace after
// its lookup. The last two offer an identifier to a property without a map, and a quoted string
// where an integer belongs.
const BadRow kBad[] = {
    {"Color", "clNope", "expected an identifier of TColor, found 'clNope'"},
    {"Cursor", "clRed", "expected an identifier of TCursor, found 'clRed'"},
    {"Font.Color", "crArrow", "expected an identifier of TColor, found 'crArrow'"},
    {"Shade", "clBtnFace", "expected an integer in 0..255, found 2147483663"},
    {"Cursor", "40000", "expected an integer in -32768..32767, found 40000"},
    {"Plain", "clRed", "expected an integer, found "},
    {"Color", "'clRed'", "expected an integer, found "},
};

void PrintTo(const BadRow& r, std::ostream* os) { *os << r.prop << " = " << r.given; }

class IdentBad : public ::testing::TestWithParam<BadRow> {
    ClassRegistration reg_;
};

TEST_P(IdentBad, RaisesReadErrorNamingComponentAndProperty) {
    const BadRow& r = GetParam();
    try {
        Read(TextToBinary(OneProperty(r.prop, r.given)));
        FAIL() << "no error";
    } catch (const Classes::EReadError& e) {
        std::string m = e.Message();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It stops before the offset itself, which depends on the row.
        EXPECT_EQ(m.rfind("Error reading Ctl." + std::string(r.prop) + ": Invalid stream format at offset ", 0), 0u) << m;
        EXPECT_NE(m.find(r.expected), std::string::npos) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, IdentBad, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// The platform's values, as forms of other tools store them.
TEST(IdentTables, HoldTheUsualValues) {
    const Classes::TIdentMapEntry colors[] = {
        {"clMaroon", 0x000080},    {"clGreen", 0x008000},          {"clOlive", 0x008080},
        {"clNavy", 0x800000},      {"clPurple", 0x800080},         {"clTeal", 0x808000},
        {"clGray", 0x808080},      {"clSilver", 0xC0C0C0},         {"clLime", 0x00FF00},
        {"clYellow", 0x00FFFF},    {"clAqua", 0xFFFF00},           {"clDkGray", 0x808080},
        {"clWhite", 0xFFFFFF},     {"clDefault", 0x20000000},      {"clBackground", 0x80000001},
        {"clActiveCaption", 0x80000002}, {"clWindow", 0x80000005}, {"clAppWorkSpace", 0x8000000C},
        {"clHighlight", 0x8000000D}, {"clBtnShadow", 0x80000010},  {"clGrayText", 0x80000011},
        {"clBtnText", 0x80000012}, {"clBtnHighlight", 0x80000014}, {"clInfoText", 0x80000017},
        {"clMenuBar", 0x8000001E},
    };
    const Classes::TIdentMapEntry cursors[] = {
        {"crCross", -3},     {"crIBeam", -4},    {"crSizeNESW", -6},  {"crSizeNS", -7},     {"crSizeNWSE", -8},
        {"crSizeWE", -9},    {"crUpArrow", -10}, {"crHourGlass", -11}, {"crDrag", -12},     {"crNoDrop", -13},
        {"crHSplit", -14},   {"crVSplit", -15},  {"crMultiDrag", -16}, {"crNo", -18},       {"crAppStart", -19},
        {"crHelp", -20},     {"crSizeAll", -22},
    };
    // The maps are held by pointer. The rows are copied into vectors because the two arrays differ
    // in length and so in type, while the loop needs one type for both.
    for (auto [map, rows] : {std::pair{&ColorIdents(), std::vector(std::begin(colors), std::end(colors))},
                             std::pair{&CursorIdents(), std::vector(std::begin(cursors), std::end(cursors))}})
        for (const auto& r : rows) {
            std::int64_t v = 0;
            EXPECT_TRUE(map->IdentToInt(r.Name, v)) << r.Name;
            EXPECT_EQ(v, r.Value) << r.Name;
        }
}

// Names are looked up without regard to case, so two entries differing only in case would hide one
// another; hence the set of upper-case names. The way back compares values, not names, because an
// alias returns the first name: clLtGray gives clSilver, and both are 0xC0C0C0.
TEST(IdentTables, EveryNameIsReachableAndEveryValueWritesBackToItself) {
    for (const Classes::TIdentMap* map : {&ColorIdents(), &CursorIdents()}) {
        std::set<std::string> upper;
        for (const auto& e : map->Entries()) {
            EXPECT_TRUE(upper.insert(Sysutils::UpperCase(e.Name)).second) << e.Name << " twice in " << map->TypeName();
            AnsiString id;
            std::int64_t back = 0;
            ASSERT_TRUE(map->IntToIdent(e.Value, id)) << e.Name;
            ASSERT_TRUE(map->IdentToInt(id, back));
            EXPECT_EQ(back, e.Value) << e.Name;
        }
        std::int64_t v = 0;
        // Neither an empty name nor one that merely begins with a known name may match.
        EXPECT_FALSE(map->IdentToInt("", v));
        EXPECT_FALSE(map->IdentToInt("clBtnFaces", v));
    }
}

// ---------------------------------------------------------------------------
// Forms of the corpus: their colour and cursor lines, the other properties left out.
// ---------------------------------------------------------------------------

bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The component lines and the colour and cursor properties of a text form; collections
// (which can hold `end` lines of their own) are dropped whole.
std::string ColourAndCursorLines(const std::string& text, std::set<std::string>& classes) {
    // Compared with the whole text before the equals sign, so a longer name that ends in
    // Font.Color is not kept. Each name here must be one TIdentControl publishes, or the filtered
    // form could not be read.
    static const std::set<std::string> kKeep = {"Cursor", "DragCursor", "Color", "Brush.Color", "Pen.Color", "Font.Color"};
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    // Depth of nested collections; while it is above zero, lines are dropped.
    int collections = 0;
    bool first = true;
    while (std::getline(in, line)) {
        // A UTF-8 byte order mark would hide the word object on the first line, and the root would
        // be lost.
        if (first && StartsWith(line, "\xEF\xBB\xBF")) line.erase(0, 3);
        first = false;
        // getline leaves the carriage return of a CRLF ending in place, and the comparison with
        // end would then fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // For a blank line the search returns npos; the minimum turns that into the line's length,
        // which gives an empty string where substr would otherwise throw.
        std::string s = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        // An empty collection, written <> on one line, does not end this way and so opens nothing.
        bool opens = s.size() > 4 && s.ends_with(" = <");
        if (collections) {
            // With a collection inside an item of another, the depth goes 1, 2, then back to 1 at
            // the inner end> and to 0 at the outer one. The closing line itself is dropped too.
            if (s.ends_with("end>")) --collections;
            if (opens) ++collections;
            continue;
        }
        if (opens) {
            ++collections;
            continue;
        }
        if (StartsWith(s, "object ")) {
            // "object Name: TClass", or "object TClass" for a component without a name.
            auto colon = s.find(": ");
            // "object Ok: TButton" yields TButton from after the colon; "object TButton" yields it
            // from position 7. Anything after a space is cut off below.
            std::string cls = colon == std::string::npos ? s.substr(7) : s.substr(colon + 2);
            classes.insert(cls.substr(0, cls.find(' ')));
            out << line << "\n";
        } else if (s == "end") {
            // Kept for every component line that was kept, so the nesting stays balanced.
            out << line << "\n";
        } else if (auto eq = s.find(" = "); eq != std::string::npos && kKeep.count(s.substr(0, eq))) {
            out << line << "\n";
        }
    }
    return out.str();
}

// Forms whose own order of these properties differs from TIdentControl's (a class that
// publishes Font before Color): they read and round-trip, but are not written byte for byte.
const std::set<std::string> kOtherOrder = {"synedit-folding-menu2-actions-collections.dfm"};
// A form whose components own their children (two children of one name under two parents).
const std::set<std::string> kChildOwners = {"orpheus-exdrv0-itemsdata-hash-in-strings.dfm"};

TEST(IdentCorpus, ColourAndCursorValuesReadAndWriteBackAsTheyStand) {
    fs::path dir = fs::path(VOSTEL_CORPUS_DIR) / "text";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no text forms at " << dir << " (the shared corpus is not checked out)";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".dfm") files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the order of the run stable.
    std::sort(files.begin(), files.end());
    // Counts the forms that really use a name, so that the test cannot pass on a filter that drops
    // everything.
    int withIdents = 0;
    for (const fs::path& f : files) {
        std::string source = Classes::ReadFileBytes(f.string());
        // Inherited and inline components carry header flags that plain components do not write.
        if (source.find("inherited ") != std::string::npos || source.find("inline ") != std::string::npos ||
            kChildOwners.count(f.filename().string()))
            continue;
        SCOPED_TRACE(f.filename().string());
        std::set<std::string> classNames;
        std::string text = ColourAndCursorLines(source, classNames);
        if (text.find("Color = cl") != std::string::npos || text.find("Cursor = cr") != std::string::npos) ++withIdents;
        // Declared before root, and inside the loop: the components go first, then their classes,
        // before the next form brings its own.
        RuntimeClasses classes;
        for (const auto& n : classNames) classes.Add(n);
        std::string bytes = TextToBinary(text);
        auto root = Read(bytes);
        std::string written = WriteRoot(root.get());
        // Only the comparison of bytes is waived for these forms; the comparison of trees below
        // still applies.
        if (!kOtherOrder.count(f.filename().string())) {
            EXPECT_EQ(written, bytes);
        }
        // Taken while the first tree is alive. The second tree is then built from the written
        // bytes alone, and its temporary owner lives until DumpTree has returned.
        std::string tree = DumpTree(root.get());
        root.reset();
        EXPECT_EQ(DumpTree(Read(written).get()), tree);
    }
    EXPECT_GT(withIdents, 20);
}

TEST(IdentCorpus, AFormsValuesAreTheNamedOnes) {
    fs::path file = fs::path(VOSTEL_CORPUS_DIR) / "text" / "dff-archimedespi-unicode-codes.dfm";
    if (!fs::exists(file)) GTEST_SKIP() << "no " << file << " (the shared corpus is not checked out)";
    std::set<std::string> classNames;
    std::string text = ColourAndCursorLines(Classes::ReadFileBytes(file.string()), classNames);
    RuntimeClasses classes;
    for (const auto& n : classNames) classes.Add(n);
    auto root = Read(TextToBinary(text));
    // The cast works for whatever class the form names, since each was made from TIdentControl.
    auto* form = System::DynCast<TIdentControl>(root.get());
    auto* text1 = System::DynCast<TIdentControl>(root->FindComponent("StaticText1"));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(text1, nullptr);
    EXPECT_EQ(form->Color, clWindow);
    EXPECT_EQ(form->Font()->Color, clWindowText);
    EXPECT_EQ(text1->Cursor, crHandPoint);
    EXPECT_EQ(text1->Font()->Color, clBlue);
    // The default, left in place because the form gives this component no colour.
    EXPECT_EQ(text1->Color, clDefault);
}

}  // namespace
}  // namespace Identtest
