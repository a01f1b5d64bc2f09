// Helpers of the conversion tests: conversions on strings, comparisons, a stream walker.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

namespace formtest {

// Runs the stream conversions on whole strings and gives the tests exact ways to compare what
// comes out. The conversion wrappers go through Run, so a test hands over one string and gets
// another, while errors reach it as exceptions. FirstDifference is for results that must match
// byte for byte; CanonicalStream walks a binary stream and rewrites it, so that equal values
// stored under other types compare equal. The Expect functions check the class of an exception as
// well as a part of its message.
inline std::string ReadBytes(const std::filesystem::path& p) { return Classes::ReadFileBytes(p.string()); }

// Input in a heap block of its exact size, so the address sanitizer sees any read past its end.
template <class Convert>
std::string Run(const std::string& input, Convert convert) {
    std::vector<char> exact(input.begin(), input.end());
    Classes::TReadOnlyMemoryStream in(exact.data(), static_cast<std::int64_t>(exact.size()));
    Classes::TMemoryStream out;
    convert(&in, &out);
    return out.ToString();
}

inline std::string TextToBinary(const std::string& text) { return Run(text, Classes::ObjectTextToBinary); }
inline std::string BinaryToText(const std::string& bin) { return Run(bin, Classes::ObjectBinaryToText); }
inline std::string ResourceToText(const std::string& bin) { return Run(bin, Classes::ObjectResourceToText); }
inline std::string TextToResource(const std::string& text) { return Run(text, Classes::ObjectTextToResource); }

inline std::string WithoutCarriageReturns(std::string s) {
    std::erase(s, '\r');
    return s;
}

// Blanks go before each '\n' and at the end of a last line without one. A '\r' stops the trimming,
// so carriage returns have to be removed first: "a \r\n" keeps its blank.
inline std::string WithoutTrailingBlanks(const std::string& s) {
    std::string out;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t nl = s.find('\n', start);
        std::size_t end = nl == std::string::npos ? s.size() : nl;
        std::size_t last = end;
        while (last > start && (s[last - 1] == ' ' || s[last - 1] == '\t')) --last;
        out.append(s, start, last - start);
        if (nl == std::string::npos) break;
        out += '\n';
        start = nl + 1;
    }
    return out;
}

// Empty when equal, else where the first difference is, with a little context.
inline std::string FirstDifference(const std::string& got, const std::string& want) {
    if (got == want) return "";
    // When one string is the start of the other, i ends at the shorter length and the sizes tell
    // the rest: "abc" against "abcd" gives byte 3, sizes 3 and 4.
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    auto around = [i](const std::string& s) {
        std::size_t from = i > 20 ? i - 20 : 0;
        std::string part = s.substr(from, 40);
        for (char& c : part)
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '.';
        return "\"" + part + "\"";
    };
    return "at byte " + std::to_string(i) + " (sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
           "): got " + around(got) + ", want " + around(want);
}

inline bool AllLinesEndWithCrLf(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    return true;
}

// Where 'TPF0' starts in a binary form file: after the resource header, if any.
inline std::size_t StreamOffset(const std::string& file) {
    if (file.starts_with("TPF0")) return 0;
    // The header holds a name of varying length, so it has to be read to learn where it ends.
    Classes::TReadOnlyMemoryStream s(file.data(), static_cast<std::int64_t>(file.size()));
    Classes::ReadResHeader(&s);
    return static_cast<std::size_t>(s.Position());
}

// A stream's values with every string type written as its characters and every integer as
// its number: what must survive a round trip when the original writer chose other types.
class Canonical {
public:
    // Only a reference is kept, so the string must outlive the walk. pos and out are not reset, so
    // Run works once per object.
    explicit Canonical(const std::string& s) : d(s) {}
    std::string Run() {
        Take(4);
        Object();
        return out;
    }

private:
    unsigned Byte() { return static_cast<unsigned char>(Take(1)[0]); }
    std::string Take(std::size_t n) {
        // Compared with what is left, since pos + n could wrap; pos never passes the size, so the
        // subtraction can't.
        if (n > d.size() - pos) throw std::runtime_error("truncated");
        std::string r = d.substr(pos, n);
        pos += n;
        return r;
    }
    std::uint32_t U32() {
        std::string b = Take(4);
        std::uint32_t v;
        std::memcpy(&v, b.data(), 4);
        return v;
    }
    std::string Short() { return Take(Byte()); }
    std::uint64_t Le(std::size_t n) {
        std::string b = Take(n);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{static_cast<unsigned char>(b[i])} << (8 * i);
        return v;
    }
    void Object() {
        // A high half of F marks a flags prefix, not the length of a class name. The bit of value
        // 2 announces a child position: F2 02 02 gives "F242I2".
        if ((static_cast<unsigned char>(d.at(pos)) & 0xF0) == 0xF0) {
            unsigned f = Byte();
            out += "F" + std::to_string(f);
            if (f & 2) Value();
        }
        out += "C" + Short() + "N" + Short();
        // A zero where a name's length would stand ends the properties; a second zero, after the
        // children, ends the component.
        while (d.at(pos) != 0) {
            out += "P" + Short();
            Value();
        }
        ++pos;
        while (d.at(pos) != 0) Object();
        ++pos;
        out += "E";
    }
    void Chars(const std::u16string& w) {
        out += "S" + std::to_string(w.size()) + ":";
        out.append(reinterpret_cast<const char*>(w.data()), w.size() * 2);
    }
    void Value() {
        using VT = Classes::TValueType;
        unsigned t = Byte();
        switch (static_cast<VT>(t)) {
        // Byte strings are widened through the code page, so the byte A9 and the UTF-8 bytes C2 A9
        // both give the single unit 00A9.
        case VT::vaString: Chars(Sysutils::AnsiToWide(Short())); return;
        case VT::vaLString: Chars(Sysutils::AnsiToWide(Take(U32()))); return;
        case VT::vaUTF8String: Chars(Sysutils::Utf8ToWide(Take(U32()))); return;
        case VT::vaWString: {
            // The count is in 16-bit units, and it is widened before doubling so that a large
            // count doesn't wrap in 32 bits.
            std::string b = Take(std::size_t{U32()} * 2);
            Chars(std::u16string(reinterpret_cast<const char16_t*>(b.data()), b.size() / 2));
            return;
        }
        case VT::vaInt8: out += "I" + std::to_string(static_cast<std::int8_t>(Byte())); return;
        case VT::vaInt16: out += "I" + std::to_string(static_cast<std::int16_t>(Le(2))); return;
        case VT::vaInt32: out += "I" + std::to_string(static_cast<std::int32_t>(Le(4))); return;
        case VT::vaInt64: out += "I" + std::to_string(static_cast<std::int64_t>(Le(8))); return;
        default: break;
        }
        // From here the type is part of the value. Floating point bytes are copied as they are, so
        // 0 and -0 stay different; types without data, such as True, are told by their number
        // alone.
        out += "T" + std::to_string(t);
        switch (static_cast<VT>(t)) {
        case VT::vaList:
            while (d.at(pos) != 0) Value();
            ++pos;
            break;
        case VT::vaSingle: out += Take(4); break;
        case VT::vaCurrency:
        case VT::vaDate: out += Take(8); break;
        case VT::vaExtended: out += Take(10); break;
        case VT::vaIdent: out += Short(); break;
        case VT::vaBinary: out += Take(U32()); break;
        case VT::vaSet:
            for (std::string e; !(e = Short()).empty();) out += e + ",";
            break;
        case VT::vaCollection:
            while (d.at(pos) != 0) {
                // An item may start with its number: in 03 2C 01 01 the first three bytes are 300
                // and the last 01 opens the item. Without a number that 01 comes at once.
                if (d.at(pos) != static_cast<char>(VT::vaList)) Value();
                Take(1);
                while (d.at(pos) != 0) {
                    out += "P" + Short();
                    Value();
                }
                ++pos;
            }
            ++pos;
            break;
        default: break;
        }
    }
    const std::string& d;
    std::size_t pos = 0;
    std::string out;
};

inline std::string CanonicalStream(const std::string& s) { return Canonical(s).Run(); }

// The handler for E has to stand before the one for the base class, or the wanted error would be
// taken for a wrong one.
template <class E>
void ExpectError(const std::function<void()>& f, const std::string& part, const char* kind) {
    try {
        f();
        ADD_FAILURE() << "no " << kind << " raised; wanted one with \"" << part << "\"";
    } catch (const E& e) {
        EXPECT_NE(e.Message().find(part), std::string::npos) << "message: " << e.Message() << "\nwanted: " << part;
    } catch (const Sysutils::Exception& e) {
        ADD_FAILURE() << "wrong exception " << e.ClassName() << ": " << e.Message();
    }
}

inline void ExpectReadError(const std::function<void()>& f, const std::string& part) {
    ExpectError<Classes::EReadError>(f, part, "EReadError");
}
inline void ExpectParserError(const std::function<void()>& f, const std::string& part) {
    ExpectError<Classes::EParserError>(f, part, "EParserError");
}

}  // namespace formtest
