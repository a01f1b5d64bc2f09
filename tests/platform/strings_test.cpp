// Strings of the ANSI code page, case folding, identifiers and Format.
#include <gtest/gtest.h>

#include "SysUtils.h"

using namespace Sysutils;

namespace {
// Cyrillic text written in UTF-8 in the source, held as 1251 bytes at run time.
AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }
}  // namespace

// Checks the conversions between UTF-8, UTF-16 and the one-byte 1251 code page, then the case
// folding, comparison, identifier and Format routines that work on such strings. The conversion
// tests spell expected bytes as hex escapes, which lets the later tests build both arguments and
// expectations with A().
TEST(CodePage, Utf8RoundTripOfEveryAssignedByte) {
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) continue;  // the one unassigned byte
        AnsiString one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(one)), one) << b;
        EXPECT_EQ(WideToAnsi(AnsiToWide(one)), one) << b;
    }
    // The unassigned byte becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(AnsiToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(CodePage, KnownLettersAndUnmappable) {
    AnsiString err = A("Ошибка");
    EXPECT_EQ(err, "\xCE\xF8\xE8\xE1\xEA\xE0");
    EXPECT_EQ(A("Ёё№"), "\xA8\xB8\xB9");
    // The euro sign has a byte in 1251. The other two letters have none, and each gives one
    // question mark however many UTF-8 bytes it took.
    EXPECT_EQ(Utf8ToAnsi("€ ü 中"), "\x88 ? ?");
    EXPECT_EQ(Utf8ToAnsi("\xC3"), "?");  // broken UTF-8
    EXPECT_EQ(WideToUtf8(Utf8ToWide("𝄞x")), "𝄞x");
}

// Texts of a package written as UTF-8 literals reach the platform as 1251 bytes, converted by
// the compiler; the result is what the run-time conversion gives for every mappable text.
TEST(CodePage, AnsiLiteralConvertsWhileCompiling) {
    EXPECT_EQ("Дополнительно"_ansi, A("Дополнительно"));
    EXPECT_EQ("Ошибка"_ansi, "\xCE\xF8\xE8\xE1\xEA\xE0");
    EXPECT_EQ("Ёё№ €"_ansi, "\xA8\xB8\xB9 \x88");
    EXPECT_EQ("Standard"_ansi, "Standard");
    EXPECT_EQ(""_ansi, "");
    EXPECT_EQ("a\0b"_ansi, AnsiString("a\0b", 3));  // an embedded zero is kept
    // The assertion can only hold if the conversion runs in the compiler. Two UTF-8 bytes become
    // the single byte DF, and Size leaves out any terminator.
    static_assert(TAnsiLiteral("Я").Size == 1 && TAnsiLiteral("Я").Text[0] == '\xDF');
}

// One decoder serves the lenient conversions (which replace) and the form readers (which
// reject), so where it stops after a broken sequence matters as much as what it accepts.
TEST(CodePage, DecodeUtf8AcceptsOnlyShortestFormsOfScalarValues) {
    struct Good {
        std::string_view in;
        char32_t cp;
    } good[] = {{"A", U'A'},  {"\xC2\x80", 0x80},         {"\xDF\xBF", 0x7FF},
                {"\xE0\xA0\x80", 0x800}, {"\xED\x9F\xBF", 0xD7FF}, {"\xEE\x80\x80", 0xE000},
                {"\xF0\x90\x80\x80", 0x10000}, {"\xF4\x8F\xBF\xBF", 0x10FFFF}};
    for (const Good& g : good) {
        // The index goes in as the start of the sequence and comes back just past it.
        std::size_t i = 0;
        char32_t cp = 0;
        EXPECT_TRUE(DecodeUtf8(g.in, i, cp)) << std::hex << static_cast<std::uint32_t>(g.cp);
        EXPECT_EQ(cp, g.cp);
        EXPECT_EQ(i, g.in.size());
    }
    // A byte that cannot lead (80, C0, C1, F8) is passed alone. A sequence with all its
    // continuation bytes but a forbidden value is passed whole, so ED A0 80 stops at 3. A broken
    // one is passed as far as its continuation bytes go: E2 82 stops at 2, while E2 before a
    // bracket stops at 1 and the bracket is read again.
    struct Bad {
        std::string_view in;
        std::size_t stop;  // where a replacing reader goes on
        const char* why;
    } bad[] = {{"\x80z", 1, "stray continuation byte"},
               {"\xC0\x80", 1, "overlong two-byte lead"},
               {"\xC1\xBF", 1, "overlong two-byte lead"},
               {"\xE0\x9F\xBF", 3, "overlong three bytes"},
               {"\xED\xA0\x80", 3, "surrogate"},
               {"\xF0\x8F\xBF\xBF", 4, "overlong four bytes"},
               {"\xF4\x90\x80\x80", 4, "beyond U+10FFFF"},
               {"\xF5\x80\x80\x80", 4, "beyond U+10FFFF"},
               {"\xF8\x88\x80\x80\x80", 1, "five-byte lead"},
               {"\xE2\x82", 2, "truncated"},
               {"\xE2(x", 1, "continuation missing"}};
    for (const Bad& b : bad) {
        std::size_t i = 0;
        char32_t cp;
        EXPECT_FALSE(DecodeUtf8(b.in, i, cp)) << b.why;
        EXPECT_EQ(i, b.stop) << b.why;
    }
    EXPECT_EQ(Utf8ToWide("\xE2(x"), u"\uFFFD(x");
}

// FFFF is the last value held in one UTF-16 unit. Above it 10000 is subtracted and the rest split
// in ten-bit halves: 1D11E leaves D11E, whose halves 34 and 11E give D834 DD1E.
TEST(CodePage, AppendUtf16AndUtf8AtTheBoundaries) {
    struct Row {
        char32_t cp;
        std::u16string_view utf16;
        std::string_view utf8;
    } rows[] = {{0x7F, u"\x7F", "\x7F"},
                {0xFFFF, u"\xFFFF", "\xEF\xBF\xBF"},
                {0x10000, u"\xD800\xDC00", "\xF0\x90\x80\x80"},
                {0x1D11E, u"\xD834\xDD1E", "\xF0\x9D\x84\x9E"},
                {0x10FFFF, u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"}};
    for (const Row& r : rows) {
        std::u16string w;
        std::string u;
        AppendUtf16(w, r.cp);
        AppendUtf8(u, r.cp);
        EXPECT_EQ(w, r.utf16) << std::hex << static_cast<std::uint32_t>(r.cp);
        EXPECT_EQ(u, r.utf8) << std::hex << static_cast<std::uint32_t>(r.cp);
    }
    EXPECT_EQ(WideToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // a lone surrogate
    // A complete surrogate pair is one character, so it yields one question mark, not two.
    EXPECT_EQ(WideToAnsi(u"\xD834\xDD1Ex"), "?x");
}

TEST(CaseFolding, AsciiOnlyVersusAnsi) {
    // The last row holds letters outside the main Cyrillic run of 1251, where upper and lower case
    // are not the usual 32 apart, so folding by a fixed offset would fail on it.
    struct Row {
        const char* in;
        const char* upper;  // UpperCase: ASCII only
        const char* ansiUpper;
        const char* ansiLower;
    } rows[] = {
        {"TMyButton", "TMYBUTTON", "TMYBUTTON", "tmybutton"},
        {"Стандарт", "Стандарт", "СТАНДАРТ", "стандарт"},
        {"ёжik", "ёжIK", "ЁЖIK", "ёжik"},
        {"Ђђ Її Ґґ", "Ђђ Її Ґґ", "ЂЂ ЇЇ ҐҐ", "ђђ її ґґ"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(UpperCase(A(r.in)), A(r.upper)) << r.in;
        EXPECT_EQ(AnsiUpperCase(A(r.in)), A(r.ansiUpper)) << r.in;
        EXPECT_EQ(AnsiLowerCase(A(r.in)), A(r.ansiLower)) << r.in;
    }
    EXPECT_EQ(LowerCase("MYUNIT"), "myunit");
    EXPECT_EQ(UpCase('x'), 'X');
    EXPECT_EQ(UpCase('\xE0'), '\xE0');  // а stays: UpCase knows ASCII only
}

TEST(Compare, AnsiCompareTextFoldsCyrillicAndOrdersAlphabetically) {
    EXPECT_EQ(AnsiCompareText(A("СТАНДАРТ"), A("стандарт")), 0);
    EXPECT_TRUE(AnsiSameText(A("Ёлка"), A("ёЛКА")));
    EXPECT_FALSE(SameText(A("Ёлка"), A("ёЛКА")));  // ASCII-only comparison
    // In 1251 the byte of Ё (A8) lies below the whole run from А to я, so comparing bytes would
    // sort it before Е. These two lines pin its place between Е and Ж.
    EXPECT_LT(AnsiCompareText(A("Е"), A("Ё")), 0);
    EXPECT_LT(AnsiCompareText(A("Ё"), A("Ж")), 0);
    EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
    EXPECT_GT(AnsiCompareText("abc", "ab"), 0);
    EXPECT_EQ(CompareText("Standard", "STANDARD"), 0);
}

TEST(Identifiers, IsValidIdent) {
    for (const char* ok : {"A", "_x", "Button1", "T_9"}) EXPECT_TRUE(IsValidIdent(ok)) << ok;
    // The byte C0 is a Cyrillic letter in 1251, yet it is refused in an identifier.
    for (const char* bad : {"", "1a", "a b", "a.b", "a-b", "\xC0"}) EXPECT_FALSE(IsValidIdent(bad)) << bad;
}

TEST(Formatting, DirectivesAndErrors) {
    EXPECT_EQ(Format("List index out of bounds (%d)", {-1}), "List index out of bounds (-1)");
    EXPECT_EQ(Format("'%s' is not a valid component name", {"1x"}), "'1x' is not a valid component name");
    // 42 is padded on the left to five places, ab on the right to four, 7 is filled with zeros to
    // three digits, and the double percent sign uses up no argument.
    EXPECT_EQ(Format("%5d|%-4s|%x|%.3d|%%", {42, "ab", 255, 7}), "   42|ab  |ff|007|%");
    EXPECT_EQ(Format("%.2f", {3.14159}), "3.14");
    // A missing argument, one of the wrong kind and an unknown directive raise the same exception.
    EXPECT_THROW(Format("%d", {}), EConvertError);
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    EXPECT_EQ(IntToStr(-123), "-123");
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_THROW(StrToInt("12a"), EConvertError);
    // Twenty digits do not fit in 64 bits; the overflow raises instead of wrapping.
    EXPECT_THROW(StrToInt("99999999999999999999"), EConvertError);
}
