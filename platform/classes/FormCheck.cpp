// Checking a form against the classes it names.
#include "FormCheck.h"

#include <memory>

namespace Classes {

namespace {

// The classes the text names, each where it is named: "object Name: TClass" (or inherited,
// inline; "object TClass" without a name), skipping values, lists, collections and binary data.
std::vector<TFormClassUse> NamedClasses(TStream& text) {
    // One pass over the tokens, without tracking nesting. previous holds the token before the
    // current one, so that a keyword used as a value, as in Kind = inherited, is not taken for a
    // heading.
    std::vector<TFormClassUse> uses;
    TParser p(&text);
    char previous = 0;
    for (char t = p.Token(); t != toEOF;) {
        if (t == '{') {
            // Hex digits are not ordinary form tokens, so HexToBinary consumes them; the bytes are
            // dropped.
            TMemoryStream ignored;
            p.HexToBinary(&ignored);
            previous = '}';
            t = p.Token();
            continue;
        }
        if (t == toSymbol && previous != '=' &&
            (p.TokenSymbolIs("object") || p.TokenSymbolIs("inherited") || p.TokenSymbolIs("inline"))) {
            if (p.NextToken() != toSymbol) {
                previous = 0;
                t = p.Token();
                continue;
            }
            // The first symbol is taken as the class until a colon and a second symbol show that
            // it was the name: object Button1: TButton ends with TButton and its place, object
            // TPanel keeps TPanel.
            TFormClassUse use{p.TokenString(), p.SourceLine(), p.SourceColumn()};
            if (p.NextToken() == ':' && p.NextToken() == toSymbol) {
                use = {p.TokenString(), p.SourceLine(), p.SourceColumn()};
                p.NextToken();
            }
            uses.push_back(use);
            previous = toSymbol;
            t = p.Token();
            continue;
        }
        previous = t;
        t = p.NextToken();
    }
    return uses;
}

TFormFault FaultOf(const Sysutils::Exception& e) {
    return {e.Place() ? *e.Place() : Sysutils::TFaultPlace{}, e.Message()};
}

}  // namespace

TFormCheckResult CheckForm(const void* data, std::size_t size) {
    TFormCheckResult result;
    TReadOnlyMemoryStream input(data, static_cast<std::int64_t>(size));
    const bool binary = TestStreamFormat(&input) == TStreamOriginalFormat::sofBinary;
    std::vector<TFormClassUse> uses;
    try {
        if (binary) {
            // The classes by the text form of the same data; their places are of no use here.
            TMemoryStream text;
            if (static_cast<const std::uint8_t*>(data)[0] == 0xFF) ObjectResourceToText(&input, &text);
            else ObjectBinaryToText(&input, &text);
            text.SetPosition(0);
            uses = NamedClasses(text);
            for (TFormClassUse& u : uses) u.Line = u.Column = 0;
        } else {
            uses = NamedClasses(input);
        }
    } catch (const Sysutils::Exception& e) {
        result.Faults.push_back(FaultOf(e));
        return result;
    }
    if (uses.empty()) {
        result.Faults.push_back({{}, "The data holds no form"});
        return result;
    }
    // The outermost object comes first in the text, so its class heads the list.
    result.RootClass = uses.front().ClassName;
    result.RootRegistered = GetClass(result.RootClass) != nullptr;
    for (const TFormClassUse& u : uses) {
        if (GetClass(u.ClassName)) continue;
        bool listed = false;
        for (const TFormClassUse& known : result.UnknownClasses) listed = listed || Sysutils::SameText(known.ClassName, u.ClassName);
        if (!listed) result.UnknownClasses.push_back(u);
    }
    if (!result.UnknownClasses.empty()) return result;
    try {
        TClass cls = FindClass(result.RootClass);
        if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate()) {
            // For binary input the line is 0 and the offset is -1, so FormFaultLine prints no
            // place.
            result.Faults.push_back({{{}, uses.front().Line, uses.front().Column, -1},
                                     "Class " + result.RootClass + " is not a component class that can be made"});
            return result;
        }
        // Made without an owner, so the unique_ptr frees it, also when reading raises. A
        // Sysutils::Exception from making it is caught below and becomes a fault.
        std::unique_ptr<TComponent> root(cls->Create(nullptr));
        // A class that reads its own form resource when it is made (a compiled form class) has
        // its components already: this form cannot be read into it as well.
        if (root->ComponentCount() > 0) {
            result.RootReadsItsOwnForm = true;
            return result;
        }
        // Reads the caller's bytes and not the converted text, so a fault's place refers to the
        // data being checked.
        ReadComponentData(data, size, root.get());
        result.Read = true;
    } catch (const Sysutils::Exception& e) {
        result.Faults.push_back(FaultOf(e));
    }
    return result;
}

std::string FormFaultLine(const std::string& file, const TFormFault& fault) {
    AnsiString message = fault.Message;
    const Sysutils::TFaultPlace& place = fault.Place;
    std::string where = file;
    if (place.Line > 0) {
        const AnsiString named = Sysutils::Format(" on line %d, column %d", {place.Line, place.Column});
        if (const auto at = message.find(named); at != AnsiString::npos) message.erase(at, named.size());
        where += ":" + std::to_string(place.Line) + ":" + std::to_string(place.Column);
    } else if (place.Offset >= 0) {
        const AnsiString named = Sysutils::Format(" at offset %d", {place.Offset});
        if (const auto at = message.find(named); at != AnsiString::npos) message.erase(at, named.size());
        where += ": offset " + std::to_string(place.Offset);
    }
    // Converted last, as the search and erase above work on the ANSI text.
    return where + ": " + Sysutils::AnsiToUtf8(message);
}

}  // namespace Classes
