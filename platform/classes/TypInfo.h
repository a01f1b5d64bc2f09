// TypInfo: published properties and methods of classes, the type information behind them,
// and the generic property access the form reader, the writer and property editors use.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Classes.h"
#include "System.h"

namespace Typinfo {

using Classes::TMethod;

enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray
};

enum class TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TTypeInfo;
namespace detail {
const TTypeInfo* SetTypeInfo(const TTypeInfo* element, int bytes);

// The records made from a record and kept with it: the sets of an enumeration, one for each
// size. A copy of a record (a named type made from it) starts without any.
class TDerivedTypes {
public:
    TDerivedTypes() noexcept = default;
    TDerivedTypes(const TDerivedTypes&) noexcept {}
    TDerivedTypes& operator=(const TDerivedTypes&) noexcept { return *this; }
    ~TDerivedTypes();

private:
    const TTypeInfo* sets_[4] = {};  // held in 1, 2, 4 and 8 bytes
    friend const TTypeInfo* SetTypeInfo(const TTypeInfo* element, int bytes);
};
}  // namespace detail

// What a property's type is. One record per C++ type, made on first use.
struct TTypeInfo {
    TTypeKind Kind = TTypeKind::tkUnknown;
    AnsiString Name;
    // Ordinal types (integers, enumerations, Boolean): the values the type holds.
    std::int64_t MinValue = 0;
    std::int64_t MaxValue = 0;
    // Enumerations: the identifier of each ordinal, 0 first.
    std::vector<AnsiString> EnumNames;
    // Sets: the element type (an enumeration) and the number of bits the set holds.
    const TTypeInfo* CompType = nullptr;
    int SetBits = 0;
    TFloatType FloatType = TFloatType::ftDouble;
    // Classes: the class of the object the property holds.
    TClass ClassType = nullptr;
    // Events: the call signature, so that only a method of that signature binds.
    const std::type_info* Signature = nullptr;
    // A named type declared from another (TCaption from AnsiString, TDate from TDateTime):
    // that type. It holds the same values and is streamed the same way, but property
    // editors tell the two apart.
    const TTypeInfo* BaseType = nullptr;
    // The records made from this one (sets of an enumeration), freed with it.
    mutable detail::TDerivedTypes Derived;

    [[nodiscard]] bool IsBoolean() const noexcept;
    // How many declarations lie between this type and `ancestor` (0: the same type), counting
    // named types back to their base and, for classes, a class back to its ancestors; -1 when
    // this type does not come from `ancestor`.
    [[nodiscard]] int DistanceTo(const TTypeInfo* ancestor) const noexcept;
};

// A named type declared from `base`: the same values under a name of its own.
TTypeInfo MakeNamedTypeInfo(const char* name, const TTypeInfo* base);

// Makes the type record of an enumeration from its identifiers written as one
// comma-separated text ("alNone, alTop, alBottom"); what CCL_ENUM stringizes.
TTypeInfo MakeEnumTypeInfo(const char* name, const char* identifiers);

// Declares an enumeration together with its name table:
//     CCL_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient);
// Values run 0, 1, 2...; use it at namespace scope.
#define CCL_ENUM(E, ...)              \
    enum class E { __VA_ARGS__ };     \
    CCL_ENUM_NAMES(E, __VA_ARGS__)

// Gives an enumeration declared elsewhere (values 0, 1, 2...) its name table; put it in
// the enumeration's namespace. The record is made inline, by the first library that asks for it
// (as CCL_CLASS makes class records): right for a design package's own enumerations.
#define CCL_ENUM_NAMES(E, ...)                                                                        \
    [[maybe_unused]] inline const ::Typinfo::TTypeInfo* CclEnumTypeInfo(E*) {                         \
        static const ::Typinfo::TTypeInfo ti = ::Typinfo::MakeEnumTypeInfo(#E, #__VA_ARGS__);          \
        return &ti;                                                                                   \
    }

// The same for an enumeration of a library whose headers other libraries include (as
// CCL_PLATFORM_CLASS is for classes): the header declares it with
//     CCL_PLATFORM_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient);
// and the unit's .cpp defines its record once, in the enumeration's namespace:
//     CCL_DEFINE_ENUM(TAlign);
#define CCL_PLATFORM_ENUM(E, ...)                                  \
    enum class E { __VA_ARGS__ };                                  \
    inline constexpr char CclEnumIdentifiers_##E[] = #__VA_ARGS__; \
    const ::Typinfo::TTypeInfo* CclEnumTypeInfo(E*)

#define CCL_DEFINE_ENUM(E)                                                                        \
    const ::Typinfo::TTypeInfo* CclEnumTypeInfo(E*) {                                             \
        static const ::Typinfo::TTypeInfo ti = ::Typinfo::MakeEnumTypeInfo(#E, CclEnumIdentifiers_##E); \
        return &ti;                                                                               \
    }                                                                                             \
    static_assert(true, "")

namespace detail {
template <class T>
struct IsTSet : std::false_type {};
template <class E, class B>
struct IsTSet<System::TSet<E, B>> : std::true_type {
    using Elem = E;
    using Bits = B;
};
template <class T>
struct IsTEvent : std::false_type {};
template <class Sig>
struct IsTEvent<Classes::TEvent<Sig>> : std::true_type {
    using Signature = Sig;
};
template <class T>
concept HasEnumNames = std::is_enum_v<T> && requires(T* p) { CclEnumTypeInfo(p); };

const TTypeInfo* BooleanTypeInfo();
const TTypeInfo* CharTypeInfo();
const TTypeInfo* StringTypeInfo();
TTypeInfo MakeIntegerTypeInfo(const char* name, std::int64_t min, std::int64_t max, bool int64);
TTypeInfo MakeFloatTypeInfo(TFloatType ft);
TTypeInfo MakeSetTypeInfo(const TTypeInfo* comp, int bits);
TTypeInfo MakeClassTypeInfo(TClass cls);
TTypeInfo MakeMethodTypeInfo(const std::type_info& sig);

// The records TypeInfo hands out, each kept by whoever outlives every user: no record lives in
// a function-local static of this header, whose destruction would belong to whichever library
// first ran the inlined code. Integers and floating point: one record per C++ type, in the
// platform library.
const TTypeInfo* IntegerTypeInfo(signed char*);
const TTypeInfo* IntegerTypeInfo(unsigned char*);
const TTypeInfo* IntegerTypeInfo(short*);
const TTypeInfo* IntegerTypeInfo(unsigned short*);
const TTypeInfo* IntegerTypeInfo(int*);
const TTypeInfo* IntegerTypeInfo(unsigned*);
const TTypeInfo* IntegerTypeInfo(long*);
const TTypeInfo* IntegerTypeInfo(unsigned long*);
const TTypeInfo* IntegerTypeInfo(long long*);
const TTypeInfo* IntegerTypeInfo(unsigned long long*);
const TTypeInfo* IntegerTypeInfo(wchar_t*);
const TTypeInfo* IntegerTypeInfo(char8_t*);
const TTypeInfo* IntegerTypeInfo(char16_t*);
const TTypeInfo* IntegerTypeInfo(char32_t*);
const TTypeInfo* FloatTypeInfo(float*);
const TTypeInfo* FloatTypeInfo(double*);
const TTypeInfo* FloatTypeInfo(long double*);
// A set of `element` held in `bytes` bytes (1, 2, 4 or 8): kept by the element's record.
const TTypeInfo* SetTypeInfo(const TTypeInfo* element, int bytes);
// A pointer to objects of cls: kept with what this layer knows of the class (see PublishedOf).
const TTypeInfo* ClassTypeInfo(TClass cls);
// An event of that call signature: kept by the platform, one per type_info object.
const TTypeInfo* MethodTypeInfo(const std::type_info& sig);
}  // namespace detail

// The type record of T: integers, Boolean, Char (char, an 8-bit character 0..255),
// enumerations with a name table, TSet of such an enumeration, floating point, AnsiString,
// pointers to TPersistent descendants, events.
template <class T>
const TTypeInfo* TypeInfo() {
    if constexpr (std::is_same_v<T, bool>) {
        return detail::BooleanTypeInfo();
    } else if constexpr (std::is_same_v<T, char>) {
        return detail::CharTypeInfo();
    } else if constexpr (std::is_integral_v<T>) {
        return detail::IntegerTypeInfo(static_cast<std::remove_cv_t<T>*>(nullptr));
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(detail::HasEnumNames<T>, "declare the enumeration with CCL_ENUM or CCL_ENUM_NAMES");
        return CclEnumTypeInfo(static_cast<T*>(nullptr));
    } else if constexpr (detail::IsTSet<T>::value) {
        constexpr std::size_t bytes = sizeof(typename detail::IsTSet<T>::Bits);
        static_assert(bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8, "a set is held in 1, 2, 4 or 8 bytes");
        return detail::SetTypeInfo(TypeInfo<typename detail::IsTSet<T>::Elem>(), int(bytes));
    } else if constexpr (std::is_floating_point_v<T>) {
        return detail::FloatTypeInfo(static_cast<std::remove_cv_t<T>*>(nullptr));
    } else if constexpr (std::is_same_v<T, AnsiString>) {
        return detail::StringTypeInfo();
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<Classes::TPersistent, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        return detail::ClassTypeInfo(std::remove_cv_t<std::remove_pointer_t<T>>::StaticClass());
    } else if constexpr (detail::IsTEvent<T>::value) {
        return detail::MethodTypeInfo(typeid(typename detail::IsTEvent<T>::Signature));
    } else {
        static_assert(sizeof(T) == 0, "this type cannot be a published property");
    }
}

// ---------------------------------------------------------------------------
// Published properties
// ---------------------------------------------------------------------------

// One published property. The accessors work on an object of the declaring class (or a
// descendant); the raw forms are: ordinals as int64 (sets as their bits), floating point
// as double, strings, objects, and events as TMethod.
class TPropInfo {
public:
    TPropInfo(AnsiString name, const TTypeInfo* type) : Name(std::move(name)), PropType(type) {}
    virtual ~TPropInfo() = default;
    TPropInfo(const TPropInfo&) = delete;
    TPropInfo& operator=(const TPropInfo&) = delete;

    AnsiString Name;
    const TTypeInfo* PropType;
    TClass DeclaringClass = nullptr;

    // The default of an ordinal, floating-point or string property: a property holding its
    // default is not written. Ordinals without one are always written; floating point
    // defaults to 0 and strings to empty.
    bool HasDefault = false;
    std::int64_t DefaultOrd = 0;
    double DefaultFloat = 0;
    AnsiString DefaultStr;
    // When set, the writer asks it whether to write the property at all.
    bool (*StoredProc)(TObject*) = nullptr;
    bool StoredConst = true;
    // Integers only: the identifiers its values are written as (`Color = clBtnFace`); values
    // without one stay numbers. The map outlives the property (a table of the platform's).
    const Classes::TIdentMap* Idents = nullptr;

    [[nodiscard]] virtual bool Writable() const noexcept = 0;
    [[nodiscard]] virtual std::int64_t GetOrd(TObject*) const;
    virtual void SetOrd(TObject*, std::int64_t) const;
    [[nodiscard]] virtual double GetFloat(TObject*) const;
    virtual void SetFloat(TObject*, double) const;
    [[nodiscard]] virtual AnsiString GetStr(TObject*) const;
    virtual void SetStr(TObject*, const AnsiString&) const;
    [[nodiscard]] virtual TObject* GetObj(TObject*) const;
    virtual void SetObj(TObject*, TObject*) const;
    [[nodiscard]] virtual TMethod GetMethod(TObject*) const;
    virtual void SetMethod(TObject*, const TMethod&) const;
};

// A published method: a name and the code that calls it with its event signature.
struct TMethodInfo {
    AnsiString Name;
    void* Code = nullptr;
    const std::type_info* Signature = nullptr;
};

// The published part of one class (not its ancestors).
struct TPublishedTable {
    TClass Class = nullptr;
    std::vector<std::unique_ptr<TPropInfo>> Properties;  // declaration order
    std::vector<TMethodInfo> Methods;
};

// The published part of cls alone, or nullptr. What this layer knows of a class (its published
// table, the type record of a pointer to it) is kept by the number of its record
// (TMetaClass::Number), in pages that never move: a lookup is two loads.
[[nodiscard]] const TPublishedTable* PublishedOf(TClass cls) noexcept;

// Looks a property up by name (ignoring case) in the class and then its ancestors.
[[nodiscard]] const TPropInfo* GetPropInfo(TClass cls, std::string_view name);
[[nodiscard]] inline const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name) {
    return obj ? GetPropInfo(obj->ClassType(), name) : nullptr;
}
// Every published property of the class: the oldest ancestor's first, each class's in
// declaration order.
[[nodiscard]] std::vector<const TPropInfo*> GetPropList(TClass cls);
// Published methods, the class first, then its ancestors.
[[nodiscard]] const TMethodInfo* FindPublishedMethod(TClass cls, std::string_view name);
[[nodiscard]] const TMethodInfo* FindPublishedMethodByCode(TClass cls, const void* code);
// The method `name` of obj as an event value; an empty TMethod when it has none.
[[nodiscard]] TMethod MethodAddress(TObject* obj, std::string_view name);
// The name of the published method of obj's class whose code this is; empty when none.
[[nodiscard]] AnsiString MethodName(const TObject* obj, const void* code);

// Enumerations.
[[nodiscard]] AnsiString GetEnumName(const TTypeInfo* type, std::int64_t value);  // empty when out of range
[[nodiscard]] std::int64_t GetEnumValue(const TTypeInfo* type, std::string_view name);  // -1 when unknown
// Sets as text: "[fsBold,fsItalic]".
[[nodiscard]] AnsiString SetToString(const TTypeInfo* setType, std::uint64_t bits, bool brackets = true);
// Raises Sysutils::EConvertError for an identifier that is not an element.
[[nodiscard]] std::uint64_t StringToSet(const TTypeInfo* setType, std::string_view text);

// Whether the writer writes this property of obj: its stored flag, and a value that
// differs from the default.
[[nodiscard]] bool IsStoredProp(TObject* obj, const TPropInfo* prop);
[[nodiscard]] bool IsDefaultPropValue(TObject* obj, const TPropInfo* prop);

// ---------------------------------------------------------------------------
// Registration: CCL_PUBLISHED(TMyButton) { Property(...); Method<...>(...); }
// ---------------------------------------------------------------------------

namespace detail {

template <class M>
struct MemberTraits;
template <class C, class R>
struct MemberTraits<R (C::*)() const> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    static constexpr bool IsGetter = true;
};
template <class C, class R>
struct MemberTraits<R (C::*)() const noexcept> : MemberTraits<R (C::*)() const> {};
template <class C, class R>
struct MemberTraits<R (C::*)()> {
    using Class = C;
    using Value = std::remove_cvref_t<R>;
    static constexpr bool IsGetter = true;
};
template <class C, class R>
struct MemberTraits<R (C::*)() noexcept> : MemberTraits<R (C::*)()> {};
template <class C, class T>
    requires(!std::is_function_v<T>)
struct MemberTraits<T C::*> {
    using Class = C;
    using Value = T;
    static constexpr bool IsGetter = false;
};

template <class Cls, class T, class G>
T CallGet(G g, TObject* obj) {
    auto* self = static_cast<Cls*>(obj);
    if constexpr (MemberTraits<G>::IsGetter)
        return (self->*g)();
    else
        return self->*g;
}

template <class S>
struct SetterTraits;
template <class C, class P>
struct SetterTraits<void (C::*)(P)> {
    using Class = C;
    using Value = std::remove_cvref_t<P>;
};
template <class C, class P>
struct SetterTraits<void (C::*)(P) noexcept> : SetterTraits<void (C::*)(P)> {};

template <class Cls, class T, class S>
void CallSet(S s, TObject* obj, const T& v) {
    auto* self = static_cast<Cls*>(obj);
    if constexpr (std::is_member_function_pointer_v<S>)
        (self->*s)(v);
    else
        self->*s = v;
}

// Ordinal representation of a value (a character counts 0..255, whatever the sign of char).
template <class T>
std::int64_t ToOrd(const T& v) {
    if constexpr (IsTSet<T>::value)
        return static_cast<std::int64_t>(v.ToBits());
    else if constexpr (std::is_same_v<T, char>)
        return static_cast<unsigned char>(v);
    else
        return static_cast<std::int64_t>(v);
}
template <class T>
T FromOrd(std::int64_t v) {
    if constexpr (IsTSet<T>::value)
        return T::FromBits(static_cast<typename IsTSet<T>::Bits>(v));
    else if constexpr (std::is_same_v<T, bool>)
        return v != 0;
    else
        return static_cast<T>(v);
}

template <class Cls, class T, class G, class S>
class TPropAccessor final : public TPropInfo {
public:
    TPropAccessor(AnsiString name, G g, S s) : TPropInfo(std::move(name), TypeInfo<T>()), get_(g), set_(s) {}
    [[nodiscard]] bool Writable() const noexcept override { return !std::is_null_pointer_v<S>; }

    [[nodiscard]] std::int64_t GetOrd(TObject* o) const override {
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T> || IsTSet<T>::value)
            return ToOrd(CallGet<Cls, T>(get_, o));
        else
            return TPropInfo::GetOrd(o);
    }
    void SetOrd(TObject* o, std::int64_t v) const override {
        if constexpr ((std::is_integral_v<T> || std::is_enum_v<T> || IsTSet<T>::value) && !std::is_null_pointer_v<S>)
            CallSet<Cls, T>(set_, o, FromOrd<T>(v));
        else
            TPropInfo::SetOrd(o, v);
    }
    [[nodiscard]] double GetFloat(TObject* o) const override {
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<double>(CallGet<Cls, T>(get_, o));
        else
            return TPropInfo::GetFloat(o);
    }
    void SetFloat(TObject* o, double v) const override {
        if constexpr (std::is_floating_point_v<T> && !std::is_null_pointer_v<S>)
            CallSet<Cls, T>(set_, o, static_cast<T>(v));
        else
            TPropInfo::SetFloat(o, v);
    }
    [[nodiscard]] AnsiString GetStr(TObject* o) const override {
        if constexpr (std::is_same_v<T, AnsiString>)
            return CallGet<Cls, T>(get_, o);
        else
            return TPropInfo::GetStr(o);
    }
    void SetStr(TObject* o, const AnsiString& v) const override {
        if constexpr (std::is_same_v<T, AnsiString> && !std::is_null_pointer_v<S>)
            CallSet<Cls, T>(set_, o, v);
        else
            TPropInfo::SetStr(o, v);
    }
    [[nodiscard]] TObject* GetObj(TObject* o) const override {
        if constexpr (std::is_pointer_v<T>)
            return CallGet<Cls, T>(get_, o);
        else
            return TPropInfo::GetObj(o);
    }
    void SetObj(TObject* o, TObject* v) const override {
        if constexpr (std::is_pointer_v<T> && !std::is_null_pointer_v<S>)
            CallSet<Cls, T>(set_, o, System::As<std::remove_cv_t<std::remove_pointer_t<T>>>(v));
        else
            TPropInfo::SetObj(o, v);
    }
    [[nodiscard]] TMethod GetMethod(TObject* o) const override {
        if constexpr (IsTEvent<T>::value)
            return CallGet<Cls, T>(get_, o).Method();
        else
            return TPropInfo::GetMethod(o);
    }
    void SetMethod(TObject* o, const TMethod& m) const override {
        if constexpr (IsTEvent<T>::value && !std::is_null_pointer_v<S>)
            CallSet<Cls, T>(set_, o, m.Code ? T::FromMethod(m) : T());
        else
            TPropInfo::SetMethod(o, m);
    }

private:
    G get_;
    S set_;
};

template <class M>
struct MethodTraits;
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...)> {
    using Class = C;
    using Signature = R(A...);
};

void Attach(TClass cls, TPublishedTable* table);
void Detach(TClass cls, TPublishedTable* table) noexcept;

}  // namespace detail

// Options of one property, set after its registration: Property(...).Default(0).Stored(false).
class TPropBuilder {
public:
    explicit TPropBuilder(TPropInfo* p) : p_(p) {}
    template <class V>
    TPropBuilder& Default(const V& v) {
        p_->HasDefault = true;
        if constexpr (std::is_floating_point_v<V>)
            p_->DefaultFloat = static_cast<double>(v);
        else if constexpr (std::is_convertible_v<V, AnsiString>)
            p_->DefaultStr = AnsiString(v);
        else
            p_->DefaultOrd = detail::ToOrd(v);
        return *this;
    }
    TPropBuilder& Stored(bool v) {
        p_->StoredConst = v;
        return *this;
    }
    TPropBuilder& Stored(bool (*pred)(TObject*)) {
        p_->StoredProc = pred;
        return *this;
    }
    // Reads and writes the integer property's values by the map's identifiers. A map of a
    // named type of the platform (TColor, TCursor, TFontCharset) publishes the property
    // under that type unless it already has a named type.
    TPropBuilder& Idents(const Classes::TIdentMap& map);
    // Publishes the property under a named type that C++ spells as its own type (a TCaption
    // that is an AnsiString here): Property("Caption", ...).Type(Typinfo::Types::TCaption()).
    // Raises EInvalidOperation when `type` is not declared from the property's own type.
    TPropBuilder& Type(const TTypeInfo* type);

private:
    TPropInfo* p_;
};

// The base of a CCL_PUBLISHED block: Property and Method fill the table of Cls.
template <class Cls>
class TPublisher {
protected:
    TPublisher() { table_.Class = Cls::StaticClass(); }
    ~TPublisher() { detail::Detach(Cls::StaticClass(), &table_); }
    TPublisher(const TPublisher&) = delete;
    TPublisher& operator=(const TPublisher&) = delete;
    void Attach() { detail::Attach(Cls::StaticClass(), &table_); }

    // A property read by a getter (a const member function or a data member) and written by
    // a setter (a member function taking the value, a data member, or nullptr for a
    // property that is only read, such as a nested object).
    template <class G, class S>
    TPropBuilder Property(const AnsiString& name, G getter, S setter) {
        using T = typename detail::MemberTraits<G>::Value;
        static_assert(std::is_base_of_v<typename detail::MemberTraits<G>::Class, Cls>, "getter of another class");
        if constexpr (!std::is_null_pointer_v<S>) {
            if constexpr (std::is_member_function_pointer_v<S>)
                static_assert(std::is_same_v<typename detail::SetterTraits<S>::Value, T>,
                              "setter and getter disagree on the type");
            else
                static_assert(std::is_same_v<typename detail::MemberTraits<S>::Value, T>,
                              "setter and getter disagree on the type");
        }
        auto p = std::make_unique<detail::TPropAccessor<Cls, T, G, S>>(name, getter, setter);
        p->DeclaringClass = Cls::StaticClass();
        TPropInfo* raw = p.get();
        table_.Properties.push_back(std::move(p));
        return TPropBuilder(raw);
    }
    // A property held in a data member, read and written directly (events, plain fields).
    template <class T, class C>
        requires(!std::is_function_v<T>)
    TPropBuilder Property(const AnsiString& name, T C::*field) {
        return Property(name, field, field);
    }
    // With its default value: a property holding it is not written.
    template <class G, class S, class V>
    TPropBuilder Property(const AnsiString& name, G getter, S setter, const V& defaultValue) {
        return Property(name, getter, setter).Default(defaultValue);
    }

    // A published method: events read from a form stream bind to it by name.
    template <auto M>
    void Method(const AnsiString& name) {
        using Traits = detail::MethodTraits<decltype(M)>;
        using Sig = typename Traits::Signature;
        static_assert(std::is_base_of_v<typename Traits::Class, Cls>, "method of another class");
        table_.Methods.push_back(TMethodInfo{
            name, Classes::TEvent<Sig>::template CodeOf<M, typename Traits::Class>(), &typeid(Sig)});
    }

private:
    TPublishedTable table_;
};

// Declares the published properties and methods of Cls, in the .cpp of the class, inside
// the class's namespace and with its unqualified name:
//     CCL_PUBLISHED(TMyButton) {
//         Property("Caption", &TMyButton::Caption, &TMyButton::SetCaption);
//         Property("Flat", &TMyButton::Flat, &TMyButton::SetFlat, false);
//         Property("OnClick", &TMyButton::OnClick);
//     }
// The table is attached to the metaclass when the library is loaded.
#define CCL_PUBLISHED(Cls)                                                  \
    namespace {                                                             \
    struct CclPublished_##Cls final : ::Typinfo::TPublisher<Cls> {          \
        CclPublished_##Cls() {                                              \
            Publish();                                                      \
            Attach();                                                       \
        }                                                                   \
        void Publish();                                                     \
    };                                                                      \
    const CclPublished_##Cls cclPublishedTable_##Cls;                       \
    }                                                                       \
    void CclPublished_##Cls::Publish()

// ---------------------------------------------------------------------------
// Named types of the platform that C++ spells as plain integers, floats or strings. Each has
// one record, declared from the type it is made of; class types (TFont, TComponent, ...) need
// none, their record is TypeInfo<TFont*>().
// ---------------------------------------------------------------------------
namespace Types {
// Unit Classes.
[[nodiscard]] const TTypeInfo* TComponentName();  // from AnsiString
// Unit System: TDateTime is a double, days since 30 December 1899 with the time as fraction.
[[nodiscard]] const TTypeInfo* TDateTime();  // from Double
[[nodiscard]] const TTypeInfo* TDate();      // from TDateTime
[[nodiscard]] const TTypeInfo* TTime();      // from TDateTime
// Unit Controls.
[[nodiscard]] const TTypeInfo* TCaption();   // from AnsiString
[[nodiscard]] const TTypeInfo* TCursor();    // from SmallInt (-32768..32767)
[[nodiscard]] const TTypeInfo* TTabOrder();  // from SmallInt (-1..32767)
// Unit Graphics.
[[nodiscard]] const TTypeInfo* TColor();        // from Integer (stored as a 32-bit pattern)
[[nodiscard]] const TTypeInfo* TFontCharset();  // from Byte (0..255)
[[nodiscard]] const TTypeInfo* TFontName();     // from AnsiString
// The brush styles bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal,
// bsCross, bsDiagCross (values 0..7). An enumeration declared in C++ elsewhere takes this
// record with CCL_ENUM_TYPEINFO(TBrushStyle, ::Typinfo::Types::TBrushStyle()).
[[nodiscard]] const TTypeInfo* TBrushStyle();
// Unit Forms.
[[nodiscard]] const TTypeInfo* TModalResult();  // from Integer
// Unit Classes: a key with Shift, Ctrl and Alt bits (Menus::ShortCutToText reads it).
[[nodiscard]] const TTypeInfo* TShortCut();  // from Word (0..65535)
// The record above of that name (ignoring case); nullptr for any other name.
[[nodiscard]] const TTypeInfo* FindNamed(std::string_view name);
}  // namespace Types

// Binds an enumeration declared elsewhere to a record that already exists (in place of the
// fresh record CCL_ENUM_NAMES makes); put it in the enumeration's namespace.
#define CCL_ENUM_TYPEINFO(E, record) \
    [[maybe_unused]] inline const ::Typinfo::TTypeInfo* CclEnumTypeInfo(E*) { return (record); }

}  // namespace Typinfo
