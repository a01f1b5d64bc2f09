// Property editors of unit Dsgnintf: the base, the editors of each kind of type and the
// platform's editors of named types.
#include "Dsgnintf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"

namespace Dsgnintf {

using Sysutils::Format;
using Typinfo::TPropInfo;
using Typinfo::TTypeInfo;
using Typinfo::TTypeKind;

// ---------------------------------------------------------------------------
// TPropertyEditor
// ---------------------------------------------------------------------------

TPropertyEditor::TPropertyEditor(const IntfPtr<IFormDesigner>& designer, int propCount)
    : FDesigner(designer), FPropCount(std::max(propCount, 0)), FPropList(static_cast<std::size_t>(FPropCount)) {}

TPropertyEditor::~TPropertyEditor() = default;

void TPropertyEditor::Activate() {}

bool TPropertyEditor::AllEqual() { return FPropCount <= 1; }

bool TPropertyEditor::AutoFill() { return true; }

void TPropertyEditor::Edit() {
    // A double click on a property with a list of values steps to the next one.
    if (!GetAttributes().Contains(TPropertyAttribute::paValueList)) return;
    std::vector<AnsiString> values = ValueList();
    if (values.empty()) return;
    AnsiString current = GetValue();
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const AnsiString& v) { return Sysutils::AnsiSameText(v, current); });
    SetValue(it == values.end() || std::next(it) == values.end() ? values.front() : *std::next(it));
}

TPropertyAttributes TPropertyEditor::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paRevertable};
}

int TPropertyEditor::GetEditLimit() { return 255; }

AnsiString TPropertyEditor::GetName() {
    const TPropInfo* p = GetPropInfo();
    return p ? p->Name : AnsiString();
}

void TPropertyEditor::GetProperties(const TGetPropEditProc&) {}

AnsiString TPropertyEditor::GetValue() { return "(unknown)"; }

void TPropertyEditor::GetValues(const TGetStrProc&) {}

void TPropertyEditor::Initialize() {}

void TPropertyEditor::SetValue(const AnsiString&) {}

TPersistent* TPropertyEditor::GetComponent(int index) const {
    if (index < 0 || index >= FPropCount) Classes::ListIndexError(index);
    return FPropList[static_cast<std::size_t>(index)].Instance;
}

const TPropInfo* TPropertyEditor::GetPropInfo() const noexcept {
    return FPropList.empty() ? nullptr : FPropList.front().PropInfo;
}

const TTypeInfo* TPropertyEditor::GetPropType() const noexcept {
    const TPropInfo* p = GetPropInfo();
    return p ? p->PropType : nullptr;
}

void TPropertyEditor::SetPropEntry(int index, TPersistent* instance, const TPropInfo* propInfo) {
    if (index < 0 || index >= FPropCount) Classes::ListIndexError(index);
    FPropList[static_cast<std::size_t>(index)] = {instance, propInfo};
}

AnsiString TPropertyEditor::GetVisualValue() { return AllEqual() ? GetValue() : AnsiString(); }

std::vector<AnsiString> TPropertyEditor::ValueList() {
    std::vector<AnsiString> out;
    GetValues([&](const AnsiString& v) { out.push_back(v); });
    return out;
}

namespace {
// An entry the editor reads or writes: both its object and its property set.
const TPropInfo* Checked(TPersistent* instance, const TPropInfo* p) {
    if (!instance || !p) throw Sysutils::EInvalidOperation("The property editor has no object or property there");
    return p;
}
}  // namespace

std::int64_t TPropertyEditor::GetOrdValueAt(int index) const {
    TPersistent* obj = GetComponent(index);
    return Checked(obj, FPropList[index].PropInfo)->GetOrd(obj);
}

double TPropertyEditor::GetFloatValueAt(int index) const {
    TPersistent* obj = GetComponent(index);
    return Checked(obj, FPropList[index].PropInfo)->GetFloat(obj);
}

AnsiString TPropertyEditor::GetStrValueAt(int index) const {
    TPersistent* obj = GetComponent(index);
    return Checked(obj, FPropList[index].PropInfo)->GetStr(obj);
}

TObject* TPropertyEditor::GetObjValueAt(int index) const {
    TPersistent* obj = GetComponent(index);
    return Checked(obj, FPropList[index].PropInfo)->GetObj(obj);
}

Classes::TMethod TPropertyEditor::GetMethodValueAt(int index) const {
    TPersistent* obj = GetComponent(index);
    return Checked(obj, FPropList[index].PropInfo)->GetMethod(obj);
}

// Every entry is checked before the first is written, so a bad one changes nothing.
void TPropertyEditor::SetOrdValue(std::int64_t value) {
    for (const TInstProp& e : FPropList) Checked(e.Instance, e.PropInfo);
    for (const TInstProp& e : FPropList) e.PropInfo->SetOrd(e.Instance, value);
    Modified();
}

void TPropertyEditor::SetFloatValue(double value) {
    for (const TInstProp& e : FPropList) Checked(e.Instance, e.PropInfo);
    for (const TInstProp& e : FPropList) e.PropInfo->SetFloat(e.Instance, value);
    Modified();
}

void TPropertyEditor::SetStrValue(const AnsiString& value) {
    for (const TInstProp& e : FPropList) Checked(e.Instance, e.PropInfo);
    for (const TInstProp& e : FPropList) e.PropInfo->SetStr(e.Instance, value);
    Modified();
}

void TPropertyEditor::SetObjValue(TObject* value) {
    for (const TInstProp& e : FPropList) Checked(e.Instance, e.PropInfo);
    for (const TInstProp& e : FPropList) e.PropInfo->SetObj(e.Instance, value);
    Modified();
}

void TPropertyEditor::SetMethodValue(const Classes::TMethod& value) {
    for (const TInstProp& e : FPropList) Checked(e.Instance, e.PropInfo);
    for (const TInstProp& e : FPropList) e.PropInfo->SetMethod(e.Instance, value);
    Modified();
}

void TPropertyEditor::Modified() {
    if (FDesigner) FDesigner->Modified();
}

// ---------------------------------------------------------------------------
// Editors of each kind of type
// ---------------------------------------------------------------------------

namespace {
[[noreturn]] void InvalidValue() { throw EPropertyError("Invalid property value"); }
}  // namespace

bool TOrdinalProperty::AllEqual() {
    for (int i = 1; i < PropCount(); ++i)
        if (GetOrdValueAt(i) != GetOrdValue()) return false;
    return true;
}

int TOrdinalProperty::GetEditLimit() { return 63; }

AnsiString TIntegerProperty::GetValue() { return Sysutils::IntToStr(GetOrdValue()); }

void TIntegerProperty::SetValue(const AnsiString& value) { SetCheckedValue(Sysutils::StrToInt(Sysutils::Trim(value))); }

void TIntegerProperty::SetCheckedValue(std::int64_t value) {
    const TTypeInfo* t = GetPropType();
    if (t && (value < t->MinValue || value > t->MaxValue))
        throw EPropertyError(Format("Value must be between %d and %d", {t->MinValue, t->MaxValue}));
    SetOrdValue(value);
}

TPropertyAttributes TEnumProperty::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paValueList, TPropertyAttribute::paSortList,
            TPropertyAttribute::paRevertable};
}

AnsiString TEnumProperty::GetValue() {
    std::int64_t v = GetOrdValue();
    AnsiString name = Typinfo::GetEnumName(GetPropType(), v);
    return name.empty() ? Sysutils::IntToStr(v) : name;
}

void TEnumProperty::GetValues(const TGetStrProc& proc) {
    if (const TTypeInfo* t = GetPropType())
        for (const AnsiString& n : t->EnumNames) proc(n);
}

void TEnumProperty::SetValue(const AnsiString& value) {
    std::int64_t v = Typinfo::GetEnumValue(GetPropType(), Sysutils::Trim(value));
    if (v < 0) InvalidValue();
    SetOrdValue(v);
}

AnsiString TSetProperty::GetValue() {
    return Typinfo::SetToString(GetPropType(), static_cast<std::uint64_t>(GetOrdValue()));
}

void TSetProperty::SetValue(const AnsiString& value) {
    SetOrdValue(static_cast<std::int64_t>(Typinfo::StringToSet(GetPropType(), value)));
}

namespace {
AnsiString FloatText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

double TextFloat(const AnsiString& text) {
    AnsiString t = Sysutils::Trim(text);
    std::replace(t.begin(), t.end(), ',', '.');
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        throw Sysutils::EConvertError(Format("'%s' is not a valid floating point value", {text}));
    return v;
}
}  // namespace

bool TFloatProperty::AllEqual() {
    for (int i = 1; i < PropCount(); ++i)
        if (GetFloatValueAt(i) != GetFloatValue()) return false;
    return true;
}

AnsiString TFloatProperty::GetValue() { return FloatText(GetFloatValue()); }

void TFloatProperty::SetValue(const AnsiString& value) { SetFloatValue(TextFloat(value)); }

bool TStringProperty::AllEqual() {
    // Descendants edit properties of other kinds too (a menu's Items shows a fixed text): with
    // no string to compare, a single object is all that agrees.
    const TTypeInfo* t = GetPropType();
    if (!t || (t->Kind != TTypeKind::tkLString && t->Kind != TTypeKind::tkString && t->Kind != TTypeKind::tkWString))
        return TPropertyEditor::AllEqual();
    for (int i = 1; i < PropCount(); ++i)
        if (GetStrValueAt(i) != GetStrValue()) return false;
    return true;
}

int TStringProperty::GetEditLimit() { return 255; }

AnsiString TStringProperty::GetValue() { return GetStrValue(); }

void TStringProperty::SetValue(const AnsiString& value) { SetStrValue(value); }

TPropertyAttributes TClassProperty::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paSubProperties, TPropertyAttribute::paReadOnly};
}

void TClassProperty::GetProperties(const TGetPropEditProc& proc) {
    std::vector<TPersistent*> objects;
    for (int i = 0; i < PropCount(); ++i) {
        auto* obj = System::DynCast<TPersistent>(GetObjValueAt(i));
        if (!obj) return;  // one of the objects holds none: nothing to show beneath
        objects.push_back(obj);
    }
    GetComponentProperties(objects, {}, Designer(), proc);
}

AnsiString TClassProperty::GetValue() {
    const TTypeInfo* t = GetPropType();
    return "(" + (t ? t->Name : AnsiString("TObject")) + ")";
}

namespace {
TComponent* RootOf(const IntfPtr<IFormDesigner>& designer) { return designer ? designer->GetRoot() : nullptr; }
}  // namespace

bool TMethodProperty::AllEqual() {
    for (int i = 1; i < PropCount(); ++i)
        if (!(GetMethodValueAt(i) == GetMethodValue())) return false;
    return true;
}

TPropertyAttributes TMethodProperty::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paValueList, TPropertyAttribute::paSortList,
            TPropertyAttribute::paRevertable};
}

AnsiString TMethodProperty::GetValue() {
    Classes::TMethod m = GetMethodValue();
    if (!m.Code) return {};
    return Typinfo::MethodName(m.Data ? m.Data : RootOf(Designer()), m.Code);
}

void TMethodProperty::GetValues(const TGetStrProc& proc) {
    TComponent* root = RootOf(Designer());
    const TTypeInfo* t = GetPropType();
    if (!root || !t) return;
    for (TClass c = root->ClassType(); c; c = c->ClassParent())
        if (c->Published)
            for (const Typinfo::TMethodInfo& m : c->Published->Methods)
                if (m.Signature && t->Signature && *m.Signature == *t->Signature) proc(m.Name);
}

void TMethodProperty::SetValue(const AnsiString& value) {
    AnsiString name = Sysutils::Trim(value);
    if (name.empty()) {
        SetMethodValue({});
        return;
    }
    TComponent* root = RootOf(Designer());
    const Typinfo::TMethodInfo* m = root ? Typinfo::FindPublishedMethod(root->ClassType(), name) : nullptr;
    const TTypeInfo* t = GetPropType();
    if (!m || !t || !t->Signature || !m->Signature || *m->Signature != *t->Signature) InvalidValue();
    SetMethodValue({m->Code, root});
}

// ---------------------------------------------------------------------------
// Editors of named types
// ---------------------------------------------------------------------------

namespace {
TComponent* AsComponent(TObject* o) { return System::DynCast<TComponent>(o); }

AnsiString NameOf(const IntfPtr<IFormDesigner>& designer, TComponent* c) {
    if (!c) return {};
    return designer ? designer->GetComponentName(c) : c->Name();
}

TClass PropClass(const TTypeInfo* t) { return t && t->ClassType ? t->ClassType : TComponent::StaticClass(); }
}  // namespace

TPropertyAttributes TComponentProperty::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paValueList, TPropertyAttribute::paSortList,
            TPropertyAttribute::paRevertable};
}

int TComponentProperty::GetEditLimit() { return 127; }

AnsiString TComponentProperty::GetValue() { return NameOf(Designer(), AsComponent(GetObjValue())); }

void TComponentProperty::GetValues(const TGetStrProc& proc) {
    TComponent* root = RootOf(Designer());
    if (!root) return;
    TClass cls = PropClass(GetPropType());
    if (root->InheritsFrom(cls)) proc(NameOf(Designer(), root));
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        if (c->InheritsFrom(cls) && !c->Name().empty()) proc(NameOf(Designer(), c));
    }
}

void TComponentProperty::SetValue(const AnsiString& value) {
    AnsiString name = Sysutils::Trim(value);
    if (name.empty()) {
        SetObjValue(nullptr);
        return;
    }
    TComponent* c = Designer() ? Designer()->GetComponent(name) : nullptr;
    if (!c || !c->InheritsFrom(PropClass(GetPropType()))) InvalidValue();
    SetObjValue(c);
}

TPropertyAttributes TComponentNameProperty::GetAttributes() { return {}; }

int TComponentNameProperty::GetEditLimit() { return 63; }

TPropertyAttributes TCaptionProperty::GetAttributes() {
    return TStringProperty::GetAttributes().Include(TPropertyAttribute::paAutoUpdate);
}

TPropertyAttributes TFontNameProperty::GetAttributes() {
    return TStringProperty::GetAttributes()
        .Include(TPropertyAttribute::paValueList)
        .Include(TPropertyAttribute::paSortList);
}

void TFontNameProperty::GetValues(const TGetStrProc& proc) {
    for (const AnsiString& n : FontNames()) proc(n);
}

TPropertyAttributes TIdentIntegerProperty::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paValueList, TPropertyAttribute::paRevertable};
}

AnsiString TIdentIntegerProperty::GetValue() {
    std::int64_t v = ShownValue(GetOrdValue());
    AnsiString ident;
    return Idents().IntToIdent(v, ident) ? ident : NumberText(v);
}

void TIdentIntegerProperty::GetValues(const TGetStrProc& proc) {
    for (const Classes::TIdentMapEntry& e : Idents().Entries()) proc(e.Name);
}

void TIdentIntegerProperty::SetValue(const AnsiString& value) {
    AnsiString text = Sysutils::Trim(value);
    std::int64_t v = 0;
    if (!Idents().IdentToInt(text, v)) {
        if (text.size() > 1 && text[0] == '$') {
            auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), v, 16);
            if (ec != std::errc() || end != text.data() + text.size()) InvalidValue();
        } else if (!Sysutils::TryStrToInt(text, v)) {
            InvalidValue();
        }
    }
    SetCheckedValue(StoredValue(v));
}

AnsiString TIdentIntegerProperty::NumberText(std::int64_t value) const { return Sysutils::IntToStr(value); }

const Classes::TIdentMap& TColorProperty::Idents() const { return Graphics::ColorIdents(); }

AnsiString TColorProperty::NumberText(std::int64_t value) const {
    return "$" + Sysutils::IntToHex(static_cast<std::uint32_t>(value), 8);
}

std::int64_t TColorProperty::ShownValue(std::int64_t stored) const { return static_cast<std::uint32_t>(stored); }

std::int64_t TColorProperty::StoredValue(std::int64_t shown) const {
    const TTypeInfo* t = GetPropType();
    if (t && t->MinValue < 0 && shown > t->MaxValue && shown <= 0xFFFFFFFF)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(shown));
    return shown;
}

const Classes::TIdentMap& TCursorProperty::Idents() const { return Controls::CursorIdents(); }

const Classes::TIdentMap& TFontCharsetProperty::Idents() const { return Graphics::CharsetIdents(); }

const Classes::TIdentMap& TModalResultProperty::Idents() const { return ModalResultIdents(); }

TPropertyAttributes TTabOrderProperty::GetAttributes() { return {}; }

const Classes::TIdentMap& ModalResultIdents() {
    using namespace Forms;
    static const Classes::TIdentMap map("TModalResult", {{"mrNone", mrNone},
                                                         {"mrOk", mrOk},
                                                         {"mrCancel", mrCancel},
                                                         {"mrAbort", mrAbort},
                                                         {"mrRetry", mrRetry},
                                                         {"mrIgnore", mrIgnore},
                                                         {"mrYes", mrYes},
                                                         {"mrNo", mrNo},
                                                         {"mrAll", mrAll},
                                                         {"mrNoToAll", mrNoToAll},
                                                         {"mrYesToAll", mrYesToAll}});
    return map;
}

const std::vector<AnsiString>& FontNames() {
    static const std::vector<AnsiString> names{"Arial",         "Courier",          "Courier New", "Fixedsys",
                                               "MS Sans Serif", "MS Serif",         "Small Fonts", "Symbol",
                                               "System",        "Tahoma",           "Terminal",    "Times New Roman",
                                               "Verdana",       "Wingdings"};
    return names;
}

// ---------------------------------------------------------------------------
// Dates and times
// ---------------------------------------------------------------------------

namespace {
constexpr double kMsPerDay = 86400000.0;

// Days from 30 December 1899 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + 25569;  // 25569: 1970-01-01
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z -= 25569;
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

// The day and the milliseconds into it; the fraction of a negative value counts forwards
// from its day too (-1.25 is 29 December 1899, 06:00).
void Split(double value, std::int64_t& day, std::int64_t& ms) {
    double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    day = static_cast<std::int64_t>(whole);
    ms = std::llround(frac * kMsPerDay);
    if (ms >= 86400000) {
        ms = 0;
        day += value < 0 ? -1 : 1;
    }
}

double Combine(std::int64_t day, std::int64_t ms) {
    double frac = static_cast<double>(ms) / kMsPerDay;
    return day < 0 ? static_cast<double>(day) - frac : static_cast<double>(day) + frac;
}

AnsiString DatePart(std::int64_t day) {
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(day, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04lld", d, m, static_cast<long long>(y));
    return buf;
}

AnsiString TimePart(std::int64_t ms) {
    std::int64_t s = ms / 1000;
    char buf[64];  // room for any int64 hours, so no build warns of a cut text
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return buf;
}

[[noreturn]] void BadText(const AnsiString& text, const char* what) {
    throw Sysutils::EConvertError(Format("'%s' is not a valid %s", {text, what}));
}

// Reads up to `max` numbers separated by `sep` from the front of s; false on anything else.
bool ReadFields(std::string_view& s, char sep, int max, std::vector<int>& out) {
    out.clear();
    while (true) {
        int v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || v < 0) return false;
        out.push_back(v);
        s.remove_prefix(static_cast<std::size_t>(end - s.data()));
        if (s.empty() || s[0] != sep || static_cast<int>(out.size()) == max) return true;
        s.remove_prefix(1);
    }
}

bool ParseDate(std::string_view& s, std::int64_t& day) {
    std::vector<int> f;
    if (!ReadFields(s, '.', 3, f) || f.size() != 3) return false;
    const int d = f[0], m = f[1], y = f[2];
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) return false;
    day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    return true;
}

bool ParseTime(std::string_view& s, std::int64_t& ms) {
    std::vector<int> f;
    if (!ReadFields(s, ':', 3, f) || f.size() < 2) return false;
    const int h = f[0], n = f[1], sec = f.size() > 2 ? f[2] : 0;
    if (h > 23 || n > 59 || sec > 59) return false;
    ms = (static_cast<std::int64_t>(h) * 3600 + n * 60 + sec) * 1000;
    return true;
}
}  // namespace

AnsiString DateTimeToText(double value) {
    std::int64_t day, ms;
    Split(value, day, ms);
    return ms == 0 ? DatePart(day) : DatePart(day) + " " + TimePart(ms);
}

AnsiString DateToText(double value) {
    std::int64_t day, ms;
    Split(value, day, ms);
    return DatePart(day);
}

AnsiString TimeToText(double value) {
    std::int64_t day, ms;
    Split(value, day, ms);
    return TimePart(ms);
}

double TextToDate(const AnsiString& text) {
    AnsiString t = Sysutils::Trim(text);
    std::string_view s(t);
    std::int64_t day = 0;
    if (!ParseDate(s, day) || !s.empty()) BadText(text, "date");
    return static_cast<double>(day);
}

double TextToTime(const AnsiString& text) {
    AnsiString t = Sysutils::Trim(text);
    std::string_view s(t);
    std::int64_t ms = 0;
    if (!ParseTime(s, ms) || !s.empty()) BadText(text, "time");
    return Combine(0, ms);
}

double TextToDateTime(const AnsiString& text) {
    AnsiString t = Sysutils::Trim(text);
    std::string_view s(t);
    std::int64_t day = 0, ms = 0;
    if (!ParseDate(s, day)) BadText(text, "date and time");
    if (!s.empty()) {
        if (s[0] != ' ') BadText(text, "date and time");
        while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
        if (!ParseTime(s, ms) || !s.empty()) BadText(text, "date and time");
    }
    return Combine(day, ms);
}

bool TDateTimeProperty::AllEqual() {
    for (int i = 1; i < PropCount(); ++i)
        if (GetFloatValueAt(i) != GetFloatValue()) return false;
    return true;
}

TPropertyAttributes TDateTimeProperty::GetAttributes() {
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paRevertable};
}

int TDateTimeProperty::GetEditLimit() { return 19; }

AnsiString TDateTimeProperty::GetValue() {
    double v = GetFloatValue();
    return v == 0 ? AnsiString() : DateTimeToText(v);
}

void TDateTimeProperty::SetValue(const AnsiString& value) {
    SetFloatValue(Sysutils::Trim(value).empty() ? 0 : TextToDateTime(value));
}

AnsiString TDateProperty::GetValue() {
    double v = GetFloatValue();
    return v == 0 ? AnsiString() : DateToText(v);
}

// A date typed in keeps the time of day the value held, and a time keeps its day.
void TDateProperty::SetValue(const AnsiString& value) {
    if (Sysutils::Trim(value).empty()) return SetFloatValue(0);
    std::int64_t day, ms, oldDay;
    Split(TextToDate(value), day, ms);
    Split(GetFloatValue(), oldDay, ms);
    SetFloatValue(Combine(day, ms));
}

AnsiString TTimeProperty::GetValue() { return TimeToText(GetFloatValue()); }

void TTimeProperty::SetValue(const AnsiString& value) {
    std::int64_t day, ms, newDay;
    Split(GetFloatValue(), day, ms);
    Split(Sysutils::Trim(value).empty() ? 0 : TextToTime(value), newDay, ms);
    SetFloatValue(Combine(day, ms));
}

}  // namespace Dsgnintf
