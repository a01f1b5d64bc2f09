// Watches of components: the links each component keeps, and what a watch hears.
#include "Liveness.h"

#include "Classes.h"

namespace Classes {

// Puts the link at the head of the component's list. Nothing is allocated, so this cannot fail
// once the link exists.
void TComponentWatch::Push(TComponent* c, TWatchLink* link) noexcept {
    link->Component = c;
    link->Prev = nullptr;
    link->Next = c->FWatchLinks;
    if (link->Next) link->Next->Prev = link;
    c->FWatchLinks = link;
}

void TComponentWatch::Unlink(TComponent* c, TWatchLink* link) noexcept {
    // A link without Prev is the head, so the component's own pointer has to move on instead.
    if (link->Prev)
        link->Prev->Next = link->Next;
    else
        c->FWatchLinks = link->Next;
    if (link->Next) link->Next->Prev = link->Prev;
    link->Prev = link->Next = nullptr;
}

void TComponentWatch::Watch(TComponent* c) {
    if (!c || Watches(c)) return;
    // The built-in link is taken whenever it is free, also after its earlier component was
    // unwatched or went.
    if (!FFirst.Component) {
        Push(c, &FFirst);
        return;
    }
    auto link = std::make_unique<TWatchLink>();
    link->Watch = this;
    TWatchLink* raw = link.get();
    FMore.emplace(c, std::move(link));
    // Linked last: if the map insertion throws, the component's list holds no pointer to a freed
    // link.
    Push(c, raw);
}

void TComponentWatch::Unwatch(TComponent* c) noexcept {
    if (!c) return;
    if (FFirst.Component == c) {
        Unlink(c, &FFirst);
        FFirst.Component = nullptr;
        return;
    }
    auto it = FMore.find(c);
    if (it == FMore.end()) return;
    Unlink(c, it->second.get());
    FMore.erase(it);
}

void TComponentWatch::Clear() noexcept {
    if (FFirst.Component) {
        Unlink(FFirst.Component, &FFirst);
        FFirst.Component = nullptr;
    }
    // Each link leaves its component's list before the map frees it.
    for (auto& [c, link] : FMore) Unlink(link->Component, link.get());
    FMore.clear();
}

bool TComponentWatch::Watches(const TComponent* c) const noexcept {
    return c && (FFirst.Component == c || (!FMore.empty() && FMore.contains(c)));
}

// The watch forgets c before the callback runs, so Watches(c) is already false there, and w is not
// touched afterwards.
void TComponentWatch::Gone(TWatchLink* link, TComponent* c) {
    TComponentWatch* w = link->Watch;
    if (link == &w->FFirst)
        w->FFirst.Component = nullptr;
    else
        w->FMore.erase(c);  // frees the link
    // Called through a copy: the callback may free the watch.
    if (w->FGone) {
        TGone gone = w->FGone;
        gone(c);
    }
}

}  // namespace Classes
