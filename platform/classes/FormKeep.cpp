#include "FormKeep.h"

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
    TPropertyNames(TParser& parser, std::unordered_map<std::string, std::set<std::string>>& given, AnsiString& rootName)
        : P(parser), Given(given), RootName(rootName) {}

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
        std::set<std::string>& props = Given[Sysutils::UpperCase(name)];
        while (P.Token() != toEOF && !P.TokenSymbolIs("end")) {
            if (P.TokenSymbolIs("object") || P.TokenSymbolIs("inherited") || P.TokenSymbolIs("inline")) {
                Object(false);
                continue;
            }
            props.insert(Sysutils::UpperCase(P.TokenComponentIdent()));
            P.NextToken();
            P.CheckToken('=');
            P.NextToken();
            Value();
        }
        P.NextToken();
    }

private:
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
                        if (P.Token() == '[') Value();
                        while (P.Token() != toEOF && !P.TokenSymbolIs("end")) {
                            P.TokenComponentIdent();
                            P.NextToken();
                            P.CheckToken('=');
                            P.NextToken();
                            Value();
                        }
                    }
                    P.NextToken();
                }
                P.NextToken();
                return;
            case '{': {
                TMemoryStream ignored;
                P.HexToBinary(&ignored);
                return;
            }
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
                P.TokenComponentIdent();
                P.NextToken();
                return;
            default:
                P.NextToken();
                return;
        }
    }

    TParser& P;
    std::unordered_map<std::string, std::set<std::string>>& Given;
    AnsiString& RootName;
};

// The object that holds the last part of a dotted path, and that part's property.
const TPropInfo* Resolve(TObject* obj, const AnsiString& path, TObject*& holder) {
    std::size_t start = 0;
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

AnsiString NameOf(TObject* obj) {
    const auto* c = System::DynCast<TComponent>(obj);
    return c ? c->Name() : AnsiString();
}

}  // namespace

TFormTextKeeper::TFormTextKeeper(std::string_view text, TComponent* baseline) : FBaseline(baseline) {
    FLf = text.find("\r\n") == std::string_view::npos && text.find('\n') != std::string_view::npos;
    TReadOnlyMemoryStream in(text.data(), static_cast<std::int64_t>(text.size()));
    TParser parser(&in);
    TPropertyNames(parser, FGiven, FRootName).Object(true);
}

bool TFormTextKeeper::TextGave(const AnsiString& component, const AnsiString& path) const {
    auto it = FGiven.find(Sysutils::UpperCase(component));
    return it != FGiven.end() && it->second.contains(Sysutils::UpperCase(path));
}

bool TFormTextKeeper::Differs(TComponent* root, TComponent* component, const AnsiString& path) const {
    TComponent* before = component == root ? FBaseline : FBaseline->FindComponent(component->Name());
    if (!before || before->ClassType() != component->ClassType()) return true;  // made by the edit
    TObject* now = nullptr;
    TObject* then = nullptr;
    const TPropInfo* p = Resolve(component, path, now);
    const TPropInfo* q = Resolve(before, path, then);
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
            TWriter writer(&binary);
            writer.SetPropertyFilter([&](TComponent* component, const AnsiString& path) {
                const AnsiString name = component == root ? FRootName : component->Name();
                return TextGave(name, path) || Differs(root, component, path);
            });
            writer.WriteRootComponent(root);
        }
        binary.SetPosition(0);
        ObjectBinaryToText(&binary, &text);
    }
    std::string out = text.ToString();
    if (FLf) {
        std::string lf;
        lf.reserve(out.size());
        for (char c : out)
            if (c != '\r') lf += c;
        out.swap(lf);
    }
    return out;
}

}  // namespace Classes
