/*
 * Keeps an ordered list of sheets in a page control and shows the active one. A sheet joins or
 * leaves through its parent: SetPageControl calls SetParent, which calls RemovePage on the old
 * page control and InsertPage on the new one, and those two keep FPages and the sheet's
 * FPageControl in step. Clicks and arrow keys go through ChangePage, which asks OnChanging before
 * SetActivePage swaps the visible sheet and fires OnChange. While a form is being read
 * SetActivePage just records the sheet; Loaded then sets visibility and bounds.
 */
#include "PageCtrl.h"

#include <algorithm>

#include "SysUtils.h"

namespace Comctrls {

namespace {
// Either flag is enough: while one is set, events and changes of visibility are put off until
// Loaded.
bool IsLoading(const TComponent* c) {
    return c->ComponentState().Contains(Classes::TComponentStateFlag::csLoading) ||
           c->ComponentState().Contains(Classes::TComponentStateFlag::csReading);
}
}  // namespace

// A new sheet starts hidden; InsertPage or SetActivePage shows it once it is the active one.
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    SetColor(Graphics::clBtnFace);
    SetVisible(false);
}

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

// Leaves the page control while the sheet is still whole, so that RemovePage can pass the active
// place to a neighbour. The destructor's own call then finds FPageControl null and returns at
// once.
void TTabSheet::BeforeDestruction() {
    SetPageControl(nullptr);
    TWinControl::BeforeDestruction();
}

// The old page control is left before the parent changes and the new one joined after it.
// RemovePage clears FPageControl, so a move from one page control to another passes the last test
// and reaches InsertPage. A parent of another kind gives a null `pages`, and the sheet just
// leaves.
void TTabSheet::SetParent(Controls::TWinControl* parent) {
    auto* pages = System::DynCast<TPageControl>(parent);
    if (pages != FPageControl && FPageControl) FPageControl->RemovePage(this);
    TWinControl::SetParent(parent);
    if (pages && pages != FPageControl) pages->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* value) {
    if (value == FPageControl) return;
    SetParent(value);
}

int TTabSheet::PageIndex() const {
    if (!FPageControl) return -1;
    const auto& pages = FPageControl->FPages;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value) {
    if (!FPageControl) return;
    auto& pages = FPageControl->FPages;
    // The position is the one after the move, since the sheet is erased before it is inserted: of
    // A, B, C, moving A to 2 gives B, C, A. A value of 7 becomes 2 as well.
    value = std::clamp(value, 0, static_cast<int>(pages.size()) - 1);
    pages.erase(std::find(pages.begin(), pages.end(), this));
    pages.insert(pages.begin() + value, this);
    FPageControl->Invalidate();
}

void TTabSheet::SetTabVisible(bool value) {
    if (value == FTabVisible) return;
    FTabVisible = value;
    if (FPageControl) {
        // FTabVisible is already false here, so FindNextPage passes over this sheet. With no other
        // visible tab it answers nullptr and no page stays active.
        if (!value && FPageControl->FActivePage == this) FPageControl->SetActivePage(FPageControl->FindNextPage(this, true));
        FPageControl->Invalidate();
    }
}

void TTabSheet::TextChanged() {
    TWinControl::TextChanged();
    if (FPageControl) FPageControl->Invalidate();
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
    SetColor(Graphics::clBtnFace);
}

TPageControl::~TPageControl() {
    while (!FPages.empty()) FPages.back()->SetPageControl(nullptr);
}

// Cuts the links by hand instead of through RemovePage, so no neighbour is made active and no
// OnChange fires during the teardown.
void TPageControl::BeforeDestruction() {
    // The sheets are freed with the controls the page control contains; they leave it first.
    while (!FPages.empty()) FPages.back()->FPageControl = nullptr, FPages.pop_back();
    FActivePage = nullptr;
    TWinControl::BeforeDestruction();
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) Classes::ListIndexError(index);
    return FPages[static_cast<std::size_t>(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
    FPages.push_back(page);
    page->FPageControl = this;
    PlaceSheets();
    // The first sheet added outside loading becomes active and fires OnChange; any other stays
    // hidden unless it is already the recorded active page.
    if (!FActivePage && !IsLoading(this)) SetActivePage(page);
    else page->SetVisible(page == FActivePage);
    Invalidate();
}

// The successor is looked up while the sheet is still listed, because FindNextPage starts from its
// index. With B active among A, B, C it is C; with C active it wraps round to A.
void TPageControl::RemovePage(TTabSheet* page) {
    const auto it = std::find(FPages.begin(), FPages.end(), page);
    if (it == FPages.end()) return;
    // The active sheet hands over to its neighbour before it goes.
    TTabSheet* next = page == FActivePage ? FindNextPage(page, true) : FActivePage;
    FPages.erase(it);
    page->FPageControl = nullptr;
    if (page == FActivePage) {
        // Cleared first, so that SetActivePage sees no old sheet to hide. When this sheet had the
        // one visible tab, `next` is the sheet itself and nullptr is passed instead, which changes
        // nothing more.
        FActivePage = nullptr;
        SetActivePage(next == page ? nullptr : next);
    }
    Invalidate();
}

// Does not ask OnChanging; ChangePage does that for user input. OnChange comes last, when the
// visible sheet already matches FActivePage.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->FPageControl != this)
        throw Sysutils::EInvalidOperation("The sheet belongs to another page control");
    if (page == FActivePage) return;
    TTabSheet* old = FActivePage;
    FActivePage = page;
    if (IsLoading(this)) return;
    if (page) page->SetVisible(true);
    if (old) old->SetVisible(false);
    Invalidate();
    OnChange(this);
}

void TPageControl::Loaded() {
    TWinControl::Loaded();
    // Set directly, so reading a form fires no OnChange.
    if (!FActivePage && !FPages.empty()) FActivePage = FPages.front();
    for (TTabSheet* page : FPages) page->SetVisible(page == FActivePage);
    PlaceSheets();
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? FPages[static_cast<std::size_t>(index)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward) const {
    const int n = PageCount();
    if (n == 0) return nullptr;
    int start = current ? current->PageIndex() : -1;
    if (start < 0) start = goForward ? n - 1 : 0;
    for (int step = 1; step <= n; ++step) {
        // Adding n after the first remainder is needed because % keeps the sign: with n = 3, going
        // back from 0 gives -1, then 2. The last step comes back to the start, so a sheet with the
        // only visible tab is its own neighbour.
        const int i = ((start + (goForward ? step : -step)) % n + n) % n;
        if (FPages[static_cast<std::size_t>(i)]->TabVisible()) return FPages[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

void TPageControl::ChangePage(TTabSheet* page) {
    if (!page || page == FActivePage) return;
    bool allow = true;
    OnChanging(this, allow);
    if (allow) SetActivePage(page);
}

void TPageControl::SelectNextPage(bool goForward) { ChangePage(FindNextPage(FActivePage, goForward)); }

// Tabs stand side by side from x = 2, each 12 pixels wider than its caption, and hidden ones take
// no room. Captions 30 and 40 wide give 2..44 and 44..96.
Windows::TRect TPageControl::TabRect(int index) const {
    int x = 2;
    for (int i = 0; i < PageCount(); ++i) {
        const TTabSheet* page = FPages[static_cast<std::size_t>(i)];
        if (!page->TabVisible()) {
            if (i == index) return {};
            continue;
        }
        const int w = Controls::MeasureText(page->Caption()) + 12;
        if (i == index) return Windows::Rect(x, 2, x + w, TabRowHeight);
        x += w;
    }
    return {};
}

TTabSheet* TPageControl::TabAt(int x, int y) const {
    for (int i = 0; i < PageCount(); ++i) {
        const Windows::TRect r = TabRect(i);
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return FPages[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

// At the default 289 by 193 this is 4, 24, 285, 189. The max calls keep a very small page control
// from giving its sheets a negative size.
Windows::TRect TPageControl::DisplayRect() const {
    return Windows::Rect(SheetMargin, TabRowHeight + SheetMargin, std::max(SheetMargin, Width() - SheetMargin),
                         std::max(TabRowHeight + SheetMargin, Height() - SheetMargin));
}

void TPageControl::PlaceSheets() {
    const Windows::TRect r = DisplayRect();
    for (TTabSheet* page : FPages) page->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TPageControl::SetBounds(int left, int top, int width, int height) {
    TWinControl::SetBounds(left, top, width, height);
    PlaceSheets();
}

void TPageControl::MouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button == Controls::TMouseButton::mbLeft) ChangePage(TabAt(x, y));
}

// Takes the arrows without modifiers only; a key set to 0 counts as handled.
void TPageControl::KeyDowned(std::uint16_t& key, Controls::TShiftState shift) {
    if (!shift.Empty()) return;
    if (key == Windows::VK_RIGHT || key == Windows::VK_LEFT) {
        SelectNextPage(key == Windows::VK_RIGHT);
        key = 0;
    }
}

// A sheet's bounds follow its page control and its visibility the active page: neither is written.
CCL_PUBLISHED(TTabSheet) {
    Property("Left", &TTabSheet::Left, &TTabSheet::SetLeft).Stored(false);
    Property("Top", &TTabSheet::Top, &TTabSheet::SetTop).Stored(false);
    Property("Width", &TTabSheet::Width, &TTabSheet::SetWidth).Stored(false);
    Property("Height", &TTabSheet::Height, &TTabSheet::SetHeight).Stored(false);
    Property("Color", &TTabSheet::Color, &TTabSheet::SetColor, Graphics::clBtnFace).Idents(Graphics::ColorIdents());
    Property("Visible", &TTabSheet::Visible, &TTabSheet::SetVisible).Stored(false);
    Property("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
    Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
    Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true);
}

CCL_PUBLISHED(TPageControl) {
    Property("Color", &TPageControl::Color, &TPageControl::SetColor, Graphics::clBtnFace).Idents(Graphics::ColorIdents());
    Property("TabStop", &TPageControl::TabStop, &TPageControl::SetTabStop, true);
    Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    Property("OnChange", &TPageControl::OnChange);
    Property("OnChanging", &TPageControl::OnChanging);
}

namespace {
// The initialiser runs as the program loads, which makes both classes known to streaming without a
// call.
const bool registered = [] {
    Classes::RegisterClasses({TPageControl::StaticClass(), TTabSheet::StaticClass()});
    return true;
}();
}  // namespace

}  // namespace Comctrls

// The records of the classes that PageCtrl.h declares: defined here, once for every library that
// uses them.
namespace Comctrls {
CCL_DEFINE_CLASS(TTabSheet);
CCL_DEFINE_CLASS(TPageControl);
}  // namespace Comctrls
