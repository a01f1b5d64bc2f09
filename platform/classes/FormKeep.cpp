/*
 * Writes a form back as text, limited to the properties its text gave and those whose values
 * changed since it was read. A first pass over the text collects upper-case (component, property
 * path) pairs in FGiven. The values as read come either from a live baseline component or from
 * FComponents and FValues, which Recording fills and which must be taken before the form is
 * edited. WriteText then gives the writer a filter that asks TextGave first and Differs second;
 * Differs turns to the record when there is no baseline.
 */
#include "FormKeep.h"

#include <algorithm>
#include <vector>

#include "SysUtils.h"
#include "TypInfo.h"

namespace Classes {

namespace {

using Typinfo::TPropInfo;
using Typinfo::TTypeKind;

// Walks the text form's structure and records each object's property names.
class TPropertyNames {
public:
    TPropertyNames(TParser& parser, std::vector<std::pair<std::string, std::string>>& given, AnsiString& rootName)
        : P(parser), Given(given), RootName(rootName) {}

    // Expects the current token to be the object's keyword and leaves the parser on the token
    // after its "end". Children are handled by recursion and keyed by their own name alone, so a
    // pair never holds the path of parents.
    void Object(bool root) {
        P.NextToken();  // object, inherited or inline
        AnsiString name = P.TokenString();
        if (P.NextToken() == ':') {
            P.NextToken();
            P.NextToken();
        } else {
            name.clear();  // "object TClass": a component without a name
        }
        if (root) RootName = name;
        // Both halves of a pair are upper case, because names compare without regard to case:
        // "Font.Height" under Button1 becomes ("BUTTON1", "FONT.HEIGHT").
        const std::string key = Sysutils::UpperCase(name);
        while (P.Token() != toEOF && !P.TokenSymbolIs("end")) {
            if (P.TokenSymbolIs("object") || P.TokenSymbolIs("inherited") || P.TokenSymbolIs("inline")) {
                Object(false);
                continue;
            }
            Given.emplace_back(key, Sysutils::UpperCase(P.TokenComponentIdent()));
            P.NextToken();
            P.CheckToken('=');
            P.NextToken();
            Value();
        }
        // Steps past "end", so that the enclosing object's loop sees its next child, property or
        // own "end".
        P.NextToken();
    }

private:
    // Skips one value without recording anything. On entry the current token is the value's first;
    // on return it is the first one after the value, which is what the loops in Object and in the
    // lists rely on.
    void Value() {
        switch (P.Token()) {
            case '(':
                P.NextToken();
                while (P.Token() != ')' && P.Token() != toEOF) Value();
                P.NextToken();
                return;
            case '[':
                while (P.Token() != ']' && P.Token() != toEOF) P.NextToken();
                P.NextToken();
                return;
            case '<':
                // Collection items: their properties are the collection's, written as a whole.
                P.NextToken();
                while (P.Token() != '>' && P.Token() != toEOF) {
                    if (P.TokenSymbolIs("item")) {
                        P.NextToken();
                        // An item may carry its order as "item [2]"; the set branch skips that
                        // bracket as well.
                        if (P.Token() == '[') Value();
                        while (P.Token() != toEOF && !P.TokenSymbolIs("end")) {
                            P.TokenComponentIdent();
                            P.NextToken();
                            P.CheckToken('=');
                            P.NextToken();
                            Value();
                        }
                    }
                    // Passes the item's "end". A token that starts no item is passed here too, so
                    // the loop moves on in either case.
                    P.NextToken();
                }
                P.NextToken();
                return;
            case '{': {
                TMemoryStream ignored;
                // No NextToken follows: HexToBinary itself reads through the closing brace, as the
                // text to binary converter also relies on.
                P.HexToBinary(&ignored);
                return;
            }
            // A sign that comes as a token of its own: one step for the sign, one for the number.
            case '-':
            case '+':
                P.NextToken();
                P.NextToken();
                return;
            case toString:
            case toWString:
                // Long strings are written in parts joined by '+'.
                while (P.NextToken() == '+') P.NextToken();
                return;
            case toSymbol:
                // The result is dropped; the call is made to take in a dotted identifier as a
                // whole, so that the next token is the one after the value.
                P.TokenComponentIdent();
                P.NextToken();
                return;
            default:
                P.NextToken();
                return;
        }
    }

    TParser& P;
    std::vector<std::pair<std::string, std::string>>& Given;
    AnsiString& RootName;
};

// The object that holds the last part of a dotted path, and that part's property.
const TPropInfo* Resolve(TObject* obj, const AnsiString& path, TObject*& holder) {
    std::size_t start = 0;
    // For "Font.Height" the first round looks up "Font", which must be of class kind, and steps
    // into the object it holds; start is then 5 and no dot is left, so "Height" is looked up in
    // that object. A nil object or an unknown name on the way gives nullptr and leaves holder
    // unset.
    for (auto dot = path.find('.'); dot != AnsiString::npos; dot = path.find('.', start)) {
        const TPropInfo* p = Typinfo::GetPropInfo(obj, std::string_view(path).substr(start, dot - start));
        if (!p || p->PropType->Kind != TTypeKind::tkClass) return nullptr;
        obj = p->GetObj(obj);
        if (!obj) return nullptr;
        start = dot + 1;
    }
    holder = obj;
    return Typinfo::GetPropInfo(obj, std::string_view(path).substr(start));
}

// References are compared by this name, not by pointer: a baseline copy holds components of its
// own, so their addresses would differ even when nothing changed.
AnsiString NameOf(TObject* obj) {
    const auto* c = System::DynCast<TComponent>(obj);
    return c ? c->Name() : AnsiString();
}

}  // namespace

TFormTextKeeper::TFormTextKeeper(std::string_view text) {
    // True only for a text with line feeds and not one CRLF. Mixed line ends, or a text of a
    // single line, count as CRLF.
    FLf = text.find("\r\n") == std::string_view::npos && text.find('\n') != std::string_view::npos;
    TReadOnlyMemoryStream in(text.data(), static_cast<std::int64_t>(text.size()));
    TParser parser(&in);
    TPropertyNames(parser, FGiven, FRootName).Object(true);
    // TextGave and Record use binary search on this list, so it must stay sorted; sorting also
    // brings duplicates together for std::unique.
    std::sort(FGiven.begin(), FGiven.end());
    FGiven.erase(std::unique(FGiven.begin(), FGiven.end()), FGiven.end());
    FGiven.shrink_to_fit();
}

TFormTextKeeper::TFormTextKeeper(std::string_view text, TComponent* baseline) : TFormTextKeeper(text) {
    // Not owned. A baseline that is set makes Differs compare with the live object, and
    // FComponents and FValues stay empty.
    FBaseline = baseline;
}

namespace {

// The value a property is taken to hold when the record has none for it.
std::int64_t PlainOrd(const TPropInfo* p) { return p->HasDefault ? p->DefaultOrd : 0; }

// Objects such as a font, whose properties are written as dotted paths. Components are left out
// because they are written as references by name, collections because they are written whole.
bool IsNestedObject(TObject* obj) {
    return System::Is<TPersistent>(obj) && !System::Is<TComponent>(obj) && !System::Is<TCollection>(obj);
}

}  // namespace

// Each property of `obj` (and of the objects it holds whose properties are written one by one)
// whose value is not the plain one, for the component last added to FComponents.
void TFormTextKeeper::Record(TObject* obj, TComponent* root, const std::string& prefix, int depth) {
    // This reference, and back() in the nested calls, hold only while nothing is added to
    // FComponents; Record appends to FValues alone.
    const std::string& component = FComponents.back().name;
    // What the writer never writes it never compares: a component's Name is in the object's
    // header, never among its properties.
    static const auto never = Typinfo::GetPropInfo(TComponent::StaticClass(), "Name")->StoredProc;
    for (const TPropInfo* p : Typinfo::GetPropList(obj->ClassType())) {
        // The test of `never` itself matters: were it null, the comparison would match each
        // property that has no StoredProc and skip them all.
        if (!p->StoredConst || (never && p->StoredProc == never)) continue;
        TValueAsRead v;
        v.path = prefix + Sysutils::UpperCase(p->Name);
        // A property the text gave is written whatever it holds: never compared.
        if (std::binary_search(FGiven.begin(), FGiven.end(), std::pair<std::string, std::string>(component, v.path)))
            continue;
        // Stays true for a nil object and for kinds that are not compared, so neither gets an
        // entry. A missing entry therefore means the plain value, and DiffersFromRecord reads it
        // that way.
        bool plain = true;
        switch (p->PropType->Kind) {
            case TTypeKind::tkInteger:
            case TTypeKind::tkInt64:
            case TTypeKind::tkChar:
            case TTypeKind::tkWChar:
            case TTypeKind::tkEnumeration:
            case TTypeKind::tkSet:
                v.ord = p->GetOrd(obj);
                plain = v.ord == PlainOrd(p);
                break;
            case TTypeKind::tkFloat:
                v.real = p->GetFloat(obj);
                plain = v.real == p->DefaultFloat;
                break;
            case TTypeKind::tkString:
            case TTypeKind::tkLString:
            case TTypeKind::tkWString:
                v.str = p->GetStr(obj);
                plain = v.str == p->DefaultStr;
                break;
            case TTypeKind::tkMethod:
                // The name is looked up in the root, not in obj, since event handlers are methods
                // of the form. No name counts as no handler.
                v.str = Typinfo::MethodName(root, p->GetMethod(obj).Code);
                plain = v.str.empty();
                break;
            case TTypeKind::tkClass: {
                TObject* o = p->GetObj(obj);
                if (!o) break;
                plain = false;
                v.cls = o->ClassType();
                v.str = NameOf(o);
                v.holder = IsNestedObject(o);
                // The depth limit ends the walk where objects hold each other in a circle. At the
                // limit the object still gets its own entry below, but its properties are not
                // visited.
                if (v.holder && depth < 8) {
                    // Built before v is moved from. The holder's entry goes in ahead of its
                    // properties', and `continue` keeps the emptied v from being added a second
                    // time.
                    const std::string nested = v.path + ".";
                    FValues.push_back(std::move(v));
                    ++FComponents.back().count;
                    Record(o, root, nested, depth + 1);
                    continue;
                }
                break;
            }
            default:
                break;  // never compared
        }
        if (plain) continue;
        FValues.push_back(std::move(v));
        ++FComponents.back().count;
    }
}

TFormTextKeeper TFormTextKeeper::Recording(std::string_view text, TComponent* asRead) {
    TFormTextKeeper keeper(text);
    auto add = [&](TComponent* c, std::string name) {
        // `first` is the size of FValues before the component's values are added, so each
        // component owns one unbroken run: a root with 3 values has first 0 and count 3, and the
        // next component starts at 3.
        keeper.FComponents.push_back({std::move(name), c->ClassType(), static_cast<std::uint32_t>(keeper.FValues.size()), 0});
        keeper.Record(c, asRead, std::string(), 0);
    };
    // The root goes first and under the name the text gives it, so that its properties are found
    // in FGiven whatever its Name is now.
    add(asRead, Sysutils::UpperCase(keeper.FRootName));
    // A component is found by name as the owner finds it: the first of a name.
    std::vector<TComponent*> owned;
    // A component without a name could not be found again later, so it gets no record and
    // DiffersFromRecord reports all its properties as different.
    for (int i = 0; i < asRead->ComponentCount(); ++i)
        if (!asRead->Components(i)->Name().empty()) owned.push_back(asRead->Components(i));
    std::vector<std::pair<std::string, TComponent*>> byName;
    byName.reserve(owned.size());
    for (TComponent* c : owned) byName.emplace_back(Sysutils::UpperCase(c->Name()), c);
    // Stable, so that of equal names the one the owner lists first stays in front and is the one
    // std::unique keeps. The order by name is also what the later lower_bound needs.
    std::stable_sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    byName.erase(std::unique(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 byName.end());
    keeper.FComponents.reserve(byName.size() + 1);
    for (auto& [name, c] : byName) add(c, std::move(name));
    keeper.FComponents.shrink_to_fit();
    keeper.FValues.shrink_to_fit();
    return keeper;
}

bool TFormTextKeeper::TextGave(const AnsiString& component, const AnsiString& path) const {
    return std::binary_search(FGiven.begin(), FGiven.end(),
                              std::pair<std::string, std::string>(Sysutils::UpperCase(component), Sysutils::UpperCase(path)));
}

// True means the property is to be written; whatever cannot be matched with the record counts as
// different. It is meant for properties the text did not give, since Record keeps no values for
// those.
bool TFormTextKeeper::DiffersFromRecord(TComponent* root, TComponent* component, const AnsiString& path) const {
    const TComponentAsRead* rec = nullptr;
    // The root is known by identity, not by name, so it is matched even after a rename.
    if (component == root) {
        rec = &FComponents.front();
    } else if (!component->Name().empty()) {
        const std::string name = Sysutils::UpperCase(component->Name());
        // The search starts after the root, whose entry stands in front regardless of the order by
        // name.
        auto it = std::lower_bound(FComponents.begin() + 1, FComponents.end(), name,
                                   [](const TComponentAsRead& c, const std::string& n) { return c.name < n; });
        if (it != FComponents.end() && it->name == name) rec = &*it;
    }
    if (!rec || rec->cls != component->ClassType()) return true;  // made by the edit
    TObject* now = nullptr;
    const TPropInfo* p = Resolve(component, path, now);
    if (!p) return true;
    const TValueAsRead* values = FValues.data() + rec->first;
    auto find = [&](const std::string& key) -> const TValueAsRead* {
        for (std::uint32_t i = 0; i < rec->count; ++i)
            if (values[i].path == key) return &values[i];
        return nullptr;
    };
    // The property as the form had it: each object on the way there held then, of its class.
    const std::string key = Sysutils::UpperCase(path);
    // For "FONT.HEIGHT" this asks for the entry "FONT": it must exist and be a holder, and its
    // class becomes the one in which "Height" is looked up. No entry means the object was nil
    // then, so there is nothing to compare with.
    TClass holder = rec->cls;
    for (auto dot = key.find('.'); dot != std::string::npos; dot = key.find('.', dot + 1)) {
        const TValueAsRead* h = find(key.substr(0, dot));
        if (!h || !h->holder) return true;
        holder = h->cls;
    }
    const auto last = key.rfind('.');
    const TPropInfo* q = Typinfo::GetPropInfo(holder, std::string_view(path).substr(last == std::string::npos ? 0 : last + 1));
    // Property records are compared by address: if the object on the way was replaced by one whose
    // class has another property of that name, the old value says nothing about the new one.
    if (!q || p != q) return true;
    const TValueAsRead* then = find(key);
    switch (p->PropType->Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64:
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkSet:
            // With a default of 0, a value that was 5 has an entry and is compared with 5; one
            // that was 0 has none and is compared with PlainOrd, again 0.
            return p->GetOrd(now) != (then ? then->ord : PlainOrd(p));
        case TTypeKind::tkFloat:
            return p->GetFloat(now) != (then ? then->real : p->DefaultFloat);
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
            return p->GetStr(now) != (then ? then->str : p->DefaultStr);
        case TTypeKind::tkMethod:
            return Typinfo::MethodName(root, p->GetMethod(now).Code) != (then ? then->str : AnsiString());
        case TTypeKind::tkClass: {
            TObject* a = p->GetObj(now);
            const bool bNull = !then;
            const bool bComponent = then && then->cls->InheritsFrom(TComponent::StaticClass());
            // Without an entry the reference was nil. When either side is nil or a component, the
            // two are equal only if both are nil or both are set with the same name.
            if (!a || bNull || System::Is<TComponent>(a) || bComponent)
                return !a != bNull || NameOf(a) != (then ? then->str : AnsiString());
            return true;  // a collection: written as a whole, never compared
        }
        default:
            return true;
    }
}

bool TFormTextKeeper::Differs(TComponent* root, TComponent* component, const AnsiString& path) const {
    if (!FBaseline) return DiffersFromRecord(root, component, path);
    // The counterpart is found by name, so a component renamed by the edit finds none and is
    // written like a new one.
    TComponent* before = component == root ? FBaseline : FBaseline->FindComponent(component->Name());
    if (!before || before->ClassType() != component->ClassType()) return true;  // made by the edit
    TObject* now = nullptr;
    TObject* then = nullptr;
    const TPropInfo* p = Resolve(component, path, now);
    const TPropInfo* q = Resolve(before, path, then);
    // Both paths must end at the same property record, else the two values are not comparable.
    if (!p || !q || p != q) return true;
    switch (p->PropType->Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64:
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkSet:
            return p->GetOrd(now) != p->GetOrd(then);
        case TTypeKind::tkFloat:
            return p->GetFloat(now) != p->GetFloat(then);
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
            return p->GetStr(now) != p->GetStr(then);
        case TTypeKind::tkMethod:
            // Each method is named through its own root, the edited form or the baseline, and only
            // the names are compared.
            return Typinfo::MethodName(root, p->GetMethod(now).Code) !=
                   Typinfo::MethodName(FBaseline, p->GetMethod(then).Code);
        case TTypeKind::tkClass: {
            TObject* a = p->GetObj(now);
            TObject* b = p->GetObj(then);
            if (!a || !b || System::Is<TComponent>(a) || System::Is<TComponent>(b))
                return !a != !b || NameOf(a) != NameOf(b);
            return true;  // a collection: written as a whole, never compared
        }
        default:
            return true;
    }
}

std::string TFormTextKeeper::WriteText(TComponent* root) const {
    TMemoryStream text;
    {
        TMemoryStream binary;  // gone before the text is copied out: a large form is big
        {
            // The writer has a scope of its own, so it is destroyed before the stream is rewound
            // and read.
            TWriter writer(&binary);
            writer.SetPropertyFilter([&](TComponent* component, const AnsiString& path) {
                // FGiven knows the root by the name in the text, so that name is used even if the
                // root was renamed since.
                const AnsiString name = component == root ? FRootName : component->Name();
                // TextGave has to come first: Record leaves out what the text gave, so the record
                // alone would compare such a property with its default and could drop it.
                return TextGave(name, path) || Differs(root, component, path);
            });
            writer.WriteRootComponent(root);
        }
        binary.SetPosition(0);
        ObjectBinaryToText(&binary, &text);
    }
    std::string out = text.ToString();
    if (FLf) {
        // The converter ends lines with CRLF and writes control characters inside strings as #13
        // and the like, so a raw '\r' occurs only in line breaks and removing it leaves the values
        // alone.
        std::string lf;
        lf.reserve(out.size());
        for (char c : out)
            if (c != '\r') lf += c;
        out.swap(lf);
    }
    return out;
}

}  // namespace Classes
