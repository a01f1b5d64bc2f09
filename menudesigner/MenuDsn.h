// MenuDsn: the menu designer window and its editors.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dsgnintf.h"
#include "Dsgnwnds.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "System.h"
#include "ToolWin.h"

namespace Menudsn {

using Classes::TComponent;
using Menus::TMenu;
using Menus::TMenuItem;

// The unit's start-up and shut-down, run by the package's unit table.
extern System::TUnit UnitInfo;

// The guards a refill or a selection change holds so that the views' change handlers ignore
// the echoes of what the window itself does to the views.
enum class TUpdateState : std::uint8_t { usTree, usList, usSetNode, usDeleting };
using TUpdateStates = TSet<TUpdateState, std::uint8_t>;

class TMenuDsnWnd;

// The window that edits the item tree of one menu of the designed form: the tree of every
// item on the left, the children of the selected parent on the right.
class TMenuDsnWnd : public Dsgnwnds::TDesignWindow {
    CCL_CLASS(TMenuDsnWnd, Dsgnwnds::TDesignWindow)
public:
    // Built from its form resource TMENUDSNWND; the opener (ShowMenuDesigner) sets the rest.
    explicit TMenuDsnWnd(TComponent* owner);
    ~TMenuDsnWnd() override;

    // The components of the form resource, in declared order.
    Comctrls::TTreeView* TreeView = nullptr;
    Toolwin::TToolBar* ToolBar1 = nullptr;
    Actnlist::TActionList* AL = nullptr;
    Imglist::TImageList* IL = nullptr;
    Actnlist::TAction* actNewItem = nullptr;
    Actnlist::TAction* actSeparator = nullptr;
    Actnlist::TAction* actDelete = nullptr;
    Actnlist::TAction* actCopy = nullptr;
    Actnlist::TAction* actCut = nullptr;
    Actnlist::TAction* actPaste = nullptr;
    Toolwin::TToolButton* ToolButton1 = nullptr;
    Toolwin::TToolButton* ToolButton2 = nullptr;
    Toolwin::TToolButton* ToolButton4 = nullptr;
    Toolwin::TToolButton* ToolButton5 = nullptr;
    Toolwin::TToolButton* ToolButton6 = nullptr;
    Toolwin::TToolButton* ToolButton7 = nullptr;
    Menus::TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* actNewItem1 = nullptr;
    TMenuItem* actSeparator1 = nullptr;
    TMenuItem* actSubMenu1 = nullptr;
    TMenuItem* Delete1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* Copy1 = nullptr;
    TMenuItem* Cut1 = nullptr;
    TMenuItem* Paste1 = nullptr;
    Extctrls::TSplitter* Splitter1 = nullptr;
    Comctrls::TListView* ListView = nullptr;

    // The window's own state. Set by the opener; uncounted references into the designed form.
    TMenuItem* FRootItem = nullptr;
    TMenuItem* FSelParentItem = nullptr;
    TMenu* FMenu = nullptr;
    TUpdateStates FUpdateStates;

    // Display caption of an item in both views.
    [[nodiscard]] AnsiString GetItemTreeCaption(TMenuItem* item) const;

    // Views and selection.
    void RebuildTree();
    void RebuildList();
    void UpadteCaptions();
    void UpdateCaptions() { UpadteCaptions(); }
    void SetSelParentItem(TMenuItem* item);
    void SetSelections();
    // A new list owned by the caller (released through its interface reference).
    [[nodiscard]] IntfPtr<Dsgnintf::IDesignerSelections> GetSelList();
    void SetEnabling();

    // Commands.
    void CreateItem(const AnsiString& caption);
    void Delete();
    void Copy();
    void Cut();
    void Paste();
    // Moves the selected items up (delta -1) or down (+1) among their siblings: the items of
    // the selected list entries with the list focused, the selected node's item with the tree
    // focused. A block at the first or last place stays where it is.
    void MoveSelection(int delta);
    // Makes `items` (in this order) children of `parent`, together before the child now at
    // `index` of `parent` (at the end when there is none). The root item, items that hold
    // `parent`, and items inside another moved one are left where they are. The views follow
    // in place, the moved entries stay selected, and the designer hears of the change.
    void MoveItems(const std::vector<TMenuItem*>& items, TMenuItem* parent, int index);

    // TDesignWindow
    AnsiString UniqueName(TComponent* component) override;
    Dsgnintf::TEditState GetEditState() override;
    void EditAction(Dsgnintf::TEditAction action) override;
    void FormClosed(Forms::TCustomForm* form) override;
    void FormModified() override;
    using TDesignWindow::SelectionChanged;
    // The designer's selection set elsewhere: its items of this menu are selected in the
    // views (their parent becomes the selected parent); nothing is pushed back.
    void SelectionChanged(Dsgnintf::TDesignerSelectionList* selection) override;

    // Event handlers bound by name from the form resource.
    void TreeViewChange(TObject* sender, Comctrls::TTreeNode* node);
    void ListViewChange(TObject* sender, Comctrls::TListItem* item, Comctrls::TItemChange change);
    void TreeViewEnter(TObject* sender);
    void ListViewKeyPress(TObject* sender, char& key);
    void actNewItemExecute(TObject* sender);
    void actSeparatorExecute(TObject* sender);
    void actDeleteExecute(TObject* sender);
    void actCopyExecute(TObject* sender);
    void actCutExecute(TObject* sender);
    void actPasteExecute(TObject* sender);
    void FormClose(TObject* sender, Forms::TCloseAction& action);

    // The tree node that shows `item` (nullptr when none does).
    [[nodiscard]] Comctrls::TTreeNode* NodeOf(const TMenuItem* item) const;

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;

private:
    // An item shown in the views was freed by someone else: forget it before anything can
    // touch it again.
    void ItemFreed(TMenuItem* item);
    // Adds a node for `item` under `parent` (or before `before`) and keeps the map in step.
    Comctrls::TTreeNode* AddNode(TMenuItem* item, Comctrls::TTreeNode* parent, Comctrls::TTreeNode* before,
                                 bool watch = true);
    void DeleteNode(Comctrls::TTreeNode* node);
    void ForgetSubtree(Comctrls::TTreeNode* node);
    // Adds nodes for `item` and its whole subtree, expanded as a rebuild leaves them; `watch`
    // false for items that are watched already (they had nodes before a move).
    Comctrls::TTreeNode* AddSubtree(TMenuItem* item, Comctrls::TTreeNode* parent, Comctrls::TTreeNode* before,
                                    bool watch);
    // A list entry for `item` at `index`, filled as RebuildList fills it (under usList).
    Comctrls::TListItem* AddEntry(TMenuItem* item, int index);
    void RemoveEntry(const TMenuItem* item);
    [[nodiscard]] Comctrls::TListItem* EntryOf(const TMenuItem* item) const;
    // Ctrl+Up/Down, and dragging items with the mouse in either view.
    void ViewKeyDown(TObject* sender, std::uint16_t& key, Controls::TShiftState shift);
    void ViewMouseDown(TObject* sender, Controls::TMouseButton button, Controls::TShiftState shift, int x, int y);
    void ViewMouseMove(TObject* sender, Controls::TShiftState shift, int x, int y);
    void ViewMouseUp(TObject* sender, Controls::TMouseButton button, Controls::TShiftState shift, int x, int y);
    void Drop(Controls::TControl* source, int x, int y);
    void Watch(TMenuItem* item);
    void DropWatches();
    void BindComponents();
    [[nodiscard]] bool ListActive();
    [[nodiscard]] bool TreeActive();

    // Item -> its node: the views hold one node per item, so the searches of the selected
    // parent and of deleted items need no walk over the whole tree.
    std::unordered_map<const TMenuItem*, Comctrls::TTreeNode*> FNodes;
    // Item -> its list entry, so that the commands and an item freed elsewhere find an entry
    // without a walk over the list.
    std::unordered_map<const TMenuItem*, Comctrls::TListItem*> FEntries;
    // Above zero while a command of the window runs or it hands its selection to the
    // designer: the designer's selection changes heard then are the window's own doing.
    int FBusy = 0;
    // A press in a view that may become a drag: where, and whether it moved far enough.
    Controls::TControl* FDragSource = nullptr;
    int FDragX = 0, FDragY = 0;
    bool FDragging = false;
    // Tells ItemFreed when a shown item is freed; watching one costs the same however many
    // items the menu has.
    Classes::TComponentWatch FWatch{[this](TComponent* c) {
        if (auto* item = System::DynCast<TMenuItem>(c)) ItemFreed(item);
    }};
};

// Opens the menu designer of `menu` (or brings forward the one open for its root item).
void ShowMenuDesigner(TMenu* menu, TMenuItem* rootItem, const IntfPtr<Dsgnintf::IFormDesigner>& designer);

// The component editor of menus: its one verb and its default edit open the menu designer.
class TzMenuEditor : public Dsgnintf::TDefaultEditor {
    CCL_CLASS(TzMenuEditor, Dsgnintf::TDefaultEditor)
public:
    using TDefaultEditor::TDefaultEditor;
    void Edit() override;
    void ExecuteVerb(int index) override;
    AnsiString GetVerb(int index) override;
    int GetVerbCount() override;
};

// The editor of menu-item properties (a menu's Items): shows "(Menu)" and opens the
// component editor of the component that holds the property.
class TzMenuItemsPropertyEditor : public Dsgnintf::TStringProperty {
    CCL_CLASS(TzMenuItemsPropertyEditor, Dsgnintf::TStringProperty)
public:
    using TStringProperty::TStringProperty;
    void Edit() override;
    Dsgnintf::TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;
};

// A host's Edit keys for the design window in front, as an IDE's Edit menu gives them: Ctrl+X,
// Ctrl+C, Ctrl+V and Del through the window's edit state and actions (a command it cannot do
// now runs nothing), Ins the menu designer's New Item. True when the key is one of them.
bool HostEditKey(Dsgnwnds::TDesignWindow* w, std::uint16_t key, Controls::TShiftState shift);

}  // namespace Menudsn
