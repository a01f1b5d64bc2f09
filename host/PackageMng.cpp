// The component registry: class records, pages, bitmaps, no-icon and field classes.
#include "LibReg.h"

#include "Modules.h"
#include "Resources.h"

#include <algorithm>

namespace Libreg {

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
    FFirstRecord.clear();
    FComponentClasses.reset();
    FRecords.clear();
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
    for (int i = 0; i <= high; ++i) {
        // Made in place and kept even when resolving its bitmap fails: it is freed with the
        // registry, and listed only once complete.
        TComponentClassInfo* info = &FRecords.emplace_back();
        info->CompClass = componentClasses[i];
        info->Package = CurrentPackage;
        info->RegisteredBy = Classes::RegisteringModule;
        info->Page = page;
        ResolveBitmap(*info);
        FComponentClasses->Add(info);
        FFirstRecord.try_emplace(info->CompClass, info);  // keeps an earlier record of the class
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
    auto it = FFirstRecord.find(cls);
    return it == FFirstRecord.end() ? nullptr : it->second;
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
        // The record stays where it is, out of every list and index, and is freed with the
        // registry. Its bitmap holds pixels of its own (perhaps shared with a copy), no pointer
        // into the module. Removal is rare (a failed load), so the space is not reused.
        FComponentClasses->Delete(i);
        removedRecords = true;
    }
    if (removedRecords) {
        FFirstRecord.clear();
        for (void* p : *FComponentClasses) {
            auto* info = static_cast<TComponentClassInfo*>(p);
            FFirstRecord.try_emplace(info->CompClass, info);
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
