// The component registry: class records, pages, bitmaps, no-icon and field classes.
#include "LibReg.h"

#include "Modules.h"
#include "Resources.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <new>

namespace Libreg {

// ---------------------------------------------------------------------------
// Record storage and the index of first records
// ---------------------------------------------------------------------------

struct TPackageMng::TRecordChunk {
    static constexpr std::size_t kRecords = 256;
    TRecordChunk() = default;
    TRecordChunk(const TRecordChunk&) = delete;
    TRecordChunk& operator=(const TRecordChunk&) = delete;
    ~TRecordChunk() {
        while (Count > 0) At(--Count)->~TComponentClassInfo();
    }
    TComponentClassInfo* At(std::size_t i) noexcept { return std::launder(reinterpret_cast<TComponentClassInfo*>(Storage) + i); }
    alignas(TComponentClassInfo) std::byte Storage[kRecords * sizeof(TComponentClassInfo)];
    std::size_t Count = 0;
};

TComponentClassInfo* TPackageMng::NewRecord() {
    if (FRecordChunks.empty() || FRecordChunks.back()->Count == TRecordChunk::kRecords)
        FRecordChunks.push_back(std::make_unique<TRecordChunk>());
    TRecordChunk& chunk = *FRecordChunks.back();
    auto* record = new (chunk.Storage + chunk.Count * sizeof(TComponentClassInfo)) TComponentClassInfo;
    ++chunk.Count;
    return record;
}

namespace {
std::size_t SlotOf(TClass cls, std::size_t mask) noexcept {
    // Class records are spread in memory by their size; mix the address's bits.
    auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cls));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h) & mask;
}
constexpr std::size_t kRecentSlots = 64;
std::size_t RecentOf(TClass cls) noexcept { return (reinterpret_cast<std::uintptr_t>(cls) >> 4) % kRecentSlots; }
}  // namespace

void TPackageMng::TFirstRecordIndex::TSlotsDeleter::operator()(TSlot* p) const noexcept { std::free(p); }

std::unique_ptr<TPackageMng::TFirstRecordIndex::TSlot[], TPackageMng::TFirstRecordIndex::TSlotsDeleter>
TPackageMng::TFirstRecordIndex::NewSlots(std::size_t count) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t bytes = count * sizeof(TSlot);
    const bool huge = bytes >= kHugePage;
    void* p = huge ? std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage) : std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    if (huge) (void)::madvise(p, bytes, MADV_HUGEPAGE);  // a hint; without it the table works the same
    std::memset(p, 0, bytes);
    return std::unique_ptr<TSlot[], TSlotsDeleter>(static_cast<TSlot*>(p));
}

TComponentClassInfo* TPackageMng::TFirstRecordIndex::Find(TClass cls) const noexcept {
    static_assert(kRecent == kRecentSlots);
    TSlot& recent = Recent[RecentOf(cls)];
    if (recent.Class == cls) return recent.Record;
    TComponentClassInfo* found = nullptr;
    if (Capacity) {
        const std::size_t mask = Capacity - 1;
        for (std::size_t i = SlotOf(cls, mask);; i = (i + 1) & mask) {
            if (Slots[i].Class == cls) {
                found = Slots[i].Record;
                break;
            }
            if (!Slots[i].Class) break;
        }
    }
    recent = TSlot{cls, found};
    return found;
}

void TPackageMng::TFirstRecordIndex::Prefetch(const TClass* classes, int high) const noexcept {
    if (!Capacity) return;
    const std::size_t mask = Capacity - 1;
    for (int i = 0; i <= high; ++i) __builtin_prefetch(&Slots[SlotOf(classes[i], mask)]);
}

void TPackageMng::TFirstRecordIndex::AddFirst(TClass cls, TComponentClassInfo* record) {
    if ((Used + 1) * 2 > Capacity) {
        const std::size_t oldCapacity = Capacity;
        auto old = NewSlots(std::max<std::size_t>(16, Capacity * 2));
        old.swap(Slots);
        Capacity = std::max<std::size_t>(16, Capacity * 2);
        const std::size_t mask = Capacity - 1;
        for (std::size_t k = 0; k < oldCapacity; ++k) {
            const TSlot& s = old[k];
            if (!s.Class) continue;
            std::size_t i = SlotOf(s.Class, mask);
            while (Slots[i].Class) i = (i + 1) & mask;
            Slots[i] = s;
        }
    }
    const std::size_t mask = Capacity - 1;
    std::size_t i = SlotOf(cls, mask);
    for (; Slots[i].Class; i = (i + 1) & mask)
        if (Slots[i].Class == cls) return;
    Slots[i] = TSlot{cls, record};
    ++Used;
    if (TSlot& recent = Recent[RecentOf(cls)]; recent.Class == cls) recent.Record = record;  // was: none
}

// ---------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------

TPackageMng::TPackageMng()
    : FComponentClasses(std::make_unique<Classes::TList>()),
      FPackages(std::make_unique<Classes::TStringList>()),
      FPages(std::make_unique<Classes::TStringList>()),
      FCustomModules(std::make_unique<Classes::TList>()),
      FFieldClasses(std::make_unique<Classes::TList>()),
      FNoIconClasses(std::make_unique<Classes::TList>()) {}

TPackageMng::~TPackageMng() {
    FFirstRecord = {};
    FComponentClasses.reset();
    FRecordChunks.clear();
    for (void* p : *FCustomModules) delete static_cast<TCustomModuleInfo*>(p);
    FCustomModules.reset();
    // The packages named in FPackages stay loaded.
    FPackages.reset();
    FPages.reset();
    FFieldClasses.reset();
    FNoIconClasses.reset();
}

void TPackageMng::AddComponents(const AnsiString& page, const TComponentClass* componentClasses, int high) {
    // The page is the same for every class of the call: look it up once, not once per class.
    if (high >= 0 && FPages->IndexOf(page) < 0) FPages->Add(page);
    FFirstRecord.Prefetch(componentClasses, high);
    for (int i = 0; i <= high; ++i) {
        // Made in place and kept even when resolving its bitmap fails: the chunk frees it with
        // the registry, and it is listed only once complete.
        TComponentClassInfo* info = NewRecord();
        info->CompClass = componentClasses[i];
        info->Package = CurrentPackage;
        info->RegisteredBy = Classes::RegisteringModule;
        info->Page = page;
        ResolveBitmap(*info);
        FComponentClasses->Add(info);
        FFirstRecord.AddFirst(info->CompClass, info);
    }
}

void TPackageMng::AddComponents(const AnsiString& page, std::initializer_list<TComponentClass> componentClasses) {
    AddComponents(page, componentClasses.begin(), static_cast<int>(componentClasses.size()) - 1);
}

// The class's own bitmap from the package being registered, else a copy of the nearest
// registered ancestor's (records are appended one by one, so an ancestor registered earlier in
// the same call counts), else NOICON from the host package, else none.
namespace {

// Loads the bitmap resource when the module has one that decodes; false otherwise. Most classes
// have no bitmap of their own, so a miss is answered by the lookup rather than by raising and
// discarding EResNotFound. The lookup ignores case, so the class name needs no upper-casing here.
bool TryLoadBitmap(Graphics::TBitmap& bitmap, HMODULE module, const AnsiString& name) {
    const auto data = Resources::FindResource(module, Resources::RT_BITMAP, name);
    if (!data) return false;
    try {
        bitmap.LoadFromDIB(data->data(), data->size());
        return true;
    } catch (...) {
        return false;  // an unreadable bitmap counts as none
    }
}

}  // namespace

void TPackageMng::ResolveBitmap(TComponentClassInfo& info) {
    if (TryLoadBitmap(*info.Bitmap, CurrentPackage, info.CompClass->ClassName())) return;
    for (TClass a = info.CompClass->ClassParent(); a && a != Classes::TComponent::StaticClass(); a = a->ClassParent())
        if (TComponentClassInfo* ancestor = FindClass(a)) {
            info.Bitmap->Assign(ancestor->Bitmap);  // a copy; the pixels are copied only once either is written
            return;
        }
    // The host library's own module does not change while it is loaded.
    static const HMODULE hostModule = System::FindHInstance(&UnitInfo);
    TryLoadBitmap(*info.Bitmap, hostModule, "NOICON");
}

TComponentClassInfo* TPackageMng::Get(int index) const {
    return static_cast<TComponentClassInfo*>(FComponentClasses->Get(index));
}

int TPackageMng::GetCount() const { return FComponentClasses->Count(); }

TComponentClassInfo* TPackageMng::FindClass(TClass cls) const {
    return FFirstRecord.Find(cls);
}

Classes::TStringList* TPackageMng::GetPages() const { return FPages.get(); }

bool TPackageMng::IsNoIcon(TClass cls) const {
    if (!cls) return false;  // as FindClass(nullptr) finds none
    for (void* p : *FNoIconClasses)
        if (cls->InheritsFrom(static_cast<TClass>(p))) return true;
    return false;
}

void TPackageMng::RemoveModule(HMODULE module) {
    bool removedRecords = false;
    for (int i = FComponentClasses->Count() - 1; i >= 0; --i) {
        auto* info = static_cast<TComponentClassInfo*>(FComponentClasses->Get(i));
        if (info->RegisteredBy != module) continue;
        // The record stays in its chunk, out of every list and index, and is freed with the
        // registry. Its bitmap holds pixels of its own (perhaps shared with a copy), no pointer
        // into the module. Removal is rare (a failed load), so the space is not reused.
        FComponentClasses->Delete(i);
        removedRecords = true;
    }
    if (removedRecords) {
        FFirstRecord = {};
        for (void* p : *FComponentClasses) {
            auto* info = static_cast<TComponentClassInfo*>(p);
            FFirstRecord.AddFirst(info->CompClass, info);
        }
        for (int i = FPages->Count() - 1; i >= 0; --i) {
            const AnsiString page = FPages->Get(i);
            bool named = false;
            for (void* p : *FComponentClasses) named = named || static_cast<TComponentClassInfo*>(p)->Page == page;
            if (!named) FPages->Delete(i);
        }
    }
    auto dropClasses = [module](Classes::TList& list, std::vector<HMODULE>& owners) {
        for (int i = list.Count() - 1; i >= 0; --i)
            if (owners[static_cast<std::size_t>(i)] == module) {
                list.Delete(i);
                owners.erase(owners.begin() + i);
            }
    };
    dropClasses(*FNoIconClasses, FNoIconOwners);
    dropClasses(*FFieldClasses, FFieldOwners);
    for (int i = FCustomModules->Count() - 1; i >= 0; --i) {
        auto* info = static_cast<TCustomModuleInfo*>(FCustomModules->Get(i));
        if (info->RegisteredBy != module) continue;
        FCustomModules->Delete(i);
        delete info;  // and its custom module object, whose code is the module's
    }
}

HMODULE TPackageMng::PackageHandle(const Classes::TStringList& packages, int index) {
    return reinterpret_cast<HMODULE>(packages.GetObject(index));
}

}  // namespace Libreg
