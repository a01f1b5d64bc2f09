// What the reader, the global loading and the reference fix-ups of the binary form stream
// share. Private to this folder's filer units.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Classes.h"
#include "TypInfo.h"

namespace Classes::filer {

using Typinfo::TPropInfo;

inline constexpr char kSignature[4] = {'T', 'P', 'F', '0'};

// The two 32-bit integer types, whose values the stream may hold with the other one's bits.
inline bool IsUInt32(const Typinfo::TTypeInfo* t) { return t->MinValue == 0 && t->MaxValue == 0xFFFFFFFFll; }
inline bool IsInt32(const Typinfo::TTypeInfo* t) {
    return t->MinValue == std::numeric_limits<std::int32_t>::min() && t->MaxValue == std::numeric_limits<std::int32_t>::max();
}

// ---------------------------------------------------------------------------
// Reference fix-ups: a component property whose value is a name until resolved
// ---------------------------------------------------------------------------

struct TFixup {
    TPersistent* Instance;
    const TPropInfo* Prop;
    AnsiString Name;        // as written: "Button1", "Form2.Button1", "Owner"
    TComponent* LookupRoot;  // what plain names are relative to
    const void* Reader;      // the read that owns it; nullptr once it waits globally
    AnsiString Where;        // "Button1.Action", for the message of a failed fix-up
};

struct TFixupRegistry {
    std::vector<TFixup> List;
    // How many entries name each object as instance or lookup root, so that a dying
    // object finds out in O(1) whether it has anything to drop.
    std::unordered_map<const TPersistent*, int> Uses;

    void Add(TFixup f) {
        ++Uses[f.Instance];
        ++Uses[f.LookupRoot];
        List.push_back(std::move(f));
    }
    void Uncount(const TFixup& f) {
        for (const TPersistent* p : {static_cast<const TPersistent*>(f.Instance), static_cast<const TPersistent*>(f.LookupRoot)})
            if (auto it = Uses.find(p); it != Uses.end() && --it->second == 0) Uses.erase(it);
    }
    template <class Pred>
    void RemoveIf(Pred pred) {
        std::erase_if(List, [&](const TFixup& f) {
            if (!pred(f)) return false;
            Uncount(f);
            return true;
        });
    }
};

TFixupRegistry& Fixups();

// Finds "A" or "A.B.C": the first part among the components read in this stream (by the
// names they had there), then among the lookup root's, then "Owner" for the root itself,
// then among the global roots.
TComponent* ResolveName(const AnsiString& name, TComponent* lookupRoot,
                        const std::unordered_map<std::string, TComponent*>* streamNames);

// Components whose Loaded waits for EndGlobalLoading.
struct TGlobalLoading {
    int Depth = 0;
    std::vector<TComponent*> List;
    // Watches the components waiting, so that only those that still exist hear Loaded.
    TComponentWatch Follower;

    void Add(TComponent* c) {
        if (Follower.Watches(c)) return;
        List.push_back(c);
        Follower.Watch(c);
        // Flagged as a FreeNotification call would flag it.
        c->IncludeState(TComponentStateFlag::csFreeNotification);
    }
};

TGlobalLoading& GlobalLoading();

}  // namespace Classes::filer
