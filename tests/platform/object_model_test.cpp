// Class references, interface tables and counted lifetime.
#include <gtest/gtest.h>

#include "Classes.h"
#include "Controls.h"
#include "SysUtils.h"

using namespace Classes;
using System::TMetaClass;

namespace {

struct IFoo : IUnknown {
    CCL_IID("{11111111-2222-3333-4444-555555555555}");
    virtual int Foo() = 0;
};
struct IBar : IUnknown {
    CCL_IID("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
    virtual int Bar() = 0;
};

// Destructions of TCounted and its descendants. Tests set it to zero first, then read it to see at
// which release the object went.
int g_destroyed = 0;

// IFoo and IBar each bring their own IUnknown base, so one object has several IUnknown addresses
// and a cast has to say which is meant.
class TCounted : public TInterfacedObject, public IFoo, public IBar {
    CCL_CLASS(TCounted, TInterfacedObject, IFoo, IBar)
public:
    ~TCounted() override { ++g_destroyed; }
    int Foo() override { return 1; }
    int Bar() override { return 2; }
};

// Names no interfaces of its own, so a lookup on it succeeds only by going on to the parent's
// table.
class TCountedChild : public TCounted {
    CCL_CLASS(TCountedChild, TCounted)
};

// Replaces the hooks below the class that declared the interfaces, without a declaration of
// its own: the IUnknown methods it inherits must still reach these.
class THooked : public TCounted {
public:
    // Refuses IBar although TCounted implements it, so a refusal proves that the call came through
    // this override. The result is cleared before the refusal, as a failed query must leave null.
    HRESULT ObjQueryInterface(const TGUID& iid, void** obj) override {
        ++Queries;
        if (iid == IBar::IID) {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        return TCounted::ObjQueryInterface(iid, obj);
    }
    std::int32_t ObjAddRef() override {
        ++AddRefs;
        return TCounted::ObjAddRef();
    }
    std::int32_t ObjRelease() override {
        ++Releases;
        return TCounted::ObjRelease();
    }
    // Calls that reached each hook, refused queries included. They are separate from the reference
    // count, which the inherited methods keep.
    int Queries = 0, AddRefs = 0, Releases = 0;
};

class TFooComponent : public TComponent, public IFoo {
    CCL_CLASS(TFooComponent, TComponent, IFoo)
public:
    using TComponent::TComponent;
    int Foo() override { return 7; }
};

// Has no interfaces and is not a TComponent: it serves for the lookup that finds nothing and for
// the Create that raises.
class TPlain : public TObject {
    CCL_CLASS(TPlain, TObject)
};

}  // namespace

TEST(Guid, ParsesAtCompileTimeAndPrints) {
    // constexpr forces the parse to run in the compiler, so static_assert can check the fields. D4
    // takes the last two groups byte by byte: A8 is D4[0] and the final 53 is D4[7].
    constexpr TGUID g = TGUID::Parse("{ADDD444D-1B03-11D3-A8F8-00C04FA32F53}");
    static_assert(g.D1 == 0xADDD444D && g.D2 == 0x1B03 && g.D3 == 0x11D3 && g.D4[0] == 0xA8 && g.D4[7] == 0x53);
    EXPECT_EQ(g.ToString(), "{ADDD444D-1B03-11D3-A8F8-00C04FA32F53}");
    TGUID r;
    // Lower-case digits give an equal value, since a TGUID holds numbers and not the text.
    ASSERT_TRUE(System::TryStringToGUID("{addd444d-1b03-11d3-a8f8-00c04fa32f53}", r));
    EXPECT_EQ(r, g);
    // In turn: empty, one digit short, no braces, a letter that is no hex digit, and a plus where
    // a hyphen belongs.
    for (const char* bad : {"", "{ADDD444D-1B03-11D3-A8F8-00C04FA32F5}", "ADDD444D-1B03-11D3-A8F8-00C04FA32F53",
                            "{ADDD444D-1B03-11D3-A8F8-00C04FA32F5G}", "{ADDD444D+1B03-11D3-A8F8-00C04FA32F53}"})
        EXPECT_FALSE(System::TryStringToGUID(bad, r)) << bad;
}

TEST(ClassReference, InheritsFromTable) {
    struct Row {
        TClass cls, ancestor;
        bool expected;
    } rows[] = {
        {TComponent::StaticClass(), TComponent::StaticClass(), true},
        {Controls::TWinControl::StaticClass(), Controls::TControl::StaticClass(), true},
        {Controls::TWinControl::StaticClass(), TObject::StaticClass(), true},
        {Controls::TControl::StaticClass(), Controls::TWinControl::StaticClass(), false},
        {TStringList::StaticClass(), TComponent::StaticClass(), false},
        {TComponent::StaticClass(), nullptr, false},
    };
    // A class inherits from itself, the relation does not run from ancestor to descendant, and a
    // null ancestor answers false instead of raising.
    for (const auto& r : rows)
        EXPECT_EQ(r.cls->InheritsFrom(r.ancestor), r.expected) << r.cls->ClassName();
    EXPECT_EQ(TObject::StaticClass()->ClassParent(), nullptr);
    EXPECT_EQ(Controls::TControl::StaticClass()->ClassParent(), TComponent::StaticClass());
    EXPECT_EQ(Controls::TControl::StaticClass()->ClassName(), "TControl");  // no namespace
}

TEST(ClassReference, IsAndAs) {
    auto* c = new Controls::TControl(nullptr);
    TObject* o = c;
    EXPECT_TRUE(System::Is<TComponent>(o));
    EXPECT_FALSE(System::Is<Controls::TWinControl>(o));
    EXPECT_FALSE(System::Is<TComponent>(nullptr));
    EXPECT_EQ(System::As<TComponent>(o), c);
    // A null object passes through As as null, while Is answers false for it. Only an object of
    // the wrong class raises.
    EXPECT_EQ(System::As<TComponent>(static_cast<TObject*>(nullptr)), nullptr);
    try {
        System::As<Controls::TWinControl>(o);
        FAIL() << "no exception";
    } catch (const Sysutils::EInvalidCast& e) {
        EXPECT_EQ(e.Message(), "Invalid class typecast");
    }
    EXPECT_EQ(c->ClassName(), "TControl");
    EXPECT_TRUE(c->ClassNameIs("tcontrol"));
    delete c;
}

TEST(ClassReference, RuntimeClassesAreDistinctAndCreateInstances) {
    TClass a = TMetaClass::CreateRuntimeClass("TRunA", Controls::TControl::StaticClass());
    // The parent is itself a run-time class, so the chain to check is TRunB, TRunA, TControl and
    // on up to TComponent.
    TClass b = TMetaClass::CreateRuntimeClass("TRunB", a);
    EXPECT_NE(a, b);
    EXPECT_TRUE(b->InheritsFrom(a));
    EXPECT_TRUE(b->InheritsFrom(TComponent::StaticClass()));
    EXPECT_FALSE(a->InheritsFrom(b));
    EXPECT_EQ(b->ClassParent(), a);
    EXPECT_TRUE(b->IsRuntime());

    TComponent owner(nullptr);
    // The instance reports the run-time class as its own, yet is still a TControl to Is, because
    // that class descends from the compiled one.
    TComponent* obj = b->Create(&owner);
    EXPECT_EQ(obj->ClassType(), b);
    EXPECT_EQ(obj->ClassName(), "TRunB");
    EXPECT_TRUE(System::Is<Controls::TControl>(obj));
    EXPECT_EQ(obj->Owner(), &owner);

    // Both refusals raise EInvalidOperation: a name with a space in it, and creation through a
    // class that does not descend from TComponent.
    EXPECT_THROW(TMetaClass::CreateRuntimeClass("not valid", a), Sysutils::EInvalidOperation);
    EXPECT_THROW(TPlain::StaticClass()->Create(nullptr), Sysutils::EInvalidOperation);
}

TEST(Interfaces, GetInterfaceWalksTheTablesAndCounts) {
    g_destroyed = 0;
    // Nothing deletes obj: the first interface reference takes its count to 1, and dropping the
    // last one destroys it.
    auto* obj = new TCountedChild;
    IntfPtr<IFoo> foo;
    ASSERT_TRUE(System::Supports(obj, foo));  // from the parent's table
    EXPECT_EQ(foo->Foo(), 1);
    EXPECT_EQ(obj->RefCount(), 1);
    // Each successful query adds a reference of its own, so foo, bar and unk together make 3.
    // Clearing two of them must not destroy the object.
    IntfPtr<IBar> bar = System::QueryIntf<IBar>(foo);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Bar(), 2);
    EXPECT_EQ(obj->RefCount(), 2);
    IntfPtr<IUnknown> unk = System::QueryIntf<IUnknown>(bar);
    EXPECT_TRUE(unk);
    EXPECT_EQ(obj->RefCount(), 3);
    unk = nullptr;
    bar = nullptr;
    EXPECT_EQ(g_destroyed, 0);
    foo = nullptr;  // the count returns to zero
    EXPECT_EQ(g_destroyed, 1);
}

TEST(Interfaces, HooksOfADerivedClassAreHonoured) {
    g_destroyed = 0;
    auto* obj = new THooked;
    // Taking the raw pointer adds one reference, and that call has to arrive at the override in
    // THooked.
    IntfPtr<IFoo> foo(static_cast<IFoo*>(obj));
    EXPECT_EQ(obj->AddRefs, 1);
    EXPECT_FALSE(System::QueryIntf<IBar>(foo));
    IntfPtr<IUnknown> unk = System::QueryIntf<IUnknown>(foo);
    ASSERT_TRUE(unk);
    // The refused IBar and the granted IUnknown were both asked through the hook. Only the granted
    // one added a reference, which makes AddRefs 2.
    EXPECT_EQ(obj->Queries, 2);
    EXPECT_EQ(obj->AddRefs, 2);
    EXPECT_EQ(obj->RefCount(), 2);
    unk = nullptr;
    EXPECT_EQ(obj->Releases, 1);
    foo = nullptr;
    EXPECT_EQ(g_destroyed, 1);
}

TEST(Interfaces, RuntimeClassInstancesAnswerByTheirTables) {
    TClass rt = TMetaClass::CreateRuntimeClass("TRunFoo", TFooComponent::StaticClass());
    TComponent* comp = rt->Create(nullptr);
    EXPECT_EQ(comp->ClassType(), rt);
    IntfPtr<IFoo> foo;
    ASSERT_TRUE(System::Supports(comp, foo));
    EXPECT_EQ(foo->Foo(), 7);
    void* p = nullptr;
    void* byTable = nullptr;
    // Fetches the pointer straight from the table, for comparison with the one QueryInterface
    // gives.
    ASSERT_TRUE(comp->GetInterface(IUnknown::IID, &byTable));
    EXPECT_EQ(foo->QueryInterface(IUnknown::IID, &p), S_OK);
    EXPECT_EQ(p, byTable);  // the compiled class's tables answer through either path
    // p still holds the pointer from the query before, so finding null afterwards shows that a
    // failed query clears it.
    EXPECT_EQ(foo->QueryInterface(IBar::IID, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    foo = nullptr;  // components are not counted: the reference must go before the object
    delete comp;
    // The class goes after its instance, which refers to it as its class type.
    TMetaClass::ReleaseRuntimeClass(rt);
}

TEST(Interfaces, ComponentsAnswerWithoutCounting) {
    // Declared before the references, so it is destroyed after them and their final Release still
    // finds a live object.
    TFooComponent comp(nullptr);
    IntfPtr<IFoo> foo;
    ASSERT_TRUE(System::Supports(&comp, foo));
    EXPECT_EQ(foo->Foo(), 7);
    // A component answers -1 to both calls in place of a count, so releasing a reference never
    // frees it; here it lives on the stack.
    EXPECT_EQ(foo->AddRef(), -1);
    EXPECT_EQ(foo->Release(), -1);
    IntfPtr<IBar> bar;
    EXPECT_FALSE(System::Supports(&comp, bar));
    void* p = nullptr;
    EXPECT_EQ(foo->QueryInterface(IBar::IID, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(foo->QueryInterface(IUnknown::IID, &p), S_OK);
    EXPECT_NE(p, nullptr);
}

TEST(Interfaces, CastRaisesWhenUnsupported) {
    IntfPtr<IFoo> foo = System::MakeIntf<TCounted, IFoo>();
    EXPECT_EQ(System::IntfCast<IBar>(foo)->Bar(), 2);
    IntfPtr<IFoo> empty;
    // Casting an empty reference gives an empty one. The exception is kept for a real object that
    // lacks the interface.
    EXPECT_FALSE(System::IntfCast<IBar>(empty));
    TFooComponent comp(nullptr);
    IntfPtr<IFoo> cf;
    System::Supports(&comp, cf);
    try {
        System::IntfCast<IBar>(cf);
        FAIL();
    } catch (const Sysutils::EIntfCastError& e) {
        EXPECT_EQ(e.Message(), "Interface not supported");
    }
}

TEST(Interfaces, PlainObjectWithoutInterfacesAnswersNothing) {
    TPlain p;
    // Starts as a non-null value, so the null found later must have been written by the failed
    // lookup.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(p.GetInterface(IUnknown::IID, &out));
    EXPECT_EQ(out, nullptr);
}

TEST(Exceptions, ClassesAndMessages) {
    try {
        // Thrown as EReadError and caught by its base: ClassName must still give the class thrown,
        // not the class named in the handler.
        throw EReadError("x");
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.ClassName(), "EReadError");
        EXPECT_TRUE(e.InheritsFrom(Sysutils::Exception::StaticClass()));
        EXPECT_STREQ(e.what(), "x");
    }
}

// The uncounted table lookup stands in for QueryInterface: the same pointer for every
// interface, IUnknown included; a class that replaces its query says it does not answer so.
TEST(Interfaces, UncountedLookupAnswersAsTheQueryDoes) {
    TClass rt = TMetaClass::CreateRuntimeClass("TRunLookup", TFooComponent::StaticClass());
    TComponent* runtimeInstance = rt->Create(nullptr);
    // The rows hold raw pointers, so these two references keep the counted objects alive until the
    // loop is over.
    IntfPtr<IFoo> keepCounted(static_cast<IFoo*>(new TCounted));
    IntfPtr<IFoo> keepChild(static_cast<IFoo*>(new TCountedChild));
    TFooComponent component(nullptr);
    TComponent plainComponent(nullptr);
    struct Row {
        const char* what;
        // The object whose table is searched, beside the IUnknown the query is made through. The
        // two may be different addresses in one object, hence the casts.
        TObject* object;
        IUnknown* asked;
    } rows[] = {
        {"two interfaces", static_cast<TCounted*>(keepCounted.get()), keepCounted.get()},
        {"inherited ones", static_cast<TCountedChild*>(keepChild.get()), keepChild.get()},
        {"a component's own and TComponent's", &component, static_cast<IFoo*>(&component)},
        {"TComponent's only", &plainComponent, static_cast<IUnknown*>(&plainComponent)},
        {"a run-time class's instance", runtimeInstance, static_cast<IUnknown*>(runtimeInstance)},
    };
    // An identifier none of the classes declares: the query and the lookup must both give null for
    // it.
    const TGUID unknownIID = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    for (const Row& r : rows)
        for (const TGUID& iid : {IFoo::IID, IBar::IID, IUnknown::IID, unknownIID}) {
            SCOPED_TRACE(std::string(r.what) + " " + iid.ToString());
            void* queried = nullptr;
            const bool answered = r.asked->QueryInterface(iid, &queried) == S_OK;
            // A successful query took a reference, which is given back here. The pointer stays
            // good for the comparison because each row's object is held elsewhere.
            if (queried) static_cast<IUnknown*>(queried)->Release();
            ASSERT_TRUE(r.object->QueriesByTable());
            // Takes no reference, so nothing is released after it.
            void* looked = r.object->TableInterface(iid);
            EXPECT_EQ(looked, queried);
            EXPECT_EQ(answered, looked != nullptr);
        }
    // A class that replaces its query is asked through it.
    auto* hooked = new THooked;
    IntfPtr<IFoo> keepHooked(static_cast<IFoo*>(hooked));
    EXPECT_FALSE(hooked->QueriesByTable());
    // Neither taking the reference nor asking QueriesByTable may run the query hook itself.
    EXPECT_EQ(hooked->Queries, 0);
    delete runtimeInstance;
    TMetaClass::ReleaseRuntimeClass(rt);
}
