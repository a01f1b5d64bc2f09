#include "TabCtls.h"

#include <algorithm>

#include "Modules.h"
#include "SysUtils.h"

namespace Tabctls {

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::BeforeDestruction() {
    SetPageControl(nullptr);
    TWinControl::BeforeDestruction();
}

void TTabSheet::SetPageControl(TPageControl* value) {
    if (value == FPageControl) return;
    if (FPageControl) FPageControl->RemovePage(this);
    SetParent(value);
    if (value) value->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    const auto& pages = FPageControl->FPages;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

TPageControl::~TPageControl() {
    while (!FPages.empty()) FPages.back()->SetPageControl(nullptr);
}

void TPageControl::BeforeDestruction() {
    // The sheets are freed with the controls the page control contains; they leave it first.
    while (!FPages.empty()) FPages.back()->FPageControl = nullptr, FPages.pop_back();
    FActivePage = nullptr;
    TWinControl::BeforeDestruction();
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) Classes::ListIndexError(index);
    return FPages[index];
}

void TPageControl::InsertPage(TTabSheet* page) {
    FPages.push_back(page);
    page->FPageControl = this;
    if (!FActivePage) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
    const auto it = std::find(FPages.begin(), FPages.end(), page);
    if (it == FPages.end()) return;
    // The active sheet hands over to its neighbour before it goes.
    TTabSheet* next = page == FActivePage ? FindNextPage(page, true) : FActivePage;
    FPages.erase(it);
    page->FPageControl = nullptr;
    if (page == FActivePage) {
        FActivePage = nullptr;
        SetActivePage(next == page ? nullptr : next);
    }
}

void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->FPageControl != this)
        throw Sysutils::EInvalidOperation("The sheet belongs to another page control");
    if (page == FActivePage) return;
    FActivePage = page;
    OnChange(this);
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward) const {
    const int n = PageCount();
    if (n == 0) return nullptr;
    int start = current ? current->PageIndex() : -1;
    if (start < 0) start = goForward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        const int i = ((start + (goForward ? step : -step)) % n + n) % n;
        if (FPages[i]->TabVisible()) return FPages[i];
    }
    return nullptr;
}

CCL_REGISTER_PROC(TabCtls) {
    Classes::RegisterComponents("Дополнительно"_ansi, {TPageControl::StaticClass()});
    Classes::RegisterNoIcon({TTabSheet::StaticClass()});
}

}  // namespace Tabctls
