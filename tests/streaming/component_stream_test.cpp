// Components written and read back through their published properties.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

#include "Classes.h"
#include "Resources.h"
#include "TypInfo.h"
#include "stream_fixtures.h"
#include "support/temp_folder.h"

using namespace Classes;
using namespace Streamtest;

namespace {

// Form1 with W1 (the subject of each row), W2 and P1.
struct SampleForm {
    // The form is passed as owner to P1, W1 and W2, so destroying it frees them and the raw
    // pointers below own nothing. They stay valid only while the form lives, or until a test
    // deletes a component itself.
    std::unique_ptr<TTestForm> form = std::make_unique<TTestForm>(nullptr);
    TWidget* w1;
    TWidget* w2;
    TPlain* p1;
    SampleForm() {
        form->SetName("Form1");
        // P1 gets no parent, yet it is still written as a child of Form1. The creation order P1,
        // W1, W2 matters: the expected bytes further down list P1 before W1.
        p1 = new TPlain(form.get());
        p1->SetName("P1");
        w1 = new TWidget(form.get());
        w1->SetName("W1");
        w1->SetParentComponent(form.get());
        w2 = new TWidget(form.get());
        w2->SetName("W2");
        w2->SetParentComponent(form.get());
    }
};

// Reads the bytes into a root created for them and hands it to the caller to own. Among the roots
// read this way that are still alive names must differ, so a second live copy of Form1 comes back
// as Form1_1; the SampleForm that wrote the bytes does not count.
std::unique_ptr<TComponent> ReadBack(const std::string& bytes) { return std::unique_ptr<TComponent>(ReadRoot(bytes)); }

std::string TextToBinary(const std::string& text) {
    TReadOnlyMemoryStream in(text.data(), static_cast<std::int64_t>(text.size()));
    TMemoryStream out;
    ObjectTextToBinary(&in, &out);
    return Bytes(out);
}

std::string BinaryToText(const std::string& bytes) {
    TReadOnlyMemoryStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TMemoryStream out;
    ObjectBinaryToText(&in, &out);
    return Bytes(out);
}

// One case of the parameterised test. The name must stay unique once its punctuation and blanks
// have become underscores, and set must change at least one published value, or the test stops at
// its first assertion.
struct RoundTripRow {
    const char* name;
    std::function<void(SampleForm&)> set;
};

// The integer rows step through the stored widths: -100 fits one byte, 300 needs two, -100000
// needs four and 1 << 40 needs eight. Strings are given as raw bytes in escapes, and the binary
// data row passes its length of 4 because a zero byte inside would otherwise end it.
const RoundTripRow kRoundTrips[] = {
    {"int8", [](SampleForm& f) { f.w1->SetSmall(-100); }},
    {"int16", [](SampleForm& f) { f.w1->Count = 300; }},
    {"int32", [](SampleForm& f) { f.w1->Count = -100000; }},
    {"int64", [](SampleForm& f) { f.w1->Big = std::int64_t{1} << 40; }},
    {"uint32 with the high bit", [](SampleForm& f) { f.w1->Color = 0x8000000Fu; }},
    {"enumeration", [](SampleForm& f) { f.w1->Align = TAlign::alClient; }},
    {"set", [](SampleForm& f) { f.w1->Styles = {TFontStyle::fsBold, TFontStyle::fsStrikeOut}; }},
    {"short string", [](SampleForm& f) { f.w1->SetCaption("it's \"quoted\"\r\n"); }},
    {"Cyrillic 1251 bytes", [](SampleForm& f) { f.w1->SetCaption("\xCF\xF0\xE8\xE2\xE5\xF2"); }},
    {"long string", [](SampleForm& f) { f.w1->SetCaption(AnsiString(1000, 'x') + "\xFF"); }},
    {"double", [](SampleForm& f) { f.w1->Ratio = 3.141592653589793; }},
    {"huge and tiny doubles", [](SampleForm& f) {
         // Two widgets are set so that both ends of the range travel in one stream. 4.9e-324 is
         // the smallest positive double, so a text form that printed too few digits or rounded to
         // zero would break the comparison of bytes.
         f.w1->Ratio = -1e300;
         f.w2->Ratio = 4.9e-324;
     }},
    {"single", [](SampleForm& f) { f.w1->Scale = 0.25f; }},
    {"Boolean with default true", [](SampleForm& f) { f.w1->Enabled = false; }},
    {"Boolean without default", [](SampleForm& f) { f.w1->Visible = false; }},
    {"nested object", [](SampleForm& f) {
         // Font is an object inside the widget, changed in place and not replaced. Its values go
         // into the stream as properties of W1 with dotted names, such as Font.Style.
         f.w1->Font()->Name = "Arial";
         f.w1->Font()->Height = 20;
         f.w1->Font()->Style = {TFontStyle::fsItalic};
     }},
    {"component reference", [](SampleForm& f) { f.w1->Buddy = f.w2; }},
    {"reference to a component without parent", [](SampleForm& f) { f.w1->Link = f.p1; }},
    {"reference to the root", [](SampleForm& f) { f.w1->Link = f.form.get(); }},
    {"event", [](SampleForm& f) { f.w1->OnClick = TNotifyEvent::Bind<&TTestForm::Click>(f.form.get()); }},
    {"event of another signature", [](SampleForm& f) {
         f.w1->OnValue = TValueEvent::Bind<&TTestForm::ValueChanged>(f.form.get());
     }},
    {"collection", [](SampleForm& f) {
         // Add returns the collection's base item type, and the cast relies on this collection
         // making TColumn items.
         auto* a = static_cast<TColumn*>(f.w1->Columns()->Add());
         a->Caption = "Caption";
         a->Width = 160;
         auto* b = static_cast<TColumn*>(f.w1->Columns()->Add());
         b->Caption = "Type";
         // W2 follows W1 in the stream, so this reference names a component that does not exist
         // yet when the column is read. It can be settled only after W2 has been created.
         b->Target = f.w2;
     }},
    {"string list", [](SampleForm& f) {
         f.w1->Lines()->Add("first");
         // An empty line in the middle must come back as an item of its own and must not be taken
         // for the end of the list.
         f.w1->Lines()->Add("");
         f.w1->Lines()->Add("\xE2\xF2\xEE\xF0\xE0\xFF");
     }},
    {"binary data", [](SampleForm& f) { f.w1->Data = std::string("\x01\x00\xFF\x7F", 4); }},
    {"inherited property", [](SampleForm& f) { f.w1->SetTag(-7); }},
};

class RoundTrip : public testing::TestWithParam<RoundTripRow> {};

// Takes one row through three checks: the copy shows the same published state, the copy writes the
// same bytes, and the bytes survive the way through the text form. The last one catches a writer
// and a text converter that choose different value types for the same value.
TEST_P(RoundTrip, ReadsBackTheSamePublishedState) {
    // An untouched second form shows what the defaults look like. Without the comparison against
    // it, a row that sets a property to its default would pass without testing anything.
    SampleForm baseline;
    SampleForm f;
    GetParam().set(f);
    std::string before = DumpTree(f.form.get());
    ASSERT_NE(before, DumpTree(baseline.form.get())) << "the row changes nothing that is published";

    std::string bytes = WriteRoot(f.form.get());
    auto copy = ReadBack(bytes);
    ASSERT_TRUE(Is<TTestForm>(copy.get()));
    EXPECT_EQ(DumpTree(copy.get()), before);
    // And the copy writes the same bytes again.
    EXPECT_EQ(WriteRoot(copy.get()), bytes);
    // The writer's choices of value types are the text converter's: through the text form
    // and back gives the same bytes.
    EXPECT_EQ(TextToBinary(BinaryToText(bytes)), bytes);
}

INSTANTIATE_TEST_SUITE_P(PropertyKinds, RoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTripRow>& info) {
                             std::string n;
                             // The cast is needed because std::isalnum is undefined for negative
                             // char values. Test names may hold just letters, digits and
                             // underscores, so "uint32 with the high bit" becomes
                             // uint32_with_the_high_bit.
                             for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

// Builds a string as the stream holds it: one length byte, then the characters. "Hi" gives 02 48
// 69. It holds up to 255 characters; at 256 the length byte would wrap to 0.
std::string Str(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

TEST(ComponentStream, WritesTheExpectedBytesAndLeavesDefaultsOut) {
    SampleForm f;
    // Deleting W2 takes it out of the form, which keeps the expected bytes short. f.w2 dangles
    // from here on and must not be used in the rest of the test.
    delete f.w2;
    f.form->SetTag(5);
    f.w1->Count = 300;
    f.w1->Align = TAlign::alTop;
    f.w1->Styles = {TFontStyle::fsBold, TFontStyle::fsItalic};
    f.w1->SetCaption("Hi");
    f.w1->Ratio = 1.5;
    f.w1->Enabled = false;
    f.w1->OnClick = TNotifyEvent::Bind<&TTestForm::Click>(f.form.get());

    // An object is its class name, its name, its properties, a zero, its children and another
    // zero. Properties come in published order, not in the order they were set above. Zero bytes
    // are added as std::string(n, '\0') because appending a literal stops at its first zero. The
    // 1.5 is a ten-byte extended, low byte first: mantissa C0 followed by seven zero bytes,
    // exponent 3FFF, hence seven zeros, C0, FF 3F.
    std::string expected = "TPF0" + Str("TTestForm") + Str("Form1") +  //
                           Str("Tag") + "\x02\x05" + std::string(1, '\0') +
                           // P1: no property differs from its default
                           Str("TPlain") + Str("P1") + std::string(2, '\0') +
                           Str("TWidget") + Str("W1") +                       //
                           Str("Count") + "\x03\x2C\x01" +                    // int16 300
                           Str("Align") + "\x07" + Str("alTop") +              //
                           Str("Styles") + "\x0B" + Str("fsBold") + Str("fsItalic") + std::string(1, '\0') +
                           Str("Caption") + "\x06" + Str("Hi") +               //
                           Str("Ratio") + "\x05" + std::string(7, '\0') + "\xC0\xFF\x3F" +  // extended 1.5
                           Str("Enabled") + "\x08" +                           //
                           Str("Visible") + "\x09" +                           // no default: always written
                           Str("Font.Style") + "\x0B" + std::string(1, '\0') +  // empty set, no default
                           Str("Columns") + "\x0E" + std::string(1, '\0') +     // empty collection
                           Str("OnClick") + "\x07" + Str("Click") +            //
                           std::string(1, '\0') + std::string(1, '\0') +       // W1: end of properties, of children
                           std::string(1, '\0');                                // Form1: end of children
    EXPECT_EQ(WriteRoot(f.form.get()), expected);

    // The same form in the text form gives the same bytes.
    const char* text =
        "object Form1: TTestForm\r\n"
        "  Tag = 5\r\n"
        "  object P1: TPlain\r\n"
        "  end\r\n"
        "  object W1: TWidget\r\n"
        "    Count = 300\r\n"
        "    Align = alTop\r\n"
        "    Styles = [fsBold, fsItalic]\r\n"
        "    Caption = 'Hi'\r\n"
        "    Ratio = 1.5\r\n"
        "    Enabled = False\r\n"
        "    Visible = True\r\n"
        "    Font.Style = []\r\n"
        "    Columns = <>\r\n"
        "    OnClick = Click\r\n"
        "  end\r\n"
        "end\r\n";
    EXPECT_EQ(TextToBinary(text), expected);
    // ReadComponentData gets text here and binary data in the resource header test, so it tells
    // the forms apart by the content. With a null root it creates the form from the class named in
    // the data.
    std::unique_ptr<TComponent> fromText(ReadComponentData(text, std::strlen(text), nullptr));
    EXPECT_EQ(DumpTree(fromText.get()), DumpTree(f.form.get()));
}

TEST(ComponentStream, WritesTheSmallestIntegerTypeAndLongStrings) {
    // The values sit on the edges between the widths. 127 and -128 are the last to fit one byte
    // and 128 moves on to two. -32769 is one below the 16-bit range, so it takes four bytes, FF 7F
    // FF FF with the low byte first. 1 << 31 is one above the 32-bit range and takes eight.
    struct Row {
        std::int64_t value;
        std::string payload;
    } rows[] = {
        {127, "\x02\x7F"},
        {-128, std::string("\x02\x80", 2)},
        {128, std::string("\x03\x80\x00", 3)},
        {-32769, std::string("\x04\xFF\x7F\xFF\xFF", 5)},
        {std::int64_t{1} << 31, std::string("\x13\x00\x00\x00\x80\x00\x00\x00\x00", 9)},
    };
    for (const Row& r : rows) {
        TMemoryStream s;
        TWriter(&s).WriteInteger(r.value);
        EXPECT_EQ(Bytes(s), r.payload) << r.value;
    }
    TMemoryStream s;
    TWriter w(&s);
    // 255 is the longest text with a one-byte length. One character more switches to type 0C with
    // a four-byte length, 00 01 00 00 for 256. The second string therefore starts at 2 + 255 =
    // 257, and the total is 518 bytes.
    w.WriteString(AnsiString(255, 'a'));
    w.WriteString(AnsiString(256, 'b'));
    // The writer is still alive here, so the test also requires that its output has reached the
    // stream without waiting for its destructor.
    std::string out = Bytes(s);
    EXPECT_EQ(out.substr(0, 2), "\x06\xFF");
    EXPECT_EQ(out.substr(257, 5), std::string("\x0C\x00\x01\x00\x00", 5));
    EXPECT_EQ(out.size(), 2u + 255 + 5 + 256);
}

TEST(ComponentStream, ReadingSetsLoadingStatesAndCallsLoadedOnce) {
    SampleForm f;
    f.w1->SetCaption("x");
    auto copy = ReadBack(WriteRoot(f.form.get()));
    auto* form = static_cast<TTestForm*>(copy.get());
    auto* w1 = static_cast<TWidget*>(form->FindComponent("W1"));
    ASSERT_NE(w1, nullptr);
    // The flags are gone by the time ReadBack returns, so the widget's own record of its state
    // during the read is checked here, and the live state is checked in the loop below.
    EXPECT_TRUE(w1->StateWhileReading.Contains(TComponentStateFlag::csLoading));
    EXPECT_TRUE(w1->StateWhileReading.Contains(TComponentStateFlag::csReading));
    EXPECT_EQ(w1->LoadedCalls, 1);
    EXPECT_EQ(form->LoadedCalls, 1);
    // The casts give both list elements the same type; a braced list of TTestForm* and TWidget*
    // could not be deduced for the loop.
    for (TComponent* c : {static_cast<TComponent*>(form), static_cast<TComponent*>(w1)}) {
        EXPECT_FALSE(c->ComponentState().Contains(TComponentStateFlag::csLoading));
        EXPECT_FALSE(c->ComponentState().Contains(TComponentStateFlag::csReading));
    }
}

TEST(ComponentStream, EventsBindToTheRootsMethodsAndRun) {
    SampleForm f;
    f.w1->OnClick = TNotifyEvent::Bind<&TTestForm::Click>(f.form.get());
    f.w1->OnValue = TValueEvent::Bind<&TTestForm::ValueChanged>(f.form.get());
    auto copy = ReadBack(WriteRoot(f.form.get()));
    auto* form = static_cast<TTestForm*>(copy.get());
    auto* w1 = static_cast<TWidget*>(form->FindComponent("W1"));
    // The stream holds just the method's name, so reading must look it up again and bind it to the
    // copy. Data pointing at the original form would make the copy's events run on the wrong
    // object.
    EXPECT_EQ(w1->OnClick.Method().Data, form);
    w1->OnClick(w1);
    ASSERT_EQ(form->Clicked.size(), 1u);
    EXPECT_EQ(form->Clicked[0], w1);
    int v = 0;
    // The handler takes the value by reference: v goes in as 0, and the 42 shows that the right
    // method ran and that its result came back to the caller.
    w1->OnValue(w1, v);
    EXPECT_EQ(v, 42);
}

// The second case has a method that the root's class does have, but on another object. Written by
// name alone, it would bind to the form being read, which is not where it pointed.
TEST(ComponentStream, EventsThatNameNoMethodOfTheRootAreNotWritten) {
    SampleForm f;
    SampleForm other;
    f.w1->OnClick = [](TObject*) {};                                                 // a callable
    f.w2->OnClick = TNotifyEvent::Bind<&TTestForm::Click>(other.form.get());        // another root
    std::string bytes = WriteRoot(f.form.get());
    EXPECT_EQ(bytes.find("OnClick"), std::string::npos);
}

// Owner and parent differ here: the form owns every widget, while the parent decides where a
// widget is nested in the stream. After reading, Deepest must have Inner as parent and the new
// form as owner.
TEST(ComponentStream, ChildrenNestInTheirParentsAndSurviveTheRoundTrip) {
    SampleForm f;
    auto* inner = new TWidget(f.form.get());
    inner->SetName("Inner");
    inner->SetParentComponent(f.w1);
    auto* deepest = new TWidget(f.form.get());
    deepest->SetName("Deepest");
    deepest->SetParentComponent(inner);
    // A reference from three levels down to a component that comes later in the stream, after W1
    // and its children have ended.
    deepest->Buddy = f.w2;
    auto* sibling = new TWidget(f.form.get());
    sibling->SetName("Sibling");
    sibling->SetParentComponent(f.w1);

    std::string bytes = WriteRoot(f.form.get());
    // Inner is written inside W1, Deepest inside Inner: before W1's list of children ends.
    EXPECT_LT(bytes.find("Deepest"), bytes.find("W2"));
    auto copy = ReadBack(bytes);
    // The copy creates its components in the order of the stream, the tree's order.
    auto sorted = [](std::string s) {
        // The original lists its components as created: P1, W1, W2, Inner, Deepest, Sibling. The
        // copy has W2 last, so the dumps are compared as sorted lines. Since sorting ignores
        // position, the nesting is checked separately below.
        std::vector<std::string> lines;
        for (std::size_t p; (p = s.find('\n')) != std::string::npos; s.erase(0, p + 1)) lines.push_back(s.substr(0, p));
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted(DumpTree(copy.get())), sorted(DumpTree(f.form.get())));
    auto* w1 = static_cast<TWidget*>(copy->FindComponent("W1"));
    ASSERT_EQ(w1->Kids.size(), 2u);
    EXPECT_EQ(w1->Kids[0]->Name(), "Inner");
    EXPECT_EQ(w1->Kids[0]->Kids.at(0)->Name(), "Deepest");
    EXPECT_EQ(w1->Kids[0]->Kids.at(0)->Owner(), copy.get());
    EXPECT_EQ(static_cast<TWidget*>(copy->FindComponent("Deepest"))->Buddy, copy->FindComponent("W2"));
}

TEST(ComponentStream, ReferencesAcrossRootsResolveAlsoWhenTheOtherRootComesLater) {
    // Form2 as it would be loaded from its own resource.
    std::string form2Bytes;
    {
        // Form2 lives in this block just to produce its bytes. Its name has to be free again
        // before the stream is read back.
        TTestForm form2(nullptr);
        form2.SetName("Form2");
        auto* target = new TWidget(&form2);
        target->SetName("Target");
        target->SetParentComponent(&form2);
        form2Bytes = WriteRoot(&form2);
    }
    std::string form1Bytes;
    {
        auto form2 = ReadBack(form2Bytes);
        SampleForm f;
        // Target belongs to another root, so a bare name would not find it. It is written as
        // Form2.Target, and the root part is looked up among the global roots when form1 is read.
        f.w1->Link = form2->FindComponent("Target");
        form1Bytes = WriteRoot(f.form.get());
        EXPECT_NE(form1Bytes.find(Str("Form2.Target")), std::string::npos);

        auto form1 = ReadBack(form1Bytes);
        EXPECT_EQ(static_cast<TWidget*>(form1->FindComponent("W1"))->Link, form2->FindComponent("Target"));
    }
    // Form2 is gone: the reference waits, and is fixed up when Form2 is read.
    auto form1 = ReadBack(form1Bytes);
    auto* w1 = static_cast<TWidget*>(form1->FindComponent("W1"));
    // The unresolved link must stay null and raise no error. Reading Form2 then fills it in
    // without another call from the test.
    EXPECT_EQ(w1->Link, nullptr);
    auto form2 = ReadBack(form2Bytes);
    EXPECT_EQ(w1->Link, form2->FindComponent("Target"));
    EXPECT_EQ(FindGlobalComponent("Form2"), form2.get());
    // form1 goes first because its W1 still links to a component of form2. Destroying form2 must
    // also take it off the global roots, or the lookup below would return a dead object.
    form1.reset();
    form2.reset();
    EXPECT_EQ(FindGlobalComponent("Form2"), nullptr);
}

TEST(ComponentStream, WaitingReferencesOfAFreedComponentAreDropped) {
    std::string bytes;
    {
        SampleForm f;
        auto* other = new TTestForm(nullptr);
        other->SetName("Elsewhere");
        auto* t = new TPlain(other);
        t->SetName("T");
        f.w1->Link = t;
        bytes = WriteRoot(f.form.get());
        delete other;
    }
    // Nothing named Elsewhere is registered at this point, so the link to Elsewhere.T has to wait.
    // Freeing the form must remove the entry that remembers where to store the pointer.
    ReadBack(bytes).reset();  // leaves a waiting reference behind, then frees its object
    TTestForm other(nullptr);
    other.SetName("Elsewhere");
    (new TPlain(&other))->SetName("T");
    // This form was built by hand and not read from a stream, so it is registered explicitly. With
    // its T in place the waiting reference would now resolve, and a leftover entry would write
    // into freed memory.
    RegisterGlobalRoot(&other);
    GlobalFixupReferences();  // must not touch the freed widget
    UnregisterGlobalRoot(&other);
    SUCCEED();
}

TEST(ComponentStream, ReadsIntoAnExistingRootAndAddsItsComponents) {
    SampleForm f;
    f.w1->SetCaption("from the stream");
    std::string bytes = WriteRoot(f.form.get());
    TTestForm target(nullptr);
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Writing left the position at the end, so the stream must be rewound before the read.
    s.SetPosition(0);
    EXPECT_EQ(s.ReadComponent(&target), &target);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(target.Name(), "Form1");
    EXPECT_EQ(DumpTree(&target), DumpTree(f.form.get()));
    // The target lives on the stack, so it is taken off the global roots before it goes out of
    // scope.
    UnregisterGlobalRoot(&target);
}

TEST(ComponentStream, RunTimeClassesInheritTheirParentsProperties) {
    // The class exists just as metadata on top of TWidget. It must be registered before the read,
    // since the reader finds classes by the name in the stream. The inner block makes sure that
    // every instance is gone before the class is unregistered and released.
    TClass cls = System::TMetaClass::CreateRuntimeClass("TRuntimeWidget", TWidget::StaticClass());
    RegisterClass(cls);
    {
        SampleForm f;
        TComponent* c = cls->Create(f.form.get());
        c->SetName("Made");
        c->SetParentComponent(f.form.get());
        // The lookup ignores case and reaches a property declared by the parent class, as the
        // run-time class adds none of its own.
        const Typinfo::TPropInfo* caption = Typinfo::GetPropInfo(c, "caption");
        ASSERT_NE(caption, nullptr);
        caption->SetStr(c, "run time");
        std::string bytes = WriteRoot(f.form.get());
        EXPECT_NE(bytes.find(Str("TRuntimeWidget") + Str("Made")), std::string::npos);
        auto copy = ReadBack(bytes);
        TComponent* made = copy->FindComponent("Made");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassType(), cls);
        EXPECT_EQ(static_cast<TWidget*>(made)->Caption(), "run time");
    }
    UnRegisterClass(cls);
    System::TMetaClass::ReleaseRuntimeClass(cls);
}

TEST(ComponentStream, ClassNamesOf240CharactersAndMoreReadBack) {
    // 240 is F0, the first length byte that could be mistaken for a prefix byte, and 255 is the
    // longest name one length byte can hold. 239 is the control case just below the limit.
    for (int length : {239, 240, 255}) {
        SCOPED_TRACE(length);
        const std::string name = "T" + std::string(static_cast<std::size_t>(length - 1), 'w');
        TClass cls = System::TMetaClass::CreateRuntimeClass(name, TWidget::StaticClass());
        RegisterClass(cls);
        {
            SampleForm f;
            TComponent* c = cls->Create(f.form.get());
            c->SetName("Long");
            c->SetParentComponent(f.form.get());
            const std::string bytes = WriteRoot(f.form.get());
            // From 240 characters on, an explicit F0 prefix byte stands before the class name, so
            // that the length byte after it is read as a length. Shorter names go without the
            // prefix.
            const std::string header = (length >= 240 ? "\xF0" : "") + Str(name) + Str("Long");
            EXPECT_NE(bytes.find(header), std::string::npos);
            auto copy = ReadBack(bytes);
            ASSERT_NE(copy->FindComponent("Long"), nullptr);
            EXPECT_EQ(copy->FindComponent("Long")->ClassType(), cls);
            TMemoryStream in, text;
            in.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            in.SetPosition(0);
            ObjectBinaryToText(&in, &text);
            // The text converter has to handle the prefix too: the full class name must appear,
            // with nothing of the prefix in it.
            EXPECT_NE(text.ToString().find("object Long: " + name + "\r\n"), std::string::npos);
        }
        UnRegisterClass(cls);
        System::TMetaClass::ReleaseRuntimeClass(cls);
    }
}

TEST(ComponentStream, FormResourcesCarryTheResourceHeader) {
    SampleForm f;
    f.w1->SetCaption("res");
    TMemoryStream s;
    s.WriteComponentRes("TTestForm", f.form.get());
    std::string bytes = Bytes(s);
    std::string body = WriteRoot(f.form.get());
    // The resource name is written in upper case and ends with a zero byte. The header here is 3 +
    // 9 + 1 + 2 = 15 bytes long, followed by a four-byte size and then the plain component stream.
    std::string header = std::string("\xFF\x0A\x00", 3) + "TTESTFORM" + std::string(1, '\0') + "\x30\x10";
    ASSERT_EQ(bytes.substr(0, header.size()), header);
    std::uint32_t size = 0;
    // The size starts at offset 15, which is not aligned for a 32-bit read, so it is copied out
    // byte by byte. It counts the body alone, without the header.
    std::memcpy(&size, bytes.data() + header.size(), 4);
    EXPECT_EQ(size, body.size());
    EXPECT_EQ(bytes.substr(header.size() + 4), body);

    // Each reading function must accept the data with the resource header and without it, and give
    // the same form in both cases.
    for (const std::string& data : {bytes, body}) {
        TReadOnlyMemoryStream in(data.data(), static_cast<std::int64_t>(data.size()));
        std::unique_ptr<TComponent> copy(in.ReadComponentRes(nullptr));
        EXPECT_EQ(DumpTree(copy.get()), DumpTree(f.form.get()));
        EXPECT_EQ(in.Position(), in.Size());
        copy.reset();  // else the next root read is named Form1_1
        std::unique_ptr<TComponent> again(ReadComponentData(data.data(), data.size(), nullptr));
        EXPECT_EQ(DumpTree(again.get()), DumpTree(f.form.get()));
        again.reset();
        // A stream that is not in memory is read through one copy of its rest.
        const testrun::TTempFolder folder("form-resource");
        const std::string path = folder.Path("form.dfm");
        {
            // The block closes the file before it is opened again for reading. The folder object
            // is declared outside both blocks, so it outlives the streams that use its file.
            TFileStream out(path, fmCreate);
            out.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
        }
        {
            TFileStream file(path, fmOpenRead);
            std::unique_ptr<TComponent> fromFile(file.ReadComponentRes(nullptr));
            EXPECT_EQ(DumpTree(fromFile.get()), DumpTree(f.form.get()));
            EXPECT_EQ(file.Position(), file.Size());
        }
    }
}

TEST(TypInfo, LooksPropertiesUpThroughTheAncestorsAndNamesEnumerations) {
    EXPECT_EQ(Typinfo::GetPropInfo(TWidget::StaticClass(), "TAG")->DeclaringClass, TComponent::StaticClass());
    EXPECT_EQ(Typinfo::GetPropInfo(TWidget::StaticClass(), "Nothing"), nullptr);
    auto list = Typinfo::GetPropList(TWidget::StaticClass());
    // Guards the indexing below. Inherited properties come first: Name and Tag from the ancestor,
    // then Small from TWidget itself.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0]->Name, "Name");
    EXPECT_EQ(list[1]->Name, "Tag");
    EXPECT_EQ(list[2]->Name, "Small");

    const Typinfo::TTypeInfo* align = Typinfo::TypeInfo<TAlign>();
    EXPECT_EQ(align->Name, "TAlign");
    // alClient is the last value, with ordinal 5. An ordinal past the end gives an empty name and
    // an unknown name gives -1, so callers must check the result, as neither raises. Names match
    // without regard to case.
    EXPECT_EQ(Typinfo::GetEnumName(align, 5), "alClient");
    EXPECT_EQ(Typinfo::GetEnumName(align, 6), "");
    EXPECT_EQ(Typinfo::GetEnumValue(align, "ALTOP"), 1);
    EXPECT_EQ(Typinfo::GetEnumValue(align, "alMiddle"), -1);
    const Typinfo::TTypeInfo* styles = Typinfo::TypeInfo<TFontStyles>();
    // Bit n stands for the value with ordinal n, so 0b1001 is fsBold (0) and fsStrikeOut (3).
    // Parsing accepts blanks and another order: [fsItalic, fsBold] sets bits 1 and 0, giving 0b11.
    // Unlike a plain enumeration lookup, an unknown name in a set raises.
    EXPECT_EQ(Typinfo::SetToString(styles, 0b1001), "[fsBold,fsStrikeOut]");
    EXPECT_EQ(Typinfo::StringToSet(styles, "[fsItalic, fsBold]"), 0b11u);
    EXPECT_THROW((void)Typinfo::StringToSet(styles, "[fsWide]"), Sysutils::EConvertError);

    TTestForm form(nullptr);
    TMethod m = Typinfo::MethodAddress(&form, "click");
    EXPECT_EQ(m.Data, &form);
    // Looking up by name and then by code address returns the declared spelling, Click, although
    // the search used lower case.
    EXPECT_EQ(Typinfo::MethodName(&form, m.Code), "Click");
    EXPECT_EQ(Typinfo::MethodAddress(&form, "Nope").Code, nullptr);
}

}  // namespace

namespace {

// Form resources of a module, as a design package carries them.
struct ModuleWithForms {
    static constexpr HMODULE kModule = 0x5EED;
    std::vector<std::uint8_t> image;
    ModuleWithForms(const std::string& baseForm, const std::string& derivedText) {
        Resources::TResourceWriter w;
        // The span views the string's bytes without copying them, so the string must outlive its
        // use.
        auto span = [](const std::string& s) {
            return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        };
        w.Add(Resources::RT_RCDATA, "TTestForm", span(baseForm));
        w.Add(Resources::RT_RCDATA, "TDerivedForm", span(derivedText));
        image = w.Image();
        Resources::AttachModuleResources(kModule, image.data(), image.size());
    }
    ~ModuleWithForms() { Resources::DetachModuleResources(kModule); }
};

TEST(FormResources, BuildARootFromItsClassesResourcesInBinaryAndText) {
    std::string base;
    {
        SampleForm f;
        f.w1->SetCaption("base");
        f.w1->Count = 1;
        TMemoryStream s;
        s.WriteComponentRes("TTestForm", f.form.get());  // with the resource header
        base = Bytes(s);
    }
    // "inherited" entries change components that the base resource has already created, while
    // "object" adds a new one. This resource stays in text form, so the test mixes both formats in
    // one build.
    const std::string derived =
        "inherited Form1: TDerivedForm\r\n"
        "  Tag = 9\r\n"
        "  inherited W1: TWidget\r\n"
        "    Caption = 'derived'\r\n"
        "    OnClick = Click\r\n"
        "  end\r\n"
        "  object Extra: TPlain\r\n"
        "  end\r\n"
        "end\r\n";
    ModuleWithForms module(base, derived);

    TDerivedForm form(nullptr);
    // The resources are applied from the base class down: TTestForm's creates the components, then
    // TDerivedForm's changes them. Caption is therefore overwritten, while Count, which the
    // derived text does not mention, keeps its 1.
    ASSERT_TRUE(InitInheritedComponent(&form, TNode::StaticClass(), ModuleWithForms::kModule));
    auto* w1 = System::As<TWidget>(form.FindComponent("W1"));
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(w1->Caption(), "derived");
    EXPECT_EQ(w1->Count, 1);
    EXPECT_EQ(w1->OnClick.Method().Data, &form);
    EXPECT_EQ(form.Tag(), 9);
    EXPECT_NE(form.FindComponent("Extra"), nullptr);
    // P1, W1 and W2 from the base plus Extra make four. A second W1 created by the inherited entry
    // would make it five.
    EXPECT_EQ(form.ComponentCount(), 4);
    EXPECT_EQ(w1->LoadedCalls, 1) << "Loaded once, when both resources are in";
    EXPECT_EQ(form.LoadedCalls, 1);
    EXPECT_FALSE(w1->ComponentState().Contains(TComponentStateFlag::csLoading));

    TTestForm plain(nullptr);
    EXPECT_EQ(ReadComponentRes(ModuleWithForms::kModule, "ttestform", &plain), &plain);
    EXPECT_EQ(System::As<TWidget>(plain.FindComponent("W1"))->Caption(), "base");
    EXPECT_THROW(ReadComponentRes(ModuleWithForms::kModule, "TMissing", &plain), EResNotFound);
    // The class given as the ancestor is the form's own class, so no level is left to read and the
    // result is false, not an exception.
    EXPECT_FALSE(InitInheritedComponent(&plain, TTestForm::StaticClass(), ModuleWithForms::kModule));
    UnregisterGlobalRoot(&form);
    UnregisterGlobalRoot(&plain);
}

}  // namespace

namespace {

TEST(ComponentStream, RootsReadFromOneStreamTakeNamesOfTheirOwn) {
    SampleForm f;
    std::string bytes = WriteRoot(f.form.get());
    // The forms are owned by this component and are freed with it, so the raw pointers need no
    // cleanup, even after second has been deleted by hand.
    TComponent application(nullptr);
    auto* first = new TTestForm(&application);
    auto* second = new TTestForm(&application);
    ReadRoot(bytes, first);
    ReadRoot(bytes, second);
    EXPECT_EQ(first->Name(), "Form1");
    EXPECT_EQ(second->Name(), "Form1_1");
    EXPECT_EQ(FindGlobalComponent("Form1_1"), second);
    delete second;
    auto* third = new TTestForm(&application);
    ReadRoot(bytes, third);
    EXPECT_EQ(third->Name(), "Form1_1") << "the name is free again";
}

}  // namespace

// Between BeginGlobalLoading and EndGlobalLoading, Loaded waits; a component freed meanwhile is
// left out, the others hear it once, and each stays flagged as linked for its end.
TEST(ComponentStream, GlobalLoadingLeavesOutWhatWasFreedMeanwhile) {
    SampleForm f;
    const std::string data = WriteRoot(f.form.get());
    BeginGlobalLoading();
    auto copy = ReadBack(data);
    auto* form = static_cast<TTestForm*>(copy.get());
    auto* w1 = static_cast<TWidget*>(form->FindComponent("W1"));
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(form->LoadedCalls, 0);
    // The widget already waits for its Loaded call. Deleting it must drop it from the waiting
    // list, or the outer end would call a destroyed object.
    delete w1;
    BeginGlobalLoading();  // nested: nothing happens at its end
    EndGlobalLoading();
    EXPECT_EQ(form->LoadedCalls, 0);
    EndGlobalLoading();
    EXPECT_EQ(form->LoadedCalls, 1);
    EXPECT_TRUE(form->ComponentState().Contains(TComponentStateFlag::csFreeNotification));
    EXPECT_FALSE(form->ComponentState().Contains(TComponentStateFlag::csLoading));
    // The follower no longer holds the form: freeing it tells nobody, and a later session
    // starts clean.
    copy.reset();
    BeginGlobalLoading();
    EndGlobalLoading();
}

// The scope form of the bracket: End() runs the Loaded held back; a scope left by a failure
// runs them on the way out and lets the failure through, and a later read is not held back.
TEST(ComponentStream, GlobalLoadingScopeEndsOnEveryWayOut) {
    SampleForm f;
    const std::string data = WriteRoot(f.form.get());
    // Declared outside the scopes so that the forms survive the exceptions and can be inspected
    // afterwards. Forms kept alive here also make later reads take other names, which does not
    // matter because the test looks at LoadedCalls.
    std::unique_ptr<TComponent> kept, failed;
    {
        TGlobalLoadingScope loading;
        kept = ReadBack(data);
        EXPECT_EQ(static_cast<TTestForm*>(kept.get())->LoadedCalls, 0);
        loading.End();
        EXPECT_EQ(static_cast<TTestForm*>(kept.get())->LoadedCalls, 1);
    }
    // The scope's destructor has run since End(), and it must not run the calls a second time.
    EXPECT_EQ(static_cast<TTestForm*>(kept.get())->LoadedCalls, 1) << "End() ended it once";
    EXPECT_THROW(
        {
            TGlobalLoadingScope loading;
            failed = ReadBack(data);
            EXPECT_EQ(static_cast<TTestForm*>(failed.get())->LoadedCalls, 0);
            throw EReadError("a later resource failed");
        },
        EReadError);
    EXPECT_EQ(static_cast<TTestForm*>(failed.get())->LoadedCalls, 1);
    // A Loaded that raises while a failure leaves the scope does not take that failure's place.
    std::unique_ptr<TComponent> refusing;
    // Here Loaded raises while EReadError is already unwinding the stack. An exception leaving a
    // destructor at that moment would terminate the program, so the scope has to swallow it. The
    // count of 1 afterwards shows that Loaded was still attempted.
    EXPECT_THROW(
        {
            TGlobalLoadingScope loading;
            refusing = ReadBack(data);
            static_cast<TTestForm*>(refusing.get())->FailLoaded = true;
            throw EReadError("a later resource failed");
        },
        EReadError);
    EXPECT_EQ(static_cast<TTestForm*>(refusing.get())->LoadedCalls, 1);
    // Through End() the Loaded's failure is raised.
    {
        TGlobalLoadingScope loading;
        refusing = ReadBack(data);
        static_cast<TTestForm*>(refusing.get())->FailLoaded = true;
        // Outside unwinding there is no other error to protect, so End() lets the failure reach
        // its caller. The destructor that follows must find the bracket already closed, and the
        // read below shows that loading is no longer held back.
        EXPECT_THROW(loading.End(), EComponentError);
    }
    auto after = ReadBack(data);
    EXPECT_EQ(static_cast<TTestForm*>(after.get())->LoadedCalls, 1) << "global loading is over";
}
