// Checking a form against the classes it names, as the build does for the forms a package
// carries: what fails is named in the compiler's format.
#include <gtest/gtest.h>

#include <string>

#include "Classes.h"
#include "FormCheck.h"

using namespace Classes;

namespace {

TFormCheckResult Check(const std::string& data) { return CheckForm(data.data(), data.size()); }

// Nests a menu and a menu item so that classes below the root are looked up too, not just TForm.
TEST(FormCheck, AFormOfKnownClassesThatReadsHasNoFault) {
    const TFormCheckResult r = Check("object Form1: TForm\r\n  Caption = 'Hi'\r\n  object MainMenu1: TMainMenu\r\n"
                                     "    object File1: TMenuItem\r\n      Caption = '&File'\r\n    end\r\n  end\r\nend\r\n");
    EXPECT_TRUE(r.Read);
    EXPECT_TRUE(r.RootRegistered);
    EXPECT_EQ(r.RootClass, "TForm");
    EXPECT_TRUE(r.UnknownClasses.empty());
    EXPECT_TRUE(r.Faults.empty());
}

// The column points at what is wrong. An unknown property is placed at its name (2:3), a value of
// the wrong type at the value (3:11, after four spaces and "Tag = "), and an unterminated string
// at its opening quote (2:13).
TEST(FormCheck, FaultsAreNamedInTheCompilersFormat) {
    struct Row {
        std::string form;
        const char* line;
    } rows[] = {
        {"object Form1: TForm\n  Valu = 42\nend\n", "F.dfm:2:3: Error reading Form1.Valu: Property Valu does not exist"},
        {"object Form1: TForm\n  object M: TMainMenu\n    Tag = 'x'\n  end\nend\n",
         "F.dfm:3:11: Error reading M.Tag: Invalid stream format: expected an integer, found a value of type string"},
        {"object Form1: TForm\n  Caption = 'open\nend\n", "F.dfm:2:13: Unterminated string"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        const TFormCheckResult r = Check(row.form);
        EXPECT_FALSE(r.Read);
        // An assertion rather than an expectation, since the next line indexes the first fault.
        ASSERT_EQ(r.Faults.size(), 1u);
        EXPECT_EQ(FormFaultLine("F.dfm", r.Faults[0]), row.line);
    }
}

TEST(FormCheck, ClassesStreamingDoesNotKnowAreListedWithTheirPlaceAndTheFormIsNotRead) {
    const TFormCheckResult r = Check("object Dial: TDialForm\n  object Knob1: TKnob\n  end\n  object Knob2: TKnob\n"
                                     "  end\n  object M: TMainMenu\n  end\nend\n");
    EXPECT_FALSE(r.Read);
    EXPECT_FALSE(r.RootRegistered);
    EXPECT_EQ(r.RootClass, "TDialForm");
    ASSERT_EQ(r.UnknownClasses.size(), 2u);  // each class once
    EXPECT_EQ(r.UnknownClasses[0].ClassName, "TDialForm");
    EXPECT_EQ(r.UnknownClasses[1].ClassName, "TKnob");
    EXPECT_EQ(r.UnknownClasses[1].Line, 2);
    EXPECT_EQ(r.UnknownClasses[1].Column, 17);
    // Unknown classes are reported apart from faults, so Read can be false with no fault at all.
    EXPECT_TRUE(r.Faults.empty());
}

TEST(FormCheck, BinaryFormsAreCheckedWithTheirOffsets) {
    const std::string text = "object Form1: TForm\n  Valu = 42\nend\n";
    TReadOnlyMemoryStream in(text.data(), static_cast<std::int64_t>(text.size()));
    TMemoryStream binary;
    ObjectTextToResource(&in, &binary);
    const TFormCheckResult r = CheckForm(binary.Memory(), static_cast<std::size_t>(binary.Size()));
    ASSERT_EQ(r.Faults.size(), 1u);
    // Binary data has no lines, so Line stays 0 and the place is given by the offset.
    EXPECT_EQ(r.Faults[0].Place.Line, 0);
    EXPECT_GT(r.Faults[0].Place.Offset, 0);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // exact offset open.
    EXPECT_EQ(FormFaultLine("F.dfm", r.Faults[0]).rfind("F.dfm: offset ", 0), 0u) << FormFaultLine("F.dfm", r.Faults[0]);
}

}  // namespace
