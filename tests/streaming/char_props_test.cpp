// Character properties: written as a string of one character, read back from one, and shown
// by the text form as the character or its code.
#include <gtest/gtest.h>

#include <memory>

#include "stream_fixtures.h"

namespace Chartest {

using Classes::TComponent;

// Two characters with different rules for storage: Letter declares a default and can be left out
// of a stream, Mark declares none.
class TCharHolder : public TComponent {
    CCL_CLASS(TCharHolder, TComponent)
public:
    explicit TCharHolder(TComponent* owner) : TComponent(owner) {}
    char Letter = 'A';
    char Mark = '\0';
};

CCL_PUBLISHED(TCharHolder) {
    // The default here has to equal the member's initial value. A Letter of 'A' is not written, so
    // a reader gets it back only because a new object already starts with 'A'.
    Property("Letter", &TCharHolder::Letter, &TCharHolder::Letter, 'A');
    Property("Mark", &TCharHolder::Mark);
}

// The length is passed explicitly because binary form data contains zero bytes. Together with
// ToBinary this lets a test go back and forth between the two forms.
std::string ToText(const std::string& bytes) {
    Classes::TReadOnlyMemoryStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    Classes::TMemoryStream out;
    Classes::ObjectBinaryToText(&in, &out);
    return Streamtest::Bytes(out);
}

std::string ToBinary(const std::string& text) {
    Classes::TReadOnlyMemoryStream in(text.data(), static_cast<std::int64_t>(text.size()));
    Classes::TMemoryStream out;
    Classes::ObjectTextToBinary(&in, &out);
    return Streamtest::Bytes(out);
}

// The ordinal is the unsigned code. Where char is signed, '\xE9' holds -23, yet GetOrd must give
// 256 - 23 = 233, inside the declared range of 0 to 255.
TEST(CharProperties, AreOrdinalsOfTheirOwnKindFrom0To255) {
    const Typinfo::TTypeInfo* t = Typinfo::TypeInfo<char>();
    EXPECT_EQ(t->Kind, Typinfo::TTypeKind::tkChar);
    EXPECT_EQ(t->Name, "Char");
    EXPECT_EQ(t->MinValue, 0);
    EXPECT_EQ(t->MaxValue, 255);
    TCharHolder h(nullptr);
    const Typinfo::TPropInfo* mark = Typinfo::GetPropInfo(&h, "Mark");
    h.Mark = '\xE9';
    EXPECT_EQ(mark->GetOrd(&h), 233) << "whatever the sign of char";
    mark->SetOrd(&h, 255);
    EXPECT_EQ(h.Mark, '\xFF');
}

// Goes from object to binary, to text and back to identical bytes, then reads hand-written text.
// The tab, code 9, appears as #9, and #7 comes back as '\a'.
TEST(CharProperties, RoundTripThroughTheBinaryAndTheTextForm) {
    Classes::RegisterClasses({TCharHolder::StaticClass()});
    TCharHolder h(nullptr);
    h.SetName("Holder");
    h.Mark = '\t';
    const std::string bytes = Streamtest::WriteRoot(&h);
    const std::string text = ToText(bytes);
    EXPECT_NE(text.find("Mark = #9"), std::string::npos) << text;
    EXPECT_EQ(text.find("Letter"), std::string::npos) << "the default is left out: " << text;
    EXPECT_EQ(ToBinary(text), bytes);

    std::unique_ptr<TCharHolder> copy(new TCharHolder(nullptr));
    Streamtest::ReadRoot(ToBinary("object Holder: TCharHolder\n  Letter = 'z'\n  Mark = #7\nend\n"), copy.get());
    EXPECT_EQ(copy->Letter, 'z');
    EXPECT_EQ(copy->Mark, '\a');
}

TEST(CharProperties, AStringOfAnotherLengthIsRefused) {
    Classes::RegisterClasses({TCharHolder::StaticClass()});
    // One character too many and one too few, the two sides of the only accepted length.
    for (const char* value : {"'ab'", "''"}) {
        std::unique_ptr<TCharHolder> h(new TCharHolder(nullptr));
        const std::string text = std::string("object Holder: TCharHolder\n  Letter = ") + value + "\nend\n";
        try {
            Streamtest::ReadRoot(ToBinary(text), h.get());
            ADD_FAILURE() << value << " was read";
        } catch (const Classes::EReadError& e) {
            EXPECT_NE(std::string(e.Message()).find("expected a character"), std::string::npos) << e.Message();
        }
        // The refused value must not be stored in part: neither the 'a' of 'ab' nor a zero
        // character may replace the initial 'A'.
        EXPECT_EQ(h->Letter, 'A');
    }
}

}  // namespace Chartest
