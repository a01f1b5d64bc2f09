// Classes: lists, persistent objects, components, the class registry, events and streams.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Liveness.h"
#include "SysUtils.h"
#include "System.h"

namespace Typinfo {
class TPropInfo;
}

namespace Classes {

using Sysutils::Exception;

// ---------------------------------------------------------------------------
// Exceptions of the unit
// ---------------------------------------------------------------------------

CCL_PLATFORM_EXCEPTION(EListError, Exception);
CCL_PLATFORM_EXCEPTION(EStringListError, Exception);
CCL_PLATFORM_EXCEPTION(EComponentError, Exception);
CCL_PLATFORM_EXCEPTION(EStreamError, Exception);
CCL_PLATFORM_EXCEPTION(EFCreateError, EStreamError);
CCL_PLATFORM_EXCEPTION(EFOpenError, EStreamError);
CCL_PLATFORM_EXCEPTION(EFilerError, EStreamError);
CCL_PLATFORM_EXCEPTION(EReadError, EFilerError);
CCL_PLATFORM_EXCEPTION(EWriteError, EFilerError);
CCL_PLATFORM_EXCEPTION(EClassNotFound, EFilerError);
CCL_PLATFORM_EXCEPTION(EMethodNotFound, EFilerError);
CCL_PLATFORM_EXCEPTION(EInvalidImage, EFilerError);
CCL_PLATFORM_EXCEPTION(EResNotFound, Exception);
CCL_PLATFORM_EXCEPTION(EParserError, Exception);
CCL_PLATFORM_EXCEPTION(EOutOfResources, Exception);
CCL_PLATFORM_EXCEPTION(EBitsError, Exception);
using Sysutils::EInvalidOperation;

// ---------------------------------------------------------------------------
// Events: an object and one of its methods
// ---------------------------------------------------------------------------

// The raw form of an event: code and the object it runs on. The form-file reader fills
// it from the published methods of the root; Code is a thunk of the event's signature.
struct TMethod {
    void* Code = nullptr;
    TObject* Data = nullptr;
    bool operator==(const TMethod&) const = default;
};

template <class Sig>
class TEvent;

namespace Eventdetail {
// A function object assigned to an event (a lambda, say): it lives on the heap, one per event
// that holds it, and is copied with the event. Bound methods need none of this.
template <class R, class... A>
struct TCallable {
    virtual ~TCallable() = default;
    virtual R Invoke(A... args) = 0;
    [[nodiscard]] virtual TCallable* Clone() const = 0;
};

template <class F, class R, class... A>
struct TCallableOf final : TCallable<R, A...> {
    template <class G>
    explicit TCallableOf(G&& g) : Fn(std::forward<G>(g)) {}
    R Invoke(A... args) override {
        if constexpr (std::is_void_v<R>)
            std::invoke(Fn, std::forward<A>(args)...);
        else
            return std::invoke(Fn, std::forward<A>(args)...);
    }
    [[nodiscard]] TCallable<R, A...>* Clone() const override { return new TCallableOf(Fn); }
    F Fn;
};

template <class F>
struct TIsStdFunction : std::false_type {};
template <class S>
struct TIsStdFunction<std::function<S>> : std::true_type {};

// A function pointer or a std::function may be empty; assigning an empty one leaves the event
// unassigned.
template <class F>
[[nodiscard]] bool IsEmptyCallable(const F& f) noexcept {
    if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F> || TIsStdFunction<F>::value)
        return !f;
    else
        return false;
}
}  // namespace Eventdetail

// An event property value, two words: the code and the object it runs on. Bind a method:
//   Button->OnClick = TNotifyEvent::Bind<&TForm1::Click>(this);
// or any callable for code that never streams (kept apart on the heap):
//   Button->OnClick = [&](TObject*) { ... };
template <class R, class... A>
class TEvent<R(A...)> {
public:
    using Thunk = R (*)(TObject* self, A... args);

    TEvent() noexcept = default;
    TEvent(std::nullptr_t) noexcept {}
    template <class F>
        requires(std::is_invocable_r_v<R, F, A...> && !std::is_same_v<std::decay_t<F>, TEvent>)
    TEvent(F&& f) {
        using Fn = std::decay_t<F>;
        if (Eventdetail::IsEmptyCallable<Fn>(f)) return;
        auto* c = new Eventdetail::TCallableOf<Fn, R, A...>(std::forward<F>(f));
        data_ = reinterpret_cast<std::uintptr_t>(static_cast<TCallableBase*>(c)) | kCallable;
    }
    TEvent(const TEvent& other) : code_(other.code_), data_(other.data_) {
        if (data_ & kCallable)
            data_ = reinterpret_cast<std::uintptr_t>(other.Callable()->Clone()) | kCallable;
    }
    TEvent(TEvent&& other) noexcept : code_(other.code_), data_(other.data_) {
        other.code_ = nullptr;
        other.data_ = 0;
    }
    TEvent& operator=(const TEvent& other) {
        if (this != &other) TEvent(other).Swap(*this);
        return *this;
    }
    TEvent& operator=(TEvent&& other) noexcept {
        TEvent(std::move(other)).Swap(*this);
        return *this;
    }
    ~TEvent() {
        if (data_ & kCallable) delete Callable();
    }

    template <auto M, class T>
    static TEvent Bind(T* obj) noexcept {
        TEvent e;
        e.code_ = reinterpret_cast<void*>(&ThunkOf<M, T>);
        e.data_ = reinterpret_cast<std::uintptr_t>(static_cast<TObject*>(obj));
        return e;
    }
    static TEvent FromMethod(const TMethod& m) noexcept {
        TEvent e;
        e.code_ = m.Code;
        e.data_ = reinterpret_cast<std::uintptr_t>(m.Data);
        return e;
    }
    // The thunk that calls method M of T with this event's signature (for method tables).
    template <auto M, class T>
    static void* CodeOf() {
        return reinterpret_cast<void*>(&ThunkOf<M, T>);
    }

    [[nodiscard]] bool Assigned() const noexcept { return code_ || (data_ & kCallable); }
    explicit operator bool() const noexcept { return Assigned(); }
    // The bound method; empty for a callable or an unassigned event.
    [[nodiscard]] TMethod Method() const noexcept {
        if (data_ & kCallable) return {};
        return {code_, reinterpret_cast<TObject*>(data_)};
    }

    R operator()(A... args) const {
        if (data_ & kCallable) return Callable()->Invoke(std::forward<A>(args)...);
        if (code_) return reinterpret_cast<Thunk>(code_)(reinterpret_cast<TObject*>(data_), std::forward<A>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    }

    void Swap(TEvent& other) noexcept {
        std::swap(code_, other.code_);
        std::swap(data_, other.data_);
    }

private:
    using TCallableBase = Eventdetail::TCallable<R, A...>;
    // Objects are aligned, so the low bit of data_ is free: set, data_ holds a callable.
    static constexpr std::uintptr_t kCallable = 1;
    [[nodiscard]] TCallableBase* Callable() const noexcept {
        return reinterpret_cast<TCallableBase*>(data_ & ~kCallable);
    }
    template <auto M, class T>
    static R ThunkOf(TObject* self, A... args) {
        return (static_cast<T*>(self)->*M)(std::forward<A>(args)...);
    }
    void* code_ = nullptr;
    std::uintptr_t data_ = 0;  // the object bound, or a callable with kCallable set
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;
static_assert(sizeof(TNotifyEvent) == 2 * sizeof(void*), "an event is the code and the object, no more");
// A bound method that receives one string (name enumerations of the design-time interfaces).
using TGetStrProc = TEvent<void(const AnsiString& S)>;

// ---------------------------------------------------------------------------
// Shift state and the value types of the binary form stream
// ---------------------------------------------------------------------------

enum class TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = System::TSet<TShiftStateFlag, std::uint8_t>;  // seven flags in one byte

// The type byte in front of every value of the binary form stream.
enum class TValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20
};

// The prefix flags of a component in the binary form stream (byte 0xF0 | flags).
enum class TFilerFlag { ffInherited, ffChildPos, ffInline };
using TFilerFlags = System::TSet<TFilerFlag, std::uint8_t>;

// ---------------------------------------------------------------------------
// Identifiers of integer values (colours, cursors)
// ---------------------------------------------------------------------------

// One named value: `Color = clBtnFace` in a form stands for the value of clBtnFace.
struct TIdentMapEntry {
    const char* Name;
    std::int64_t Value;
};

// The identifiers of some integer values of a type. An integer property registered with a
// map is written as the identifier of its value, or as a number when the value has none.
class TIdentMap {
public:
    TIdentMap(AnsiString typeName, std::initializer_list<TIdentMapEntry> entries)
        : FTypeName(std::move(typeName)), FEntries(entries) {}

    [[nodiscard]] const AnsiString& TypeName() const noexcept { return FTypeName; }
    [[nodiscard]] const std::vector<TIdentMapEntry>& Entries() const noexcept { return FEntries; }
    // The value of an identifier, compared ignoring ASCII case as the reader compares names.
    [[nodiscard]] bool IdentToInt(std::string_view ident, std::int64_t& value) const;
    // The identifier of a value; the first entry wins where two names share a value.
    [[nodiscard]] bool IntToIdent(std::int64_t value, AnsiString& ident) const;

private:
    AnsiString FTypeName;
    std::vector<TIdentMapEntry> FEntries;
};

// ---------------------------------------------------------------------------
// TList: a list of pointers
// ---------------------------------------------------------------------------

[[noreturn]] void ListIndexError(std::int64_t index);

class TList : public TObject {
    CCL_PLATFORM_CLASS(TList, TObject)
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    int Remove(void* item);  // index of the removed item, -1 when absent
    [[nodiscard]] int IndexOf(const void* item) const noexcept;
    void Clear() noexcept { items_.clear(); }
    void Exchange(int a, int b);
    void Move(int from, int to);
    [[nodiscard]] void* First() const { return Get(0); }
    [[nodiscard]] void* Last() const { return Get(Count() - 1); }

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(items_.size()); }
    [[nodiscard]] void* Get(int index) const;
    void Put(int index, void* item);
    void* operator[](int index) const { return Get(index); }

    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

private:
    std::vector<void*> items_;
};

// ---------------------------------------------------------------------------
// TPersistent
// ---------------------------------------------------------------------------

class TFiler;
class TReader;
class TWriter;

class TPersistent : public TObject {
    CCL_PLATFORM_CLASS(TPersistent, TObject)
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    // Drops the references still waiting to be fixed up into this object.
    ~TPersistent() override;

    // Copies source into this object: source->AssignTo(this) unless overridden.
    virtual void Assign(TPersistent* source);
    // The name of the object as the object inspector shows it, "Owner.Name.Property".
    virtual AnsiString GetNamePath();

protected:
    virtual void AssignTo(TPersistent* dest);
    // Properties that are not published but streamed by the object itself.
    virtual void DefineProperties(TFiler* filer);
    // The object that owns this one for name paths; none here.
    virtual TPersistent* GetOwner() { return nullptr; }
    friend class TFiler;
    friend class TReader;
    friend class TWriter;
    friend TPersistent* GetPersistentOwner(TPersistent*);
};

using TPersistentClass = TClass;

// Reads the protected GetOwner of any persistent object (for name paths and adapters).
TPersistent* GetPersistentOwner(TPersistent* p);

// ---------------------------------------------------------------------------
// TStrings / TStringList
// ---------------------------------------------------------------------------

class TStrings : public TPersistent {
    CCL_PLATFORM_CLASS(TStrings, TPersistent)
public:
    [[nodiscard]] virtual int Count() const = 0;
    [[nodiscard]] virtual AnsiString Get(int index) const = 0;
    virtual void Put(int index, const AnsiString& s);
    [[nodiscard]] virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* obj);
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    virtual int Add(const AnsiString& s);
    virtual int AddObject(const AnsiString& s, TObject* obj);
    void AddStrings(TStrings* other);
    void InsertObject(int index, const AnsiString& s, TObject* obj);
    // Case-insensitive by the ANSI comparison (ASCII and Cyrillic letters).
    [[nodiscard]] virtual int IndexOf(const AnsiString& s) const;
    [[nodiscard]] int IndexOfObject(const TObject* obj) const;
    [[nodiscard]] int IndexOfName(const AnsiString& name) const;
    [[nodiscard]] AnsiString Values(const AnsiString& name) const;
    [[nodiscard]] AnsiString Names(int index) const;
    void Move(int from, int to);
    void Exchange(int a, int b);

    // Lines joined with CR LF, and split on CR LF, LF or CR.
    [[nodiscard]] AnsiString Text() const;
    void SetText(const AnsiString& text);
    [[nodiscard]] AnsiString CommaText() const;

    void BeginUpdate();
    void EndUpdate();
    [[nodiscard]] int UpdateCount() const noexcept { return updateCount_; }

    AnsiString operator[](int index) const { return Get(index); }
    void Assign(TPersistent* source) override;
    [[nodiscard]] bool Equals(const TStrings* other) const;

protected:
    virtual void SetUpdateState(bool updating);
    void DefineProperties(TFiler* filer) override;

private:
    int updateCount_ = 0;
};

class TStringList : public TStrings {
    CCL_PLATFORM_CLASS(TStringList, TStrings)
public:
    TStringList() = default;

    [[nodiscard]] int Count() const override { return static_cast<int>(items_.size()); }
    [[nodiscard]] AnsiString Get(int index) const override;
    void Put(int index, const AnsiString& s) override;
    [[nodiscard]] TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* obj) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const AnsiString& s) override { return AddObject(s, nullptr); }
    int AddObject(const AnsiString& s, TObject* obj) override;
    [[nodiscard]] int IndexOf(const AnsiString& s) const override;

    // Sorted lists keep their entries in ANSI order and add at the sorted place.
    [[nodiscard]] bool Sorted() const noexcept { return sorted_; }
    void SetSorted(bool v);
    void Sort();
    bool Find(const AnsiString& s, int& index) const;
    enum class TDuplicates { dupIgnore, dupAccept, dupError };
    void SetDuplicates(TDuplicates d) noexcept { dups_ = d; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;

private:
    struct Item {
        AnsiString s;
        TObject* obj = nullptr;
    };
    void Changing();
    void Changed();
    void CheckIndex(int index, bool allowEnd = false) const;
    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates dups_ = TDuplicates::dupIgnore;
};

// ---------------------------------------------------------------------------
// Collections: items of one class kept by a collection (streamed as <item ... end>)
// ---------------------------------------------------------------------------

class TCollection;

class TCollectionItem : public TPersistent {
    CCL_PLATFORM_CLASS(TCollectionItem, TPersistent)
public:
    // Joins the collection (when not nullptr) as its last item.
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;

    [[nodiscard]] TCollection* Collection() const noexcept { return FCollection; }
    // Moves the item to another collection (nullptr: none).
    void SetCollection(TCollection* value);
    [[nodiscard]] int Index() const;
    void SetIndex(int value);
    // A number unique in the collection, given when the item joins it.
    [[nodiscard]] int ID() const noexcept { return FID; }
    [[nodiscard]] virtual AnsiString DisplayName() const;
    AnsiString GetNamePath() override;

protected:
    TPersistent* GetOwner() override;
    // Tells the collection that the item (or, with allItems, every item) changed.
    void Changed(bool allItems);

private:
    TCollection* FCollection = nullptr;
    int FID = 0;
    friend class TCollection;
};

// The class of a collection's items and how to make one.
struct TCollectionItemClass {
    TClass Class = nullptr;
    TCollectionItem* (*Create)(TCollection* collection) = nullptr;
    template <class Item>
    static TCollectionItemClass Of() {
        return {Item::StaticClass(), [](TCollection* c) -> TCollectionItem* { return new Item(c); }};
    }
};

class TCollection : public TPersistent {
    CCL_PLATFORM_CLASS(TCollection, TPersistent)
public:
    explicit TCollection(TCollectionItemClass itemClass);
    ~TCollection() override;

    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
    [[nodiscard]] TCollectionItem* Items(int index) const;
    [[nodiscard]] TCollectionItem* FindItemID(int id) const;
    [[nodiscard]] TClass ItemClass() const noexcept { return FItemClass.Class; }
    void BeginUpdate();
    void EndUpdate();
    [[nodiscard]] int UpdateCount() const noexcept { return FUpdateCount; }

    // From another collection: its items, each copied by the new item's Assign.
    void Assign(TPersistent* source) override;
    // The owner's name path and the property that holds the collection: "Form1.Columns".
    AnsiString GetNamePath() override;

    // Called after a change when no update is running (item nullptr: all items).
    TEvent<void(TCollection* sender, TCollectionItem* item)> OnUpdate;

protected:
    virtual void Update(TCollectionItem* item);
    void Changed();

private:
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int FNextID = 0;
    int FUpdateCount = 0;
    friend class TCollectionItem;
};

// A collection that names its owner (for name paths and the object inspector).
class TOwnedCollection : public TCollection {
    CCL_PLATFORM_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* owner, TCollectionItemClass itemClass)
        : TCollection(itemClass), FOwner(owner) {}

protected:
    TPersistent* GetOwner() override { return FOwner; }

private:
    TPersistent* FOwner;
};

// ---------------------------------------------------------------------------
// TInterfaceList: counted interface references
// ---------------------------------------------------------------------------

class TInterfaceList : public TInterfacedObject {
    CCL_PLATFORM_CLASS(TInterfaceList, TInterfacedObject)
public:
    TInterfaceList() = default;
    ~TInterfaceList() override;

    // Appends, without looking for an equal entry; returns the new index.
    int Add(const IntfPtr<IUnknown>& item);
    // Takes out the first entry with this reference value; returns its index or -1.
    int Remove(const IntfPtr<IUnknown>& item);
    void Insert(int index, const IntfPtr<IUnknown>& item);
    void Delete(int index);
    [[nodiscard]] int IndexOf(const IntfPtr<IUnknown>& item) const noexcept;
    void Clear();
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(items_.size()); }
    // Raises EListError "List index out of bounds (%d)" outside 0..Count-1.
    [[nodiscard]] IntfPtr<IUnknown> Get(int index) const;
    IntfPtr<IUnknown> operator[](int index) const { return Get(index); }

private:
    std::vector<IntfPtr<IUnknown>> items_;
};

// ---------------------------------------------------------------------------
// TComponent
// ---------------------------------------------------------------------------

enum class TOperation { opInsert, opRemove };
using System::TSet;

enum class TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag, std::uint16_t>;

enum class TComponentStyleFlag { csInheritable, csCheckPropAvail };
using TComponentStyle = TSet<TComponentStyleFlag, std::uint8_t>;

class TComponent;
using TComponentClass = TClass;
using TGetChildProc = std::function<void(TComponent* child)>;

class TComponent : public TPersistent, public IUnknown {
    CCL_PLATFORM_CLASS(TComponent, TPersistent, IUnknown)
public:
    // Joins the owner's list of components (the owner hears opInsert). Note: the owner is
    // told while the new component is still being constructed, so it may read the new
    // component's owner and name, not yet its own class.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    // Name: a valid identifier or empty, unique among the owner's components (ignoring case).
    [[nodiscard]] const AnsiString& Name() const noexcept { return FName; }
    virtual void SetName(const AnsiString& newName);

    [[nodiscard]] TComponent* Owner() const noexcept { return FOwner; }
    [[nodiscard]] int ComponentCount() const noexcept { return static_cast<int>(FComponents.size()); }
    [[nodiscard]] TComponent* Components(int index) const;
    [[nodiscard]] int ComponentIndex() const;
    void SetComponentIndex(int index);
    [[nodiscard]] TComponent* FindComponent(const AnsiString& name) const;

    void InsertComponent(TComponent* c);
    void RemoveComponent(TComponent* c);
    void DestroyComponents();
    void Destroying();

    [[nodiscard]] TComponentState ComponentState() const noexcept { return FComponentState; }
    [[nodiscard]] TComponentStyle ComponentStyle() const noexcept { return FComponentStyle; }
    void SetComponentStyle(TComponentStyle s) noexcept { FComponentStyle = s; }
    // The component and every component it owns, recursively, enter or leave design state.
    void SetDesigning(bool value, bool setChildren = true);
    void SetInline(bool value);

    [[nodiscard]] std::int32_t DesignInfo() const noexcept { return FDesignInfo; }
    void SetDesignInfo(std::int32_t v) noexcept { FDesignInfo = v; }
    [[nodiscard]] std::intptr_t Tag() const noexcept { return FTag; }
    void SetTag(std::intptr_t v) noexcept { FTag = v; }

    // Asks `c` to tell this component when it is freed (and the other way round).
    void FreeNotification(TComponent* c);
    void RemoveFreeNotification(TComponent* c);

    // The component that streams this one as a child (its parent), if any.
    [[nodiscard]] virtual TComponent* GetParentComponent() const { return nullptr; }
    [[nodiscard]] virtual bool HasParent() const { return false; }
    virtual void SetParentComponent(TComponent*) {}
    // The children that the form stream writes inside this component, in order.
    virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }
    virtual void SetChildOrder(TComponent*, int) {}

    virtual void Loaded();
    void BeforeDestruction() override;
    AnsiString GetNamePath() override;

    // Component state changes used by the reader and the designers.
    void SetLoading(bool v) noexcept;
    void SetReading(bool v) noexcept;
    void SetWriting(bool v) noexcept;
    void SetAncestor(bool v) noexcept;
    void SetUpdating() noexcept;
    void SetUpdated() noexcept;
    void IncludeState(TComponentStateFlag f) noexcept { FComponentState.Include(f); }
    void ExcludeState(TComponentStateFlag f) noexcept { FComponentState.Exclude(f); }

protected:
    // Told of c's insert into or removal from this component or one it owns, and of the end of
    // a component linked by FreeNotification. An override calls the inherited one to keep the
    // links and the owned components informed; its class must be declared with CCL_CLASS, by
    // which the owner learns that the class listens.
    virtual void Notification(TComponent* c, TOperation op);
    virtual void ValidateRename(TComponent* c, const AnsiString& curName, const AnsiString& newName);
    virtual void ValidateInsert(TComponent*) {}
    virtual void ValidateContainer(TComponent* c);
    // The only writer of the name: it also keeps the owner's name index in step, so an
    // override must call it to change the name.
    virtual void ChangeName(const AnsiString& newName);
    // For a component that is about to free what it owns: the name index goes at once rather
    // than entry by entry, and lookups scan the components still listed, which answers the
    // same (the index comes back if the component grows again).
    void DropNameIndex() noexcept;
    TPersistent* GetOwner() override { return FOwner; }
    // Left and Top: where a designer shows a component that is no control (DesignInfo, x
    // in the low 16 bits, y in the high ones); each written when not 0.
    void DefineProperties(TFiler* filer) override;
    friend class TReader;
    friend class TWriter;
    friend void NotifyComponent(TComponent*, TComponent*, TOperation);
    template <class>
    friend struct System::detail::TClassHooks;

private:
    void InsertIntoList(TComponent* c);
    void RemoveFromList(TComponent* c);
    void RemoveNotificationOf(TComponent* c);
    void NotifyTree(TComponent* c, TOperation op);

    // Who can hear a notification. The owner's cascade tells every component it owns, and each
    // tells its own; a component whose class keeps TComponent::Notification, that holds no
    // free-notification link and none of whose components can hear, does nothing with what it
    // is told. The owner therefore walks FListeners, the owned components that can hear, in
    // FComponents order, and the cascade costs in proportion to them. A component enters its
    // owner's list when it first hears everything (its class's part is built, one of its
    // components enters its list or hears through its links) and leaves it with the owner; it is
    // not taken out when it could stop hearing, which only costs a visit. One that hears through
    // its links only stays out of the list: the walk adds it where it is linked with the
    // component concerned (NotifyMerged).
    struct TListener {
        TComponent* Component;
        std::uint64_t Key;  // the component's FOrderKey
    };
    static void ClassHears(TComponent* c) noexcept;
    // The final Notification override is declared as acting only on what reaches it through
    // the component's free-notification links and its own components (CCL_LINKED_NOTIFICATION).
    static void ClassHearsLinks(TComponent* c) noexcept;
    // Such a component is told of an insert or removal only when it is linked with the
    // component concerned: by a recorded link, or by having taken part in a FreeNotification
    // with it (kept in FWatched / the other's FWatchers until either end is freed, since an
    // undone or unrecorded link may leave it holding a reference).
    static void Watch(TComponent* w, TComponent* c) noexcept;
    void ForgetWatches() noexcept;
    // This component can be told through its links only: its owner learns it owns such ones.
    void LinkListen() noexcept;
    [[nodiscard]] bool CanHearLinks() const noexcept { return !FFreeNotifies.empty() || !FWatched.empty(); }
    // Hears every insert and removal it is told of through its owner.
    [[nodiscard]] bool CanHear() const noexcept { return FClassHears || !FListeners.empty() || FLinkChildren; }
    void NotifyMerged(TComponent* c, TOperation op);
    void Listen() noexcept;
    void AddListener(TComponent* c) noexcept;
    void DropListener(TComponent* c) noexcept;
    void Renumber() noexcept;
    static constexpr std::uint64_t kOrderKeyStep = std::uint64_t{1} << 20;

    // The watches of this component (see TComponentWatch), told when its destruction begins;
    // those added later are told when it ends.
    void TellWatches();
    friend class TComponentWatch;

    // Owners of many components look names up in a hash table instead of scanning: the name
    // (ignoring ASCII case) -> the first component in FComponents order that has it, and how
    // many have it (more than one only through ChangeName overrides or by inserting an
    // already-named component). Empty names are never indexed. One flat array of slots, so
    // that dropping it is one free (Components.cpp).
    class TNameIndex;
    [[nodiscard]] TComponent* ScanForName(std::string_view name) const;
    void BuildNameIndex();
    void IndexAdded(TComponent* c);
    void IndexRemoved(TComponent* c, const AnsiString& name);
    void IndexRenamed(TComponent* c, const AnsiString& oldName);
    void IndexMoved(TComponent* c);

    std::vector<TComponent*> FComponents;
    TComponent* FOwner = nullptr;
    AnsiString FName;
    std::unique_ptr<TNameIndex> FNameIndex;
    TLinkList FFreeNotifies;
    std::vector<TListener> FListeners;
    std::vector<TComponent*> FWatched;   // linked class: the components it took part in a FreeNotification with
    std::vector<TComponent*> FWatchers;  // the linked-class components that have this one in FWatched
    // The place in the owner's list as a number that grows along it (with gaps, so that a
    // moved component usually gets one between its new neighbours without renumbering).
    std::uint64_t FOrderKey = 0;
    bool FClassHears = false;  // the class overrides Notification (and hears every insert and removal)
    bool FLinksHear = false;   // the final override hears only through links and owned components
    bool FListening = false;   // in the owner's FListeners
    bool FLinkChildren = false;  // owns (or owned) components that hear through their links only
    bool FFreeing = false;     // its own BeforeDestruction has begun
    TWatchLink* FWatchLinks = nullptr;
    TComponentState FComponentState;
    TComponentStyle FComponentStyle{TComponentStyleFlag::csInheritable};
    std::int32_t FDesignInfo = 0;
    std::intptr_t FTag = 0;
};

}  // namespace Classes

// Put in the public part of a component class whose Notification override acts only on
// components it is linked with by FreeNotification and on the components it owns (which its
// owner list tells it of directly): such a class does not make its instances hear every
// insert and removal among their siblings. It covers that class's override only; a class
// deriving from it that overrides Notification again hears everything unless it says the
// same of its own override.
#define CCL_LINKED_NOTIFICATION(Cls) using CclLinkedNotification_ = Cls

namespace Classes::detail {
template <class P>
struct TNotificationOwner {
    using Type = void;
};
template <class C>
struct TNotificationOwner<void (C::*)(TComponent*, TOperation)> {
    using Type = C;
};
// Whether the class that declares the final override (C) said CCL_LINKED_NOTIFICATION itself.
template <class C>
constexpr bool HearsThroughLinks() {
    if constexpr (std::is_void_v<C>)
        return false;
    else if constexpr (requires { typename C::CclLinkedNotification_; })
        return std::is_same_v<typename C::CclLinkedNotification_, C>;
    else
        return false;
}
}  // namespace Classes::detail

// Component classes that override Notification report it as soon as their part of the object
// is built (see TComponent::ClassHears); the others, and other classes, cost nothing here.
// Each class of the chain reports in turn, so the most derived override decides.
template <class T>
    requires std::is_base_of_v<Classes::TComponent, T>
struct System::detail::TClassHooks<T> {
    // A friend of T (every class declaration befriends its hooks), so T's own override is seen
    // whatever its access.
    static void Constructed(T* self) noexcept {
        using TBaseNotification = void (Classes::TComponent::*)(Classes::TComponent*, Classes::TOperation);
        using P = decltype(&T::Notification);
        if constexpr (!std::is_same_v<P, TBaseNotification>) {
            using TDeclaring = typename Classes::detail::TNotificationOwner<P>::Type;
            if constexpr (Classes::detail::HearsThroughLinks<TDeclaring>())
                Classes::TComponent::ClassHearsLinks(self);
            else
                Classes::TComponent::ClassHears(self);
        }
    }
};

namespace Classes {

// Sends Notification(c, op) to `to`: the platform's way for designers and editors to tell a
// component of an insert or removal it did not make itself.
void NotifyComponent(TComponent* to, TComponent* c, TOperation op);

// ---------------------------------------------------------------------------
// The class registry of the streaming system (classes by name, ignoring case)
// ---------------------------------------------------------------------------

// Registers the class and its ancestors up to TPersistent. The same class again does
// nothing; a different class under a taken name raises EFilerError.
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
// Drops every class registered with a module (used when a package is unloaded).
void UnRegisterModuleClasses(HMODULE module);
[[nodiscard]] TClass GetClass(const AnsiString& name);
TClass FindClass(const AnsiString& name);  // raises EClassNotFound "Class %s not found"
// The module whose registration procedures or start-ups are running; classes registered
// meanwhile belong to it. Set by the package loader.
extern HMODULE RegisteringModule;

// Makes `module` the registering module for its lifetime and restores the previous one, also
// when a registration procedure raises.
class TRegisteringScope {
public:
    explicit TRegisteringScope(HMODULE module) : FSaved(RegisteringModule) { RegisteringModule = module; }
    ~TRegisteringScope() { RegisteringModule = FSaved; }
    TRegisteringScope(const TRegisteringScope&) = delete;
    TRegisteringScope& operator=(const TRegisteringScope&) = delete;

private:
    HMODULE FSaved;
};

// ---------------------------------------------------------------------------
// Component registration: design packages call these from their registration procedures; the
// design-time host installs the hooks. An array of classes reaches a hook as its first element
// and its highest index (-1 for an empty array).
// ---------------------------------------------------------------------------

enum class TActiveXRegType { axrComponentOnly, axrIncludeDescendants };

using TRegisterComponentsProc = void (*)(const AnsiString& page, const TComponentClass* componentClasses, int high);
using TRegisterNoIconProc = void (*)(const TComponentClass* componentClasses, int high);
using TRegisterNonActiveXProc = void (*)(const TComponentClass* componentClasses, int high,
                                         TActiveXRegType axRegType);
extern TRegisterComponentsProc RegisterComponentsProc;
extern TRegisterNoIconProc RegisterNoIconProc;
extern TRegisterNonActiveXProc RegisterNonActiveXProc;

// Without a hook there is no palette to register with: EComponentError "Invalid component
// registration".
void RegisterComponents(const AnsiString& page, const TComponentClass* componentClasses, int high);
void RegisterComponents(const AnsiString& page, std::initializer_list<TComponentClass> componentClasses);
// Without a hook these do nothing.
void RegisterNoIcon(const TComponentClass* componentClasses, int high);
void RegisterNoIcon(std::initializer_list<TComponentClass> componentClasses);
void RegisterNonActiveX(const TComponentClass* componentClasses, int high, TActiveXRegType axRegType);
void RegisterNonActiveX(std::initializer_list<TComponentClass> componentClasses, TActiveXRegType axRegType);

// ---------------------------------------------------------------------------
// Filers: reading and writing components in the binary form stream ('TPF0')
// ---------------------------------------------------------------------------

class TStream;
using TReaderProc = std::function<void(TReader* reader)>;
using TWriterProc = std::function<void(TWriter* writer)>;
using TStreamProc = std::function<void(TStream* stream)>;

class TFiler : public TObject {
    CCL_PLATFORM_CLASS(TFiler, TObject)
public:
    explicit TFiler(TStream* stream) : FStream(stream) {}
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;

    [[nodiscard]] TStream* Stream() const noexcept { return FStream; }
    // The component being read or written as a whole, and the one whose components and
    // methods references and events are named after (the same unless set apart).
    [[nodiscard]] TComponent* Root() const noexcept { return FRoot; }
    virtual void SetRoot(TComponent* root) {
        FRoot = root;
        FLookupRoot = root;
    }
    [[nodiscard]] TComponent* LookupRoot() const noexcept { return FLookupRoot; }

    // Properties an object streams itself (from its DefineProperties): a list of values
    // read and written by the two procedures, or binary data in a stream of its own.
    // hasData false: the writer leaves the property out.
    virtual void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                                bool hasData) = 0;
    virtual void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;

protected:
    TStream* FStream;
    TComponent* FRoot = nullptr;
    TComponent* FLookupRoot = nullptr;
};

// Called for each component the reader names; may change the name (paste uses it to
// give a component whose name is taken in the owner a new one).
using TSetNameEvent = TEvent<void(TReader* reader, TComponent* component, AnsiString& name)>;

// Reads components from the bytes between the stream's position and its end. Broken,
// truncated or hostile data raises EReadError naming the byte offset and what was
// expected; whatever a failed read created is freed again.
class TReader : public TFiler {
    CCL_PLATFORM_CLASS(TReader, TFiler)
public:
    explicit TReader(TStream* stream);
    // Leaves the stream right after the last byte read.
    ~TReader() override;

    void ReadSignature();
    // Reads one component as a root: into `root`, or, for nullptr, into a new component of
    // the stream's class without an owner. References are fixed up, Loaded is called, and
    // the root joins the global roots that cross-owner references are resolved against.
    TComponent* ReadRootComponent(TComponent* root);
    // Reads components until the data ends, each preceded by its 'TPF0' signature (the
    // clipboard's component format), creating them with `owner` under `parent`; calls proc
    // for each top-level one. Names and methods are looked up in `owner`.
    void ReadComponents(TComponent* owner, TComponent* parent, const std::function<void(TComponent*)>& proc);
    // One child component with the current owner and parent (the stream is on its prefix).
    TComponent* ReadComponent();
    // One property name and value into instance.
    void ReadProperty(TPersistent* instance);

    [[nodiscard]] TComponent* Owner() const noexcept { return FOwner; }
    void SetOwner(TComponent* v) noexcept { FOwner = v; }
    [[nodiscard]] TComponent* Parent() const noexcept { return FParent; }
    void SetParent(TComponent* v) noexcept { FParent = v; }

    // Values, for the readers of DefineProperty.
    [[nodiscard]] TValueType NextValue();
    TValueType ReadValue();
    [[nodiscard]] bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    std::int64_t ReadInt64();
    std::int32_t ReadInteger();
    bool ReadBoolean();
    AnsiString ReadString();
    AnsiString ReadIdent();
    double ReadFloat();
    AnsiString ReadStr();  // a short string: length byte and bytes
    void ReadCollection(TCollection* collection);
    void SkipValue();
    // The stream offset of the next byte.
    [[nodiscard]] std::int64_t Position() const noexcept;

    void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

    TSetNameEvent OnSetName;

    struct TState;

private:
    void ReadPropValue(TPersistent* instance, const Typinfo::TPropInfo* prop);
    void FinishRead();
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    std::unique_ptr<TState> FState;
};

// Writes components in the binary form stream. Properties holding their default are
// left out.
class TWriter : public TFiler {
    CCL_PLATFORM_CLASS(TWriter, TFiler)
public:
    explicit TWriter(TStream* stream) : TFiler(stream) {}

    void WriteSignature();
    // The signature and the root with its children.
    void WriteRootComponent(TComponent* root);
    // One component with its properties and children; references and events are written
    // relative to the lookup root.
    void WriteComponent(TComponent* component);
    void WriteProperties(TPersistent* instance);

    void WriteValue(TValueType value);
    void WriteListBegin();
    void WriteListEnd();
    void WriteInteger(std::int64_t value);  // the smallest integer type that holds it
    void WriteBoolean(bool value);
    void WriteString(const AnsiString& value);  // short up to 255 bytes, long beyond
    void WriteIdent(const AnsiString& ident);
    void WriteFloat(double value);  // 80-bit extended
    void WriteStr(const AnsiString& value);  // a short string; EWriteError beyond 255 bytes
    void WriteCollection(TCollection* collection);
    [[nodiscard]] std::int64_t Position() const;

    void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                              bool hasData) override;

    // Asked for each published property the writer would write (stored, not its default):
    // false leaves it out. `path` names it as the form does ("Caption", "Font.Height"); the
    // properties of an object a property holds are asked one by one, a collection as a whole.
    using TPropertyFilter = std::function<bool(TComponent* component, const AnsiString& path)>;
    void SetPropertyFilter(TPropertyFilter filter) { FPropertyFilter = std::move(filter); }

private:
    TPropertyFilter FPropertyFilter;
    TComponent* FComponent = nullptr;  // the component whose properties are being written
    void WriteProperty(TPersistent* instance, const Typinfo::TPropInfo* prop);
    void WritePropName(const AnsiString& name);
    void WriteBuffer(const void* data, std::size_t size);
    AnsiString FPropPath;
};

// Roots whose components references of other roots may name ("Form2.Button1"). A root
// read by ReadRootComponent joins by itself and leaves when it is freed.
void RegisterGlobalRoot(TComponent* root);
void UnregisterGlobalRoot(TComponent* root);
// The global root named so, the one registered last first; nullptr when none.
[[nodiscard]] TComponent* FindGlobalComponent(const AnsiString& name);
// Resolves the references that still wait for a root that was not there when read.
void GlobalFixupReferences();

// Between these two, component reads leave Loaded out; EndGlobalLoading calls it once for
// every component read meanwhile that still exists (an inherited form is read one resource
// per class, and each component must hear Loaded once, when all are in). They nest.
void BeginGlobalLoading();
void EndGlobalLoading();
// The two as a scope: global loading is open from construction to End(), which calls the
// Loaded held back and may raise what one raises. A scope left without End() (a read failed)
// ends global loading on the way out; a Loaded that raises then is not raised over the
// failure that left the scope.
class TGlobalLoadingScope {
public:
    TGlobalLoadingScope() { BeginGlobalLoading(); }
    ~TGlobalLoadingScope();
    TGlobalLoadingScope(const TGlobalLoadingScope&) = delete;
    TGlobalLoadingScope& operator=(const TGlobalLoadingScope&) = delete;
    void End();

private:
    bool FOpen = true;
};

// The pixel budget of a read. An image inside other data (a bitmap in a form's property, a
// bitmap resource) may claim many more pixels than its bytes hold, and one read may hold many
// images: one read (a form with all its components, the palette bitmaps of one package)
// decodes at most ReadPixelLimit() pixels in all. The decoder refuses the image that would go
// past the limit (Graphics::EInvalidGraphic naming the limit and SetReadPixelLimit). Images
// decoded outside a read (a .bmp file loaded on its own) are bounded by their size alone.
inline constexpr std::int64_t DefaultReadPixelLimit = std::int64_t{1} << 26;  // 256 MiB of pixels
[[nodiscard]] std::int64_t ReadPixelLimit() noexcept;
// EInvalidOperation for a negative limit; 0 lets a read decode no image at all.
void SetReadPixelLimit(std::int64_t pixels);
// One read, while it exists: the outermost scope on a thread starts counting from 0, nested
// ones (a form read inside a package's registration) belong to it. Form reads open one.
class TReadPixelScope {
public:
    TReadPixelScope() noexcept;
    ~TReadPixelScope();
    TReadPixelScope(const TReadPixelScope&) = delete;
    TReadPixelScope& operator=(const TReadPixelScope&) = delete;
};
// For decoders: takes `pixels` from the current read, or gives false and takes nothing when
// they would go past the limit. Outside a read there is nothing to take from: always true.
[[nodiscard]] bool TakeReadPixels(std::int64_t pixels) noexcept;
// The pixels the current read has taken so far (0 outside a read).
[[nodiscard]] std::int64_t ReadPixelsTaken() noexcept;

// Builds `instance` (nullptr: a new root) from the form data of a resource or file: a
// bare 'TPF0' stream, one with the 16-bit resource header in front, or the text form.
TComponent* ReadComponentData(const void* data, std::size_t size, TComponent* instance);
// The same from the RCDATA resource `resName` of `module` (0: the executable). Raises
// EResNotFound "Resource %s not found" when the module has no such resource.
TComponent* ReadComponentRes(HMODULE module, const AnsiString& resName, TComponent* instance);
// Reads the form resources of instance's class and its ancestors below rootAncestor, the
// oldest first, each named by its class name in upper case; false when there is none.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor, HMODULE module = 0);
// The module that holds a class's form resource, or nothing for a class without one.
using TFormResourceFinder = std::function<std::optional<HMODULE>(TClass)>;
// The one reader of a class chain's form resources (InitInheritedComponent's and a form's):
// the classes of instance below rootAncestor, the oldest first, leaving out those up to and
// including readAlready (read by an ancestor's constructor; nullptr: none). Each resource is
// named by its class, looked up in the module `find` gives, and is one read of the chain for
// the pixel budget; `read` hears of each class once its resource is in. The caller holds
// global loading open around it. False when none was read.
bool ReadClassChainResources(TComponent* instance, TClass rootAncestor, TClass readAlready,
                             const TFormResourceFinder& find, const std::function<void(TClass)>& read = {});

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
    CCL_PLATFORM_CLASS(TStream, TObject)
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads or writes up to count bytes; gives the number done.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    // Exactly count bytes, or EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    std::int64_t CopyFrom(TStream* source, std::int64_t count);  // count 0: the whole source

    [[nodiscard]] std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    [[nodiscard]] virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size);

    // One component in the binary form stream: read into instance (nullptr: a new root of
    // the stream's class), or written with its children.
    TComponent* ReadComponent(TComponent* instance);
    void WriteComponent(TComponent* instance);
    // The same with the 16-bit resource header in front (the form file on disk); reading
    // accepts a stream without it too.
    TComponent* ReadComponentRes(TComponent* instance);
    void WriteComponentRes(const AnsiString& resName, TComponent* instance);

    // Convenience for binary formats (little-endian).
    template <class T>
    T ReadValue() {
        T v;
        ReadBuffer(&v, sizeof v);
        return v;
    }
    template <class T>
    void WriteValue(const T& v) {
        WriteBuffer(&v, sizeof v);
    }
};

class TCustomMemoryStream : public TStream {
    CCL_PLATFORM_CLASS(TCustomMemoryStream, TStream)
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    [[nodiscard]] const std::uint8_t* Memory() const noexcept { return data_; }
    std::int64_t Size() override { return size_; }
    void SaveToStream(TStream* dest);
    // Written whole or not at all (Filewrite::WriteFile; EFileWriteError names the file and why).
    void SaveToFile(const AnsiString& fileName);

protected:
    void SetPointer(const std::uint8_t* data, std::int64_t size) noexcept {
        data_ = data;
        size_ = size;
    }
    std::int64_t pos_ = 0;

private:
    const std::uint8_t* data_ = nullptr;
    std::int64_t size_ = 0;
};

class TMemoryStream : public TCustomMemoryStream {
    CCL_PLATFORM_CLASS(TMemoryStream, TCustomMemoryStream)
public:
    TMemoryStream() = default;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    void SetSize(std::int64_t size) override;
    void Clear();
    void LoadFromStream(TStream* source);
    void LoadFromFile(const AnsiString& fileName);
    [[nodiscard]] std::uint8_t* Memory() noexcept { return buf_.data(); }
    [[nodiscard]] std::string ToString() const { return std::string(reinterpret_cast<const char*>(buf_.data()), buf_.size()); }

private:
    std::vector<std::uint8_t> buf_;
};

// A read-only stream over memory that someone else keeps alive.
class TReadOnlyMemoryStream : public TCustomMemoryStream {
    CCL_PLATFORM_CLASS(TReadOnlyMemoryStream, TCustomMemoryStream)
public:
    TReadOnlyMemoryStream(const void* data, std::int64_t size) {
        SetPointer(static_cast<const std::uint8_t*>(data), size);
    }
    std::int64_t Write(const void*, std::int64_t) override;
};

enum : std::uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFFFF
};

class TFileStream : public TStream {
    CCL_PLATFORM_CLASS(TFileStream, TStream)
public:
    // fmCreate creates or truncates (EFCreateError "Cannot create file %s"); the open modes
    // open an existing file (EFOpenError "Cannot open file %s").
    TFileStream(const AnsiString& fileName, std::uint16_t mode);
    ~TFileStream() override;
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    [[nodiscard]] const AnsiString& FileName() const noexcept { return fileName_; }

private:
    AnsiString fileName_;
    int fd_ = -1;
};

// A read-only stream over the data of a module's resource, found by the platform's one
// resource lookup (Resources::FindResource); the data stays in the module's memory.
class TResourceStream : public TCustomMemoryStream {
    CCL_PLATFORM_CLASS(TResourceStream, TCustomMemoryStream)
public:
    // EResNotFound "Resource %s not found" when the module has no such resource.
    TResourceStream(HMODULE instance, const AnsiString& resName, std::uint16_t resType);
    TResourceStream(HMODULE instance, const AnsiString& resName, const AnsiString& resType);
    // EStreamError: resources cannot be written.
    std::int64_t Write(const void* buffer, std::int64_t count) override;
};

// Reads a whole file; raises EFOpenError when it cannot.
std::string ReadFileBytes(const AnsiString& fileName);

// ---------------------------------------------------------------------------
// Form files: the text-form tokenizer and conversion between the text and binary forms
// ---------------------------------------------------------------------------

// Token kinds of TParser; any other token is the one character it stands for.
enum : char { toEOF = 0, toSymbol = 1, toString = 2, toInteger = 3, toFloat = 4, toWString = 5 };

// The tokenizer of text form files. Reads the rest of the stream at construction; on
// destruction moves the stream to the start of the token it stopped at, so a caller can
// go on with what follows one object. Errors raise EParserError naming line and column.
class TParser : public TObject {
    CCL_PLATFORM_CLASS(TParser, TObject)
public:
    explicit TParser(TStream* stream);
    ~TParser() override;
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    char NextToken();
    [[nodiscard]] char Token() const noexcept { return FToken; }
    // Symbol or number text; for a string token its bytes in the ANSI code page
    // (characters the code page lacks become '?'; see TokenWideString).
    [[nodiscard]] AnsiString TokenString() const;
    // A string token as UTF-16: quoted text as characters, #nnn as the code unit nnn.
    [[nodiscard]] std::u16string TokenWideString() const;
    // TokenString without a copy, and a string token's TokenWideString (empty for other
    // tokens); both valid until the next token.
    [[nodiscard]] std::string_view TokenStringView() const noexcept;
    [[nodiscard]] std::u16string_view TokenWideView() const noexcept;
    // Appends a string token's two forms (TokenString, TokenWideString) to ansi and wide,
    // handing its own buffers over where those are empty; the token's strings are unspecified
    // afterwards, until the next token.
    void TakeTokenStrings(AnsiString& ansi, std::u16string& wide);
    [[nodiscard]] std::int64_t TokenInt() const;      // integers, decimal or $hex
    [[nodiscard]] long double TokenFloat() const;     // integers and floats
    // A number as a currency value: the 64-bit integer that is ten thousand times it.
    [[nodiscard]] std::int64_t TokenCurrency() const;
    // The suffix letter of a float token ('s' single, 'c' currency, 'd' date), or 0.
    [[nodiscard]] char FloatType() const noexcept { return FFloatType; }
    [[nodiscard]] bool TokenSymbolIs(std::string_view s) const;  // ignoring case
    // Extends the symbol token over a dotted continuation written without blanks
    // (Font.Style, DataModule1.Table1) and gives its text; NextToken moves on.
    AnsiString TokenComponentIdent();
    void CheckToken(char t) const;
    void CheckTokenSymbol(std::string_view s) const;
    // Reads hexadecimal digit pairs after a '{' token up to '}' into stream, then the next token.
    void HexToBinary(TStream* stream);
    // The same, appending the bytes to `bytes`.
    void HexToBinary(std::string& bytes);
    [[noreturn]] void Error(const AnsiString& message) const;

    // Where the current token starts: line and column from 1, byte offset from 0.
    [[nodiscard]] int SourceLine() const noexcept { return FTokenLine; }
    [[nodiscard]] int SourceColumn() const noexcept { return FTokenColumn; }
    [[nodiscard]] std::int64_t SourcePos() const noexcept { return FOrigin + static_cast<std::int64_t>(FTokenStart); }

private:
    // The scanner's own steps: not seen outside the library, so called directly and inlined.
    [[gnu::visibility("hidden")]] void SkipBlanks();
    [[gnu::visibility("hidden")]] void ScanNumber();
    [[gnu::visibility("hidden")]] void ScanString();
    [[gnu::visibility("hidden")]] void AppendRaw();
    [[noreturn]] void ErrorAt(const AnsiString& message, std::size_t offset) const;

    TStream* FStream;
    std::int64_t FOrigin = 0;      // stream position of the first byte of FData
    std::string FOwned;            // the text when the stream is not in memory
    const unsigned char* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FPos = 0;          // next byte to scan
    std::size_t FTokenStart = 0;
    std::size_t FTokenEnd = 0;
    std::size_t FTextStart = 0;    // after a byte order mark
    int FLine = 1;
    std::size_t FLineStart = 0;
    int FTokenLine = 1;
    int FTokenColumn = 1;
    bool FUtf8 = false;            // the text started with a UTF-8 byte order mark
    char FToken = toEOF;
    char FFloatType = 0;
    bool FHex = false;             // integer token written with '$'
    bool FNeedsWide = false;       // string token has characters beyond the ANSI code page
    AnsiString FAnsi;              // string token in the ANSI code page
    std::u16string FWide;          // string token as UTF-16
};

// Converts one component between the text and the binary form ('TPF0' stream), by the
// structure of the data alone: no class is looked up, so any form converts. Both read from
// the input's position and leave it after the converted component. Broken text raises
// EParserError, broken binary data EReadError, each naming where.
void ObjectTextToBinary(TStream* input, TStream* output);
void ObjectBinaryToText(TStream* input, TStream* output);
// The same for binary form files with the 16-bit resource header in front (FF 0A 00,
// the root's class name in upper case, flags 30 10, the size of the stream). The reader
// also accepts a stream without the header.
void ObjectResourceToText(TStream* input, TStream* output);
void ObjectTextToResource(TStream* input, TStream* output);

// Writes and reads the 16-bit resource header of a binary form file. ReadResHeader raises
// EInvalidImage when the header is missing or broken and gives the size of the stream.
void WriteResHeader(TStream* stream, std::string_view resourceName, std::uint32_t size);
std::uint32_t ReadResHeader(TStream* stream);

enum class TStreamOriginalFormat { sofUnknown, sofBinary, sofText, sofUTF8Text };
// What the data at the stream's position looks like ('TPF0' or a resource header: binary;
// 'object', 'inherited' or 'inline': text; a UTF-8 byte order mark: UTF-8 text). The
// position does not move.
TStreamOriginalFormat TestStreamFormat(TStream* stream);

}  // namespace Classes
