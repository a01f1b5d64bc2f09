// Conversion between the text and binary form: values, layout, errors, positions, resources.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "conversion_support.h"
#include "support/temp_folder.h"

using namespace formtest;

namespace {

// Checks the conversions between text and binary forms on small inputs made by hand, and the
// parser, the format test and the converter program around them. Tables pair a text with its bytes
// in hex, which Hex turns into a string; TextWith and BinaryWith wrap a single value in the
// smallest component, so that a row shows the value alone. Valid rows are converted one way,
// compared byte for byte and converted back, while broken rows must raise the right error with its
// exact position. The later tests cover what tables can't: random numbers, cuts at each length,
// positions in shared streams, memory use and exit codes.
std::string Hex(const std::string& hex) {
    std::string out;
    // Digits are taken in pairs and blanks may stand between pairs, not inside one. The bound i +
    // 1 leaves a single last digit out.
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

// One property P of an object X: TX, in both forms.
std::string TextWith(const std::string& value) { return "object X: TX\r\n  P = " + value + "\r\nend\r\n"; }
// The head is 4 bytes of signature, 3 for the class, 2 for the name and 2 for the property name,
// so the value starts at offset 11, which the error tests rely on. The two zeros end the
// properties and the children; their length is given because a plain literal would stop at the
// first zero.
std::string BinaryWith(const std::string& valueBytes) {
    return std::string("TPF0\x02TX\x01X\x01P", 11) + valueBytes + std::string("\0\0", 2);
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct ValueRow {
    std::string text;   // as read
    std::string bytes;  // the value in the binary form, hex
    std::string back;   // as written, when that is not `text`
};

// Text to binary gives the bytes; binary to text gives the platform's layout.
TEST(FormConversion, ValuesConvertBothWays) {
    // These two lie on either side of the line limit: s64 still fits on the property's line, s65
    // needs a second one.
    const std::string s64 = Repeat("abcdefgh", 8), s65 = s64 + "x";
    // Numbers are stored low byte first. Currency counts ten-thousandths: 12.5c is 125000, hex
    // 1E848, so its bytes start 48 E8 01. Strings change type with their length: 65 characters
    // still have the one-byte length 41, while 300 no longer fit in a byte and take type 0C with
    // the four-byte length 2C 01 00 00.
    const ValueRow rows[] = {
        // Integers take the smallest type that holds them.
        {"0", "02 00", ""},
        {"127", "02 7F", ""},
        {"-128", "02 80", ""},
        {"128", "03 80 00", ""},
        {"-129", "03 7F FF", ""},
        {"32768", "04 00 80 00 00", ""},
        {"-2147483648", "04 00 00 00 80", ""},
        {"2147483648", "13 00 00 00 80 00 00 00 00", ""},
        {"-9223372036854775808", "13 00 00 00 00 00 00 00 80", ""},
        {"$FF", "03 FF 00", "255"},
        {"$FFFFFFFFFFFFFFFF", "02 FF", "-1"},
        // 80-bit floating point: 18 significant digits, 18 decimals.
        {"1.5", "05 00 00 00 00 00 00 00 C0 FF 3F", "1.500000000000000000"},
        {"-0.25", "05 00 00 00 00 00 00 00 80 FD BF", "-0.250000000000000000"},
        {"1E20", "05 00 00 62 AC C5 EB 78 AD 41 40", ""},
        {"1.5s", "0F 00 00 C0 3F", ""},
        {"39836.6614283102d", "11 1F B4 6B 2A 95 73 E3 40", ""},
        {"12.5c", "10 48 E8 01 00 00 00 00 00", ""},
        {"12C", "10 C0 D4 01 00 00 00 00 00", "12c"},
        {"-0.0001c", "10 FF FF FF FF FF FF FF FF", ""},
        {"922337203685477.5807c", "10 FF FF FF FF FF FF FF 7F", ""},
        // Identifiers.
        {"True", "09", ""},
        {"false", "08", "False"},
        {"NIL", "0D", "nil"},
        {"alClient", "07 08 616C436C69656E74", ""},
        {"Form2.Table1", "07 0C 466F726D322E5461626C6531", ""},
        // Strings: quoted runs and codes, quotes and control characters as codes.
        {"''", "06 00", ""},
        {"'it''s'", "06 04 69742773", "'it'#39's'"},
        {"'a'#13#10'b'", "06 04 610D0A62", ""},
        {"#0", "06 01 00", ""},
        {"'x'#$41", "06 02 7841", "'xA'"},
        {"'a' +\r\n    'b'", "06 02 6162", "'ab'"},
        // Characters of the code page are its bytes, raw or as codes; others make wide strings.
        {"#169", "06 01 A9", "'\xA9'"},
        {"'\xF0\xF3'", "06 02 F0F3", ""},
        {"#1054", "12 01 00 00 00 1E 04", ""},
        {"'Ma boh'#232'me'", "12 09 00 00 00 4D00 6100 2000 6200 6F00 6800 E800 6D00 6500", ""},
        {"'\xF0'#1054", "12 02 00 00 00 40 04 1E 04", "#1088#1054"},
        // Up to 64 characters on the property's line; longer ones in lines of 64.
        {"'" + s64 + "'", "06 40 " + Repeat("6162636465666768", 8), ""},
        {"'" + s65 + "'", "06 41 " + Repeat("6162636465666768", 8) + "78", "\r\n    '" + s64 + "' +\r\n    'x'"},
        {"'" + Repeat("a", 300) + "'", "0C 2C 01 00 00 " + Repeat("61", 300),
         "\r\n    '" + Repeat("a", 64) + "' +\r\n    '" + Repeat("a", 64) + "' +\r\n    '" + Repeat("a", 64) + "' +\r\n    '" +
             Repeat("a", 64) + "' +\r\n    '" + Repeat("a", 44) + "'"},
        {"'" + Repeat("a", 63) + "'#13#10", "06 41 " + Repeat("61", 63) + "0D0A", "\r\n    '" + Repeat("a", 63) + "'#13 +\r\n    #10"},
        // Sets, lists, binary data, collections.
        {"[]", "0B 00", ""},
        {"[fsBold,fsItalic]", "0B 06 6673426F6C64 08 66734974616C6963 00", "[fsBold, fsItalic]"},
        {"()", "01 00", ""},
        {"(\r\n    1\r\n    'a')", "01 02 01 06 01 61 00", ""},
        {"(\r\n    (\r\n      'a'))", "01 01 06 01 61 00 00", ""},
        {"(\r\n    \r\n      '" + s65 + "')", "01 06 41 " + Repeat("6162636465666768", 8) + "78 00",
         "(\r\n    \r\n      '" + s64 + "' +\r\n      'x')"},
        {"{}", "0A 00 00 00 00", ""},
        {"{0102FF}", "0A 03 00 00 00 0102FF", ""},
        {"{01 02\r\n ff}", "0A 03 00 00 00 0102FF", "{0102FF}"},
        {"{" + Repeat("AB", 33) + "}", "0A 21 00 00 00 " + Repeat("AB", 33), "{\r\n    " + Repeat("AB", 32) + "\r\n    AB}"},
        {"<>", "0E 00", ""},
        {"<\r\n    item\r\n      A = 1\r\n      B.C = (\r\n        x)\r\n    end\r\n    item [300]\r\n    end>",
         "0E 01 01 41 02 01 03 42 2E 43 01 07 01 78 00 00 03 2C 01 01 00 00", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string bin = TextToBinary(TextWith(row.text));
        EXPECT_EQ(FirstDifference(bin, BinaryWith(Hex(row.bytes))), "");
        // The way back starts from the bytes just made, not from the row. An empty `back` means
        // that the text must return unchanged, so rows fill it in only where the writer has its
        // own spelling, such as 255 for $FF.
        EXPECT_EQ(BinaryToText(bin), TextWith(row.back.empty() ? row.text : row.back));
    }
}

TEST(FormConversion, ComponentsConvertBothWays) {
    struct Row {
        std::string text, bytes;
    };
    // A prefix byte comes before the class name when a component is more than a plain object: F1
    // for inherited, F4 for inline, and the bit of value 2 added when a position follows. So
    // "inherited F: TF [-1]" starts with F3 and 02 FF, the position as a one-byte integer. A
    // component without a name keeps a zero length in its place.
    const Row rows[] = {
        {"object TF\r\nend\r\n", "02 5446 00 00 00"},
        {"inline F: TF\r\nend\r\n", "F4 02 5446 01 46 00 00"},
        {"inherited F: TF\r\n  object B: TB [2]\r\n    Tag = 1\r\n  end\r\n  object C: TC\r\n  end\r\nend\r\n",
         "F1 02 5446 01 46 00 F2 02 02 02 5442 01 42 03 546167 02 01 00 00 02 5443 01 43 00 00 00"},
        {"inherited F: TF [-1]\r\nend\r\n", "F3 02 FF 02 5446 01 46 00 00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::string bin = TextToBinary(row.text);
        EXPECT_EQ(FirstDifference(bin, "TPF0" + Hex(row.bytes)), "");
        EXPECT_EQ(BinaryToText(bin), row.text);
    }
    // Keywords ignore case; blanks and line ends are free.
    EXPECT_EQ(TextToBinary("OBJECT f : tf  Left=1 END"), TextToBinary("object f: tf\n  Left = 1\nend\n"));
}

// Inside a collection item only "end" ends the properties: an item property named like the other
// keywords reads from the text and is written back, while a component's stays refused.
TEST(FormConversion, ItemPropertiesNamedLikeKeywordsOtherThanEndRoundTrip) {
    const std::string text =
        "object X: TX\r\n  P = <\r\n    item\r\n      object = 'a'\r\n      Inline.Size = 1\r\n"
        "      inherited = 2\r\n    end>\r\nend\r\n";
    const std::string bin = TextToBinary(text);
    EXPECT_EQ(BinaryToText(bin), text);
    // As text this property would read "end = 1" and its first word would close the item, so the
    // binary reader has to refuse it rather than write text that can't be read back.
    EXPECT_THROW(BinaryToText(BinaryWith(Hex("0E01" "03656E64" "0201" "0000"))), Classes::EReadError) << "end in an item";
    // In a component a line starting with "object" opens a child, so the name that an item may use
    // is refused here.
    EXPECT_THROW(BinaryToText("TPF0" + Hex("025458015806" "6F626A656374" "020100" "00")), Classes::EReadError)
        << "object on a component";
}

// A class name's length byte of 240 and more would read as the flags prefix: such a name gets a
// prefix without flags, wherever the class name stands, and every reader reads it back.
TEST(FormConversion, LongClassAndComponentNamesReadBack) {
    // 239 is EF, the last length that can't be taken for a prefix; 240 is F0, the first that can;
    // 255 is the largest that a length byte holds.
    for (int length : {239, 240, 255}) {
        SCOPED_TRACE(length);
        // The leading letter counts as one character, so each name is exactly `length` long.
        const std::string cls = "T" + Repeat("c", length - 1), name = "N" + Repeat("n", length - 1);
        const std::string len(1, static_cast<char>(length));
        const std::string prefix = length >= 240 ? "\xF0" : "";
        // Only the class name stands where a prefix may be, so the long component name in the
        // second row gets none. The inline row has F4 there already and needs no F0 besides.
        // "\x01" and "F" are separate literals because \x01F would be read as one hex number.
        struct Row {
            std::string text, bytes;
        } rows[] = {
            {"object " + cls + "\r\nend\r\n", prefix + len + cls + std::string("\0\0\0", 3)},
            {"object " + name + ": TF\r\nend\r\n", "\x02TF" + len + name + std::string("\0\0", 2)},
            {"object F: " + cls + "\r\n  object " + name + ": " + cls + "\r\n  end\r\nend\r\n",
             prefix + len + cls + "\x01" "F" + std::string("\0", 1) + prefix + len + cls + len + name + std::string("\0\0\0", 3)},
            {"inline F: " + cls + "\r\nend\r\n", "\xF4" + len + cls + "\x01" "F" + std::string("\0\0", 2)},
        };
        for (const Row& row : rows) {
            const std::string bin = TextToBinary(row.text);
            EXPECT_EQ(FirstDifference(bin, "TPF0" + row.bytes), "");
            EXPECT_EQ(BinaryToText(bin), row.text);
            const std::string res = TextToResource(row.text);
            // The resource header contains the class name and grows with it, so the stream is
            // compared as the tail of the resource.
            EXPECT_EQ(res.substr(res.size() - bin.size()), bin);
        }
    }
}

// What other writers put in binary forms and the text shows the same way as our own types.
TEST(FormConversion, BinaryOnlyTypesReadAsText) {
    struct Row {
        std::string bytes, text;
    };
    // An empty text marks a value that has no text form and must be refused.
    const Row rows[] = {
        {"0C 03 00 00 00 616263", "'abc'"},                // long string type for a short string
        {"12 03 00 00 00 6100 2700 0D00", "'a'#39#13"},    // wide string of ASCII
        {"12 02 00 00 00 3DD8 00DE", "#55357#56832"},      // a surrogate pair, unit by unit
        {"14 02 00 00 00 C2A9", "#169"},                   // UTF-8 string
        {"14 03 00 00 00 E282AC", "#8364"},                //
        {"13 05 00 00 00 00 00 00 00", "5"},               // int64 of a small value
        {"04 05 00 00 00", "5"},                           // int32 of a small value
        {"05 00 00 00 00 00 00 00 00 00 00", "0.000000000000000000"},
        {"05 00 00 00 00 00 00 00 00 00 80", "-0.000000000000000000"},
        {"05 01 00 00 00 00 00 00 00 00 00", "4E-4951"},  // smallest denormal: the fewest digits that read back
        {"11 00 00 00 00 00 00 00 00", "0d"},
        {"0F 00 00 80 7F", ""},                            // infinity: no text for it
        {"05 00 00 00 00 00 00 00 40 FF 3F", ""},          // no integer bit: not a number
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        std::string bin = BinaryWith(Hex(row.bytes));
        if (row.text.empty()) {
            // Offset 11 is the type byte of the value, not the number behind it.
            ExpectReadError([&] { BinaryToText(bin); }, "at offset 11 (floating point value is not a number)");
            continue;
        }
        std::string text = BinaryToText(bin);
        EXPECT_EQ(text, TextWith(row.text));
        // The way back picks its own types, so the bytes may differ: an int64 of 5 returns as a
        // one-byte integer. The canonical forms compare the values, here "I5" on both sides.
        EXPECT_EQ(CanonicalStream(TextToBinary(text)), CanonicalStream(bin));
    }
}

// Floating point values come back bit for bit, whatever their digits.
TEST(FormConversion, FloatingPointValuesSurviveTheTextForm) {
    // The seed is fixed, so each run tests the same values and a failure can be repeated.
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 3000; ++i) {
        std::string value;
        switch (i % 3) {
        case 0: {  // 80-bit, normal or denormal, with the integer bit set as processors want it
            std::uint64_t mant = rng() | (std::uint64_t{1} << 63);
            // The remainder runs from 0 to 7FFE, which leaves out the exponent 7FFF of infinities
            // and NaNs, since these have no text.
            unsigned exp = static_cast<unsigned>(rng() % 0x7FFF);
            // Exponent 0 stands for denormals, whose integer bit is clear.
            if (exp == 0) mant &= ~(std::uint64_t{1} << 63);
            // Random exponents lie mostly far from 1, so every 21st value (i divisible by 3 and by
            // 7) gets a binary exponent from -60 to 59.
            if (i % 7 == 0) exp = 0x3FFF + static_cast<unsigned>(rng() % 120) - 60;  // ordinary magnitudes
            // The sign is the top bit of the 16-bit word that also holds the exponent.
            exp |= static_cast<unsigned>(rng() & 1) << 15;
            value = "\x05";
            // The eight bytes of the mantissa come first, low byte first, then the two of the
            // exponent: ten bytes after the type.
            for (int b = 0; b < 8; ++b) value += static_cast<char>(mant >> (8 * b));
            value += static_cast<char>(exp);
            value += static_cast<char>(exp >> 8);
            break;
        }
        case 1: {  // single
            std::uint32_t bits = static_cast<std::uint32_t>(rng());
            // An exponent of all ones would be an infinity or a NaN. Flipping its top bit turns FF
            // into 7F, an ordinary number, and leaves the other bits random.
            if (((bits >> 23) & 0xFF) == 0xFF) bits ^= 0x40000000;
            value = "\x0F" + std::string(reinterpret_cast<const char*>(&bits), 4);
            break;
        }
        default: {  // date
            std::uint64_t bits = rng();
            // The same for a double: bit 62 is the top of the eleven exponent bits, so 7FF becomes
            // 3FF.
            if (((bits >> 52) & 0x7FF) == 0x7FF) bits ^= std::uint64_t{1} << 62;
            value = "\x11" + std::string(reinterpret_cast<const char*>(&bits), 8);
        }
        }
        std::string bin = BinaryWith(value);
        std::string text = BinaryToText(bin);
        // Comparing whole streams checks the type too: a single has to come back as a single, not
        // just as an equal number. The assertion stops at the first bad value and shows its text.
        ASSERT_EQ(FirstDifference(TextToBinary(text), bin), "") << text;
    }
}

// A host application may set a locale with a decimal comma; the form text keeps its point.
TEST(FormConversion, NumbersIgnoreTheLocale) {
    // The destructor puts the old locale back on each way out, the skip included, so later tests
    // don't inherit the comma. The name is copied into a string because a later setlocale call may
    // overwrite the one it returned.
    struct Restore {
        std::string old = std::setlocale(LC_NUMERIC, nullptr);
        ~Restore() { std::setlocale(LC_NUMERIC, old.c_str()); }
    } restore;
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // One list holds all four number types, so both the reader and the writer of each have to
    // ignore the locale. The currency 1.5c is 15000, hex 3A98.
    std::string text = TextWith("(\r\n    1.500000000000000000\r\n    2.25s\r\n    0.5d\r\n    1.5c)");
    std::string bin = TextToBinary(text);
    EXPECT_EQ(bin, BinaryWith(Hex("01 05 00000000000000C0FF3F 0F 00001040 11 000000000000E03F 10 983A000000000000 00")));
    EXPECT_EQ(BinaryToText(bin), text);
}

TEST(FormConversion, BrokenTextNamesLineAndColumn) {
    struct Row {
        std::string text, message;
    };
    // Lines and columns count from 1 and point at the token that doesn't fit: in "  Left 1" the
    // name takes columns 3 to 6, so the missing '=' is reported at column 8. An unterminated
    // string is reported at its opening quote, a broken UTF-8 byte at the byte itself. Names of
    // 256 characters are one more than a length byte can hold.
    const Row rows[] = {
        {"", "'object' expected on line 1, column 1"},
        {"objekt A: TA\r\nend", "'object' expected on line 1, column 1"},
        {"object", "Identifier expected on line 1, column 7"},
        {"object A: \r\n  12", "Identifier expected on line 2, column 3"},
        {"object A: TA [x]\r\nend", "Number expected on line 1, column 15"},
        {"object A: TA\r\n  Left 1\r\nend", "'=' expected on line 2, column 8"},
        {"object A: TA\r\n  Left = 1\r\n", "'end' expected on line 3, column 1"},
        {"object A: TA\n  X = 'abc\nend", "Unterminated string on line 2, column 7"},
        {"object A: TA\r\n  X = {0A0}\r\nend", "Invalid binary value on line 2, column 11"},
        {"object A: TA\r\n  X = {0A\r\nend", "Invalid binary value on line 3, column 2"},  // "en": e is a digit
        {"object A: TA\r\n  X = {0A", "'}' expected on line 2, column 10"},
        {"object A: TA\r\n  X = 99999999999999999999\r\nend", "Number out of range on line 2, column 7"},
        {"object A: TA\r\n  X = $10000000000000000\r\nend", "Number out of range on line 2, column 7"},
        {"object A: TA\r\n  X = 1e5000\r\nend", "Number out of range on line 2, column 7"},
        {"object A: TA\r\n  X = 1e39s\r\nend", "Number out of range on line 2, column 7"},
        {"object A: TA\r\n  X = 922337203685477.5808c\r\nend", "Number out of range on line 2, column 7"},
        {"object A: TA\r\n  X = 1.0e\r\nend", "Invalid floating point number on line 2, column 7"},
        {"object A: TA\r\n  X = [a b]\r\nend", "',' expected on line 2, column 10"},
        {"object A: TA\r\n  X = [a,]\r\nend", "Identifier expected on line 2, column 10"},
        {"object A: TA\r\n  X = (1\r\n", "')' expected on line 3, column 1"},
        {"object A: TA\r\n  X = <\r\n    foo\r\n  >\r\nend", "'item' expected on line 3, column 5"},
        {"object A: TA\r\n  X = <\r\n    item\r\n", "'end' expected on line 4, column 1"},
        {"object A: TA\r\n  X = #70000\r\nend", "Invalid character code on line 2, column 7"},
        {"object A: TA\r\n  X = 'a'#\r\nend", "Invalid character code on line 2, column 10"},
        {"object A: TA\r\n  X = 'a' +\r\nend", "String expected on line 3, column 1"},
        {"object A: TA\r\n  X = ;\r\nend", "Invalid property value on line 2, column 7"},
        {"object A: TA\r\n  Font..Style = 1\r\nend", "Identifier expected on line 2, column 8"},
        {"object A: TA\r\n  " + Repeat("a", 256) + " = 1\r\nend", "Identifier too long on line 2, column 3"},
        {"object " + Repeat("a", 256) + "\r\nend", "Identifier too long on line 1, column 8"},
        {"object A: " + Repeat("a", 256) + "\r\nend", "Identifier too long on line 1, column 11"},
        {"object A: TA\r\n  object " + Repeat("b", 256) + ": TB\r\n  end\r\nend", "Identifier too long on line 2, column 10"},
        {"object A: TA\r\n  X = " + Repeat("(", 300), "Nesting too deep on line 2, column "},
        {Repeat("object A: TA\r\n", 300), "Nesting too deep on line 258, column 1"},
        {"\xEF\xBB\xBFobject A: TA\r\n  X = '\xC3\x28'\r\nend", "Invalid UTF-8 text on line 2, column 8"},
    };
    for (const auto& row : rows) {
        // Some rows are thousands of characters long, so the trace shows just their start.
        SCOPED_TRACE(row.text.substr(0, 60));
        // The message is searched for a part, so the row of 300 brackets can leave its column
        // open.
        ExpectParserError([&] { TextToBinary(row.text); }, row.message);
    }
}

TEST(FormConversion, BrokenBinaryNamesTheOffset) {
    struct Row {
        std::string bytes, message;
    };
    const std::string head = "5450463002545801580150";  // TPF0, TX, X, P: the value is at offset 11
    // Offsets point at the part that is wrong: in the row 0C FF FF FF FF 41 the type stands at 11,
    // so the length is reported at 12 with one byte left. The 300 nested lists start at 11 and
    // fail at 267, the 257th, so 256 levels pass. In the row with a resource header the size field
    // stands at 8 and announces 64 hex, which is 100 bytes, before a stream of 11.
    const Row rows[] = {
        {"5450463102545801580000", "Invalid stream format at offset 0 ('TPF0' expected)"},
        {"54504630", "Unexpected end of data at offset 4 (component expected)"},
        {"5450463000000000", "Invalid stream format at offset 4 (invalid class name)"},
        {"54504630F8025458015800", "Invalid stream format at offset 4 (unknown component flags)"},
        {"54504630F2060154025458015800", "Invalid property value at offset 5 (child position must be an integer)"},
        {"54504630025458000341204202000000", "Invalid stream format at offset 8 (invalid property name)"},
        {"54504630025458015803656E640201000000", "Invalid stream format at offset 9 (property named like a keyword)"},
        {head + "1F", "Invalid property value at offset 11 (unknown value type 31)"},
        {head + "00", "Invalid property value at offset 11 (value expected, end of list found)"},
        {head + "0CFFFFFFFF41", "Invalid length at offset 12 (4294967295 bytes of long string announced, 1 left)"},
        {head + "12FFFFFF7F", "Invalid length at offset 12"},
        {head + "0A0500000001", "Invalid length at offset 12"},
        {head + "1402000000C328", "Invalid property value at offset 16 (broken UTF-8 string)"},
        {head + "0E060141", "Invalid property value at offset 12 (collection item expected)"},
        {head + "0E0401000000", "Unexpected end of data at offset 17 (collection item expected)"},
        {head + "07022041", "Invalid stream format at offset 12 (invalid identifier value)"},
        {head + "0B024142022043", "Invalid property value at offset 15 (invalid set element)"},
        {head + Repeat("01", 300), "Invalid stream format at offset 267 (nesting too deep)"},
        {"FF0A00545800301064000000" "5450463002545801580000", "Invalid stream format at offset 8 (resource of 100 bytes, 11 left)"},
        {"FF0A0054", "Unexpected end of data at offset 4 (resource name expected)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes.substr(0, 60));
        // ResourceToText takes bare streams as well as those with a header, so one call serves
        // both kinds of row.
        ExpectReadError([&] { ResourceToText(Hex(row.bytes)); }, row.message);
    }
}

// Cut anywhere, a stream is broken: every cut is reported, none read past its end.
TEST(FormConversion, EveryTruncationIsAnError) {
    // The form mixes flags, a position, strings, a set, binary data, the number types, a wide
    // string, a numbered item and a child, so that the cuts fall inside many kinds of value.
    const std::string text =
        "inherited F: TF\r\n  Caption = 'Some caption'\r\n  Font.Style = [fsBold]\r\n  Data = {0102}\r\n  L = (\r\n    1.500000000000000000\r\n"
        "    2.5s\r\n    3c\r\n    4d\r\n    #1054)\r\n  C = <\r\n    item [1]\r\n      A = 70000\r\n    end>\r\n"
        "  object B: TB [0]\r\n    E = nil\r\n  end\r\nend\r\n";
    std::string bin = TextToBinary(text);
    // The whole stream has to be valid first, or the errors below would prove nothing about the
    // cuts.
    ASSERT_EQ(BinaryToText(bin), text);
    // The full length is left out, being no cut; length 0, an empty stream, is included.
    for (std::size_t n = 0; n < bin.size(); ++n) {
        SCOPED_TRACE(n);
        ExpectReadError([&] { BinaryToText(bin.substr(0, n)); }, "at offset");
    }
    // The line end after the last "end" isn't needed, so the text is complete once that word is.
    // The longest cut therefore stops after "en", one character before.
    std::size_t lastEnd = text.rfind("end");
    for (std::size_t n = 0; n < lastEnd + 3; ++n) {
        SCOPED_TRACE(text.substr(0, n));
        ExpectParserError([&] { TextToBinary(text.substr(0, n)); }, " on line ");
    }
}

TEST(FormConversion, InputIsLeftAfterTheConvertedComponent) {
    // The first component takes 12 characters and a line end, then "end" and its line end; two
    // blanks follow. That makes 14 + 5 + 2 = 21, so the reader has skipped the blanks and stands
    // at the next word.
    std::string two = "object A: TA\r\nend\r\n  object B: TB\r\nend\r\n";
    Classes::TReadOnlyMemoryStream in(two.data(), static_cast<std::int64_t>(two.size()));
    Classes::TMemoryStream b1, b2;
    Classes::ObjectTextToBinary(&in, &b1);
    EXPECT_EQ(in.Position(), 21);  // at the second 'object'
    Classes::ObjectTextToBinary(&in, &b2);
    // Blanks after the last component are passed over too, which leaves the stream at its end.
    EXPECT_EQ(in.Position(), static_cast<std::int64_t>(two.size()));
    EXPECT_EQ(b2.ToString(), TextToBinary("object B: TB\r\nend"));

    // Binary streams follow each other without a gap, so the reader has to stop right after the
    // closing zero of the first one, or the second would lose its signature.
    std::string bins = b1.ToString() + b2.ToString();
    Classes::TReadOnlyMemoryStream bin(bins.data(), static_cast<std::int64_t>(bins.size()));
    Classes::TMemoryStream t1, t2;
    Classes::ObjectBinaryToText(&bin, &t1);
    EXPECT_EQ(bin.Position(), static_cast<std::int64_t>(b1.Size()));
    Classes::ObjectBinaryToText(&bin, &t2);
    EXPECT_EQ(t2.ToString(), "object B: TB\r\nend\r\n");

    // A stream that is not in memory is read once and left at the same places.
    namespace fs = std::filesystem;
    const testrun::TTempFolder folder("conversion");
    const fs::path file = folder / "two.txt";
    {
        // The inner block destroys the writing stream before the file is opened again for reading.
        Classes::TFileStream f(file.string(), Classes::fmCreate);
        f.WriteBuffer(two.data(), static_cast<std::int64_t>(two.size()));
    }
    Classes::TFileStream f(file.string(), Classes::fmOpenRead);
    Classes::TMemoryStream f1, f2;
    Classes::ObjectTextToBinary(&f, &f1);
    EXPECT_EQ(f.Position(), 21);
    Classes::ObjectTextToBinary(&f, &f2);
    EXPECT_EQ(f2.ToString(), b2.ToString());
}

// An output that keeps nothing but the count of bytes written to it.
class TCountingStream : public Classes::TStream {
public:
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    // The comma adds to the total first and then returns count, so the caller sees each write as
    // complete.
    std::int64_t Write(const void*, std::int64_t count) override { return written += count, count; }
    // Whatever place is asked for, the answer is the count so far, which serves as both the
    // position and the size of an output that is only appended to.
    std::int64_t Seek(std::int64_t, Classes::TSeekOrigin) override { return written; }
    std::int64_t written = 0;
};

// Runs in the child process of a death test, so it has to end by exit and not by returning. The
// peak of the resident set never falls, so the difference of the two readings is the growth that
// the conversion caused beyond the earlier peak.
[[noreturn]] void ConvertAndExitByGrowth(const std::string& bin, long limitKb) {
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    Classes::TReadOnlyMemoryStream in(bin.data(), static_cast<std::int64_t>(bin.size()));
    TCountingStream out;
    Classes::ObjectBinaryToText(&in, &out);
    getrusage(RUSAGE_SELF, &after);
    const long grownKb = after.ru_maxrss - before.ru_maxrss;
    // The death test looks for "grown by" in the error output, so this line is part of the check
    // as well as a help when it fails.
    std::fprintf(stderr, "text of %lld bytes, grown by %ld KB\n", static_cast<long long>(out.written), grownKb);
    // The size of the text is checked too: a conversion that wrote little would stay under the
    // memory limit without proving anything.
    std::exit(out.written > 50'000'000 && grownKb < limitKb ? 0 : 1);
}

// Deeply nested lists expand a few hundred times as text: the text goes to the output as it is
// made, so memory stays bounded by the nesting (checked in a child process by its resident set).
TEST(FormConversion, BinaryToTextStreamsItsOutput) {
    // About 400 KB of binary become some 81 MB of text: at the 200th level each number has 402
    // blanks before it and a line end after it, 405 bytes, and there are 200000 of them. That is
    // far above the limit of 32 MB, so text held back in memory would show.
    std::string bin("TPF0\x02TX\x01X\x01P", 11);
    bin += std::string(200, '\x01');  // vaList, nested
    for (int i = 0; i < 200000; ++i) bin += "\x02\x01";  // vaInt8 1
    // One zero for each open list, then the two that end the component.
    bin += std::string(200 + 2, '\0');
    EXPECT_EXIT(ConvertAndExitByGrowth(bin, 32 * 1024), testing::ExitedWithCode(0), "grown by");

    // A broken stream leaves an output that can be cut back as it was.
    Classes::TMemoryStream out;
    // Text is already written when the error comes, so the output has to be cut back to where the
    // conversion started, not to zero: the four bytes from before must stay.
    out.WriteBuffer("kept", 4);
    // Without its last three bytes the stream lacks the end of the outermost list and both ends of
    // the component, so the fault shows only after nearly all the text is made.
    Classes::TReadOnlyMemoryStream in(bin.data(), static_cast<std::int64_t>(bin.size() - 3));
    EXPECT_THROW(Classes::ObjectBinaryToText(&in, &out), Classes::EReadError);
    EXPECT_EQ(out.ToString(), "kept");
}

TEST(FormConversion, ResourceHeaderIsWrittenAndSkipped) {
    const std::string text = "inherited Main: TMainForm [3]\r\n  Tag = 1\r\nend\r\n";
    std::string bin = TextToBinary(text);
    std::string res = TextToResource(text);
    // The header is FF 0A 00, the class name in capitals with a closing zero, 30 10 and the size
    // of the stream in four bytes. The stream here has 30 bytes, so its size fits in the lowest
    // byte and the other three are zero.
    EXPECT_EQ(res, Hex("FF 0A 00") + "TMAINFORM" + Hex("00 30 10") + std::string(1, static_cast<char>(bin.size())) +
                       std::string(3, '\0') + bin);
    EXPECT_EQ(ResourceToText(res), text);
    EXPECT_EQ(ResourceToText(bin), text);  // a bare stream is accepted too

    Classes::TReadOnlyMemoryStream s(res.data(), static_cast<std::int64_t>(res.size()));
    EXPECT_EQ(Classes::ReadResHeader(&s), bin.size());
    EXPECT_EQ(s.Position(), static_cast<std::int64_t>(res.size() - bin.size()));
    // The header took 3 + 10 + 2 + 4 = 19 bytes, so a second call starts at the signature of the
    // stream and must refuse it.
    ExpectReadError([&] { Classes::ReadResHeader(&s); }, "Invalid stream format at offset 19 (resource header expected)");
}

TEST(FormConversion, StreamFormatIsRecognised) {
    using F = Classes::TStreamOriginalFormat;
    // Texts are known by their first word, in either case and after blanks, but it has to be a
    // whole word: "objects" is unknown. The rows with a zero byte give their length, or the
    // literal would end there.
    const std::pair<std::string, F> rows[] = {
        {"TPF0\x02TX", F::sofBinary},         {std::string("\xFF\x0A\x00TX", 5), F::sofBinary},   {"object A: TA", F::sofText},
        {"\r\n  Inherited A: TA", F::sofText}, {"inline A: TA", F::sofText},       {"\xEF\xBB\xBFobject", F::sofUTF8Text},
        {"objects", F::sofUnknown},            {"", F::sofUnknown},                {std::string("\xFF\x02\x00", 3), F::sofUnknown},
    };
    for (const auto& [data, format] : rows) {
        Classes::TReadOnlyMemoryStream s(data.data(), static_cast<std::int64_t>(data.size()));
        EXPECT_EQ(Classes::TestStreamFormat(&s), format) << data;
        // The position is put back, so a caller can pass the same stream on to the conversion that
        // fits.
        EXPECT_EQ(s.Position(), 0);
    }
}

TEST(FormParser, TokensKnowTheirPlace) {
    std::string text = "Font.Style = $1F\n  'a'#66'c' #1054\r 1.5d -7 -x\r\n[";
    Classes::TReadOnlyMemoryStream s(text.data(), static_cast<std::int64_t>(text.size()));
    Classes::TParser p(&s);
    // The constructor has already read the first token, so no NextToken comes before this check.
    EXPECT_EQ(p.Token(), Classes::toSymbol);
    // The parts of a dotted name are joined here, and the token after it is the '='.
    EXPECT_EQ(p.TokenComponentIdent(), "Font.Style");
    EXPECT_EQ(p.NextToken(), '=');
    EXPECT_EQ(p.SourceColumn(), 12);
    EXPECT_EQ(p.NextToken(), Classes::toInteger);
    EXPECT_EQ(p.TokenInt(), 31);
    EXPECT_EQ(p.NextToken(), Classes::toString);
    // Quoted runs and codes that touch make one token: 'a', the code 66 for B, and 'c'.
    EXPECT_EQ(p.TokenString(), "aBc");
    EXPECT_EQ(p.SourceLine(), 2);
    EXPECT_EQ(p.SourceColumn(), 3);
    // Code 1054 is beyond a single byte of the code page, so the token is a wide string.
    EXPECT_EQ(p.NextToken(), Classes::toWString);
    EXPECT_EQ(p.TokenWideString(), u"\u041E");
    EXPECT_EQ(p.NextToken(), Classes::toFloat);
    EXPECT_EQ(p.SourceLine(), 3);
    EXPECT_EQ(p.FloatType(), 'd');
    EXPECT_EQ(p.TokenFloat(), 1.5L);
    EXPECT_EQ(p.NextToken(), Classes::toInteger);
    EXPECT_EQ(p.TokenInt(), -7);
    // A minus belongs to the number when a digit follows, as in -7; before a letter it is a token
    // of its own.
    EXPECT_EQ(p.NextToken(), '-');
    EXPECT_TRUE(p.NextToken() == Classes::toSymbol && p.TokenSymbolIs("X"));
    EXPECT_EQ(p.NextToken(), '[');
    EXPECT_EQ(p.SourceLine(), 4);
    EXPECT_EQ(p.NextToken(), Classes::toEOF);
    // The end of the text lies just behind the bracket in column 1, hence column 2.
    ExpectParserError([&] { p.CheckToken(']'); }, "']' expected on line 4, column 2");
}

TEST(FormParser, CurrencyIsExact) {
    // Halves go to the even neighbour: 1.00005 is 10000.5 units and gives 10000, 1.00015 is
    // 10001.5 and gives 10002, while 1.000051 is above the half and goes up to 10001. Binary
    // fractions can't hold these halves exactly, so the digits themselves have to decide. A hex
    // number counts whole units: $10 is 16, so 160000.
    const std::pair<const char*, std::int64_t> rows[] = {
        {"0.0001", 1},        {"-922337203685477.5808", INT64_MIN}, {"1.00005", 10000},  {"1.00015", 10002},
        {"1.000051", 10001}, {"12", 120000},                       {"1.5E3", 15000000}, {"$10", 160000},
    };
    for (const auto& [text, value] : rows) {
        std::string t = text;
        Classes::TReadOnlyMemoryStream s(t.data(), static_cast<std::int64_t>(t.size()));
        Classes::TParser p(&s);
        EXPECT_EQ(p.TokenCurrency(), value) << text;
    }
}

// The converter program: both directions, standard input and output, and its failures.
TEST(FormConverterTool, ConvertsFilesAndFailsOnBrokenInput) {
    namespace fs = std::filesystem;
    fs::path tool = fs::path(VOSTEL_BIN_DIR) / "formconv";
    ASSERT_TRUE(fs::exists(tool));
    const testrun::TTempFolder folder("formconv");
    const fs::path& dir = folder.Dir();
    // Files are written in binary mode so that the line ends reach the program unchanged.
    auto write = [&](const char* name, const std::string& data) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    };
    // The command goes through the shell, so the arguments may hold redirections, and names with
    // blanks need quotes. Each run overwrites "err", so its text has to be checked before the next
    // run.
    auto run = [&](const std::string& args) {
        std::string cmd = tool.string() + " " + args + " 2>" + (dir / "err").string();
        return WEXITSTATUS(std::system(cmd.c_str()));
    };
    const std::string text = "object Main: TMain\r\n  Caption = 'Hi'\r\nend\r\n";
    write("a.txt", text);
    EXPECT_EQ(run("--to-binary --resource " + (dir / "a.txt").string() + " " + (dir / "a.dfm").string()), 0);
    EXPECT_EQ(ReadBytes(dir / "a.dfm"), TextToResource(text));
    // The input was written with a resource header, and --to-text reads it here without
    // --resource. The two dashes stand for standard input and output.
    EXPECT_EQ(run("--to-text - - < " + (dir / "a.dfm").string() + " > " + (dir / "b.txt").string()), 0);
    EXPECT_EQ(ReadBytes(dir / "b.txt"), text);

    write("broken.txt", "object Main: TMain\r\n  Caption 'Hi'\r\nend\r\n");
    EXPECT_EQ(run("--to-binary " + (dir / "broken.txt").string() + " " + (dir / "c.dfm").string()), 1);
    // The name takes columns 3 to 9 and a blank follows, so the string that stands in place of the
    // '=' starts at column 11.
    EXPECT_NE(ReadBytes(dir / "err").find("'=' expected on line 2, column 11"), std::string::npos) << ReadBytes(dir / "err");
    EXPECT_FALSE(fs::exists(dir / "c.dfm"));
    write("two.txt", text + text);
    EXPECT_EQ(run("--to-binary " + (dir / "two.txt").string() + " " + (dir / "c.dfm").string()), 1);
    EXPECT_NE(ReadBytes(dir / "err").find("End of file expected on line 4, column 1"), std::string::npos);
    // The text goes to its file as it is made; a failure leaves what the file held before.
    write("keep.txt", "before");
    // The header takes 15 bytes and announces a stream of 29; the cut leaves 15 of these, up to
    // the end of the component's name.
    write("cut.dfm", ReadBytes(dir / "a.dfm").substr(0, 30));
    EXPECT_EQ(run("--to-text --resource " + (dir / "cut.dfm").string() + " " + (dir / "keep.txt").string()), 1);
    EXPECT_EQ(ReadBytes(dir / "keep.txt"), "before");
    EXPECT_EQ(run("--to-text --resource " + (dir / "a.dfm").string() + " " + (dir / "keep.txt").string()), 0);
    EXPECT_EQ(ReadBytes(dir / "keep.txt"), text);
    // The eight are a.txt, a.dfm, b.txt, broken.txt, two.txt, keep.txt, cut.dfm and err; c.dfm was
    // never made. A new file written above this line changes the number.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 8) << "no temporary file stays";
    EXPECT_EQ(run("--to-text --resource " + (dir / "a.txt").string() + " -"), 1);
    EXPECT_NE(ReadBytes(dir / "err").find((dir / "a.txt").string() + ": This is a text form, where --to-text reads a binary one"),
              std::string::npos)
        << ReadBytes(dir / "err");
    // Missing arguments give exit code 2, which sets a wrong call apart from a failed conversion
    // with 1.
    EXPECT_EQ(run("--to-text"), 2);

    // File names are UTF-8 and reach every message as given.
    fs::create_directories(dir / "папка с пробелами");
    const std::string missing = (dir / "папка с пробелами" / "нет такого.dfm").string();
    // The single quotes keep the shell from splitting the name at its blanks.
    EXPECT_EQ(run("--to-text '" + missing + "' -"), 1);
    EXPECT_NE(ReadBytes(dir / "err").find("cannot read " + missing + ": "), std::string::npos) << ReadBytes(dir / "err");
    const std::string broken = (dir / "папка с пробелами" / "сломан.txt").string();
    fs::copy_file(dir / "broken.txt", broken);
    EXPECT_EQ(run("--to-binary '" + broken + "' -"), 1);
    EXPECT_NE(ReadBytes(dir / "err").find("formconv: " + broken + ": '='"), std::string::npos) << ReadBytes(dir / "err");
    // The folder of the output doesn't exist, so the input is fine and the message has to name the
    // output file instead.
    EXPECT_EQ(run("--to-binary " + (dir / "a.txt").string() + " '" + (dir / "нет" / "такого.dfm").string() + "'"), 1);
    EXPECT_NE(ReadBytes(dir / "err").find("formconv: Cannot create file " + (dir / "нет" / "такого.dfm").string() +
                                          ". No such file or directory\n"),
              std::string::npos)
        << ReadBytes(dir / "err");
}

}  // namespace
