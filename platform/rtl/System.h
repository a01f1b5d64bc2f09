// System: the root of the object model - GUIDs, interfaces, TObject and class references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------

// The platform's 8-bit string. Its bytes are in the ANSI code page (Windows-1251);
// conversion to and from UTF-8 happens at the edges of the process (SysUtils).
using AnsiString = std::string;

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// A module handle: 0 is the executable, anything else a loaded package.
using HMODULE = std::uintptr_t;
using HINSTANCE = HMODULE;

namespace System {

// ---------------------------------------------------------------------------
// TGUID, parsed at compile time from its registry text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
// ---------------------------------------------------------------------------

// The value of a hexadecimal digit, -1 for any other character.
constexpr int HexDigitValue(char c) noexcept {
    return (c >= '0' && c <= '9')   ? c - '0'
           : (c >= 'A' && c <= 'F') ? c - 'A' + 10
           : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                    : -1;
}

struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};

    // Two 8-byte compares at run time; field by field in constant expressions.
    friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
        if (!std::is_constant_evaluated()) return __builtin_memcmp(&a, &b, sizeof(TGUID)) == 0;
        if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.D4[i] != b.D4[i]) return false;
        return true;
    }

    // Parses "{ADDD444D-1B03-11D3-A8F8-00C04FA32F53}"; false for malformed text.
    static constexpr bool TryParse(std::string_view s, TGUID& out) noexcept {
        if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
            s[24] != '-')
            return false;
        TGUID g;
        std::uint64_t v = 0;
        if (!Hex(s, 1, 8, v)) return false;
        g.D1 = static_cast<std::uint32_t>(v);
        if (!Hex(s, 10, 4, v)) return false;
        g.D2 = static_cast<std::uint16_t>(v);
        if (!Hex(s, 15, 4, v)) return false;
        g.D3 = static_cast<std::uint16_t>(v);
        for (int i = 0; i < 2; ++i) {
            if (!Hex(s, 20 + 2 * i, 2, v)) return false;
            g.D4[i] = static_cast<std::uint8_t>(v);
        }
        for (int i = 0; i < 6; ++i) {
            if (!Hex(s, 25 + 2 * i, 2, v)) return false;
            g.D4[2 + i] = static_cast<std::uint8_t>(v);
        }
        out = g;
        return true;
    }
    // The same at compile time, where malformed text is a compile error.
    static consteval TGUID Parse(std::string_view s) {
        TGUID g;
        if (!TryParse(s, g)) throw "malformed GUID text";
        return g;
    }

    // The registry text, upper-case hexadecimal.
    [[nodiscard]] std::string ToString() const;

private:
    static constexpr bool Hex(std::string_view s, std::size_t at, std::size_t n, std::uint64_t& v) noexcept {
        v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            int d = HexDigitValue(s[i]);
            if (d < 0) return false;
            v = v * 16 + static_cast<std::uint64_t>(d);
        }
        return true;
    }
};

// Parses a GUID text at run time; returns false for malformed text.
bool TryStringToGUID(std::string_view s, TGUID& out);

// ---------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------

// Declares the interface identity inside an interface struct.
#define CCL_IID(guidText) static constexpr ::System::TGUID IID = ::System::TGUID::Parse(guidText)

struct IUnknown {
    CCL_IID("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;

protected:
    ~IUnknown() = default;  // interfaces are released, never deleted
};
using IInterface = IUnknown;

template <class T>
concept HasIID = requires { { T::IID } -> std::convertible_to<TGUID>; };

// The counted interface reference: AddRef on copy, Release on reset and destruction.
template <class T>
class IntfPtr {
    static_assert(HasIID<T>, "IntfPtr needs an interface type carrying an IID");

public:
    constexpr IntfPtr() noexcept = default;
    constexpr IntfPtr(std::nullptr_t) noexcept {}
    // Takes a new counted reference to p.
    explicit IntfPtr(T* p) noexcept : p_(p) {
        if (p_) p_->AddRef();
    }
    IntfPtr(const IntfPtr& o) noexcept : IntfPtr(o.p_) {}
    IntfPtr(IntfPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    IntfPtr(const IntfPtr<U>& o) noexcept : IntfPtr(static_cast<T*>(o.get())) {}
    ~IntfPtr() { reset(); }

    IntfPtr& operator=(const IntfPtr& o) noexcept {
        IntfPtr(o).swap(*this);
        return *this;
    }
    IntfPtr& operator=(IntfPtr&& o) noexcept {
        IntfPtr(std::move(o)).swap(*this);
        return *this;
    }
    IntfPtr& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }

    // Takes over a reference that has already been counted for us (QueryInterface results).
    static IntfPtr Adopt(T* p) noexcept {
        IntfPtr r;
        r.p_ = p;
        return r;
    }
    // Gives up the reference without releasing it; the caller now owns the count.
    [[nodiscard]] T* Forget() noexcept { return std::exchange(p_, nullptr); }

    void reset() noexcept {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    void swap(IntfPtr& o) noexcept { std::swap(p_, o.p_); }

    [[nodiscard]] T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Out-parameter for QueryInterface-style calls; releases what was held.
    void** put() noexcept {
        reset();
        return reinterpret_cast<void**>(&p_);
    }

    // Reference comparison: the value of the pointer, not the object behind it.
    template <class U>
    bool operator==(const IntfPtr<U>& o) const noexcept {
        return static_cast<const void*>(p_) == static_cast<const void*>(o.get());
    }
    bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Asks `from` for interface I; an empty result when it does not support it or is empty.
template <class I, class U>
IntfPtr<I> QueryIntf(const IntfPtr<U>& from) {
    IntfPtr<I> r;
    if (from) from->QueryInterface(I::IID, r.put());
    return r;
}
template <class I>
IntfPtr<I> QueryIntf(IUnknown* from) {
    IntfPtr<I> r;
    if (from) from->QueryInterface(I::IID, r.put());
    return r;
}

// The interface cast `from as I`: raises EIntfCastError when the interface is not supported.
// An empty reference casts to an empty reference.
[[noreturn]] void RaiseIntfCastError();
template <class I, class U>
IntfPtr<I> IntfCast(const IntfPtr<U>& from) {
    if (!from) return {};
    IntfPtr<I> r;
    if (from->QueryInterface(I::IID, r.put()) != S_OK || !r) RaiseIntfCastError();
    return r;
}

// ---------------------------------------------------------------------------
// Sets: a set of enumeration values held as bits, bit i for ordinal i (the stored form)
// ---------------------------------------------------------------------------

template <class E, class Bits = std::uint32_t>
class TSet {
public:
    using Storage = Bits;
    constexpr TSet() noexcept = default;
    constexpr TSet(std::initializer_list<E> items) noexcept {
        for (E e : items) bits_ |= Bit(e);
    }
    static constexpr TSet FromBits(Bits b) noexcept {
        TSet s;
        s.bits_ = b;
        return s;
    }
    [[nodiscard]] constexpr Bits ToBits() const noexcept { return bits_; }
    [[nodiscard]] constexpr bool Contains(E e) const noexcept { return (bits_ & Bit(e)) != 0; }
    [[nodiscard]] constexpr bool Empty() const noexcept { return bits_ == 0; }
    constexpr TSet& Include(E e) noexcept {
        bits_ |= Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e) noexcept {
        bits_ &= static_cast<Bits>(~Bit(e));
        return *this;
    }
    constexpr TSet operator|(TSet o) const noexcept { return FromBits(bits_ | o.bits_); }
    constexpr TSet operator&(TSet o) const noexcept { return FromBits(bits_ & o.bits_); }
    constexpr TSet operator-(TSet o) const noexcept { return FromBits(bits_ & static_cast<Bits>(~o.bits_)); }
    constexpr bool operator==(const TSet&) const noexcept = default;

private:
    static constexpr Bits Bit(E e) noexcept { return static_cast<Bits>(Bits{1} << static_cast<unsigned>(e)); }
    Bits bits_ = 0;
};

// ---------------------------------------------------------------------------
// Class references
// ---------------------------------------------------------------------------

class TObject;
class TMetaClass;
using TClass = const TMetaClass*;

}  // namespace System

// The one type of a later layer the object model names: a class's virtual constructor builds a
// component from its owner (TMetaClass::Create, made for each class by CCL_CLASS through
// detail::FactoryOf). It is only declared here; System.cpp needs no header above this layer.
namespace Classes {
class TComponent;
}

namespace System {

// One row of a class's interface table: how to reach an interface from the object.
struct TInterfaceEntry {
    TGUID IID;
    void* (*Get)(TObject* self);  // gives the interface pointer, uncounted
};

// The metaclass record: one per class, static for compiled classes, heap-made for classes
// created at run time. A TClass is a pointer to it; class identity is pointer identity.
class TMetaClass {
public:
    // What a factory made, seen both ways: the object model finishes the object through
    // its TObject side, the caller receives the component (Classes is not needed here).
    struct TCreated {
        TObject* Object;
        Classes::TComponent* Component;
    };
    using ComponentFactory = TCreated (*)(TClass cls, Classes::TComponent* owner);

    TMetaClass(const char* name, TClass parent, const std::vector<TInterfaceEntry>& intf,
               ComponentFactory factory, bool abstract, std::size_t instanceSize);
    TMetaClass(const TMetaClass&) = delete;
    TMetaClass& operator=(const TMetaClass&) = delete;

    [[nodiscard]] const AnsiString& ClassName() const noexcept { return name_; }
    [[nodiscard]] TClass ClassParent() const noexcept { return parent_; }
    [[nodiscard]] bool InheritsFrom(TClass ancestor) const noexcept;
    [[nodiscard]] bool ClassNameIs(std::string_view name) const;
    [[nodiscard]] std::size_t InstanceSize() const noexcept { return size_; }
    [[nodiscard]] bool IsRuntime() const noexcept { return runtime_; }
    [[nodiscard]] bool IsAbstract() const noexcept { return abstract_; }
    // The interface table of this class alone (ancestors not included).
    [[nodiscard]] const std::vector<TInterfaceEntry>& InterfaceTable() const noexcept { return intf_; }
    // The nearest interface-table entry for iid, this class first, then its ancestors.
    // Inline: every QueryInterface of every object comes through here.
    [[nodiscard]] const TInterfaceEntry* GetInterfaceEntry(const TGUID& iid) const noexcept {
        for (const TInterfaceEntry& e : flat_)
            if (e.IID == iid) return &e;
        return nullptr;
    }

    // Virtual constructor of component classes: builds an instance of this class (the
    // nearest compiled ancestor's code, reporting this class for run-time classes).
    // Raises EInvalidOperation for a class that is not a constructible component class.
    Classes::TComponent* Create(Classes::TComponent* owner) const;
    [[nodiscard]] bool CanCreate() const noexcept;

    // A number no other record has had in this process, counted from 0 as records are made:
    // a later layer keeps what it knows of each class (the streaming layer its published
    // properties) in a table indexed by it. A record made again (a library loaded anew, a
    // run-time class) gets a new number, so nothing kept for an earlier one is found for it.
    [[nodiscard]] std::uint32_t Number() const noexcept { return number_; }

    // Makes a new class at run time, derived from `parent`, with no code of its own.
    // The class lives until the process ends or ReleaseRuntimeClass is called.
    static TClass CreateRuntimeClass(const AnsiString& name, TClass parent);
    static void ReleaseRuntimeClass(TClass cls);
    // Makes a newly built object report `cls` (a run-time class derived from its own).
    static void MarkInstance(TObject* obj, TClass cls) noexcept;

private:
    TMetaClass(AnsiString name, TClass parent);  // run-time class
    AnsiString name_;
    TClass parent_;
    std::vector<TInterfaceEntry> intf_;
    // This class's entries followed by those of its ancestors, nearest first: one scan
    // answers a query the way walking the tables class by class would.
    std::vector<TInterfaceEntry> flat_;
    ComponentFactory factory_ = nullptr;
    bool abstract_ = false;
    bool runtime_ = false;
    std::size_t size_ = 0;
    std::uint32_t number_;
    friend class TObject;
};

// ---------------------------------------------------------------------------
// TObject
// ---------------------------------------------------------------------------

class TObject {
public:
    TObject() = default;
    virtual ~TObject();

    // The class of this object: for an instance of a run-time class, that class.
    [[nodiscard]] TClass ClassType() const noexcept { return runtimeClass_ ? runtimeClass_ : StaticClassOf(); }
    [[nodiscard]] const AnsiString& ClassName() const noexcept { return ClassType()->ClassName(); }
    [[nodiscard]] TClass ClassParent() const noexcept { return ClassType()->ClassParent(); }
    [[nodiscard]] bool InheritsFrom(TClass cls) const noexcept { return ClassType()->InheritsFrom(cls); }
    [[nodiscard]] bool ClassNameIs(std::string_view name) const { return ClassType()->ClassNameIs(name); }

    // Looks iid up in the interface tables of the class and its ancestors and, when found,
    // stores a counted reference in *obj. IUnknown is answered by any table entry.
    bool GetInterface(const TGUID& iid, void** obj) {
        void* p = FindInterface(ClassType(), iid);
        *obj = nullptr;
        if (!p) return false;
        static_cast<IUnknown*>(p)->AddRef();
        *obj = p;
        return true;
    }

    // The object's IUnknown behaviour, used by the interface declarations of its classes.
    // Plain objects and components are not counted (-1); TInterfacedObject counts.
    virtual HRESULT ObjQueryInterface(const TGUID& iid, void** obj) {
        return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
    }
    virtual std::int32_t ObjAddRef() { return -1; }
    virtual std::int32_t ObjRelease() { return -1; }

    // Interfaces are looked up one way: in the class's flattened table (TMetaClass::
    // GetInterfaceEntry), by GetInterface, QueryInterface and the caller below alike. A caller
    // that asks one object many times (the designer manager's notification pass, every client
    // on every pass) keeps the answers instead of looking again: they depend on the object's
    // class alone, which does not change while it lives. Kept answers were measured fastest for
    // that pass (no lookup at all per client), so no second lookup is generated per class.
    //
    // True when the object's QueryInterface answers by the class's table: its class is declared
    // with CCL_CLASS (is exactly the class that declared it) and keeps TObject's query. Then
    // TableInterface gives what QueryInterface would, uncounted. A class declaration generates
    // it; nothing else should override it.
    [[nodiscard]] virtual bool QueriesByTable() const noexcept { return false; }
    // The uncounted interface pointer for iid by the object's class table, or nullptr.
    [[nodiscard]] void* TableInterface(const TGUID& iid) noexcept { return FindInterface(ClassType(), iid); }

    // Runs with full virtual dispatch right before the destructors (see operator delete).
    virtual void BeforeDestruction() {}
    virtual void AfterConstruction() {}

    // Destroys the object; nothing happens for nullptr.
    void Free() { delete this; }

    // Every delete of a TObject runs BeforeDestruction first, while the object is still whole,
    // so that notifications sent while an object dies reach the overrides of its own class.
    static void operator delete(TObject* p, std::destroying_delete_t);
    // The allocation that pairs with it, so that the compiler's check of matching new and delete
    // sees the class's own pair in user code; placement and non-throwing forms stay available.
    // Out of line, so that the check sees this pair and not the global functions behind it.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    // Free the memory of an object whose constructor raised (a delete expression takes the
    // destroying delete above).
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t& tag) noexcept;
    static void operator delete(void*, void*) noexcept {}

    static TClass StaticClass();

protected:
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual TClass StaticClassOf() const noexcept { return StaticClass(); }

    // The uncounted interface pointer for iid by cls's tables, or nullptr.
    void* FindInterface(TClass cls, const TGUID& iid) noexcept {
        const TInterfaceEntry* e = cls->GetInterfaceEntry(iid);
        // Every interface is an IUnknown: answer with the first one the class implements.
        if (!e && iid == IUnknown::IID && !cls->flat_.empty()) e = &cls->flat_.front();
        return e ? e->Get(this) : nullptr;
    }
    // ClassType() for an object whose compiled class is known to be `cls`.
    [[nodiscard]] TClass ClassTypeFrom(TClass cls) const noexcept { return runtimeClass_ ? runtimeClass_ : cls; }

private:
    TClass runtimeClass_ = nullptr;
    friend class TMetaClass;
};

inline void FreeAndNil(auto*& p) {
    auto* q = p;
    p = nullptr;
    delete q;
}

// `obj is Cls`: false for nullptr.
template <class T>
[[nodiscard]] bool Is(const TObject* obj) noexcept {
    return obj && obj->InheritsFrom(T::StaticClass());
}
[[nodiscard]] inline bool Is(const TObject* obj, TClass cls) noexcept { return obj && obj->InheritsFrom(cls); }

// `obj as Cls`: nullptr stays nullptr; a wrong class raises EInvalidCast.
[[noreturn]] void RaiseInvalidCast();
template <class T>
T* As(TObject* obj) {
    if (!obj) return nullptr;
    if (!obj->InheritsFrom(T::StaticClass())) RaiseInvalidCast();
    return static_cast<T*>(obj);
}
template <class T>
const T* As(const TObject* obj) {
    return As<T>(const_cast<TObject*>(obj));
}
// Checked cast that gives nullptr instead of raising.
template <class T>
T* DynCast(TObject* obj) noexcept {
    return Is<T>(obj) ? static_cast<T*>(obj) : nullptr;
}

// `Supports(obj, IID, intf)`: queries an object by its interface tables.
template <class I>
bool Supports(TObject* obj, IntfPtr<I>& out) {
    out = nullptr;
    return obj && obj->GetInterface(I::IID, out.put()) && out;
}
template <class I, class U>
bool Supports(const IntfPtr<U>& from, IntfPtr<I>& out) {
    out = QueryIntf<I>(from);
    return static_cast<bool>(out);
}
inline bool Supports(IUnknown* from, const TGUID& iid) {
    void* p = nullptr;
    if (!from || from->QueryInterface(iid, &p) != S_OK || !p) return false;
    static_cast<IUnknown*>(p)->Release();
    return true;
}

// ---------------------------------------------------------------------------
// Class declarations
// ---------------------------------------------------------------------------

namespace detail {
template <class T, class I>
void* GetIntf(TObject* self) {
    return static_cast<I*>(static_cast<T*>(self));
}
template <class T, class... I>
std::vector<TInterfaceEntry> IntfTable() {
    return {TInterfaceEntry{I::IID, &GetIntf<T, I>}...};
}
// The IUnknown methods a class declaration adds skip the dispatch to the Obj* hooks when the
// object is of exactly that class: then the class's own hooks are the final ones. Comparing
// the type_info addresses may miss (a copy in another library) but never matches wrongly.
template <class T>
bool IsExactly(const T* self) noexcept {
    return &typeid(*self) == &typeid(T);
}
// The type of &Cls::ObjQueryInterface when neither Cls nor an ancestor replaces TObject's.
using TObjectQueryHook = HRESULT (TObject::*)(const TGUID&, void**);
// The one point where a later layer learns of the classes declared with CCL_CLASS: every class
// declaration passes it right after its base classes are built, calling
// TClassHooks<Cls>::Constructed(this), and befriends the hooks. A unit of a later layer may
// specialise them for the classes it defines (the component model learns here which classes
// override its notification); the object model itself does nothing there.
template <class T>
struct TClassHooks {
    static void Constructed(T*) noexcept {}
};
template <class T>
struct TConstructedMark {
    explicit TConstructedMark(T* self) noexcept { TClassHooks<T>::Constructed(self); }
};
template <class T>
TMetaClass::TCreated CreateComponentOf(TClass, Classes::TComponent* owner) {
    T* made = new T(owner);
    return {made, made};
}
template <class T>
TMetaClass::ComponentFactory FactoryOf() {
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, Classes::TComponent*> &&
                  std::is_convertible_v<T*, Classes::TComponent*>)
        return &CreateComponentOf<T>;
    else
        return nullptr;
}
}  // namespace detail

// Declares a class's metaclass. Put it first in the class body:
//     class TMyButton : public Controls::TButton {
//         CCL_CLASS(TMyButton, Controls::TButton)
//     public: ...
// A class that implements interfaces names them after the parent; the macro builds the
// interface table and routes IUnknown to the object's ObjQueryInterface/ObjAddRef/ObjRelease.
// The record is made inline, by whichever library first asks for it: right for the classes of
// a design package, which live and die with it. Classes whose headers other libraries include
// (the platform's) use CCL_PLATFORM_CLASS below.
#define CCL_CLASS(Cls, Parent, ...) CCL_CLASS_IMPL_(Cls, Parent __VA_OPT__(, ) __VA_ARGS__)

#define CCL_CLASS_IMPL_(Cls, Parent, ...)                                                        \
public:                                                                                          \
    using inherited = Parent;                                                                    \
    static ::System::TClass StaticClass() {                                                      \
        static const ::System::TMetaClass meta(                                                  \
            #Cls, Parent::StaticClass(), ::System::detail::IntfTable<Cls __VA_OPT__(, ) __VA_ARGS__>(), \
            ::System::detail::FactoryOf<Cls>(), std::is_abstract_v<Cls>, sizeof(Cls));           \
        return &meta;                                                                            \
    }                                                                                            \
    CCL_CLASS_MEMBERS_(Cls, Parent __VA_OPT__(, ) __VA_ARGS__)

// The same declaration for a class of a library whose headers other libraries include: the
// record is made once, out of line, by CCL_DEFINE_CLASS(Cls) in the class's own .cpp, so that it
// lives in that library whichever library inlines the class's code. (An inline record is built
// by the first library that runs the inlined code; its exit-time destructor then belongs to
// that library, and unloading it destroyed a record that other libraries kept using.)
//     // Controls.h                                // Controls.cpp
//     class TControl : public TComponent {           namespace Controls {
//         CCL_PLATFORM_CLASS(TControl, TComponent)   CCL_DEFINE_CLASS(TControl);
//     public: ...                                    }
#define CCL_PLATFORM_CLASS(Cls, Parent, ...) CCL_PLATFORM_CLASS_IMPL_(Cls, Parent __VA_OPT__(, ) __VA_ARGS__)

#define CCL_PLATFORM_CLASS_IMPL_(Cls, Parent, ...)                                               \
public:                                                                                          \
    using inherited = Parent;                                                                    \
    static ::System::TClass StaticClass();                                                       \
    /* What CCL_DEFINE_CLASS builds the record from. */                                          \
    static constexpr const char* CclClassName_ = #Cls;                                           \
    static std::vector<::System::TInterfaceEntry> CclInterfaceTable_() {                         \
        return ::System::detail::IntfTable<Cls __VA_OPT__(, ) __VA_ARGS__>();                     \
    }                                                                                            \
    CCL_CLASS_MEMBERS_(Cls, Parent __VA_OPT__(, ) __VA_ARGS__)

// Defines the record of a class declared with CCL_PLATFORM_CLASS; once, in the class's .cpp,
// in its namespace or with its qualified name.
#define CCL_DEFINE_CLASS(Cls)                                                                    \
    ::System::TClass Cls::StaticClass() {                                                        \
        static const ::System::TMetaClass meta(Cls::CclClassName_, Cls::inherited::StaticClass(), \
                                               Cls::CclInterfaceTable_(), ::System::detail::FactoryOf<Cls>(), \
                                               std::is_abstract_v<Cls>, sizeof(Cls));            \
        return &meta;                                                                            \
    }                                                                                            \
    static_assert(true, "")

// What both declarations add besides the record.
#define CCL_CLASS_MEMBERS_(Cls, Parent, ...)                                                     \
    __VA_OPT__(HRESULT QueryInterface(const ::System::TGUID& iid, void** obj) override {         \
        if (!::System::detail::IsExactly<Cls>(this)) return ObjQueryInterface(iid, obj);         \
        if constexpr (std::is_same_v<decltype(&Cls::ObjQueryInterface),                          \
                                     ::System::detail::TObjectQueryHook>) {                      \
            /* TObject's query, without its virtual calls: the class and its counting are */    \
            /* known here. */                                                                    \
            void* p = FindInterface(ClassTypeFrom(Cls::StaticClass()), iid);                     \
            *obj = p;                                                                            \
            if (!p) return ::E_NOINTERFACE;                                                      \
            Cls::ObjAddRef();                                                                    \
            return ::S_OK;                                                                       \
        } else {                                                                                 \
            return Cls::ObjQueryInterface(iid, obj);                                             \
        }                                                                                        \
    } std::int32_t AddRef() override {                                                           \
        return ::System::detail::IsExactly<Cls>(this) ? Cls::ObjAddRef() : ObjAddRef();          \
    } std::int32_t Release() override {                                                          \
        return ::System::detail::IsExactly<Cls>(this) ? Cls::ObjRelease() : ObjRelease();        \
    })                                                                                           \
                                                                                                 \
    bool QueriesByTable() const noexcept override {                                              \
        if constexpr (std::is_same_v<decltype(&Cls::ObjQueryInterface),                          \
                                     ::System::detail::TObjectQueryHook>)                        \
            return ::System::detail::IsExactly<Cls>(this);                                       \
        else                                                                                     \
            return false;                                                                        \
    }                                                                                            \
                                                                                                 \
protected:                                                                                       \
    ::System::TClass StaticClassOf() const noexcept override { return StaticClass(); }           \
                                                                                                 \
private:                                                                                         \
    template <class>                                                                             \
    friend struct ::System::detail::TClassHooks;                                                 \
    [[no_unique_address]] ::System::detail::TConstructedMark<Cls> cclConstructed_{this};         \
                                                                                                 \
private:

// ---------------------------------------------------------------------------
// TInterfacedObject: counted, freed when the count returns to zero
// ---------------------------------------------------------------------------

class TInterfacedObject : public TObject, public IUnknown {
    CCL_PLATFORM_CLASS(TInterfacedObject, TObject, IUnknown)
public:
    TInterfacedObject() = default;
    ~TInterfacedObject() override;  // out of line: keeps the class's vtable in this library
    // Inline: taken and given back around every query and every counted reference.
    std::int32_t ObjAddRef() override { return ++refCount_; }
    std::int32_t ObjRelease() override {
        const std::int32_t r = --refCount_;
        if (r == 0) delete this;
        return r;
    }
    [[nodiscard]] std::int32_t RefCount() const noexcept { return refCount_; }

private:
    // Starts at zero: the first counted reference is taken by whoever receives the object.
    // A constructor must therefore not hand out `this` through a reference it releases again.
    std::int32_t refCount_ = 0;
};

// Creates a counted object and hands it out as interface I.
template <class T, class I = T, class... A>
IntfPtr<I> MakeIntf(A&&... args) {
    return IntfPtr<I>(static_cast<I*>(new T(std::forward<A>(args)...)));
}


// ---------------------------------------------------------------------------
// Units: a name with a start-up and a shut-down, each run once per load
// ---------------------------------------------------------------------------

// The once-only counter: every start-up call decreases it and works only when it finds 0;
// every shut-down call increases it and works only when it brings it back to 0.
class TUnit {
public:
    using Proc = void (*)();
    TUnit(const char* name, Proc initialization, Proc finalization) noexcept
        : name_(name), init_(initialization), fini_(finalization) {}
    TUnit(const TUnit&) = delete;
    TUnit& operator=(const TUnit&) = delete;

    void Initialize();
    void Finalize();
    [[nodiscard]] const char* Name() const noexcept { return name_; }
    [[nodiscard]] int Counter() const noexcept { return counter_; }

private:
    const char* name_;
    Proc init_;
    Proc fini_;
    int counter_ = 0;
};

// A unit table: start-ups in table order, shut-downs in reverse. When a start-up raises,
// the units already started are shut down again (in reverse) and the exception goes on.
class TUnitTable {
public:
    TUnitTable() = default;
    TUnitTable(std::initializer_list<TUnit*> units) : units_(units) {}
    void Add(TUnit* u) { units_.push_back(u); }
    [[nodiscard]] const std::vector<TUnit*>& Units() const noexcept { return units_; }
    void InitializeAll();
    void FinalizeAll();

private:
    std::vector<TUnit*> units_;
};

}  // namespace System

using System::IntfPtr;
using System::IUnknown;
using System::TClass;
using System::TGUID;
using System::TInterfacedObject;
using System::TObject;
using System::TSet;
