// Property editors of unit Dsgnintf: the base, the editors of each kind of type and the
// platform's editors of named types.
#include "Dsgnintf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ActnList.h"
#include "Controls.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"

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

// Defined here rather than in the header; the entries and the designer reference are released by
// the members' own destructors.
TPropertyEditor::~TPropertyEditor() = default;

void TPropertyEditor::Activate() {}

// Without knowing the type of the value, the base can vouch for one object at most. Editors of a
// concrete kind override this with a real comparison; one that does not will show an empty text
// for a multiple selection.
bool TPropertyEditor::AllEqual() { return FPropCount <= 1; }

bool TPropertyEditor::AutoFill() { return true; }

void TPropertyEditor::Edit() {
    // A double click on a property with a list of values steps to the next one.
    if (!GetAttributes().Contains(TPropertyAttribute::paValueList)) return;
    // The list is taken once, so the position found and the step to the next item refer to the
    // same sequence.
    std::vector<AnsiString> values = ValueList();
    if (values.empty()) return;
    AnsiString current = GetValue();
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const AnsiString& v) { return Sysutils::AnsiSameText(v, current); });
    // Wraps around and also covers a current value that is not in the list: both cases go to the
    // first item. With the values False and True, False steps to True and True back to False.
    SetValue(it == values.end() || std::next(it) == values.end() ? values.front() : *std::next(it));
}

// Attributes that hold for an editor in general; descendants start from this set and add or remove
// their own. One property that cannot be written makes the whole selection read-only.
TPropertyAttributes TPropertyEditor::GetAttributes() {
    TPropertyAttributes a{TPropertyAttribute::paMultiSelect, TPropertyAttribute::paRevertable};
    return AllWritable() ? a : a.Include(TPropertyAttribute::paReadOnly);
}

int TPropertyEditor::GetEditLimit() { return 255; }

// The first entry speaks for the whole selection; an editor with no entries has an empty name
// instead of failing.
AnsiString TPropertyEditor::GetName() {
    const TPropInfo* p = GetPropInfo();
    return p ? p->Name : AnsiString();
}

void TPropertyEditor::GetProperties(const TGetPropEditProc&) {}

// A placeholder for editors that do not override this. Its companion SetValue does nothing, so the
// text cannot find its way into a property.
AnsiString TPropertyEditor::GetValue() { return "(unknown)"; }

void TPropertyEditor::GetValues(const TGetStrProc&) {}

void TPropertyEditor::Initialize() {}

void TPropertyEditor::SetValue(const AnsiString&) {}

TPersistent* TPropertyEditor::GetComponent(int index) const {
    // The code below relies on ListIndexError to throw: the vector access that follows has no
    // check of its own.
    if (index < 0 || index >= FPropCount) Classes::ListIndexError(index);
    return FPropList[static_cast<std::size_t>(index)].Instance;
}

// Returns null when there are no entries, or when the first one has not been filled by
// SetPropEntry yet. Callers such as GetName and GetPropType test for that.
const TPropInfo* TPropertyEditor::GetPropInfo() const noexcept {
    return FPropList.empty() ? nullptr : FPropList.front().PropInfo;
}

const TPropInfo* TPropertyEditor::GetPropInfoAt(int index) const {
    if (index < 0 || index >= FPropCount) Classes::ListIndexError(index);
    return FPropList[static_cast<std::size_t>(index)].PropInfo;
}

// An entry without a property counts as writable here, so asking for attributes works on an editor
// that is only partly filled. CheckEntries is the stricter test, made before a write.
bool TPropertyEditor::AllWritable() const noexcept {
    return std::all_of(FPropList.begin(), FPropList.end(),
                       [](const TInstProp& e) { return !e.PropInfo || e.PropInfo->Writable(); });
}

const TTypeInfo* TPropertyEditor::GetPropType() const noexcept {
    const TPropInfo* p = GetPropInfo();
    return p ? p->PropType : nullptr;
}

// The constructor sizes the list to propCount and leaves the entries blank; this fills one of
// them. The editor keeps bare pointers, so object and property information must outlive it.
void TPropertyEditor::SetPropEntry(int index, TPersistent* instance, const TPropInfo* propInfo) {
    if (index < 0 || index >= FPropCount) Classes::ListIndexError(index);
    FPropList[static_cast<std::size_t>(index)] = {instance, propInfo};
}

// Objects that disagree are shown as an empty text, so that the first object's value does not pass
// for the value of all.
AnsiString TPropertyEditor::GetVisualValue() { return AllEqual() ? GetValue() : AnsiString(); }

// Turns the callback form of GetValues into a list, in the order in which the editor reports the
// values.
std::vector<AnsiString> TPropertyEditor::ValueList() {
    std::vector<AnsiString> out;
    GetValues([&](const AnsiString& v) { out.push_back(v); });
    return out;
}

namespace {
// An entry the editor reads or writes: both its object and its property set.
const TPropInfo* Checked(TPersistent* instance, const TPropInfo* p) {
    // Guards entries that were allocated by the constructor but never filled; without it the typed
    // readers would call through a null property.
    if (!instance || !p) throw Sysutils::EInvalidOperation("The property editor has no object or property there");
    return p;
}
}  // namespace

std::int64_t TPropertyEditor::GetOrdValueAt(int index) const {
    // GetComponent comes first because it also checks the index, which the direct access to
    // FPropList on the next line does not. The other typed readers depend on the same order.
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

void TPropertyEditor::CheckEntries() const {
    // Two passes: after the first, each PropInfo is known to be non-null, which the second needs
    // in order to ask whether it is writable. A missing object is therefore reported ahead of a
    // read-only property.
    for (const TInstProp& e : FPropList) Checked(e.Instance, e.PropInfo);
    for (const TInstProp& e : FPropList)
        if (!e.PropInfo->Writable()) throw EPropertyError(Format("Property %s is read-only", {e.PropInfo->Name}));
}

// Every entry is checked before the first is written, so a bad one changes nothing; the
// objects that already hold the value are not written at all, and a refusal puts back the
// objects written before it.
void TPropertyEditor::WriteEntries(const std::function<bool(const TInstProp&)>& changes,
                                   const std::function<void(const TInstProp&)>& write,
                                   const std::function<void(const TInstProp&)>& undo) {
    CheckEntries();
    // Pointers into FPropList, kept so that a failure can be undone; they stay valid as long as
    // the callbacks do not resize that list.
    std::vector<const TInstProp*> written;
    try {
        for (const TInstProp& e : FPropList)
            if (changes(e)) {
                write(e);
                // Recorded after the write has succeeded, so the object whose setter threw is not
                // among those put back.
                written.push_back(&e);
            }
    } catch (...) {
        bool restored = true;
        // Undone in reverse, so the last object written is restored first. Each undo has its own
        // try block: a setter that refuses the old value must not stop the others from being
        // restored.
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            try {
                undo(**it);
            } catch (...) {
                restored = false;  // that object keeps the new value: the designer must hear of it
            }
        }
        if (!restored) Modified();
        // Rethrows the refusal that started the undo; exceptions from the undo itself were caught
        // above and do not replace it.
        throw;
    }
    // The designer is told once for the whole selection, and not at all when each object already
    // held the value, so retyping the same value does not mark the form as changed.
    if (!written.empty()) Modified();
}

namespace {
// The values the entries hold now, in entry order, to compare with and to put back.
template <class V, class Get>
std::vector<V> OldValues(int count, Get get) {
    // Position i of the result belongs to entry i. The setters below count on this when they turn
    // the address of an entry back into an index.
    std::vector<V> old;
    old.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) old.push_back(get(i));
    return old;
}
}  // namespace

void TPropertyEditor::SetOrdValue(std::int64_t value) {
    SetOrdValueEach([value](std::int64_t) { return value; });
}

// Each object gets a value computed from its own old one. The function runs once to compare and
// again to write, so it must give the same answer for the same input and have no side effects.
void TPropertyEditor::SetOrdValueEach(const std::function<std::int64_t(std::int64_t old)>& value) {
    // Checked before the old values are read, so a read-only property is refused without calling a
    // getter. WriteEntries repeats the check for its own sake.
    CheckEntries();
    auto old = OldValues<std::int64_t>(FPropCount, [&](int i) { return GetOrdValueAt(i); });
    // Finds the old value by the distance of the entry from the start of FPropList. This works
    // because WriteEntries passes references to the list's own elements; a copied entry would give
    // a meaningless index.
    auto at = [&](const TInstProp& e) { return old[static_cast<std::size_t>(&e - FPropList.data())]; };
    WriteEntries([&](const TInstProp& e) { return value(at(e)) != at(e); },
                 [&](const TInstProp& e) { e.PropInfo->SetOrd(e.Instance, value(at(e))); },
                 [&](const TInstProp& e) { e.PropInfo->SetOrd(e.Instance, at(e)); });
}

void TPropertyEditor::SetFloatValue(double value) {
    SetFloatValueEach([value](double) { return value; });
}

void TPropertyEditor::SetFloatValueEach(const std::function<double(double old)>& value) {
    CheckEntries();
    auto old = OldValues<double>(FPropCount, [&](int i) { return GetFloatValueAt(i); });
    auto at = [&](const TInstProp& e) { return old[static_cast<std::size_t>(&e - FPropList.data())]; };
    // Compared by their bits: -0 is another value than 0, and a NaN the same as itself.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    WriteEntries([&](const TInstProp& e) { return !same(value(at(e)), at(e)); },
                 [&](const TInstProp& e) { e.PropInfo->SetFloat(e.Instance, value(at(e))); },
                 [&](const TInstProp& e) { e.PropInfo->SetFloat(e.Instance, at(e)); });
}

void TPropertyEditor::SetStrValue(const AnsiString& value) {
    CheckEntries();
    auto old = OldValues<AnsiString>(FPropCount, [&](int i) { return GetStrValueAt(i); });
    // Returns a reference into the saved list, which lives until this method ends, so comparing
    // and undoing make no extra copies of the strings.
    auto at = [&](const TInstProp& e) -> const AnsiString& {
        return old[static_cast<std::size_t>(&e - FPropList.data())];
    };
    WriteEntries([&](const TInstProp& e) { return at(e) != value; },
                 [&](const TInstProp& e) { e.PropInfo->SetStr(e.Instance, value); },
                 [&](const TInstProp& e) { e.PropInfo->SetStr(e.Instance, at(e)); });
}

void TPropertyEditor::SetObjValue(TObject* value) {
    CheckEntries();
    // Saves the bare pointers. Undo hands the old pointer back to the setter, so it can work only
    // while that object still exists.
    auto old = OldValues<TObject*>(FPropCount, [&](int i) { return GetObjValueAt(i); });
    auto at = [&](const TInstProp& e) { return old[static_cast<std::size_t>(&e - FPropList.data())]; };
    WriteEntries([&](const TInstProp& e) { return at(e) != value; },
                 [&](const TInstProp& e) { e.PropInfo->SetObj(e.Instance, value); },
                 [&](const TInstProp& e) { e.PropInfo->SetObj(e.Instance, at(e)); });
}

void TPropertyEditor::SetMethodValue(const Classes::TMethod& value) {
    CheckEntries();
    auto old = OldValues<Classes::TMethod>(FPropCount, [&](int i) { return GetMethodValueAt(i); });
    auto at = [&](const TInstProp& e) -> const Classes::TMethod& {
        return old[static_cast<std::size_t>(&e - FPropList.data())];
    };
    // Code and data are compared together through TMethod's own operator, so the same handler
    // bound to another object counts as a change.
    WriteEntries([&](const TInstProp& e) { return !(at(e) == value); },
                 [&](const TInstProp& e) { e.PropInfo->SetMethod(e.Instance, value); },
                 [&](const TInstProp& e) { e.PropInfo->SetMethod(e.Instance, at(e)); });
}

void TPropertyEditor::Modified() {
    // An editor may be made without a designer; values can still be written then, with nobody to
    // notify.
    if (FDesigner) FDesigner->Modified();
}

// ---------------------------------------------------------------------------
// Editors of each kind of type
// ---------------------------------------------------------------------------

namespace {
// A refusal that names what was typed and what it is not.
[[noreturn]] void NotAValueOf(const AnsiString& text, const AnsiString& typeName) {
    // Throwing, and marked as not returning, so callers can go on to use their parsed value
    // without an else branch.
    throw EPropertyError(Format("'%s' is not a value of %s", {text, typeName}));
}

[[noreturn]] void OutOfRange(const TTypeInfo* t) {
    throw EPropertyError(Format("Value must be between %d and %d", {t->MinValue, t->MaxValue}));
}
}  // namespace

bool TOrdinalProperty::AllEqual() {
    // Starts at 1: the first object is what the rest are measured against, and a single object
    // agrees without being read.
    for (int i = 1; i < PropCount(); ++i)
        if (GetOrdValueAt(i) != GetOrdValue()) return false;
    return true;
}

int TOrdinalProperty::GetEditLimit() { return 63; }

AnsiString TIntegerProperty::GetValue() { return Sysutils::IntToStr(GetOrdValue()); }

void TIntegerProperty::SetValue(const AnsiString& value) { SetCheckedValue(Sysutils::StrToInt(Sysutils::Trim(value))); }

void TIntegerProperty::SetCheckedValue(std::int64_t value) {
    const TTypeInfo* t = GetPropType();
    // Both limits are allowed: for a type from 0 to 255, the values 0 and 255 pass while -1 and
    // 256 are refused. The value is still 64 bits wide here, so it cannot have been cut down to
    // fit before the check. Without type information there is no check.
    if (t && (value < t->MinValue || value > t->MaxValue)) OutOfRange(t);
    SetOrdValue(value);
}

TPropertyAttributes TEnumProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes()
        .Include(TPropertyAttribute::paValueList)
        .Include(TPropertyAttribute::paSortList);
}

AnsiString TEnumProperty::GetValue() {
    std::int64_t v = GetOrdValue();
    AnsiString name = Typinfo::GetEnumName(GetPropType(), v);
    // A value outside the enumeration has no name and is shown as its number, so the user sees
    // what the property really holds.
    return name.empty() ? Sysutils::IntToStr(v) : name;
}

void TEnumProperty::GetValues(const TGetStrProc& proc) {
    if (const TTypeInfo* t = GetPropType())
        for (const AnsiString& n : t->EnumNames) proc(n);
}

void TEnumProperty::SetValue(const AnsiString& value) {
    const AnsiString text = Sysutils::Trim(value);
    std::int64_t v = Typinfo::GetEnumValue(GetPropType(), text);
    // A negative result means that the name was not found. The message has to cope with a missing
    // type, hence the fallback text.
    if (v < 0) NotAValueOf(text, GetPropType() ? GetPropType()->Name : AnsiString("the enumeration"));
    SetOrdValue(v);
}

TPropertyAttributes TSetProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes().Include(TPropertyAttribute::paSubProperties);
}

// Makes one child editor per element, each showing a Boolean and covering the same objects as this
// editor.
void TSetProperty::GetProperties(const TGetPropEditProc& proc) {
    const TTypeInfo* t = GetPropType();
    if (!t || !t->CompType) return;
    // The smaller bound wins: an element type with 10 names under a set of 8 bits yields 8
    // children, because the last two have no bit to live in.
    const int count = std::min(static_cast<int>(t->CompType->EnumNames.size()), t->SetBits);
    for (int i = 0; i < count; ++i) {
        auto element = std::make_unique<TSetElementProperty>(*this, i);
        // Initialised before it is handed over, because the move passes ownership to the callback
        // and this pointer is empty afterwards.
        element->Initialize();
        proc(std::move(element));
    }
}

AnsiString TSetProperty::GetValue() {
    // The ordinal is read as a pattern of bits, so a set whose top bit is used must not be treated
    // as a negative number.
    return Typinfo::SetToString(GetPropType(), static_cast<std::uint64_t>(GetOrdValue()));
}

void TSetProperty::SetValue(const AnsiString& value) {
    SetOrdValue(static_cast<std::int64_t>(Typinfo::StringToSet(GetPropType(), value)));
}

TSetElementProperty::TSetElementProperty(TPropertyEditor& parent, int element)
    : TPropertyEditor(parent.Designer(), parent.PropCount()), FElement(element) {
    // Copies the parent's entries, so the child reads and writes the set property directly and
    // does not need the parent after construction. Its GetPropInfo therefore still describes the
    // set, not a Boolean.
    for (int i = 0; i < parent.PropCount(); ++i) SetPropEntry(i, parent.GetComponent(i), parent.GetPropInfoAt(i));
}

// Element n is bit n of the set: with the value 5, which is binary 101, elements 0 and 2 are in
// and element 1 is not.
bool TSetElementProperty::HasElement(int index) const {
    return (static_cast<std::uint64_t>(GetOrdValueAt(index)) >> FElement) & 1u;
}

// Compares this element's bit alone: sets of 5 and 7 agree on element 0 and differ on element 1,
// although the set values as a whole are unequal.
bool TSetElementProperty::AllEqual() {
    for (int i = 1; i < PropCount(); ++i)
        if (HasElement(i) != HasElement(0)) return false;
    return true;
}

TPropertyAttributes TSetElementProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes()
        .Include(TPropertyAttribute::paValueList)
        .Include(TPropertyAttribute::paSortList)
        .Exclude(TPropertyAttribute::paRevertable);
}

// The child is named after its element. The inherited name would be that of the set property, the
// same for all the children.
AnsiString TSetElementProperty::GetName() {
    const TTypeInfo* t = GetPropType();
    return t && t->CompType ? Typinfo::GetEnumName(t->CompType, FElement) : AnsiString();
}

AnsiString TSetElementProperty::GetValue() {
    return Typinfo::GetEnumName(Typinfo::TypeInfo<bool>(), HasElement(0) ? 1 : 0);
}

void TSetElementProperty::GetValues(const TGetStrProc& proc) {
    for (const AnsiString& n : Typinfo::TypeInfo<bool>()->EnumNames) proc(n);
}

void TSetElementProperty::SetValue(const AnsiString& value) {
    const AnsiString text = Sysutils::Trim(value);
    const std::int64_t on = Typinfo::GetEnumValue(Typinfo::TypeInfo<bool>(), text);
    if (on < 0) NotAValueOf(text, "Boolean");
    const std::uint64_t bit = std::uint64_t{1} << FElement;
    // Changes one bit per object and leaves the others as each object had them. Switching element
    // 1 on turns 5 into 7 and 8 into 10; switching element 0 off turns 5 into 4 and leaves 8
    // alone, so that object is not written. Writing one common value would make all the sets
    // alike.
    SetOrdValueEach([&](std::int64_t old) {
        const auto bits = static_cast<std::uint64_t>(old);
        return static_cast<std::int64_t>(on ? bits | bit : bits & ~bit);
    });
}

AnsiString TCharProperty::GetValue() {
    const std::int64_t v = GetOrdValue();
    // Characters 33 to 126 are shown as themselves and the rest as # and the code: 65 shows as A,
    // a space as #32, and 200 as #200. A bare space would look like an empty field.
    if (v > ' ' && v < 127) return AnsiString(1, static_cast<char>(v));
    return "#" + Sysutils::IntToStr(v);
}

void TCharProperty::SetValue(const AnsiString& value) {
    // An empty text skips both branches below and stands for character 0.
    std::int64_t v = 0;
    if (value.size() == 1) {
        // This comes before any trimming, so a lone space is kept and a lone # means the character
        // itself. The unsigned cast keeps bytes above 127 from turning negative.
        v = static_cast<unsigned char>(value[0]);  // any one character, a space too
    } else if (!value.empty()) {
        const AnsiString text = Sysutils::Trim(value);
        bool read = false;
        // The hexadecimal form has to be tested before the decimal one, which also begins with #.
        // Both #$41 and #65 give 65.
        if (text.size() > 2 && text[0] == '#' && text[1] == '$') {
            auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
            // The number must reach to the end of the text, so #65x is refused instead of being
            // read as 65.
            read = ec == std::errc() && end == text.data() + text.size();
        } else if (text.size() > 1 && text[0] == '#') {
            auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), v);
            read = ec == std::errc() && end == text.data() + text.size();
        } else if (text.size() == 1) {
            // One character with spaces around it, which the untrimmed test above let through.
            v = static_cast<unsigned char>(text[0]);
            read = true;
        }
        if (!read) throw EPropertyError(Format("'%s' is not a character: type one, or # and its code", {value}));
    }
    const TTypeInfo* t = GetPropType();
    if (t && (v < t->MinValue || v > t->MaxValue)) OutOfRange(t);
    SetOrdValue(v);
}

namespace {
bool IsSingle(const TTypeInfo* t) { return t && t->FloatType == Typinfo::TFloatType::ftSingle; }

// The shortest text that reads back as the same value, at the precision the property holds.
AnsiString FloatText(double v, bool single) {
    char buf[64];
    // A Single widened to double carries extra digits: 0.1 would show as 0.10000000149011612.
    // Narrowing it first gives back 0.1.
    auto [end, ec] = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                            : std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return {};
    return AnsiString(buf, end);
}

double TextFloat(const AnsiString& text) {
    AnsiString t = Sysutils::Trim(text);
    // A comma is taken as the decimal point, so 1,5 reads as 1.5. Commas do not separate
    // thousands: 1,234.5 becomes 1.234.5 and is refused, since parsing stops at the second point.
    std::replace(t.begin(), t.end(), ',', '.');
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Refuses an empty text, trailing characters, and numbers too large for a double. The test for
    // finite values is needed as well, because from_chars accepts words such as inf and nan.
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

AnsiString TFloatProperty::GetValue() { return FloatText(GetFloatValue(), IsSingle(GetPropType())); }

void TFloatProperty::SetValue(const AnsiString& value) {
    double v = TextFloat(value);
    if (IsSingle(GetPropType())) {
        // A Single holds a value of its own precision, and none beyond its largest.
        constexpr double max = std::numeric_limits<float>::max();
        // Tested before the conversion, since a double beyond the range of float must not be cast
        // to it.
        if (std::fabs(v) > max)
            throw EPropertyError(
                Format("Value must be between %s and %s", {FloatText(-max, true), FloatText(max, true)}));
        // Rounded to what the property can hold, so that the comparison with the old value is made
        // at the same precision. Otherwise 0.1 typed over a stored 0.1 would look like a change.
        v = static_cast<float>(v);
    }
    SetFloatValue(v);
}

bool TStringProperty::AllEqual() {
    // Descendants edit properties of other kinds too (a menu's Items shows a fixed text): with
    // no string to compare, a single object is all that agrees.
    const TTypeInfo* t = GetPropType();
    // The test of the kind comes first because GetStrValueAt asks the property for a string, which
    // a property of another kind does not have.
    if (!t || (t->Kind != TTypeKind::tkLString && t->Kind != TTypeKind::tkString && t->Kind != TTypeKind::tkWString))
        return TPropertyEditor::AllEqual();
    for (int i = 1; i < PropCount(); ++i)
        if (GetStrValueAt(i) != GetStrValue()) return false;
    return true;
}

int TStringProperty::GetEditLimit() { return 255; }

AnsiString TStringProperty::GetValue() { return GetStrValue(); }

void TStringProperty::SetValue(const AnsiString& value) { SetStrValue(value); }

// The text shown is the name of the declared type, the same whichever objects the properties hold,
// so there is no difference to hide.
bool TClassProperty::AllEqual() { return true; }

TPropertyAttributes TClassProperty::GetAttributes() {
    // Built afresh instead of from the base set, because the text is read-only even when the
    // property can be written; editing takes place in the sub-properties.
    return {TPropertyAttribute::paMultiSelect, TPropertyAttribute::paSubProperties, TPropertyAttribute::paReadOnly};
}

void TClassProperty::GetProperties(const TGetPropEditProc& proc) {
    std::vector<TPersistent*> objects;
    for (int i = 0; i < PropCount(); ++i) {
        auto* obj = System::DynCast<TPersistent>(GetObjValueAt(i));
        if (!obj) return;  // one of the objects holds none: nothing to show beneath
        objects.push_back(obj);
    }
    // The gathered objects stand in for the selection one level down, in the same order as the
    // entries that hold them. The designer is passed along so that edits made there are reported
    // too.
    GetComponentProperties(objects, {}, Designer(), proc);
}

AnsiString TClassProperty::GetValue() {
    const TTypeInfo* t = GetPropType();
    return "(" + (t ? t->Name : AnsiString("TObject")) + ")";
}

namespace {
// Null both without a designer and with one that has no root, so callers have a single case to
// test.
TComponent* RootOf(const IntfPtr<IFormDesigner>& designer) { return designer ? designer->GetRoot() : nullptr; }

// Compares what the signatures contain, not the pointers to them, so two event types declared
// separately but alike accept the same handlers. A missing signature on either side counts as no
// match.
bool SameSignature(const Typinfo::TMethodInfo& m, const TTypeInfo* event) {
    return event && event->Signature && m.Signature && *m.Signature == *event->Signature;
}
}  // namespace

bool TMethodProperty::AllEqual() {
    for (int i = 1; i < PropCount(); ++i)
        if (!(GetMethodValueAt(i) == GetMethodValue())) return false;
    return true;
}

// Builds the name from the first object and the event: OnClick of Button1 gives Button1Click. If
// that is taken, Button1Click1 is tried, then Button1Click2, and so on. Returns an empty name when
// there is no root, no component, or no component name to build on.
AnsiString TMethodProperty::NewMethodName() {
    TComponent* root = RootOf(Designer());
    auto* component = System::DynCast<TComponent>(GetComponent(0));
    if (!root || !component) return {};
    const AnsiString owner = Designer()->GetComponentName(component);
    if (owner.empty()) return {};
    AnsiString event = GetName();
    // Longer than two letters, so that an event named just On keeps its name instead of leaving
    // nothing.
    if (event.size() > 2 && Sysutils::SameText(event.substr(0, 2), "On")) event.erase(0, 2);
    const AnsiString base = owner + event;
    auto taken = [&](const AnsiString& name) {
        // Two places are asked: the methods published by the root's class, and those the designer
        // knows of. A name found in either must not be given out again.
        return Typinfo::FindPublishedMethod(root->ClassType(), name) != nullptr || Designer()->MethodExists(name);
    };
    if (!taken(base)) return base;
    for (int n = 1;; ++n)
        if (AnsiString name = base + Sysutils::IntToStr(n); !taken(name)) return name;
}

void TMethodProperty::Edit() {
    // A handler is made only for events that are all empty; a bound one has nowhere to be shown.
    if (!AllEqual() || GetMethodValue().Code || !Designer() || !AllWritable()) return;
    const AnsiString name = NewMethodName();
    if (name.empty()) return;
    Classes::TMethod made = Designer()->CreateMethod(name, GetPropType());
    // The designer may decline by returning no code; the events then stay empty.
    if (made.Code) SetMethodValue(made);
}

TPropertyAttributes TMethodProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes()
        .Include(TPropertyAttribute::paValueList)
        .Include(TPropertyAttribute::paSortList);
}

AnsiString TMethodProperty::GetValue() {
    Classes::TMethod m = GetMethodValue();
    if (!m.Code) return {};
    // The name is looked up through the object the handler is bound to. Where no object is
    // recorded, the designed root is used in its place.
    return Typinfo::MethodName(m.Data ? m.Data : RootOf(Designer()), m.Code);
}

void TMethodProperty::GetValues(const TGetStrProc& proc) {
    TComponent* root = RootOf(Designer());
    const TTypeInfo* t = GetPropType();
    if (!root || !t) return;
    // Walks from the root's class up through its ancestors, so inherited handlers are offered as
    // well, those of the nearest class first.
    for (TClass c = root->ClassType(); c; c = c->ClassParent())
        if (const Typinfo::TPublishedTable* published = Typinfo::PublishedOf(c))
            for (const Typinfo::TMethodInfo& m : published->Methods)
                if (SameSignature(m, t)) proc(m.Name);
}

void TMethodProperty::SetValue(const AnsiString& value) {
    const AnsiString name = Sysutils::Trim(value);
    if (name.empty()) {
        // An empty text unbinds the event in all the selected objects.
        SetMethodValue({});
        return;
    }
    if (!Sysutils::IsValidIdent(name)) throw EPropertyError(Format("'%s' is not a valid method name", {name}));
    CheckEntries();  // a read-only event says so before the designer is asked for a handler
    TComponent* root = RootOf(Designer());
    if (!root) throw EPropertyError(Format("Method %s not found: there is no designed root", {name}));
    const TTypeInfo* t = GetPropType();
    // An existing method is preferred. It must fit the event, because calling it through another
    // signature would pass the wrong arguments; a misfit is an error and does not lead to a new
    // handler.
    if (const Typinfo::TMethodInfo* m = Typinfo::FindPublishedMethod(root->ClassType(), name)) {
        if (!SameSignature(*m, t))
            throw EPropertyError(Format("Method %s does not fit the event %s", {m->Name, GetName()}));
        // Bound to the root, because the method was found in the root's class and expects an
        // instance of it.
        SetMethodValue({m->Code, root});
        return;
    }
    // A new name: the designer may add the handler.
    Classes::TMethod made = Designer()->CreateMethod(name, t);
    if (!made.Code) throw EPropertyError(Format("Method %s not found in %s", {name, root->ClassName()}));
    SetMethodValue(made);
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

// Without a declared class, any component is acceptable, so TComponent serves as the filter.
TClass PropClass(const TTypeInfo* t) { return t && t->ClassType ? t->ClassType : TComponent::StaticClass(); }
}  // namespace

bool TComponentProperty::AllEqual() {
    // Compares the object pointers, not the names, so two different components that show the same
    // name still count as different.
    for (int i = 1; i < PropCount(); ++i)
        if (GetObjValueAt(i) != GetObjValue()) return false;
    return true;
}

TPropertyAttributes TComponentProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes()
        .Include(TPropertyAttribute::paValueList)
        .Include(TPropertyAttribute::paSortList);
}

int TComponentProperty::GetEditLimit() { return 127; }

AnsiString TComponentProperty::GetValue() { return NameOf(Designer(), AsComponent(GetObjValue())); }

void TComponentProperty::GetValues(const TGetStrProc& proc) {
    TComponent* root = RootOf(Designer());
    if (!root) return;
    TClass cls = PropClass(GetPropType());
    auto offered = [&](TComponent* c) {
        // Offers what fits the declared class, so the list does not propose a component that
        // SetValue would refuse for its type.
        if (!c->InheritsFrom(cls)) return false;
        for (int i = 0; i < PropCount(); ++i)
            if (GetComponent(i) == c) return false;  // no object refers to itself
        return true;
    };
    // The root is handled apart from the loop, which runs over the components it owns and so does
    // not reach the root itself.
    if (offered(root)) proc(NameOf(Designer(), root));
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        // A component without a name is left out: the text is what SetValue later looks up, and an
        // empty one there means no component.
        if (!c->Name().empty() && offered(c)) proc(NameOf(Designer(), c));
    }
}

void TComponentProperty::SetValue(const AnsiString& value) {
    AnsiString name = Sysutils::Trim(value);
    if (name.empty()) {
        SetObjValue(nullptr);
        return;
    }
    // Looked up through the designer, so without one a non-empty name ends in the error below,
    // while clearing the reference still works.
    TComponent* c = Designer() ? Designer()->GetComponent(name) : nullptr;
    if (!c) throw EPropertyError(Format("There is no component named '%s'", {name}));
    TClass cls = PropClass(GetPropType());
    if (!c->InheritsFrom(cls)) throw EPropertyError(Format("'%s' is not a %s", {name, cls->ClassName()}));
    SetObjValue(c);
}

TPropertyAttributes TComponentNameProperty::GetAttributes() {
    // Leaves out the multi-select attribute, since one name cannot be given to several components.
    return AllWritable() ? TPropertyAttributes{} : TPropertyAttributes{TPropertyAttribute::paReadOnly};
}

int TComponentNameProperty::GetEditLimit() { return 63; }

void TComponentNameProperty::SetValue(const AnsiString& value) {
    const AnsiString name = Sysutils::Trim(value);
    if (name.empty()) throw EPropertyError("A component must have a name");
    auto* component = System::DynCast<TComponent>(GetComponent(0));
    if (component && Designer() && name != component->Name())
        Designer()->ValidateRename(component, component->Name(), name);
    SetStrValue(name);
}

TPropertyAttributes TCaptionProperty::GetAttributes() {
    return TStringProperty::GetAttributes().Include(TPropertyAttribute::paAutoUpdate);
}

TPropertyAttributes TFontNameProperty::GetAttributes() {
    return TStringProperty::GetAttributes()
        .Include(TPropertyAttribute::paValueList)
        .Include(TPropertyAttribute::paSortList);
}

void TFontNameProperty::GetValues(const TGetStrProc& proc) {
    // The names come from a fixed list, not from the fonts installed on the machine.
    for (const AnsiString& n : FontNames()) proc(n);
}

TPropertyAttributes TIdentIntegerProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes().Include(TPropertyAttribute::paValueList);
}

// Shows the identifier where the map has one for the value and falls back to NumberText.
// ShownValue comes first, so a descendant can look up and print another form of the number than
// the one stored.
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
    // Tried in order: an identifier, then $ with hexadecimal digits, then a decimal number. $1F
    // gives 31; $1G is refused, since the digits must reach the end of the text.
    if (!Idents().IdentToInt(text, v)) {
        if (text.size() > 1 && text[0] == '$') {
            auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), v, 16);
            if (ec != std::errc() || end != text.data() + text.size()) NotAValueOf(text, Idents().TypeName());
        } else if (!Sysutils::TryStrToInt(text, v)) {
            NotAValueOf(text, Idents().TypeName());
        }
    }
    // Converted back to the stored form before the range check, because the limits of the type
    // apply to what is stored.
    SetCheckedValue(StoredValue(v));
}

AnsiString TIdentIntegerProperty::NumberText(std::int64_t value) const { return Sysutils::IntToStr(value); }

const Classes::TIdentMap& TColorProperty::Idents() const { return Graphics::ColorIdents(); }

AnsiString TColorProperty::NumberText(std::int64_t value) const {
    // Padded to eight digits, so 255 shows as $000000FF, a form that SetValue reads back.
    return "$" + Sysutils::IntToHex(static_cast<std::uint32_t>(value), 8);
}

// Drops the sign by keeping the low 32 bits: a stored -1 becomes 4294967295 and prints as
// $FFFFFFFF.
std::int64_t TColorProperty::ShownValue(std::int64_t stored) const { return static_cast<std::uint32_t>(stored); }

std::int64_t TColorProperty::StoredValue(std::int64_t shown) const {
    const TTypeInfo* t = GetPropType();
    // The reverse of ShownValue, for types whose range includes negative numbers. $FF000005 is
    // read as 4278190085, above the largest signed 32-bit value, and is stored as -16777211.
    // Without this step the range check would refuse it. Values beyond 32 bits pass through
    // unchanged and meet that check.
    if (t && t->MinValue < 0 && shown > t->MaxValue && shown <= 0xFFFFFFFF)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(shown));
    return shown;
}

const Classes::TIdentMap& TCursorProperty::Idents() const { return Controls::CursorIdents(); }

const Classes::TIdentMap& TFontCharsetProperty::Idents() const { return Graphics::CharsetIdents(); }

const Classes::TIdentMap& TModalResultProperty::Idents() const { return ModalResultIdents(); }

namespace {
// The place a control has in its parent's tab list; -1 without a parent.
int TabPlace(TPersistent* obj) {
    auto* control = System::DynCast<Controls::TWinControl>(obj);
    // Covers objects that are no window controls as well as controls without a parent; the callers
    // then use the stored number.
    if (!control || !control->Parent()) return -1;
    const std::vector<Controls::TWinControl*> list = control->Parent()->TabList();
    auto it = std::find(list.begin(), list.end(), control);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}
}  // namespace

TPropertyAttributes TTabOrderProperty::GetAttributes() {
    return AllWritable() ? TPropertyAttributes{} : TPropertyAttributes{TPropertyAttribute::paReadOnly};
}

AnsiString TTabOrderProperty::GetValue() {
    const int place = TabPlace(GetComponent(0));
    // The real place in the parent's list takes precedence over the stored number, which is shown
    // when the control has no place there.
    return place >= 0 ? Sysutils::IntToStr(place) : TIntegerProperty::GetValue();
}

void TTabOrderProperty::SetValue(const AnsiString& value) {
    const std::int64_t v = Sysutils::StrToInt(Sysutils::Trim(value));
    const int place = TabPlace(GetComponent(0));
    // Compares with the place that GetValue shows, not with the stored number, so confirming the
    // text on display writes nothing.
    if (place >= 0 && v == place) return;  // where it is already: the siblings keep theirs
    SetCheckedValue(v);
}

TPropertyAttributes TShortCutProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes().Include(TPropertyAttribute::paValueList);
}

AnsiString TShortCutProperty::GetValue() {
    const std::int64_t v = GetOrdValue();
    if (v == 0) return "(None)";
    AnsiString text = Menus::ShortCutToText(static_cast<Actnlist::TShortCut>(v));
    // A code that has no key text is shown as a number, which SetValue accepts in turn.
    return text.empty() ? Sysutils::IntToStr(v) : text;
}

void TShortCutProperty::GetValues(const TGetStrProc& proc) {
    proc("(None)");
    for (std::uint16_t s : CommonShortCuts()) proc(Menus::ShortCutToText(s));
}

void TShortCutProperty::SetValue(const AnsiString& value) {
    const AnsiString text = Sysutils::Trim(value);
    std::int64_t v = 0;
    if (!text.empty() && !Sysutils::SameText(text, "(None)")) {
        // Zero is what marks a text that names no shortcut, so it is then tried as a plain number.
        // A typed 0 passes this way and means no shortcut, like an empty text or (None).
        v = Menus::TextToShortCut(text);
        if (v == 0 && !Sysutils::TryStrToInt(text, v)) NotAValueOf(text, "TShortCut");
    }
    const TTypeInfo* t = GetPropType();
    // Needed because a typed number can be larger than the property can hold, and it would
    // otherwise reach the setter unchecked.
    if (t && (v < t->MinValue || v > t->MaxValue)) OutOfRange(t);
    SetOrdValue(v);
}

const std::vector<std::uint16_t>& CommonShortCuts() {
    // Built on the first call and kept from then on, so the reference returned stays valid and
    // later calls cost nothing.
    static const std::vector<std::uint16_t> list = [] {
        using Actnlist::scAlt;
        using Actnlist::scCtrl;
        using Actnlist::scShift;
        constexpr std::uint16_t vkBack = 0x08, vkInsert = 0x2D, vkDelete = 0x2E, vkF1 = 0x70;
        std::vector<std::uint16_t> l;
        // The virtual key codes of the letters equal their capital letters in ASCII, so the
        // character serves as the code.
        for (std::uint16_t k = 'A'; k <= 'Z'; ++k) l.push_back(scCtrl | k);
        for (std::uint16_t k = 'A'; k <= 'Z'; ++k) l.push_back(scCtrl | scAlt | k);
        // Twelve function keys under four combinations of modifiers, the first being none: 48
        // entries, F1 to F12 plain, then with Ctrl, with Shift, and with both.
        for (std::uint16_t mods : {std::uint16_t{0}, scCtrl, scShift, std::uint16_t(scShift | scCtrl)})
            for (std::uint16_t k = vkF1; k < vkF1 + 12; ++k) l.push_back(mods | k);
        for (std::uint16_t mods : {std::uint16_t{0}, scShift, scCtrl}) l.push_back(mods | vkInsert);
        for (std::uint16_t mods : {std::uint16_t{0}, scShift, scCtrl}) l.push_back(mods | vkDelete);
        l.push_back(scAlt | vkBack);
        l.push_back(scShift | scAlt | vkBack);
        return l;
    }();
    return list;
}

const Classes::TIdentMap& ModalResultIdents() {
    using namespace Forms;
    // These names serve both directions: GetValue turns a number into its name and SetValue reads
    // it back. A result that is not listed can still be entered as a number.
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

using Sysutils::CombineDateTime;
using Sysutils::SplitDateTime;

bool TDateTimeProperty::AllEqual() {
    for (int i = 1; i < PropCount(); ++i)
        if (GetFloatValueAt(i) != GetFloatValue()) return false;
    return true;
}

TPropertyAttributes TDateTimeProperty::GetAttributes() { return TPropertyEditor::GetAttributes(); }

int TDateTimeProperty::GetEditLimit() { return 23; }

namespace {
// Zero stands for no date and shows as an empty text; SetValue turns an empty text back into 0, so
// the two agree.
AnsiString ShownDateTime(double v) { return v == 0 ? AnsiString() : DateTimeToText(v); }
AnsiString ShownDate(double v) { return v == 0 ? AnsiString() : DateToText(v); }

// The value typed, or the object's own where that shows as the same text: a text holds
// whole milliseconds, the value may hold more.
double Keeping(double old, double typed, AnsiString (*shown)(double)) {
    // Without this, confirming the text on display would round the value to whole milliseconds and
    // count as a change. When the old value is returned, its bits match and the object is not
    // written.
    return shown(old) == shown(typed) ? old : typed;
}
}  // namespace

AnsiString TDateTimeProperty::GetValue() { return ShownDateTime(GetFloatValue()); }

void TDateTimeProperty::SetValue(const AnsiString& value) {
    // Parsed once, before any object is touched, so an unreadable text changes nothing.
    const double typed = Sysutils::Trim(value).empty() ? 0 : TextToDateTime(value);
    SetFloatValueEach([&](double old) { return Keeping(old, typed, &ShownDateTime); });
}

AnsiString TDateProperty::GetValue() { return ShownDate(GetFloatValue()); }

// A date typed in keeps the time of day each value held, and a time keeps its day.
void TDateProperty::SetValue(const AnsiString& value) {
    const bool empty = Sysutils::Trim(value).empty();
    std::int64_t day = 0, ms;
    if (!empty) SplitDateTime(TextToDate(value), day, ms);
    SetFloatValueEach([&](double old) {
        // Clearing the date clears the whole value, time of day included, because 0 is what shows
        // as empty.
        if (empty) return 0.0;
        std::int64_t oldDay, oldMs;
        SplitDateTime(old, oldDay, oldMs);
        // With 18:30 held on one day, typing another date gives that date at 18:30. Where the date
        // is the same as before, the old value returns untouched, with any fraction below a
        // millisecond.
        return Keeping(old, CombineDateTime(day, oldMs), &ShownDate);
    });
}

AnsiString TTimeProperty::GetValue() { return TimeToText(GetFloatValue()); }

void TTimeProperty::SetValue(const AnsiString& value) {
    std::int64_t newDay, ms;
    // The day that comes with the typed time is split off and ignored. An empty text counts as 0,
    // which sets the time to midnight and keeps the day, unlike in the date editor.
    SplitDateTime(Sysutils::Trim(value).empty() ? 0 : TextToTime(value), newDay, ms);
    SetFloatValueEach([&](double old) {
        std::int64_t day, oldMs;
        SplitDateTime(old, day, oldMs);
        // Each object combines its own day with the common time, so a selection spread over
        // several days stays spread.
        return Keeping(old, CombineDateTime(day, ms), &TimeToText);
    });
}

}  // namespace Dsgnintf
