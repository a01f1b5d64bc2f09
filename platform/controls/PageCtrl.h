// PageCtrl: the page control and its tab sheets (part of the common controls).
#pragma once

#include <vector>

#include "Controls.h"
#include "TypInfo.h"

namespace Comctrls {

using Classes::TComponent;

class TPageControl;

// Height of the row of tabs of a page control, and the margin of a sheet inside the frame.
inline constexpr int TabRowHeight = 20;
inline constexpr int SheetMargin = 4;

// One page: shown while it is its page control's active page (only that sheet is visible).
class TTabSheet : public Controls::TWinControl {
    CCL_PLATFORM_CLASS(TTabSheet, Controls::TWinControl)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    void BeforeDestruction() override;

    [[nodiscard]] TPageControl* PageControl() const noexcept { return FPageControl; }
    // Moves the sheet to another page control (nullptr: none); the page control becomes its
    // parent. Making a page control the parent does the same.
    void SetPageControl(TPageControl* value);
    void SetParent(Controls::TWinControl* parent) override;
    // Position among the page control's sheets; -1 when it has none. Setting it moves the sheet.
    [[nodiscard]] int PageIndex() const;
    void SetPageIndex(int value);
    [[nodiscard]] bool TabVisible() const noexcept { return FTabVisible; }
    void SetTabVisible(bool value);

protected:
    void TextChanged() override;

private:
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    friend class TPageControl;
};

// Sheets behind tabs: a click on a tab, Ctrl+Tab / Ctrl+Shift+Tab (from any control in it)
// or the arrows while it has the focus select the next sheet; OnChanging may refuse, OnChange
// tells. Sheets fill the page control inside its frame.
class TPageControl : public Controls::TWinControl {
    CCL_PLATFORM_CLASS(TPageControl, Controls::TWinControl)
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    void BeforeDestruction() override;

    [[nodiscard]] int PageCount() const noexcept { return static_cast<int>(FPages.size()); }
    [[nodiscard]] TTabSheet* Pages(int index) const;  // EListError outside 0..PageCount-1
    [[nodiscard]] TTabSheet* ActivePage() const noexcept { return FActivePage; }
    // EInvalidOperation for a sheet of another page control.
    void SetActivePage(TTabSheet* page);
    [[nodiscard]] int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The next (or previous) sheet with a visible tab, wrapping around; nullptr when none.
    [[nodiscard]] TTabSheet* FindNextPage(TTabSheet* current, bool goForward) const;
    void SelectNextPage(bool goForward);

    // The tabs' bounds in the control's coordinates (empty for a sheet whose tab is hidden),
    // and the sheet whose tab is under a point (nullptr: none).
    [[nodiscard]] Windows::TRect TabRect(int index) const;
    [[nodiscard]] TTabSheet* TabAt(int x, int y) const;
    // Where the sheets lie inside the frame.
    [[nodiscard]] Windows::TRect DisplayRect() const;

    void SetBounds(int left, int top, int width, int height) override;
    void MouseDown(Controls::TMouseButton button, Controls::TShiftState shift, int x, int y) override;

    Classes::TNotifyEvent OnChange;
    Classes::TEvent<void(TObject* Sender, bool& AllowChange)> OnChanging;

protected:
    void KeyDowned(std::uint16_t& key, Controls::TShiftState shift) override;
    void Loaded() override;

private:
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void PlaceSheets();
    // Changes the page as a person does: OnChanging may refuse.
    void ChangePage(TTabSheet* page);
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
    friend class TTabSheet;
};

}  // namespace Comctrls
