// TabCtls: a page control and its tab sheets. Sheets are made by the page control's designer,
// not dropped from the palette, so they are registered without a palette icon.
#pragma once

#include <vector>

#include "Controls.h"

namespace Tabctls {

using Classes::TComponent;
using Controls::TWinControl;

class TPageControl;

class TTabSheet : public TWinControl {
    CCL_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* owner) : TWinControl(owner) {}
    ~TTabSheet() override;
    void BeforeDestruction() override;

    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }
    void SetCaption(const AnsiString& value) { FCaption = value; }
    [[nodiscard]] TPageControl* PageControl() const noexcept { return FPageControl; }
    // Moves the sheet to another page control (nullptr: none).
    void SetPageControl(TPageControl* value);
    // Position among the page control's sheets; -1 when it has none.
    [[nodiscard]] int PageIndex() const;
    [[nodiscard]] bool TabVisible() const noexcept { return FTabVisible; }
    void SetTabVisible(bool value) noexcept { FTabVisible = value; }

private:
    AnsiString FCaption;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    friend class TPageControl;
};

class TPageControl : public TWinControl {
    CCL_CLASS(TPageControl, TWinControl)
public:
    explicit TPageControl(TComponent* owner) : TWinControl(owner) {}
    ~TPageControl() override;
    void BeforeDestruction() override;

    [[nodiscard]] int PageCount() const noexcept { return static_cast<int>(FPages.size()); }
    [[nodiscard]] TTabSheet* Pages(int index) const;  // EListError outside 0..PageCount-1
    [[nodiscard]] TTabSheet* ActivePage() const noexcept { return FActivePage; }
    // EInvalidOperation for a sheet of another page control.
    void SetActivePage(TTabSheet* page);
    [[nodiscard]] int ActivePageIndex() const;
    // The next (or previous) sheet with a visible tab, wrapping around; nullptr when none.
    [[nodiscard]] TTabSheet* FindNextPage(TTabSheet* current, bool goForward) const;
    void SelectNextPage(bool goForward) { SetActivePage(FindNextPage(FActivePage, goForward)); }

    Classes::TNotifyEvent OnChange;

private:
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
    friend class TTabSheet;
};

}  // namespace Tabctls
