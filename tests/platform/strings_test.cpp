// Strings of the ANSI code page, case folding, identifiers and Format.
#include <gtest/gtest.h>

#include "SysUtils.h"

using namespace Sysutils;

namespace {
// Cyrillic text written in UTF-8 in the source, held as 1251 bytes at run time.
AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }
}  // namespace

TEST(CodePage, Utf8RoundTripOfEveryAssignedByte) {
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) continue;  // the one unassigned byte
        AnsiString one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(one)), one) << b;
        EXPECT_EQ(WideToAnsi(AnsiToWide(one)), one) << b;
    }
    EXPECT_EQ(AnsiToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(CodePage, KnownLettersAndUnmappable) {
    AnsiString err = A("Ошибка");
    EXPECT_EQ(err, "\xCE\xF8\xE8\xE1\xEA\xE0");
    EXPECT_EQ(A("Ёё№"), "\xA8\xB8\xB9");
    EXPECT_EQ(Utf8ToAnsi("€ ü 中"), "\x88 ? ?");
    EXPECT_EQ(Utf8ToAnsi("\xC3"), "?");  // broken UTF-8
    EXPECT_EQ(WideToUtf8(Utf8ToWide("𝄞x")), "𝄞x");
}

TEST(CaseFolding, AsciiOnlyVersusAnsi) {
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
    EXPECT_LT(AnsiCompareText(A("Е"), A("Ё")), 0);
    EXPECT_LT(AnsiCompareText(A("Ё"), A("Ж")), 0);
    EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
    EXPECT_GT(AnsiCompareText("abc", "ab"), 0);
    EXPECT_EQ(CompareText("Standard", "STANDARD"), 0);
}

TEST(Identifiers, IsValidIdent) {
    for (const char* ok : {"A", "_x", "Button1", "T_9"}) EXPECT_TRUE(IsValidIdent(ok)) << ok;
    for (const char* bad : {"", "1a", "a b", "a.b", "a-b", "\xC0"}) EXPECT_FALSE(IsValidIdent(bad)) << bad;
}

TEST(Formatting, DirectivesAndErrors) {
    EXPECT_EQ(Format("List index out of bounds (%d)", {-1}), "List index out of bounds (-1)");
    EXPECT_EQ(Format("'%s' is not a valid component name", {"1x"}), "'1x' is not a valid component name");
    EXPECT_EQ(Format("%5d|%-4s|%x|%.3d|%%", {42, "ab", 255, 7}), "   42|ab  |ff|007|%");
    EXPECT_EQ(Format("%.2f", {3.14159}), "3.14");
    EXPECT_THROW(Format("%d", {}), EConvertError);
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%q", {1}), EConvertError);
    EXPECT_EQ(IntToStr(-123), "-123");
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_THROW(StrToInt("12a"), EConvertError);
    EXPECT_THROW(StrToInt("99999999999999999999"), EConvertError);
}
