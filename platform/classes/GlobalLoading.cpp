// The global roots, and global loading: components whose Loaded waits for EndGlobalLoading.
#include <algorithm>

#include "FilerInternal.h"

namespace Classes {

using namespace filer;

namespace {

// The registered roots, each dropped when it is freed.
struct TGlobalRoots {
    std::vector<TComponent*> Roots;
    TComponentWatch Watch{[this](TComponent* c) { std::erase(Roots, c); }};
};

TGlobalRoots& GlobalRoots() {
    static TGlobalRoots* roots = new TGlobalRoots;  // lives as long as the process
    return *roots;
}

}  // namespace

void RegisterGlobalRoot(TComponent* root) {
    if (!root) return;
    auto& g = GlobalRoots();
    if (std::find(g.Roots.begin(), g.Roots.end(), root) != g.Roots.end()) return;
    g.Roots.push_back(root);
    g.Watch.Watch(root);
}

void UnregisterGlobalRoot(TComponent* root) {
    auto& g = GlobalRoots();
    if (std::find(g.Roots.begin(), g.Roots.end(), root) == g.Roots.end()) return;
    std::erase(g.Roots, root);
    g.Watch.Unwatch(root);
}

TComponent* FindGlobalComponent(const AnsiString& name) {
    if (name.empty()) return nullptr;
    auto& roots = GlobalRoots().Roots;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (Sysutils::SameText((*it)->Name(), name)) return *it;
    return nullptr;
}

namespace filer {

TGlobalLoading& GlobalLoading() {
    static TGlobalLoading* g = new TGlobalLoading;  // lives as long as the process
    return *g;
}

}  // namespace filer

void BeginGlobalLoading() { ++GlobalLoading().Depth; }

void EndGlobalLoading() {
    TGlobalLoading& g = GlobalLoading();
    if (g.Depth == 0 || --g.Depth > 0) return;
    std::vector<TComponent*> list = std::move(g.List);
    g.List.clear();
    for (TComponent* c : list)
        if (g.Follower.Watches(c)) {
            // The follower keeps following those still waiting, whose end a Loaded may bring,
            // and the components a Loaded reads meanwhile, which wait for a later end.
            g.Follower.Unwatch(c);
            c->Loaded();
        }
}

void TGlobalLoadingScope::End() {
    FOpen = false;
    EndGlobalLoading();
}

TGlobalLoadingScope::~TGlobalLoadingScope() {
    if (!FOpen) return;
    try {
        EndGlobalLoading();
    } catch (...) {
        // Left without End(): a failure is on its way out, and the one that ended the read is the
        // one to report; a destructor that raised during it would end the program instead.
    }
}

}  // namespace Classes
