// Broken, truncated and hostile form streams: EReadError with the place, nothing left over.
#include <gtest/gtest.h>

#include <memory>

#include "Classes.h"
#include "Graphics.h"
#include "Menus.h"
#include "SysUtils.h"
#include "stream_fixtures.h"
#include "../graphics/test_files.h"

using namespace Classes;
using namespace Streamtest;

namespace {

// Defined ahead of the tables because they are built from it during static initialization, which
// follows the order of definition within a source file. The explicit length is needed, as a plain
// "" literal would give no byte at all.
const std::string Z(1, '\0');
// The length goes into a single byte, so this form holds at most 255 characters.
std::string Str(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
// Copies the value as it lies in memory, which is low byte first on a little-endian host.
std::string Le32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Form1 holding W1 with the given property bytes.
std::string FormWith(const std::string& widgetProps, const std::string& widgetClass = "TWidget") {
    // The first Z ends the form's empty property list; the last three end W1's properties, W1's
    // children and the form's children. Offsets expected below follow from this: 4 + 10 + 6 + 1
    // puts the widget at 21, and its class and name, 8 + 3 bytes, put the first property at 32.
    return "TPF0" + Str("TTestForm") + Str("Form1") + Z + Str(widgetClass) + Str("W1") + widgetProps + Z + Z + Z;
}

// A root that exists before the read, with one component of its own.
struct Target {
    TTestForm form{nullptr};
    // P0 is also what the row with Buddy set to P0 finds: a component that exists but is of the
    // wrong class.
    Target() { (new TPlain(&form))->SetName("P0"); }
    // Takes the form off the list of global roots while it still exists; the member itself is
    // destroyed only after this body.
    ~Target() { UnregisterGlobalRoot(&form); }
    void ExpectUntouched() const {
        // ASSERT leaves this function on a wrong count, so Components(0) is not reached when the
        // form is empty.
        ASSERT_EQ(form.ComponentCount(), 1);
        EXPECT_EQ(form.Components(0)->Name(), "P0");
        // A failed read must also take back the state flags it set, or the form would go on
        // behaving as if it were being loaded.
        EXPECT_FALSE(form.ComponentState().Contains(TComponentStateFlag::csLoading));
        EXPECT_FALSE(form.ComponentState().Contains(TComponentStateFlag::csReading));
    }
};

template <class E>
std::string MessageOf(const std::string& bytes, TComponent* instance) {
    // Without an instance ReadRoot makes the root, and made frees it should the read succeed. With
    // an instance the result is the caller's own form and must not be freed here. Other standard
    // exceptions come back as text too, so the failing check can show what was thrown instead.
    try {
        std::unique_ptr<TComponent> made;
        TComponent* r = ReadRoot(bytes, instance);
        if (!instance) made.reset(r);
    } catch (const E& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return std::string("wrong exception: ") + e.what();
    }
    return "no exception";
}

TEST(ComponentErrors, UnknownClassRaisesClassNotFoundAndLeavesNothing) {
    std::string bytes = FormWith(Z, "TNoSuchThing");
    Target t;
    EXPECT_EQ(MessageOf<EClassNotFound>(bytes, &t.form), "Class TNoSuchThing not found");
    t.ExpectUntouched();
    EXPECT_EQ(MessageOf<EClassNotFound>(bytes, nullptr), "Class TNoSuchThing not found");
}

// One defective property for W1. The message may be just a part of the full text, since the test
// searches for it.
struct BadValueRow {
    const char* name;
    std::string props;
    std::string message;
};

// Offsets count from the start of the stream. Small begins at 32 and its name takes 6 bytes, so
// the value is at 38; after Caption, 8 bytes, come the type at 40 and the length at 41 to 44, so
// the missing string bytes are reported at 45. A low half of 0 and a high half of 1 make
// 4294967296, one more than 32 bits hold. The huge lengths have no data behind them and must end
// in a read error.
const BadValueRow kBadValues[] = {
    {"unknown property", Str("Foo") + "\x02\x01", "Error reading W1.Foo: Property Foo does not exist"},
    {"unknown nested property", Str("Font.Foo") + "\x02\x01",
     "Error reading W1.Font.Foo: Property Font.Foo does not exist"},
    {"dotted name through a reference", Str("Buddy.Caption") + "\x06\x01x",
     "Error reading W1.Buddy.Caption: Property Buddy.Caption does not exist"},
    {"unknown property of a collection item", Str("Columns") + "\x0E\x01" + Str("Foo") + "\x02\x01" + Z + Z,
     "Error reading W1.Columns[0].Foo: Property Foo does not exist"},
    {"int32 into an int8 property", Str("Small") + "\x04" + Le32(70000),
     "Error reading W1.Small: Invalid stream format at offset 38: expected an integer in -128..127, found 70000"},
    {"int64 into an int32 property", Str("Count") + "\x13" + Le32(0) + Le32(1),
     "expected an integer in -2147483648..2147483647, found 4294967296"},
    {"beyond a uint32 property", Str("Color") + "\x13" + Le32(0) + Le32(1), "found 4294967296"},
    {"unknown enumeration identifier", Str("Align") + "\x07" + Str("alMiddle"),
     "Error reading W1.Align: Invalid stream format at offset 38: expected a value of TAlign, found 'alMiddle'"},
    {"unknown set element", Str("Styles") + "\x0B" + Str("fsBold") + Str("fsWide") + Z,
     "expected an element of TFontStyle, found 'fsWide'"},
    {"string into an integer", Str("Count") + "\x06\x01x", "expected an integer, found a value of type string"},
    {"integer into a Boolean", Str("Enabled") + "\x02\x01", "expected an identifier, found a value of type int8"},
    {"integer into a string", Str("Caption") + "\x02\x01", "expected a string, found a value of type int8"},
    {"no such value type", Str("Caption") + "\x30", "expected a value type, found byte 48"},
    {"value for a nested object", Str("Font") + "\x02\x01", "expected the properties of the object Font"},
    {"set without its type", Str("Styles") + "\x07" + Str("fsBold"), "expected a set, found a value of type ident"},
    {"method the root lacks", Str("OnClick") + "\x07" + Str("Nope"), "Error reading W1.OnClick: Method Nope not found"},
    {"method of another signature", Str("OnClick") + "\x07" + Str("ValueChanged"),
     "Error reading W1.OnClick: Method ValueChanged does not fit the event OnClick"},
    {"reference to a component of another class", Str("Buddy") + "\x07" + Str("P0"),
     "Error reading W1.Buddy: P0 is a TPlain, not a TWidget"},
    {"list where binary data belongs", Str("Data") + "\x01" + Z, "expected binary data, found a value of type list"},
    {"huge long string", Str("Caption") + "\x0C" + Le32(0xFFFFFFF0u),
     "Unexpected end of stream at offset 45: expected the bytes of a long string"},
    {"huge wide string", Str("Caption") + "\x12" + Le32(0x7FFFFFFFu), "expected the characters of a wide string"},
    {"huge binary data", Str("Data") + "\x0A" + Le32(0xFFFFFFFFu), "expected the bytes of binary data"},
};

class BadValue : public testing::TestWithParam<BadValueRow> {};

// Reads into an existing form, so that besides the message the undoing of the half-read W1 is
// checked.
TEST_P(BadValue, RaisesReadErrorNamingWhereAndWhat) {
    const BadValueRow& row = GetParam();
    Target t;
    std::string msg = MessageOf<EReadError>(FormWith(row.props), &t.form);
    EXPECT_NE(msg.find(row.message), std::string::npos) << msg;
    t.ExpectUntouched();
}

// GoogleTest accepts only letters, digits and underscores in these names, so "unknown property"
// becomes unknown_property.
INSTANTIATE_TEST_SUITE_P(Values, BadValue, testing::ValuesIn(kBadValues),
                         [](const testing::TestParamInfo<BadValueRow>& info) {
                             std::string n;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a signed char can hold.
                             for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

// Here the row gives the whole stream, not only W1's properties, because the defect lies in the
// structure around them.
struct BrokenRow {
    const char* name;
    std::string bytes;
    std::string message;
};

const BrokenRow kBroken[] = {
    {"no signature", "TPF1" + Str("TTestForm"), "Invalid stream format at offset 0: expected the signature 'TPF0'"},
    {"empty", "", "Unexpected end of stream at offset 0: expected the signature 'TPF0'"},
    {"class that is no component", "TPF0" + Str("TTestForm") + Str("F") + Z + Str("TPersistent") + Str("X") + Z + Z + Z,
     "expected a component class, found class TPersistent"},
    {"inherited child without ancestor",
     "TPF0" + Str("TTestForm") + Str("F") + Z + "\xF1" + Str("TWidget") + Str("Gone") + Z + Z + Z,
     "Ancestor for 'Gone' not found"},
    {"components nested too deeply",
     [] {
         std::string s = "TPF0" + Str("TTestForm") + Str("F") + Z;
         // Every pass adds a class, an empty name and the end of the property list, but no end of
         // children, so each widget opens inside the one before. The reader has to give up on the
         // depth before it reaches the missing end of the data.
         for (int i = 0; i < 1000; ++i) s += Str("TWidget") + Str("") + Z;
         return s;
     }(),
     "components nested too deeply"},
};

class Broken : public testing::TestWithParam<BrokenRow> {};

TEST_P(Broken, RaisesReadErrorAndLeavesNothing) {
    const BrokenRow& row = GetParam();
    Target t;
    std::string msg = MessageOf<EReadError>(row.bytes, &t.form);
    EXPECT_NE(msg.find(row.message), std::string::npos) << msg;
    t.ExpectUntouched();
    // Once more without a root, where the reader makes its own and has to dispose of it on
    // failure.
    msg = MessageOf<EReadError>(row.bytes, nullptr);
    EXPECT_NE(msg.find(row.message), std::string::npos) << msg;
}

INSTANTIATE_TEST_SUITE_P(Streams, Broken, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<BrokenRow>& info) {
                             std::string n;
                             for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

// The first W1 is valid and already read when the second one fails, so it has to be removed as
// well; only P0 may remain.
TEST(ComponentErrors, DuplicateNamesWithoutTheRenameHookFailAsAWhole) {
    std::string bytes = "TPF0" + Str("TTestForm") + Str("Form1") + Z + Str("TWidget") + Str("W1") + Z + Z +
                        Str("TWidget") + Str("W1") + Z + Z + Z;
    Target t;
    EXPECT_EQ(MessageOf<EComponentError>(bytes, &t.form), "A component named W1 already exists");
    t.ExpectUntouched();
}

// A small form with every structure: children, nested object, collection, list, binary
// data, references and an event.
std::string SmallForm() {
    TTestForm form(nullptr);
    form.SetName("Form1");
    auto* w1 = new TWidget(&form);
    w1->SetName("W1");
    // Sets the parent apart from the owner. W2 is owned by the form too but gets W1 as its parent
    // below, which makes the stream nest one component in another.
    w1->SetParentComponent(&form);
    auto* w2 = new TWidget(&form);
    w2->SetName("W2");
    w2->SetParentComponent(w1);
    w1->SetCaption("\xCF\xF0\xE8");
    w1->Font()->Style = {TFontStyle::fsBold};
    static_cast<TColumn*>(w1->Columns()->Add())->Caption = "c";
    w1->Lines()->Add("line");
    w1->Data = "\x01\x02";
    // Refers forward: W1's properties precede its children in the stream, so W2 does not exist yet
    // when this name is read and has to be resolved later.
    w1->Buddy = w2;
    w2->Ratio = 2.5;
    w2->OnClick = TNotifyEvent::Bind<&TTestForm::Click>(&form);
    return WriteRoot(&form);
}

// Every proper prefix is tried, from no bytes to all but the last, both into an existing form and
// with a root made by the reader. The whole stream is read first, so that the failures can be put
// down to the cut.
TEST(ComponentErrors, TruncationAtEveryByteRaisesReadErrorAndLeavesNothing) {
    std::string full = SmallForm();
    {
        Target t;
        std::unique_ptr<TComponent> ok(ReadRoot(full));  // the whole stream reads
        ASSERT_NE(ok, nullptr);
    }
    for (std::size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        std::string cut = full.substr(0, n);
        Target t;
        std::string msg = MessageOf<EReadError>(cut, &t.form);
        EXPECT_NE(msg.find("at offset"), std::string::npos) << msg;
        t.ExpectUntouched();
        msg = MessageOf<EReadError>(cut, nullptr);
        EXPECT_NE(msg.find("at offset"), std::string::npos) << msg;
    }
}

// Read from the text form, errors name the line and column of the text; binary input keeps its
// byte offsets (above).
TEST(ComponentErrors, TextInputNamesTheLineAndColumnOfTheText) {
    // Lines and columns count from 1 and point to the value. In "    Small = 70000" four spaces,
    // the name and " = " fill 12 columns, so the number starts in column 13.
    struct Row {
        std::string text, message;
    } rows[] = {
        {"object Form1: TTestForm\r\n  object W1: TWidget\r\n    Small = 70000\r\n  end\r\nend\r\n",
         "Error reading W1.Small: Invalid stream format on line 3, column 13: expected an integer in -128..127, found 70000"},
        {"object Form1: TTestForm\r\n  object W1: TWidget\r\n    Caption = 'x'\r\n    Align = alMiddle\r\n  end\r\nend",
         "Error reading W1.Align: Invalid stream format on line 4, column 13: expected a value of TAlign, found 'alMiddle'"},
        {"object Form1: TTestForm\r\n  Tag = 'text'\r\nend",
         "Error reading Form1.Tag: Invalid stream format on line 2, column 9: expected an integer, found"},
        {"object Form1: TTestForm\r\n  Tag = 1.5\r\nend",
         "Error reading Form1.Tag: Invalid stream format on line 2, column 9: expected an integer, found"},
        {"object Form1: TTestForm\r\n  object W1: TWidget\r\n    Columns = (1 2)\r\n  end\r\nend",
         "Error reading W1.Columns: Invalid stream format on line 3, column 15: expected a collection"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            std::unique_ptr<TComponent> c(ReadComponentData(row.text.data(), row.text.size(), nullptr));
            ADD_FAILURE() << "no exception";
        } catch (const EReadError& e) {
            // With a start position of 0, rfind can match only at the beginning, so this tests for
            // a prefix; the ends of some messages are left open in the rows.
            EXPECT_EQ(e.Message().rfind(row.message, 0), 0u) << e.Message();
            // The text is converted on the way in, and an offset into that binary form would mean
            // nothing to someone looking at the text.
            EXPECT_EQ(e.Message().find("offset"), std::string::npos) << e.Message();
        }
    }
}

// Each failure carries its place for programs too (an editor jumps to it): the line and column
// of the text, the byte offset of binary data, and the resource's name when read from one.
// Failures that name no place of their own (a class or property that does not exist) get the
// place of the component or property being read.
TEST(ComponentErrors, FailuresCarryTheirPlace) {
    // Text rows expect an offset of -1, binary rows a line and column of 0, these being the values
    // for a place that does not apply. The binary offsets are those of FormWith: 32 for W1's first
    // property, 21 for the widget itself.
    struct Row {
        std::string data;
        int line, column;
        std::int64_t offset;
        const char* message;
    } rows[] = {
        {"object Form1: TTestForm\r\n  Valu = 42\r\nend\r\n", 2, 3, -1,
         "Error reading Form1.Valu: Property Valu does not exist on line 2, column 3"},
        {"object Form1: TTestForm\r\n  object W1: TWidget\r\n    Font.Bold = True\r\n  end\r\nend", 3, 5, -1,
         "Error reading W1.Font.Bold: Property Font.Bold does not exist on line 3, column 5"},
        {"object Form1: TTestForm\r\n  Tag = 1\r\n  object W1: TNoSuchThing\r\n  end\r\nend", 3, 3, -1,
         "Class TNoSuchThing not found"},
        {"object Form1: TTestForm\r\n  Tag = 'x'\r\nend", 2, 9, -1, "Error reading Form1.Tag: Invalid stream format on line 2"},
        {"object Form1: TTestForm\r\n  Tag = 1 2\r\nend", 2, 11, -1, "Identifier expected on line 2, column 11"},
        {FormWith(Str("Foo") + "\x02\x01"), 0, 0, 32, "Error reading W1.Foo: Property Foo does not exist"},
        {FormWith(Z, "TNoSuchThing"), 0, 0, 21, "Class TNoSuchThing not found"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        try {
            std::unique_ptr<TComponent> c(ReadComponentData(row.data.data(), row.data.size(), nullptr));
            ADD_FAILURE() << "no exception";
        } catch (const Sysutils::Exception& e) {
            EXPECT_EQ(e.Message().rfind(row.message, 0), 0u) << e.Message();
            // Must hold before the lines below follow the pointer.
            ASSERT_NE(e.Place(), nullptr);
            EXPECT_EQ(e.Place()->Line, row.line);
            EXPECT_EQ(e.Place()->Column, row.column);
            EXPECT_EQ(e.Place()->Offset, row.offset);
            // The data came from memory and not from a named resource, so there is no source to
            // report.
            EXPECT_EQ(e.Place()->Source, "");
        }
    }
}

// A 2.5 KB text form whose menu item carries a kilobyte of run-length codes claiming 8192 x 8000
// pixels: refused, as text and as a binary form file, before the image is made; nothing is left.
TEST(ComponentErrors, AnItemBitmapClaimingMorePixelsThanItsCodesGiveIsRefused) {
    const std::vector<std::uint8_t> text = testfiles::Read(testfiles::Data("bombs/menu-item-rle8-8192x8000.dfm"));
    // Makes sure the data file has its content; an empty one would fail for another reason than
    // the bitmap.
    ASSERT_GT(text.size(), 2000u);
    TReadOnlyMemoryStream in(text.data(), static_cast<std::int64_t>(text.size()));
    TMemoryStream binary;
    // The second input is the same form as a binary resource, so both ways into the reader meet
    // the same bitmap.
    ObjectTextToResource(&in, &binary);
    for (const std::string& form : {std::string(text.begin(), text.end()), Bytes(binary)}) {
        try {
            std::unique_ptr<TComponent> c(ReadComponentData(form.data(), form.size(), nullptr));
            ADD_FAILURE() << "the form was read";
        } catch (const Graphics::EInvalidGraphic& e) {
            // The bound is worked out from the data: 954 bytes are 477 pairs, 477 x 255 = 121635,
            // and 16384 more make 138019, far below the 65536000 pixels claimed.
            EXPECT_EQ(e.Message(),
                      "Bitmap image is not valid: 8192 x 8000 pixels is more than 954 bytes of run-length codes can "
                      "give (at most 138019: 255 pixels for each 2 bytes, and 16384 more)");
        }
        EXPECT_EQ(FindGlobalComponent("Form1"), nullptr);
    }
}

// The images of a whole form read share one pixel limit, and the error names it; the next read
// starts from nothing.
TEST(ComponentErrors, TheImagesOfAFormReadShareThePixelLimit) {
    // Two bitmaps of 10 x 10 take 100 pixels each. Under a limit of 150 the first fits and the
    // second does not, although either would fit alone.
    TComponent root(nullptr);
    root.SetName("Root");
    auto* menu = new Menus::TMainMenu(&root);
    menu->SetName("Menu");
    for (const char* name : {"A", "B"}) {
        auto* item = new Menus::TMenuItem(&root);
        item->SetName(name);
        item->Bitmap()->SetSize(10, 10);
        menu->Items()->Add(item);
    }
    const std::string form = WriteRoot(&root);
    // Puts the default back on leaving the scope, also when an assertion returns early, because
    // the limit is a global setting that later tests would inherit.
    struct Limit {
        explicit Limit(std::int64_t n) { SetReadPixelLimit(n); }
        ~Limit() { SetReadPixelLimit(DefaultReadPixelLimit); }
    };
    {
        Limit limit(150);
        try {
            std::unique_ptr<TComponent> c(ReadRoot(form));
            ADD_FAILURE() << "read within a limit of 150 pixels";
        } catch (const Graphics::EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(),
                      "Bitmap image is too large for this read: its 10 x 10 pixels would take the read past its limit "
                      "of 150 decoded pixels (100 taken; Classes::SetReadPixelLimit)");
        }
        EXPECT_EQ(FindGlobalComponent("Root"), nullptr);
        // A failed read must give back the 100 pixels it had already counted.
        EXPECT_EQ(ReadPixelsTaken(), 0);
    }
    // A limit of exactly 200 is enough, so reaching the limit is allowed and only passing it is
    // refused.
    for (std::int64_t n : {std::int64_t{200}, DefaultReadPixelLimit}) {
        Limit limit(n);
        // The second pass shows that the count starts again with each read: carried over, it would
        // begin at 200 and the first bitmap would break the limit.
        for (int twice = 0; twice < 2; ++twice) {
            std::unique_ptr<TComponent> c(ReadRoot(form));
            EXPECT_EQ(System::As<Menus::TMenuItem>(c->FindComponent("B"))->Bitmap()->Width(), 10) << n;
        }
    }
}

// The position must be exactly the form's length, so that a caller can go on reading whatever
// follows in the same stream.
TEST(ComponentErrors, AReadThatStopsEarlyDoesNotReadPastItsData) {
    // The stream holds more after the form; reading stops right after the form.
    std::string full = SmallForm();
    std::string data = full + "TRAILER";
    TReadOnlyMemoryStream s(data.data(), static_cast<std::int64_t>(data.size()));
    std::unique_ptr<TComponent> c(s.ReadComponent(nullptr));
    EXPECT_EQ(s.Position(), static_cast<std::int64_t>(full.size()));
}

}  // namespace
