/*
 * Keeps the runtime type records and the tables of published properties and methods, and finds,
 * reads and converts through them. Records are made on first use and then shared, so they can be
 * compared by address; named types point to their base through BaseType. Attach enters a class's
 * table in a paged array indexed by the number of its class record, PublishedOf reads it back
 * without a lock, and the lookups walk from a class up through its ancestors. One mutex covers the
 * making of pages and of set, class and method records. The remaining functions turn enumerations
 * and sets into text and back, and tell whether a property value is the default or is to be
 * stored.
 */
#include "TypInfo.h"

#include <atomic>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>

#include "SysUtils.h"

namespace Typinfo {

using Sysutils::Format;

// Boolean is known by the address of its one record, so a named type derived from it does not
// count as Boolean here.
bool TTypeInfo::IsBoolean() const noexcept { return this == detail::BooleanTypeInfo(); }

// Counts the steps up the BaseType chain: 0 for the same record, 1 from TDate to TDateTime, -1
// when the ancestor is null or not on the chain.
int TTypeInfo::DistanceTo(const TTypeInfo* ancestor) const noexcept {
    if (!ancestor) return -1;
    int d = 0;
    for (const TTypeInfo* t = this; t; t = t->BaseType, ++d)
        if (t == ancestor) return d;
    // Records of one class may be made in several modules: classes compare by class.
    if (Kind == TTypeKind::tkClass && ancestor->Kind == TTypeKind::tkClass && ClassType && ancestor->ClassType) {
        // The first walk has already advanced d, so counting starts again for the walk over parent
        // classes.
        d = 0;
        for (TClass c = ClassType; c; c = c->ClassParent(), ++d)
            if (c == ancestor->ClassType) return d;
    }
    return -1;
}

// Copies the base's kind, range and names, then changes only the name and the link. The base must
// outlive the result, which points to it.
TTypeInfo MakeNamedTypeInfo(const char* name, const TTypeInfo* base) {
    TTypeInfo t = *base;
    t.Name = name;
    t.BaseType = base;
    return t;
}

// Splits a comma-separated list whose order gives the ordinals: "False, True" makes False 0 and
// True 1. An empty list leaves MaxValue at -1, below MinValue.
TTypeInfo MakeEnumTypeInfo(const char* name, const char* identifiers) {
    TTypeInfo ti;
    ti.Kind = TTypeKind::tkEnumeration;
    ti.Name = name;
    std::string_view s(identifiers);
    while (!s.empty()) {
        auto comma = s.find(',');
        // For the last name comma is npos, and substr then takes the rest of the text.
        AnsiString id = Sysutils::Trim(s.substr(0, comma));
        // Only plain identifiers: a value given explicitly would break ordinal = index.
        if (!Sysutils::IsValidIdent(id))
            throw Sysutils::EInvalidOperation(Format("Enumeration %s: '%s' is not a plain identifier", {name, id}));
        ti.EnumNames.push_back(std::move(id));
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    ti.MinValue = 0;
    ti.MaxValue = static_cast<std::int64_t>(ti.EnumNames.size()) - 1;
    return ti;
}

namespace detail {

const TTypeInfo* BooleanTypeInfo() {
    // The initialiser of a local static runs once even with several threads calling, so each
    // caller gets the same address. IsBoolean depends on that.
    static const TTypeInfo ti = [] {
        TTypeInfo t = MakeEnumTypeInfo("Boolean", "False, True");
        return t;
    }();
    return &ti;
}

const TTypeInfo* CharTypeInfo() {
    static const TTypeInfo ti = [] {
        TTypeInfo t;
        t.Kind = TTypeKind::tkChar;
        t.Name = "Char";
        t.MinValue = 0;
        t.MaxValue = 255;
        return t;
    }();
    return &ti;
}

const TTypeInfo* StringTypeInfo() {
    static const TTypeInfo ti = [] {
        TTypeInfo t;
        t.Kind = TTypeKind::tkLString;
        t.Name = "AnsiString";
        return t;
    }();
    return &ti;
}

TTypeInfo MakeIntegerTypeInfo(const char* name, std::int64_t min, std::int64_t max, bool int64) {
    TTypeInfo t;
    t.Kind = int64 ? TTypeKind::tkInt64 : TTypeKind::tkInteger;
    t.Name = name;
    t.MinValue = min;
    t.MaxValue = max;
    return t;
}

TTypeInfo MakeFloatTypeInfo(TFloatType ft) {
    TTypeInfo t;
    t.Kind = TTypeKind::tkFloat;
    t.FloatType = ft;
    t.Name = ft == TFloatType::ftSingle ? "Single" : ft == TFloatType::ftDouble ? "Double" : "Extended";
    return t;
}

// The element type must outlive the set type, which keeps a pointer to it. SetBits is the limit
// StringToSet checks ordinals against.
TTypeInfo MakeSetTypeInfo(const TTypeInfo* comp, int bits) {
    TTypeInfo t;
    t.Kind = TTypeKind::tkSet;
    t.Name = "set of " + comp->Name;
    t.CompType = comp;
    t.SetBits = bits;
    return t;
}

TTypeInfo MakeClassTypeInfo(TClass cls) {
    TTypeInfo t;
    t.Kind = TTypeKind::tkClass;
    t.Name = cls->ClassName();
    t.ClassType = cls;
    return t;
}

// All method types share one name; the signature is what tells them apart.
TTypeInfo MakeMethodTypeInfo(const std::type_info& sig) {
    TTypeInfo t;
    t.Kind = TTypeKind::tkMethod;
    t.Name = "TMethod";
    t.Signature = &sig;
    return t;
}

namespace {
// Guards the records made on first use below, and those kept by other records.
std::mutex& RecordsLock() {
    // Being local to the function, the mutex exists by the time of the first call, even one from a
    // static initialiser in another source file.
    static std::mutex lock;
    return lock;
}

template <class T>
const TTypeInfo* IntegerRecord() {
    // There is one record for each C++ type, not for each size: int and wchar_t have separate
    // records, so DistanceTo between them is -1. MaxValue is a signed 64-bit field, so the maximum
    // of an unsigned 64-bit type is capped at 9223372036854775807; a plain cast would give -1.
    static const TTypeInfo ti = MakeIntegerTypeInfo(
        sizeof(T) == 8 ? "Int64" : "Integer", static_cast<std::int64_t>(std::numeric_limits<T>::min()),
        std::is_unsigned_v<T> && sizeof(T) == 8 ? std::numeric_limits<std::int64_t>::max()
                                                : static_cast<std::int64_t>(std::numeric_limits<T>::max()),
        sizeof(T) == 8);
    return &ti;
}

const TTypeInfo* FloatRecord(TFloatType ft) {
    static const TTypeInfo single = MakeFloatTypeInfo(TFloatType::ftSingle);
    static const TTypeInfo dbl = MakeFloatTypeInfo(TFloatType::ftDouble);
    static const TTypeInfo extended = MakeFloatTypeInfo(TFloatType::ftExtended);
    return ft == TFloatType::ftSingle ? &single : ft == TFloatType::ftDouble ? &dbl : &extended;
}
}  // namespace

// The pointer parameters serve only to pick an overload by type; their values are never read.
const TTypeInfo* IntegerTypeInfo(signed char*) { return IntegerRecord<signed char>(); }
const TTypeInfo* IntegerTypeInfo(unsigned char*) { return IntegerRecord<unsigned char>(); }
const TTypeInfo* IntegerTypeInfo(short*) { return IntegerRecord<short>(); }
const TTypeInfo* IntegerTypeInfo(unsigned short*) { return IntegerRecord<unsigned short>(); }
const TTypeInfo* IntegerTypeInfo(int*) { return IntegerRecord<int>(); }
const TTypeInfo* IntegerTypeInfo(unsigned*) { return IntegerRecord<unsigned>(); }
const TTypeInfo* IntegerTypeInfo(long*) { return IntegerRecord<long>(); }
const TTypeInfo* IntegerTypeInfo(unsigned long*) { return IntegerRecord<unsigned long>(); }
const TTypeInfo* IntegerTypeInfo(long long*) { return IntegerRecord<long long>(); }
const TTypeInfo* IntegerTypeInfo(unsigned long long*) { return IntegerRecord<unsigned long long>(); }
const TTypeInfo* IntegerTypeInfo(wchar_t*) { return IntegerRecord<wchar_t>(); }
const TTypeInfo* IntegerTypeInfo(char8_t*) { return IntegerRecord<char8_t>(); }
const TTypeInfo* IntegerTypeInfo(char16_t*) { return IntegerRecord<char16_t>(); }
const TTypeInfo* IntegerTypeInfo(char32_t*) { return IntegerRecord<char32_t>(); }
const TTypeInfo* FloatTypeInfo(float*) { return FloatRecord(TFloatType::ftSingle); }
const TTypeInfo* FloatTypeInfo(double*) { return FloatRecord(TFloatType::ftDouble); }
const TTypeInfo* FloatTypeInfo(long double*) { return FloatRecord(TFloatType::ftExtended); }

// Sizes 1, 2 and 4 use slots 0, 1 and 2, and any other size uses slot 3. The record is kept in the
// element type itself, so asking again for the same element and size returns the same pointer.
const TTypeInfo* SetTypeInfo(const TTypeInfo* element, int bytes) {
    const int slot = bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3;
    std::lock_guard<std::mutex> hold(RecordsLock());
    const TTypeInfo*& set = element->Derived.sets_[slot];
    // SetBits follows from the storage size: 1 byte gives 8 possible elements, 4 bytes give 32.
    if (!set) set = new TTypeInfo(MakeSetTypeInfo(element, bytes * 8));
    return set;
}

// The element type owns its set records, so a pointer from SetTypeInfo is valid only as long as
// that element type lives.
TDerivedTypes::~TDerivedTypes() {
    for (const TTypeInfo* set : sets_) delete set;
}

}  // namespace detail

namespace {
// What this layer keeps of one class, by its record's number. The pages are made on first use
// and never freed: a record's number is never given again, so an entry is never reused.
struct TClassData {
    // Not owned: Attach sets it and Detach clears it, and neither frees the table.
    TPublishedTable* Published = nullptr;
    const TTypeInfo* PointerType = nullptr;  // made on first use
};
// The low 12 bits of a number select the entry and the rest select the page. Number 5000 is page
// 1, entry 904.
constexpr std::uint32_t kPageBits = 12;
constexpr std::uint32_t kPageSize = std::uint32_t{1} << kPageBits;
constexpr std::uint32_t kPages = std::uint32_t{1} << 14;  // 64 million class records
// Static storage starts as null pointers, so a lookup before the first Attach simply finds no
// page.
std::atomic<TClassData*> gClassPages[kPages];

// Takes no lock. The acquire load pairs with the release store in ClassData, so whoever sees a
// page also sees its entries initialised. A number beyond the table gives null, like a page not
// yet made.
TClassData* FindClassData(TClass cls) noexcept {
    const std::uint32_t n = cls->Number();
    TClassData* page = n >> kPageBits < kPages ? gClassPages[n >> kPageBits].load(std::memory_order_acquire) : nullptr;
    return page ? &page[n & (kPageSize - 1)] : nullptr;
}

// Under RecordsLock.
TClassData& ClassData(TClass cls) {
    const std::uint32_t n = cls->Number();
    // Here an entry is required, so a number out of range throws, where FindClassData would return
    // null.
    if (n >> kPageBits >= kPages) throw Sysutils::EInvalidOperation("Too many class records");
    std::atomic<TClassData*>& slot = gClassPages[n >> kPageBits];
    TClassData* page = slot.load(std::memory_order_acquire);
    if (!page) {
        page = new TClassData[kPageSize];
        // The page is stored only after all its entries are constructed, because readers without
        // the lock may pick it up at once.
        slot.store(page, std::memory_order_release);
    }
    return page[n & (kPageSize - 1)];
}
}  // namespace

// Looks at this one class only and accepts null; the lookups further down do the walk through the
// ancestors.
const TPublishedTable* PublishedOf(TClass cls) noexcept {
    const TClassData* d = cls ? FindClassData(cls) : nullptr;
    return d ? d->Published : nullptr;
}

namespace detail {

const TTypeInfo* ClassTypeInfo(TClass cls) {
    std::lock_guard<std::mutex> hold(RecordsLock());
    TClassData& d = ClassData(cls);
    // Runs with RecordsLock held. That mutex is not recursive, so nothing called from here may ask
    // for a record that takes it again.
    if (!d.PointerType) d.PointerType = new TTypeInfo(MakeClassTypeInfo(cls));
    return d.PointerType;
}

const TTypeInfo* MethodTypeInfo(const std::type_info& sig) {
    // Keyed by the type_info object, and made of nothing else: should a library that held one
    // be unloaded and another put its own at the same place, the record still tells the truth.
    // Never destroyed, for the exit-time destructors of every library.
    static auto* records = new std::map<const std::type_info*, TTypeInfo>();
    std::lock_guard<std::mutex> hold(RecordsLock());
    auto it = records->find(&sig);
    // Map nodes stay where they are when others are added, so the pointers handed out remain
    // valid.
    if (it == records->end()) it = records->emplace(&sig, MakeMethodTypeInfo(sig)).first;
    return &it->second;
}

// Attaching the same table again is harmless; a second, different table for the class throws and
// leaves the first in place.
void Attach(TClass cls, TPublishedTable* table) {
    std::lock_guard<std::mutex> hold(RecordsLock());
    TClassData& d = ClassData(cls);
    if (d.Published && d.Published != table)
        throw Sysutils::EInvalidOperation(Format("Class %s is published twice", {cls->ClassName()}));
    d.Published = table;
}

// Clears the entry only if it still holds this very table, so a table that Attach refused cannot
// remove the one in force.
void Detach(TClass cls, TPublishedTable* table) noexcept {
    // No lock: run by exit-time destructors too, and a page once made stays.
    if (TClassData* d = FindClassData(cls); d && d->Published == table) d->Published = nullptr;
}

}  // namespace detail

namespace {
// The named type held in a C++ type of another range (a colour in a signed integer): a type
// of that name and range declared from the named one, made once per pair.
const TTypeInfo* RangedType(const TTypeInfo* named, const TTypeInfo* own) {
    // A deque does not move its elements when one is added at the end, so the addresses returned
    // earlier stay good.
    static std::deque<std::pair<const TTypeInfo*, TTypeInfo>> made;
    for (const auto& [from, t] : made)
        if (from == own && t.BaseType == named) return &t;
    // The copy keeps the name and links to the named type, then takes the range of the C++ type.
    // TColor held in a 32-bit signed integer becomes a TColor of -2147483648 to 2147483647.
    TTypeInfo t = MakeNamedTypeInfo(named->Name.c_str(), named);
    t.MinValue = own->MinValue;
    t.MaxValue = own->MaxValue;
    return &made.emplace_back(own, std::move(t)).second;
}
}  // namespace

TPropBuilder& TPropBuilder::Idents(const Classes::TIdentMap& map) {
    // Checked before anything is changed, so a refused call leaves the property as it was.
    if (p_->PropType->Kind != TTypeKind::tkInteger && p_->PropType->Kind != TTypeKind::tkInt64)
        throw Sysutils::EInvalidOperation(Format("Property %s: identifiers name values of integers only", {p_->Name}));
    p_->Idents = &map;
    // Identifiers of a named integer type tell the property's type: a property given the
    // colour identifiers is a TColor.
    const TTypeInfo* own = p_->PropType;
    // The type is replaced only when a named type of the same kind exists and the current type has
    // no base. A property already given a named type through Type therefore keeps it. Equal ranges
    // use the named record itself, others go through RangedType.
    if (const TTypeInfo* named = Types::FindNamed(map.TypeName());
        named && named->Kind == own->Kind && own->BaseType == nullptr)
        p_->PropType = named->MinValue == own->MinValue && named->MaxValue == own->MaxValue ? named
                                                                                            : RangedType(named, own);
    return *this;
}

// Swaps in another record for the same underlying type. Null is refused, enumerations must have
// identical name lists and classes the same class; for other kinds only the kind is compared, so
// an integer property may take on a narrower range.
TPropBuilder& TPropBuilder::Type(const TTypeInfo* type) {
    const TTypeInfo* own = p_->PropType;
    bool fits = type && type->Kind == own->Kind;
    if (fits && type->Kind == TTypeKind::tkEnumeration) fits = type->EnumNames == own->EnumNames;
    if (fits && type->Kind == TTypeKind::tkClass) fits = type->ClassType == own->ClassType;
    if (!fits)
        throw Sysutils::EInvalidOperation(
            Format("Property %s: type %s is not made of %s", {p_->Name, type ? type->Name : AnsiString("nil"), own->Name}));
    p_->PropType = type;
    return *this;
}

// ---------------------------------------------------------------------------
// Named types of the platform
// ---------------------------------------------------------------------------

namespace Types {

namespace {
const TTypeInfo* SmallIntType() {
    // A record of its own, separate from the one IntegerTypeInfo gives for short, which is named
    // "Integer".
    static const TTypeInfo ti = detail::MakeIntegerTypeInfo("SmallInt", -32768, 32767, false);
    return &ti;
}
}  // namespace

const TTypeInfo* TComponentName() {
    static const TTypeInfo ti = MakeNamedTypeInfo("TComponentName", detail::StringTypeInfo());
    return &ti;
}

const TTypeInfo* TDateTime() {
    static const TTypeInfo ti = MakeNamedTypeInfo("TDateTime", TypeInfo<double>());
    return &ti;
}

const TTypeInfo* TDate() {
    // Based on TDateTime, not directly on double, so DistanceTo finds both TDateTime and the
    // floating-point type above it.
    static const TTypeInfo ti = MakeNamedTypeInfo("TDate", TDateTime());
    return &ti;
}

const TTypeInfo* TTime() {
    static const TTypeInfo ti = MakeNamedTypeInfo("TTime", TDateTime());
    return &ti;
}

const TTypeInfo* TCaption() {
    static const TTypeInfo ti = MakeNamedTypeInfo("TCaption", detail::StringTypeInfo());
    return &ti;
}

const TTypeInfo* TCursor() {
    static const TTypeInfo ti = MakeNamedTypeInfo("TCursor", SmallIntType());
    return &ti;
}

const TTypeInfo* TTabOrder() {
    static const TTypeInfo ti = [] {
        TTypeInfo t = MakeNamedTypeInfo("TTabOrder", SmallIntType());
        // Only the lower bound changes; the upper one stays at the 32767 copied from SmallInt.
        t.MinValue = -1;
        return t;
    }();
    return &ti;
}

const TTypeInfo* TColor() {
    // Colours are 32-bit patterns (system colours set the top bit), held unsigned here.
    static const TTypeInfo ti = MakeNamedTypeInfo("TColor", TypeInfo<std::uint32_t>());
    return &ti;
}

const TTypeInfo* TFontCharset() {
    static const TTypeInfo ti = MakeNamedTypeInfo("TFontCharset", TypeInfo<std::uint8_t>());
    return &ti;
}

const TTypeInfo* TFontName() {
    static const TTypeInfo ti = MakeNamedTypeInfo("TFontName", detail::StringTypeInfo());
    return &ti;
}

const TTypeInfo* TBrushStyle() {
    // The order of the names fixes the ordinals: bsSolid is 0 and bsDiagCross is 7. Reordering
    // them would change what a stored number means.
    static const TTypeInfo ti = MakeEnumTypeInfo(
        "TBrushStyle", "bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross");
    return &ti;
}

const TTypeInfo* TModalResult() {
    static const TTypeInfo ti = MakeNamedTypeInfo("TModalResult", TypeInfo<std::int32_t>());
    return &ti;
}

const TTypeInfo* TShortCut() {
    static const TTypeInfo ti = MakeNamedTypeInfo("TShortCut", TypeInfo<std::uint16_t>());
    return &ti;
}

const TTypeInfo* FindNamed(std::string_view name) {
    using Maker = const TTypeInfo* (*)();
    // A new named type must be added to this array, or FindNamed, and with it Idents, will not
    // know it.
    static constexpr Maker all[] = {&TComponentName, &TDateTime, &TDate,        &TTime,       &TCaption,
                                    &TCursor,        &TTabOrder, &TColor,       &TFontCharset, &TFontName,
                                    &TBrushStyle,    &TModalResult, &TShortCut};
    // Calling each maker creates its record if need be, so a search works before any of the types
    // has been used.
    for (Maker m : all)
        if (Sysutils::SameText(m()->Name, name)) return m();
    return nullptr;
}

}  // namespace Types

// ---------------------------------------------------------------------------
// Accessors of a property whose type does not have that form
// ---------------------------------------------------------------------------

namespace {
[[noreturn]] void WrongKind(const TPropInfo* p) {
    throw Sysutils::EInvalidOperation(Format("Property %s is not of that kind", {p->Name}));
}
// A setter of the property's own kind that is missing: the property is only read.
[[noreturn]] void WrongKindOrReadOnly(const TPropInfo* p) {
    // Tested first, so writing to a property without a setter reports it as read-only even when
    // the kind is wrong too.
    if (!p->Writable()) throw Sysutils::EInvalidOperation(Format("Property %s is read-only", {p->Name}));
    WrongKind(p);
}
}  // namespace

// These defaults only throw. WrongKind is marked noreturn, which is why functions with a result
// can do without a return statement.
std::int64_t TPropInfo::GetOrd(TObject*) const { WrongKind(this); }
void TPropInfo::SetOrd(TObject*, std::int64_t) const { WrongKindOrReadOnly(this); }
double TPropInfo::GetFloat(TObject*) const { WrongKind(this); }
void TPropInfo::SetFloat(TObject*, double) const { WrongKindOrReadOnly(this); }
AnsiString TPropInfo::GetStr(TObject*) const { WrongKind(this); }
void TPropInfo::SetStr(TObject*, const AnsiString&) const { WrongKindOrReadOnly(this); }
TObject* TPropInfo::GetObj(TObject*) const { WrongKind(this); }
void TPropInfo::SetObj(TObject*, TObject*) const { WrongKindOrReadOnly(this); }
TMethod TPropInfo::GetMethod(TObject*) const { WrongKind(this); }
void TPropInfo::SetMethod(TObject*, const TMethod&) const { WrongKindOrReadOnly(this); }

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

const TPropInfo* GetPropInfo(TClass cls, std::string_view name) {
    // The nearest class is searched first, so a property published again in a descendant hides the
    // ancestor's entry. Classes without a table are passed over.
    for (TClass c = cls; c; c = c->ClassParent())
        if (const TPublishedTable* t = PublishedOf(c))
            for (const auto& p : t->Properties)
                if (Sysutils::SameText(p->Name, name)) return p.get();
    return nullptr;
}

std::vector<const TPropInfo*> GetPropList(TClass cls) {
    std::vector<TClass> chain;
    for (TClass c = cls; c; c = c->ClassParent()) chain.push_back(c);
    std::vector<const TPropInfo*> list;
    // The chain is walked backwards, from the root class down, so inherited properties come first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (const TPublishedTable* t = PublishedOf(*it))
            for (const auto& p : t->Properties) {
                // A descendant that publishes a name again replaces the ancestor's entry in place.
                bool replaced = false;
                for (auto& q : list)
                    if (Sysutils::SameText(q->Name, p->Name)) {
                        // The replacement keeps the ancestor's place: if the ancestor publishes A
                        // and B and the descendant B and C, the list is A, the descendant's B, C.
                        q = p.get();
                        replaced = true;
                        break;
                    }
                if (!replaced) list.push_back(p.get());
            }
    return list;
}

const TMethodInfo* FindPublishedMethod(TClass cls, std::string_view name) {
    // Same order as GetPropInfo, so a method published again in a descendant wins over the
    // inherited one.
    for (TClass c = cls; c; c = c->ClassParent())
        if (const TPublishedTable* t = PublishedOf(c))
            for (const auto& m : t->Methods)
                if (Sysutils::SameText(m.Name, name)) return &m;
    return nullptr;
}

const TMethodInfo* FindPublishedMethodByCode(TClass cls, const void* code) {
    // Without this test a null address would match a method entry whose Code is null.
    if (!code) return nullptr;
    for (TClass c = cls; c; c = c->ClassParent())
        if (const TPublishedTable* t = PublishedOf(c))
            for (const auto& m : t->Methods)
                if (m.Code == code) return &m;
    return nullptr;
}

// Binds the code found to obj, giving a method value ready to be called. A null object or an
// unknown name gives an empty one.
TMethod MethodAddress(TObject* obj, std::string_view name) {
    if (!obj) return {};
    const TMethodInfo* m = FindPublishedMethod(obj->ClassType(), name);
    return m ? TMethod{m->Code, obj} : TMethod{};
}

// The reverse of MethodAddress: an address that no class in the chain publishes gives an empty
// string.
AnsiString MethodName(const TObject* obj, const void* code) {
    if (!obj) return {};
    const TMethodInfo* m = FindPublishedMethodByCode(obj->ClassType(), code);
    return m ? m->Name : AnsiString();
}

// Ordinals index the name list directly, so negative values, values past its end and types without
// names all give an empty string.
AnsiString GetEnumName(const TTypeInfo* type, std::int64_t value) {
    if (!type || value < 0 || value >= static_cast<std::int64_t>(type->EnumNames.size())) return {};
    return type->EnumNames[static_cast<std::size_t>(value)];
}

// The position in the list is the ordinal; -1 means not found, which StringToSet depends on.
std::int64_t GetEnumValue(const TTypeInfo* type, std::string_view name) {
    if (!type) return -1;
    for (std::size_t i = 0; i < type->EnumNames.size(); ++i)
        if (Sysutils::SameText(type->EnumNames[i], name)) return static_cast<std::int64_t>(i);
    return -1;
}

AnsiString SetToString(const TTypeInfo* setType, std::uint64_t bits, bool brackets) {
    AnsiString r;
    const TTypeInfo* comp = setType->CompType;
    // The limit of 64 keeps the shift within the width of the mask. For TBrushStyle, bits 5 has
    // bits 0 and 2 set and gives "[bsSolid,bsHorizontal]"; bits without a name are left out.
    for (std::size_t i = 0; i < comp->EnumNames.size() && i < 64; ++i)
        if (bits & (std::uint64_t{1} << i)) {
            if (!r.empty()) r += ',';
            r += comp->EnumNames[i];
        }
    return brackets ? "[" + r + "]" : r;
}

std::uint64_t StringToSet(const TTypeInfo* setType, std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // Each bracket is optional and removed by itself, so text from SetToString is read back with
    // or without brackets.
    if (!s.empty() && s.front() == '[') s.remove_prefix(1);
    if (!s.empty() && s.back() == ']') s.remove_suffix(1);
    std::uint64_t bits = 0;
    while (!s.empty()) {
        auto comma = s.find(',');
        AnsiString id = Sysutils::Trim(s.substr(0, comma));
        // Empty elements are skipped, which makes "[]" the empty set.
        if (!id.empty()) {
            std::int64_t v = GetEnumValue(setType->CompType, id);
            // Refuses unknown names, which come back as -1, and ordinals that do not fit the set's
            // storage.
            if (v < 0 || v >= setType->SetBits)
                throw Sysutils::EConvertError(Format("Invalid property element: %s", {id}));
            bits |= std::uint64_t{1} << v;
        }
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return bits;
}

bool IsDefaultPropValue(TObject* obj, const TPropInfo* prop) {
    switch (prop->PropType->Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64:
        case TTypeKind::tkChar:
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkSet:
            // An ordinal property without a declared default never counts as default, not even at
            // 0.
            return prop->HasDefault && prop->GetOrd(obj) == prop->DefaultOrd;
        case TTypeKind::tkFloat:
            // Unlike the ordinal kinds, floats and strings are compared without asking HasDefault.
            // The comparison is exact, with no tolerance.
            return prop->GetFloat(obj) == prop->DefaultFloat;
        case TTypeKind::tkLString:
            return prop->GetStr(obj) == prop->DefaultStr;
        case TTypeKind::tkClass:
            return prop->GetObj(obj) == nullptr;
        case TTypeKind::tkMethod:
            // Only the code address counts; an object bound without code is still the default.
            return prop->GetMethod(obj).Code == nullptr;
        default:
            return false;
    }
}

bool IsStoredProp(TObject* obj, const TPropInfo* prop) {
    // The constant is tested first, so StoredProc does not run when it is false. Without a
    // StoredProc the constant alone decides; the property's value is not compared with its default
    // here.
    if (!prop->StoredConst) return false;
    if (prop->StoredProc && !prop->StoredProc(obj)) return false;
    return true;
}

}  // namespace Typinfo
