/*
 * Keeps menu entries in a tree, links them to actions, converts shortcuts to and from text, and
 * works out the rows of a popup. A menu holds one root item that alone carries the pointer back to
 * the menu; the entries hang below it. Setters such as SetCaption and moves within the tree climb
 * the parent chain to that root and fire the menu's OnChange. An action's properties are copied
 * into its linked item, and a shortcut key is looked up through the tree and ends in the same
 * Click as any other choice. Destruction marks a whole subtree before freeing it, and marked items
 * fire no change events.
 */
#include "Menus.h"

#include <algorithm>

#include "ActnList.h"
#include "Controls.h"
#include "ImgList.h"

namespace Menus {

using Classes::TComponentStateFlag;
using Classes::TOperation;

// The link of a menu item to its action: the item takes the action's properties.
class TMenuActionLink final : public Actnlist::TBasicActionLink {
public:
    // The client goes to the base class and is also kept here with its full type, so that Change
    // can call ActionChange on it.
    explicit TMenuActionLink(TMenuItem* client) : TBasicActionLink(client), FItem(client) {}
    // Passes false for checkDefaults: once linked, a change in the action overwrites the item's
    // own values.
    void Change() override { FItem->ActionChange(Action(), false); }
    TMenuItem* FItem;
};

namespace {
// Does not return, so callers can use the index right after the check without an else branch.
[[noreturn]] void MenuIndexError(int index) {
    throw EMenuError(Sysutils::Format("Menu index out of range (%d)", {index}));
}

// Marks an item before its children, down to the last level. MenuChanged tests this state, so
// removals inside a dying tree stay silent.
void MarkDestroying(TMenuItem* item) {
    item->Destroying();
    for (int i = 0; i < item->Count(); ++i) MarkDestroying(item->Items(i));
}
}  // namespace

// ---------------------------------------------------------------------------
// TMenuItem
// ---------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// After BeforeDestruction the parent link and the child list are already empty, and both steps
// here do nothing.
TMenuItem::~TMenuItem() {
    // Reached without BeforeDestruction only for an item that was never deleted.
    if (FParent) FParent->Remove(this);
    // The children are only detached, not freed. Their parent pointers must be cleared, or their
    // own destructors would later call Remove on an item that is gone.
    while (!FItems.empty()) {
        TMenuItem* child = FItems.back();
        FItems.pop_back();
        child->FParent = nullptr;
    }
    FActionLink.reset();
    FBitmap.reset();
}

void TMenuItem::BeforeDestruction() {
    // The whole submenu reads as being destroyed before any of it goes, so that whoever
    // hears of one item's end can tell that its neighbours below are going too.
    MarkDestroying(this);
    // Leaves the parent while this item is still whole. The change event comes from the parent, so
    // the menu hears of the removal unless the parent or the menu is being destroyed too.
    if (FParent) FParent->Remove(this);
    // Each child is taken off the list and loses its parent pointer before the delete. Otherwise
    // the child's own BeforeDestruction would call Remove on this item in the middle of the loop.
    while (!FItems.empty()) {
        TMenuItem* child = FItems.back();
        FItems.pop_back();
        child->FParent = nullptr;
        delete child;
    }
    // The action must forget this item before the item goes, or it would later notify a freed
    // object.
    if (FActionLink) {
        if (auto* a = FActionLink->Action()) a->RemoveFreeNotification(this);
        FActionLink.reset();
    }
    TComponent::BeforeDestruction();
}

// Reports to the menu at the top of the tree, if there is one. Nothing is fired when this item or
// the menu is being destroyed, or when the item belongs to no menu.
void TMenuItem::MenuChanged() {
    if (ComponentState().Contains(TComponentStateFlag::csDestroying)) return;
    if (TMenu* menu = GetParentMenu(); menu && !menu->ComponentState().Contains(TComponentStateFlag::csDestroying))
        menu->OnChange(menu);
}

void TMenuItem::SetCaption(const AnsiString& value) {
    if (value == FCaption) return;
    FCaption = value;
    MenuChanged();
}

// The siblings' fields are written directly and not through this setter, so a switch within a
// group fires one change event, not two. With A checked and B clicked in group 1, A is cleared and
// B is set before the event. Unchecking a radio item leaves its group with none checked.
void TMenuItem::SetChecked(bool value) {
    if (value == FChecked) return;
    FChecked = value;
    // A checked radio item unchecks the other radio items of its group.
    if (value && FRadioItem && FParent)
        for (TMenuItem* sibling : FParent->FItems)
            if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex) sibling->FChecked = false;
    MenuChanged();
}

void TMenuItem::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    MenuChanged();
}

void TMenuItem::SetVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    MenuChanged();
}

void TMenuItem::SetShortCut(TShortCut value) {
    if (value == FShortCut) return;
    FShortCut = value;
    MenuChanged();
}

void TMenuItem::SetImageIndex(int value) {
    if (value == FImageIndex) return;
    FImageIndex = value;
    MenuChanged();
}

// Unlike the setters above, this one fires no change event.
void TMenuItem::SetHint(const AnsiString& value) { FHint = value; }

// The bitmap is made on first use, even when it is only read, so the result is not null. The item
// keeps ownership; callers must not free it.
Graphics::TBitmap* TMenuItem::Bitmap() const {
    if (!FBitmap) FBitmap = std::make_unique<Graphics::TBitmap>();
    return FBitmap.get();
}

void TMenuItem::SetBitmap(Graphics::TBitmap* value) { Bitmap()->Assign(value); }

Actnlist::TBasicAction* TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// The old action drops its notification before the link moves to the new one. Passing null removes
// the link but leaves the values copied from the action in the item. While either side is still
// loading, ActionChange is told to respect what the item already has.
void TMenuItem::SetAction(Actnlist::TBasicAction* value) {
    if (value == Action()) return;
    if (FActionLink)
        if (auto* old = FActionLink->Action()) old->RemoveFreeNotification(this);
    if (!value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) FActionLink = std::make_unique<TMenuActionLink>(this);
    FActionLink->SetAction(value);
    value->FreeNotification(this);
    ActionChange(value, ComponentState().Contains(TComponentStateFlag::csLoading) ||
                            value->ComponentState().Contains(TComponentStateFlag::csLoading));
}

// With checkDefaults set, a property is taken from the action only while it still has its default
// value. An item captioned "Open" keeps that caption beside an action captioned "Open file";
// without checkDefaults it becomes "Open file". Each copy goes through the setter, so several
// differing properties mean several change events. A sender that is not a TCustomAction is
// ignored.
void TMenuItem::ActionChange(TObject* sender, bool checkDefaults) {
    auto* a = System::DynCast<Actnlist::TCustomAction>(sender);
    if (!a) return;
    // While a form is read, what the item's own properties say stays.
    if (!checkDefaults || FCaption.empty()) SetCaption(a->Caption());
    if (!checkDefaults || !FChecked) SetChecked(a->Checked());
    if (!checkDefaults || FEnabled) SetEnabled(a->Enabled());
    if (!checkDefaults || FHint.empty()) SetHint(a->Hint());
    if (!checkDefaults || FImageIndex == -1) SetImageIndex(a->ImageIndex());
    if (!checkDefaults || FShortCut == 0) SetShortCut(a->ShortCut());
    if (!checkDefaults || FVisible) SetVisible(a->Visible());
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) MenuIndexError(index);
    return FItems[static_cast<std::size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    // An item is in a submenu at most once, so any search finds the same place. The place
    // last seen is tried first; then both ends at once, since a menu is freed last first and
    // taken apart from either end, so that freeing a long submenu does not search it for
    // every item.
    const std::size_t n = FItems.size();
    // The hint may be stale after inserts and removals, so the slot is compared before it is
    // believed. A negative hint turns into a huge unsigned number and fails the range test.
    if (item && item->FParent == this) {
        const auto hint = static_cast<std::size_t>(item->FIndexHint);
        if (hint < n && FItems[hint] == item) return static_cast<int>(hint);
    }
    // Tests one item from each end per round. With five items and the target at 3, it looks at 0,
    // 4, 1 and then 3. With an odd count the middle item may be tested twice, which does no harm.
    for (std::size_t lo = 0, hi = n; lo < hi; ++lo) {
        if (FItems[lo] == item) return Found(lo);
        if (FItems[--hi] == item) return Found(hi);
    }
    return -1;
}

// Stores the place in the item as the hint for the next IndexOf, then returns it.
int TMenuItem::Found(std::size_t index) const {
    FItems[index]->FIndexHint = static_cast<int>(index);
    return static_cast<int>(index);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// An index equal to Count() appends. All checks come before the item leaves its old parent, so a
// rejected call changes nothing.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) throw EMenuError("Cannot insert a nil menu item");
    // The walk starts at this item itself, so an item cannot be put into itself or into any of its
    // descendants. A cycle would make the loops that climb the parent chain endless.
    for (TMenuItem* p = this; p; p = p->FParent)
        if (p == item) throw EMenuError("A menu item cannot be inserted below itself");
    if (item->FMenu) throw EMenuError("The root item of a menu cannot be inserted into another item");
    // In [A, B, C], inserting A at 2 gives [B, C, A]. An index out of range is clamped on this
    // path, not rejected, so Add on an existing child moves it to the end.
    if (item->FParent == this) {
        // Moving within the same submenu: the index counts without the item.
        item->SetMenuIndex(index);
        return;
    }
    if (index < 0 || index > Count()) MenuIndexError(index);
    // The old parent fires its own change event here, before the item appears in its new place.
    if (item->FParent) item->FParent->Remove(item);
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    item->FIndexHint = index;
    MenuChanged();
}

// Unlinks the item without freeing it, and throws if it is not a direct child.
void TMenuItem::Remove(TMenuItem* item) {
    const int i = IndexOf(item);
    if (i < 0) throw EMenuError("The menu item is not a child of this item");
    Delete(i);
}

// Despite the name, the item is only taken out of the list and stays alive; the caller must free
// or reinsert it. Clear is the method that frees.
void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) MenuIndexError(index);
    TMenuItem* item = FItems[static_cast<std::size_t>(index)];
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    MenuChanged();
}

// Each freed item removes itself from FItems through its parent pointer, and that is what ends the
// loop.
void TMenuItem::Clear() {
    while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

// The value is the final position, clamped to the ends of the list; an item without a parent
// ignores the call. The list holds at least this item, so the upper bound is never below zero.
void TMenuItem::SetMenuIndex(int value) {
    if (!FParent) return;
    const int cur = MenuIndex();
    value = std::clamp(value, 0, FParent->Count() - 1);
    if (value == cur) return;
    auto& items = FParent->FItems;
    items.erase(items.begin() + cur);
    items.insert(items.begin() + value, this);
    FIndexHint = value;
    MenuChanged();
}

// Only a root item has FMenu set, so an item in a tree that hangs under no menu gives null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* top = this;
    while (top->FParent) top = top->FParent;
    return top->FMenu;
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    // The check mark flips before the handler runs, so the handler sees the new state. With an
    // action linked, the item leaves the check mark alone.
    if (FAutoCheck && !(FActionLink && FActionLink->Action())) SetChecked(!FChecked);
    auto* action = Action();
    // Code and data pointers are both compared, so the same method on two different objects counts
    // as two handlers. When OnClick is just the action's own OnExecute, the click goes through the
    // link, so that the action is executed as a whole and not only its handler called.
    const bool sameHandler = action && OnClick.Method().Code &&
                             OnClick.Method().Code == action->OnExecute.Method().Code &&
                             OnClick.Method().Data == action->OnExecute.Method().Data;
    if (OnClick && !sameHandler)
        OnClick(this);
    else if (FActionLink && action)
        FActionLink->Execute();
    else
        OnClick(this);
}

// The root item is hidden from the outside: a top-level entry names the menu as its parent, deeper
// ones name their item. SetParentComponent is the reverse and puts the entries of a menu below its
// root.
TComponent* TMenuItem::GetParentComponent() const {
    if (FParent && FParent->FMenu) return FParent->FMenu;
    return FParent;
}

// The item leaves its old parent first. A value that is neither a menu nor a menu item, null
// included, leaves it without a parent.
void TMenuItem::SetParentComponent(TComponent* value) {
    if (FParent) FParent->Remove(this);
    if (auto* menu = System::DynCast<TMenu>(value))
        menu->Items()->Add(this);
    else if (auto* item = System::DynCast<TMenuItem>(value))
        item->Add(this);
}

// Reports only direct children owned by root; entries with another owner are skipped.
void TMenuItem::GetChildren(const Classes::TGetChildProc& proc, TComponent* root) {
    for (TMenuItem* item : FItems)
        if (item->Owner() == root) proc(item);
}

void TMenuItem::SetChildOrder(TComponent* child, int order) {
    if (auto* item = System::DynCast<TMenuItem>(child); item && item->FParent == this) item->SetMenuIndex(order);
}

// When the linked action is freed, the link is dropped at once so that Action() gives no dangling
// pointer. The values copied from it stay.
void TMenuItem::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    if (op == TOperation::opRemove && FActionLink && c == FActionLink->Action()) {
        FActionLink.reset();
    }
}

// ---------------------------------------------------------------------------
// TMenu
// ---------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(this)) { FItems->FMenu = this; }

// If the root is still there, it loses its pointer to the menu, so that GetParentMenu does not
// lead to a destroyed object.
TMenu::~TMenu() {
    // Normally freed in BeforeDestruction with the components the menu owns.
    if (FItems) FItems->FMenu = nullptr;
}

// Marking comes before the base call, which frees the owned components, so the entries go without
// firing OnChange. Afterwards FItems is null, and the methods that test it do nothing.
void TMenu::BeforeDestruction() {
    // The root item (owned by the menu) goes with the menu's components; its entries,
    // owned by the form, go with it.
    if (FItems) MarkDestroying(FItems);
    TComponent::BeforeDestruction();
    FItems = nullptr;
}

// The menu does not own the list; it asks to be told when the list is freed, and Notification then
// clears the pointer. OnChange is fired for null as well.
void TMenu::SetImages(Imglist::TCustomImageList* value) {
    if (value == FImages) return;
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = value;
    if (value) value->FreeNotification(this);
    OnChange(this);
}

namespace {
// Searches depth first and returns the first match, so an entry in the submenu of an earlier item
// wins over a later sibling of that item. The item passed in is not tested itself.
TMenuItem* FindShortCut(TMenuItem* item, TShortCut shortCut) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->ShortCut() == shortCut) return child;
        if (TMenuItem* found = FindShortCut(child, shortCut)) return found;
    }
    return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindItem(TShortCut shortCut) const {
    // Zero means no shortcut. Searching for it would match the first entry that has none.
    if (!FItems || shortCut == 0) return nullptr;
    return FindShortCut(FItems, shortCut);
}

// Runs the entry as well as testing for it, and returns true once Click has been called. Only the
// first match counts: if it is disabled or hidden, a later entry with the same shortcut is not
// tried.
bool TMenu::IsShortCut(TShortCut shortCut) {
    TMenuItem* item = FindItem(shortCut);
    if (!item || !item->Enabled() || !item->Visible()) return false;
    // An entry is out of reach when any submenu above it is disabled or hidden. The root's own
    // state is not asked.
    for (TMenuItem* p = item->Parent(); p && p != FItems; p = p->Parent())
        if (!p->Enabled() || !p->Visible()) return false;
    item->Click();
    return true;
}

// The root's children are passed on as the menu's own, so the root itself is never reported.
void TMenu::GetChildren(const Classes::TGetChildProc& proc, TComponent* root) {
    if (FItems) FItems->GetChildren(proc, root);
}

void TMenu::SetChildOrder(TComponent* child, int order) {
    if (FItems) FItems->SetChildOrder(child, order);
}

// Clears the pointers to objects that go before the menu does, whether the image list or the root
// item.
void TMenu::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    if (op != TOperation::opRemove) return;
    if (c == FImages) FImages = nullptr;
    if (c == FItems) FItems = nullptr;
}

// The position is stored before the event, so that an OnPopup handler can already read it.
void TPopupMenu::Popup(int x, int y) {
    FPopupX = x;
    FPopupY = y;
    OnPopup(this);
}

// ---------------------------------------------------------------------------
// Shortcut texts
// ---------------------------------------------------------------------------

namespace {
// Takes Windows virtual key codes; for digits and letters they equal the character codes. An empty
// result means that the key has no name, and both text conversions rely on that.
AnsiString KeyName(std::uint16_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(1, static_cast<char>(key));
    // Format rather than "F" + text: GCC 12 at -O3 sees an overlap that is not there in that form.
    if (key >= 0x70 && key <= 0x87) return Sysutils::Format("F%d", {key - 0x6F});
    if (key >= 0x60 && key <= 0x69) return Sysutils::Format("Num %d", {key - 0x60});
    switch (key) {
        case 0x08: return "BkSp";
        case 0x09: return "Tab";
        case 0x0D: return "Enter";
        case 0x1B: return "Esc";
        case 0x20: return "Space";
        case 0x21: return "PgUp";
        case 0x22: return "PgDn";
        case 0x23: return "End";
        case 0x24: return "Home";
        case 0x25: return "Left";
        case 0x26: return "Up";
        case 0x27: return "Right";
        case 0x28: return "Down";
        case 0x2D: return "Ins";
        case 0x2E: return "Del";
        default: return {};
    }
}
}  // namespace

// The key must fit in the low byte, because ShortCutToText reads it back from there; a larger code
// gives 0, which means no shortcut.
TShortCut ShortCut(std::uint16_t key, bool shift, bool ctrl, bool alt) {
    if (key & 0xFF00) return 0;
    TShortCut s = key;
    if (shift) s |= Actnlist::scShift;
    if (ctrl) s |= Actnlist::scCtrl;
    if (alt) s |= Actnlist::scAlt;
    return s;
}

// The modifiers come out in a fixed order, so Ctrl, Shift and S give "Shift+Ctrl+S" however they
// were combined. A key without a name gives an empty text, even with modifiers set.
AnsiString ShortCutToText(TShortCut shortCut) {
    AnsiString name = KeyName(shortCut & 0xFF);
    if (name.empty()) return {};
    AnsiString prefix;
    if (shortCut & Actnlist::scShift) prefix += "Shift+";
    if (shortCut & Actnlist::scCtrl) prefix += "Ctrl+";
    if (shortCut & Actnlist::scAlt) prefix += "Alt+";
    return prefix + name;
}

// Accepts the modifiers in any order and in any letter case. From "ctrl+shift+f5" it strips two
// prefixes, leaving "f5", which matches the name of key 0x74. Unknown text gives 0.
TShortCut TextToShortCut(const AnsiString& text) {
    TShortCut mods = 0;
    std::string_view rest = text;
    for (;;) {
        auto starts = [&](std::string_view p) {
            // The text must be longer than the prefix, so "Ctrl+" alone is not stripped; it then
            // matches no key name and gives 0.
            return rest.size() > p.size() && Sysutils::SameText(rest.substr(0, p.size()), p);
        };
        if (starts("Shift+")) {
            mods |= Actnlist::scShift;
            rest.remove_prefix(6);
        } else if (starts("Ctrl+")) {
            mods |= Actnlist::scCtrl;
            rest.remove_prefix(5);
        } else if (starts("Alt+")) {
            mods |= Actnlist::scAlt;
            rest.remove_prefix(4);
        } else {
            break;
        }
    }
    // Tries each key code against KeyName, so a key named there can be read back without a second
    // table.
    for (std::uint16_t key = 1; key < 0x100; ++key) {
        AnsiString name = KeyName(key);
        if (!name.empty() && Sysutils::SameText(name, rest)) return static_cast<TShortCut>(mods | key);
    }
    return 0;
}

using Actnlist::StoredUnlessLinked;

// The defaults given here for Checked, Enabled, ImageIndex, ShortCut and Visible are the same
// values that ActionChange treats as untouched; change them together.
CCL_PUBLISHED(TMenuItem) {
    Property("Action", &TMenuItem::Action, &TMenuItem::SetAction);
    Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false);
    // Bitmap() would create a bitmap merely by being asked, so HasBitmap() decides about storing.
    Property("Bitmap", &TMenuItem::Bitmap, nullptr).Stored(+[](TObject* o) { return static_cast<TMenuItem*>(o)->HasBitmap(); });
    Property("Break", &TMenuItem::Break, &TMenuItem::SetBreak, TMenuBreak::mbNone);
    Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
        .Stored(&StoredUnlessLinked<&TMenuItem::Caption, &Actnlist::TCustomAction::Caption>)
        .Type(Typinfo::Types::TCaption());
    Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false).Stored(&StoredUnlessLinked<&TMenuItem::Checked, &Actnlist::TCustomAction::Checked>);
    Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault, false);
    Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true).Stored(&StoredUnlessLinked<&TMenuItem::Enabled, &Actnlist::TCustomAction::Enabled>);
    Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, std::uint8_t{0});
    Property("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext, 0);
    Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint).Stored(&StoredUnlessLinked<&TMenuItem::Hint, &Actnlist::TCustomAction::Hint>);
    Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1).Stored(&StoredUnlessLinked<&TMenuItem::ImageIndex, &Actnlist::TCustomAction::ImageIndex>);
    Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false);
    Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, TShortCut{0}).Type(Typinfo::Types::TShortCut()).Stored(&StoredUnlessLinked<&TMenuItem::ShortCut, &Actnlist::TCustomAction::ShortCut>);
    Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true).Stored(&StoredUnlessLinked<&TMenuItem::Visible, &Actnlist::TCustomAction::Visible>);
    Property("OnClick", &TMenuItem::OnClick).Stored(&Actnlist::OnClickStoredUnlessLinked<TMenuItem>);
}

CCL_PUBLISHED(TMenu) {
    Property("Images", &TMenu::Images, &TMenu::SetImages);
    // Published for the designers (the menu-item editor works through it); never written or
    // read: the entries stream as the menu's nested objects.
    Property("Items", &TMenu::Items, nullptr).Stored(false);
    Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw, false);
    Property("OnChange", &TMenu::OnChange);
}

CCL_PUBLISHED(TPopupMenu) {
    Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment, TPopupAlignment::paLeft);
    Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true);
    Property("OnPopup", &TPopupMenu::OnPopup);
}

// Known to streaming by name from the start: form files name these classes.
namespace {
// The variable exists only so that its initializer runs during static initialization. The order
// relative to other source files is not fixed by the language, so nothing here should depend on
// their static objects.
const bool registered = [] {
    Classes::RegisterClasses({TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass()});
    return true;
}();
}  // namespace

// ---------------------------------------------------------------------------
// Popup menu layout
// ---------------------------------------------------------------------------

TPopupSize PopupMenuSize(const TPopupMenu& menu) {
    const TMenuItem* root = menu.Items();
    // The height starts with the margin of 2 that the two functions below put above the first row,
    // plus 2 more. The shortcuts form a column of their own, as wide as the widest one. Captions
    // measuring 60 and 100 and one shortcut measuring 40 give 148 + 56 = 204.
    int width = 80, height = 4, shortcutWidth = 0;
    for (int i = 0; root && i < root->Count(); ++i) {
        const TMenuItem* item = root->Items(i);
        if (!item->Visible()) continue;
        height += item->IsLine() ? PopupSeparatorHeight : PopupItemHeight;
        width = std::max(width, Controls::MeasureText(item->Caption()) + 48);
        if (item->ShortCut())
            shortcutWidth = std::max(shortcutWidth, Controls::MeasureText(ShortCutToText(item->ShortCut())) + 16);
    }
    return {width + shortcutWidth, height};
}

// The index counts hidden entries as well, though they take up no height. A hidden entry or an
// index out of range gives -1. The row heights must stay the same as in PopupMenuSize and
// PopupItemAt.
int PopupItemTop(const TPopupMenu& menu, int index) {
    const TMenuItem* root = menu.Items();
    int top = 2;
    for (int i = 0; root && i < root->Count(); ++i) {
        const TMenuItem* item = root->Items(i);
        if (!item->Visible()) continue;
        if (i == index) return top;
        top += item->IsLine() ? PopupSeparatorHeight : PopupItemHeight;
    }
    return -1;
}

// The reverse of PopupItemTop, giving an index into all entries, hidden ones included. Separators
// are returned like other rows, so a caller that wants only selectable entries must test for them.
int PopupItemAt(const TPopupMenu& menu, int y) {
    const TMenuItem* root = menu.Items();
    int top = 2;
    for (int i = 0; root && i < root->Count(); ++i) {
        const TMenuItem* item = root->Items(i);
        if (!item->Visible()) continue;
        const int bottom = top + (item->IsLine() ? PopupSeparatorHeight : PopupItemHeight);
        // The lower edge belongs to the next row, so no y falls into two rows. A y of 0 or 1 lies
        // in the top margin and gives -1.
        if (y >= top && y < bottom) return i;
        top = bottom;
    }
    return -1;
}

}  // namespace Menus

// The records of the classes and enumerations that Menus.h declares: defined here, once for
// every library that uses them.
namespace Menus {
CCL_DEFINE_ENUM(TMenuBreak);
CCL_DEFINE_CLASS(EMenuError);
CCL_DEFINE_CLASS(TMenuItem);
CCL_DEFINE_CLASS(TMenu);
CCL_DEFINE_CLASS(TMainMenu);
CCL_DEFINE_ENUM(TPopupAlignment);
CCL_DEFINE_CLASS(TPopupMenu);
}  // namespace Menus
