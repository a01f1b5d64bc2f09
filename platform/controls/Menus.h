// Menus: main and popup menus and their items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ActnList.h"
#include "Classes.h"
#include "Graphics.h"
#include "TypInfo.h"

namespace Imglist {
class TCustomImageList;
}

namespace Menus {

using Actnlist::TShortCut;
using Classes::TComponent;
using Classes::TNotifyEvent;

class TMenu;

CCL_PLATFORM_ENUM(TMenuBreak, mbNone, mbBreak, mbBarBreak);
using Sysutils::Exception;
CCL_PLATFORM_EXCEPTION(EMenuError, Exception);

// One entry of a menu, holding the entries of its submenu. An item's children are owned by
// the item's owner (the form), not by the item; freeing an item takes it out of its parent
// and frees its children with it, every one of them marked csDestroying before any goes.
class TMenuItem : public TComponent {
    CCL_PLATFORM_CLASS(TMenuItem, TComponent)
public:
    // Notification acts only through links and owned components: the action is linked.
    CCL_LINKED_NOTIFICATION(TMenuItem);
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    void BeforeDestruction() override;

    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] bool Checked() const noexcept { return FChecked; }
    void SetChecked(bool value);
    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool value);
    [[nodiscard]] bool Visible() const noexcept { return FVisible; }
    void SetVisible(bool value);
    [[nodiscard]] TShortCut ShortCut() const noexcept { return FShortCut; }
    void SetShortCut(TShortCut value);
    [[nodiscard]] int ImageIndex() const noexcept { return FImageIndex; }
    void SetImageIndex(int value);
    [[nodiscard]] const AnsiString& Hint() const noexcept { return FHint; }
    void SetHint(const AnsiString& value);
    [[nodiscard]] bool AutoCheck() const noexcept { return FAutoCheck; }
    void SetAutoCheck(bool value) { FAutoCheck = value; }
    [[nodiscard]] bool RadioItem() const noexcept { return FRadioItem; }
    void SetRadioItem(bool value) { FRadioItem = value; }
    [[nodiscard]] std::uint8_t GroupIndex() const noexcept { return FGroupIndex; }
    void SetGroupIndex(std::uint8_t value) { FGroupIndex = value; }
    [[nodiscard]] bool Default() const noexcept { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }
    [[nodiscard]] TMenuBreak Break() const noexcept { return FBreak; }
    void SetBreak(TMenuBreak value) { FBreak = value; }
    [[nodiscard]] int HelpContext() const noexcept { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    // The item's own bitmap, made when first asked for.
    [[nodiscard]] Graphics::TBitmap* Bitmap() const;
    void SetBitmap(Graphics::TBitmap* value);
    [[nodiscard]] bool HasBitmap() const noexcept { return FBitmap && !FBitmap->Empty(); }

    // The linked action: the item takes its Caption, Checked, Enabled, Hint, ImageIndex,
    // ShortCut and Visible now and on every later change.
    [[nodiscard]] Actnlist::TBasicAction* Action() const;
    void SetAction(Actnlist::TBasicAction* value);

    // The submenu.
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
    // EMenuError outside 0..Count-1.
    [[nodiscard]] TMenuItem* Items(int index) const;
    [[nodiscard]] int IndexOf(const TMenuItem* item) const;
    // Appends; an item that has another parent leaves it first. EMenuError for nil, for the
    // item itself or one of its parents.
    void Add(TMenuItem* item);
    // At `index` (0..Count), the later ones moved up.
    void Insert(int index, TMenuItem* item);
    // Takes the item out of the submenu without freeing it.
    void Remove(TMenuItem* item);
    // Takes the item at `index` out without freeing it.
    void Delete(int index);
    // Frees every child.
    void Clear();
    [[nodiscard]] TMenuItem* Parent() const noexcept { return FParent; }
    // The position among the parent's items (-1 without a parent); setting it moves the item.
    [[nodiscard]] int MenuIndex() const;
    void SetMenuIndex(int value);
    // The menu whose Items this item is, or is below (nullptr when it hangs in no menu).
    [[nodiscard]] TMenu* GetParentMenu() const;
    [[nodiscard]] bool IsLine() const { return FCaption == "-"; }

    // A click: nothing when disabled; AutoCheck toggles Checked; then OnClick when
    // assigned, otherwise the linked action's Execute.
    virtual void Click();

    [[nodiscard]] TComponent* GetParentComponent() const override;
    [[nodiscard]] bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* value) override;
    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override;
    void SetChildOrder(TComponent* child, int order) override;

    TNotifyEvent OnClick;

protected:
    // The linked action changed (checkDefaults: it was just linked).
    virtual void ActionChange(TObject* sender, bool checkDefaults);
    void Notification(TComponent* c, Classes::TOperation op) override;
    friend class TMenuActionLink;

private:
    void MenuChanged();
    // Notes where IndexOf found the item at `index` and answers it.
    int Found(std::size_t index) const;
    AnsiString FCaption;
    AnsiString FHint;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FAutoCheck = false;
    bool FRadioItem = false;
    bool FDefault = false;
    std::uint8_t FGroupIndex = 0;
    TMenuBreak FBreak = TMenuBreak::mbNone;
    TShortCut FShortCut = 0;
    int FImageIndex = -1;
    int FHelpContext = 0;
    mutable std::unique_ptr<Graphics::TBitmap> FBitmap;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    // Where the item was last seen among its parent's items; only a guess, checked before use.
    mutable int FIndexHint = 0;
    TMenu* FMenu = nullptr;  // set on a menu's root item only
    std::unique_ptr<Actnlist::TBasicActionLink> FActionLink;
    friend class TMenu;
};

// A menu: its root item (Items, unnamed, owned by the menu) holds the entries; they stream
// inside the menu. Items is published, read-only and not stored, so that designers reach the
// root item through the property.
class TMenu : public TComponent {
    CCL_PLATFORM_CLASS(TMenu, TComponent)
public:
    // Notification acts only through links and owned components: the images are linked, the root item is its own.
    CCL_LINKED_NOTIFICATION(TMenu);
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    void BeforeDestruction() override;

    [[nodiscard]] TMenuItem* Items() const noexcept { return FItems; }
    // The image list the items' ImageIndex names; forgotten when it is freed.
    [[nodiscard]] Imglist::TCustomImageList* Images() const noexcept { return FImages; }
    void SetImages(Imglist::TCustomImageList* value);
    [[nodiscard]] bool OwnerDraw() const noexcept { return FOwnerDraw; }
    void SetOwnerDraw(bool value) { FOwnerDraw = value; }

    // The item (anywhere below Items) whose ShortCut is `shortCut`, else nullptr.
    [[nodiscard]] TMenuItem* FindItem(TShortCut shortCut) const;
    // Runs the click of the enabled, visible item with that shortcut; false when none.
    bool IsShortCut(TShortCut shortCut);

    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override;
    void SetChildOrder(TComponent* child, int order) override;

    // Fires after an item below the menu changed (caption, state, added, removed).
    TNotifyEvent OnChange;

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;

private:
    TMenuItem* FItems;
    Imglist::TCustomImageList* FImages = nullptr;
    bool FOwnerDraw = false;
    friend class TMenuItem;
};

class TMainMenu : public TMenu {
    CCL_PLATFORM_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
};

CCL_PLATFORM_ENUM(TPopupAlignment, paLeft, paRight, paCenter);

class TPopupMenu : public TMenu {
    CCL_PLATFORM_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}

    [[nodiscard]] bool AutoPopup() const noexcept { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    [[nodiscard]] TPopupAlignment Alignment() const noexcept { return FAlignment; }
    void SetAlignment(TPopupAlignment value) { FAlignment = value; }
    [[nodiscard]] TComponent* PopupComponent() const noexcept { return FPopupComponent; }
    void SetPopupComponent(TComponent* value) { FPopupComponent = value; }
    // Headless: fires OnPopup (where the native menu would open at x, y) and remembers the
    // point.
    virtual void Popup(int x, int y);
    [[nodiscard]] int PopupX() const noexcept { return FPopupX; }
    [[nodiscard]] int PopupY() const noexcept { return FPopupY; }

    TNotifyEvent OnPopup;

private:
    bool FAutoPopup = true;
    TPopupAlignment FAlignment = TPopupAlignment::paLeft;
    TComponent* FPopupComponent = nullptr;
    int FPopupX = 0;
    int FPopupY = 0;
};

// "Ctrl+S" and the like: the text of a shortcut and the shortcut of a text (0 when unknown).
[[nodiscard]] AnsiString ShortCutToText(TShortCut shortCut);
[[nodiscard]] TShortCut TextToShortCut(const AnsiString& text);
[[nodiscard]] TShortCut ShortCut(std::uint16_t key, bool shift, bool ctrl, bool alt);

// The layout of an open popup menu, the same for its paint routine and for the hit test of
// the form it is open over: a two-pixel border, then each visible entry of Items, a line
// PopupSeparatorHeight high, any other PopupItemHeight. Text is measured by
// Controls::MeasureText.
inline constexpr int PopupItemHeight = 20;
inline constexpr int PopupSeparatorHeight = 9;
struct TPopupSize {
    int Width = 0;
    int Height = 0;
};
[[nodiscard]] TPopupSize PopupMenuSize(const TPopupMenu& menu);
// The index in Items of the visible entry `y` pixels below the box's top; -1 on the border.
[[nodiscard]] int PopupItemAt(const TPopupMenu& menu, int y);
// The top of Items' entry `index` below the box's top (-1 for an entry not shown).
[[nodiscard]] int PopupItemTop(const TPopupMenu& menu, int index);

}  // namespace Menus
