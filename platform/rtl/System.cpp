/*
 * Implements the run-time side of the object model: class records, the creation and destruction of
 * objects, and the start-up and shut-down of units. Each class record links to its parent, and
 * ancestry tests and the search for a factory walk those links. Creation runs the nearest factory
 * up the chain, marks the object if its class was made at run time, then calls AfterConstruction;
 * deletion calls BeforeDestruction before the destructors. Run-time class records are owned by one
 * process-wide list, while a unit's work is gated by its own counter.
 */
#include "System.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "SysUtils.h"

namespace System {

std::string TGUID::ToString() const {
    // The text takes 38 characters and the terminator one more, so 40 bytes hold it.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", D1, D2, D3, D4[0], D4[1],
                  D4[2], D4[3], D4[4], D4[5], D4[6], D4[7]);
    return buf;
}

bool TryStringToGUID(std::string_view s, TGUID& out) { return TGUID::TryParse(s, out); }

void RaiseIntfCastError() { throw Sysutils::EIntfCastError("Interface not supported"); }
void RaiseInvalidCast() { throw Sysutils::EInvalidCast("Invalid class typecast"); }

// ---------------------------------------------------------------------------
// TMetaClass
// ---------------------------------------------------------------------------

namespace {
// Records are made from any thread (a function-local static is built by the first caller).
std::uint32_t NextNumber() noexcept {
    static std::atomic<std::uint32_t> next{0};
    // Relaxed order is enough: the numbers only have to differ, and no other data is published
    // through them.
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

TMetaClass::TMetaClass(const char* name, TClass parent, const std::vector<TInterfaceEntry>& intf,
                       ComponentFactory factory, bool abstract, std::size_t instanceSize)
    : name_(name), parent_(parent), intf_(intf), factory_(factory), abstract_(abstract), size_(instanceSize),
      number_(NextNumber()) {
    // Strip a namespace qualification the declaration may have carried.
    auto pos = name_.rfind(':');
    // With "Controls::TButton" the last colon is at 9, so ten characters go and "TButton" stays.
    if (pos != AnsiString::npos) name_.erase(0, pos + 1);
    flat_ = intf_;
    // The parent's flat table already holds its own ancestors' entries, so one append covers the
    // whole chain and keeps the nearest first.
    if (parent_) flat_.insert(flat_.end(), parent_->flat_.begin(), parent_->flat_.end());
}

// The factory stays null and the class's own interface table empty; Create finds the compiled
// ancestor's factory by walking up.
TMetaClass::TMetaClass(AnsiString name, TClass parent)
    : name_(std::move(name)), parent_(parent), runtime_(true), size_(parent ? parent->size_ : 0), number_(NextNumber()) {
    abstract_ = parent && parent->abstract_;
    if (parent_) flat_ = parent_->flat_;
}

bool TMetaClass::InheritsFrom(TClass ancestor) const noexcept {
    if (!ancestor) return false;
    for (TClass c = this; c; c = c->parent_)
        if (c == ancestor) return true;
    return false;
}

bool TMetaClass::ClassNameIs(std::string_view name) const { return Sysutils::SameText(name_, name); }

bool TMetaClass::CanCreate() const noexcept {
    if (abstract_) return false;
    for (TClass c = this; c; c = c->parent_)
        if (c->factory_) return true;
    return false;
}

Classes::TComponent* TMetaClass::Create(Classes::TComponent* owner) const {
    if (abstract_) throw Sysutils::EInvalidOperation(Sysutils::Format("Cannot create an instance of abstract class %s", {name_}));
    TClass maker = this;
    while (maker && !maker->factory_) maker = maker->parent_;
    if (!maker) throw Sysutils::EInvalidOperation(Sysutils::Format("Class %s is not a component class", {name_}));
    const TCreated made = maker->factory_(this, owner);
    // Set before AfterConstruction, so that an override asking for ClassType there already sees
    // the run-time class.
    if (runtime_) made.Object->runtimeClass_ = this;
    made.Object->AfterConstruction();
    return made.Component;
}

namespace {
std::vector<std::unique_ptr<TMetaClass>>& RuntimeClasses() {
    static std::vector<std::unique_ptr<TMetaClass>> list;
    return list;
}
}  // namespace

TClass TMetaClass::CreateRuntimeClass(const AnsiString& name, TClass parent) {
    if (!Sysutils::IsValidIdent(name))
        throw Sysutils::EInvalidOperation(Sysutils::Format("'%s' is not a valid class name", {name}));
    if (!parent) throw Sysutils::EInvalidOperation("A run-time class needs a parent class");
    // The list holds pointers, so its growth moves no record and TClass values already handed out
    // stay valid.
    RuntimeClasses().push_back(std::unique_ptr<TMetaClass>(new TMetaClass(name, parent)));
    return RuntimeClasses().back().get();
}

void TMetaClass::MarkInstance(TObject* obj, TClass cls) noexcept {
    // The test is against the compiled class of the object; a null argument, a compiled cls or an
    // unrelated one leaves the object as it was.
    if (obj && cls && cls->runtime_ && cls->InheritsFrom(obj->StaticClassOf())) obj->runtimeClass_ = cls;
}

void TMetaClass::ReleaseRuntimeClass(TClass cls) {
    auto& list = RuntimeClasses();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == cls) {
            // Destroys the record, so objects marked with it and classes derived from it must be
            // gone by now. A class that is not in the list, such as a compiled one, is ignored.
            list.erase(it);
            return;
        }
}

// ---------------------------------------------------------------------------
// TObject
// ---------------------------------------------------------------------------

TClass TObject::StaticClass() {
    static const TMetaClass meta("TObject", nullptr, {}, nullptr, false, sizeof(TObject));
    return &meta;
}

TObject::~TObject() = default;

void TObject::operator delete(TObject* p, std::destroying_delete_t) {
    // Finds the start of the whole allocation, which can differ from p when TObject is not the
    // first base. It must be taken before the destructor ends the object's life.
    void* whole = dynamic_cast<void*>(p);
    p->BeforeDestruction();
    p->~TObject();
    ::operator delete(whole);
}

void* TObject::operator new(std::size_t size) { return ::operator new(size); }
void* TObject::operator new(std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void TObject::operator delete(void* p) noexcept { ::operator delete(p); }
void TObject::operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

CCL_DEFINE_CLASS(TInterfacedObject);
TInterfacedObject::~TInterfacedObject() = default;

// ---------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------

void TUnit::Initialize() {
    // Two calls take the counter 0, -1, -2 and only the first runs init_; two Finalize calls bring
    // it back through -1 to 0, and only the second runs fini_.
    if (counter_-- == 0 && init_) {
        try {
            init_();
        } catch (...) {
            ++counter_;  // not started: a later attempt may start it again
            throw;
        }
    }
}

void TUnit::Finalize() {
    if (++counter_ == 0 && fini_) fini_();
}

void TUnitTable::InitializeAll() {
    std::size_t done = 0;
    try {
        for (; done < units_.size(); ++done) units_[done]->Initialize();
    } catch (...) {
        while (done > 0) {
            try {
                // The unit at index done is the one that failed, so stepping down first skips it.
                // The step also comes before the call, so a Finalize that raises is not tried
                // again.
                units_[--done]->Finalize();
            } catch (...) {
                // The start-up's failure is the one raised; a shut-down that fails as well is not
                // raised over it, and the units before it are still shut down.
            }
        }
        throw;
    }
}

void TUnitTable::FinalizeAll() {
    for (auto it = units_.rbegin(); it != units_.rend(); ++it) (*it)->Finalize();
}

}  // namespace System
