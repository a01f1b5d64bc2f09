/*
 * Edits a collection in a design window and decides how a collection property opens it. Each
 * button command checks the chosen row, changes the collection and ends in Changed, which refills
 * the list and then reports to the designer. Choices made in the list go out through
 * SelectInDesigner, and choices made elsewhere come in through SelectionChanged. The window owns
 * neither the collection nor its component, so it drops both pointers when the component is
 * deleted or the designed form closes. The property's Edit tries the host's procedure, the
 * free-standing window, a modal run and a plain designer selection, in that order.
 */
#include "Colnedit.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "WinBridge.h"

namespace Colnedit {

using Dsgnintf::TPropertyAttribute;

TShowCollectionEditorProc ShowCollectionEditorProc = nullptr;

namespace {
// Set for the length of the modal run in TCollectionProperty::Edit; the window opened beside the
// designer is not recorded here.
Forms::TCustomForm* ShownDialog = nullptr;

// An item at index 2 named Files reads "2 - Files". The index is part of the text, so one
// insertion, move or deletion can make other rows stale, and the list is refilled whole.
AnsiString ItemText(Classes::TCollectionItem* item) {
    return std::to_string(item->Index()) + " - " + item->DisplayName();
}

// The client area, 300 x 240, inside the window's frame (4-pixel edge, 18-pixel caption bar).
constexpr int DialogWidth = 300, DialogHeight = 240;
constexpr int FrameWidth = 8, FrameHeight = 8 + 18 + 1;
}  // namespace

Forms::TCustomForm* ShownCollectionDialog() noexcept { return ShownDialog; }

// ---------------------------------------------------------------------------
// TCollectionEditor
// ---------------------------------------------------------------------------

TCollectionEditor::TCollectionEditor(TComponent* owner) : TDesignWindow(owner) {
    SetName("CollectionDlg");
    SetBorderStyle(Forms::TFormBorderStyle::bsDialog);
    SetColor(Graphics::clBtnFace);
    SetBounds(0, 0, DialogWidth + FrameWidth, DialogHeight + FrameHeight);
    FList = new Comctrls::TListView(this);
    FList->SetName("ItemList");
    FList->SetParent(this);
    FList->SetBounds(8, 8, 200, 224);
    FList->ViewStyle = Comctrls::TViewStyle::vsList;
    FList->ReadOnly = true;
    // The item chosen in the list becomes the designer's selection.
    FList->OnChange = [this](TObject*, Comctrls::TListItem* item, Comctrls::TItemChange change) {
        // Rows being refilled and rows losing their selection are passed over, so clearing the
        // list does not by itself empty the designer's selection.
        if (FFilling || change != Comctrls::TItemChange::ctState || !item || !item->Selected()) return;
        SelectInDesigner(ItemIndex());
    };
    struct Command {
        const char* name;
        const char* caption;
        void (TCollectionEditor::*run)();
    };
    const Command commands[] = {
        {"AddButton", "&Add", &TCollectionEditor::AddItem},
        {"DeleteButton", "&Delete", &TCollectionEditor::DeleteItem},
        {"UpButton", "Move &Up", &TCollectionEditor::MoveUp},
        {"DownButton", "Move Dow&n", &TCollectionEditor::MoveDown},
    };
    // Buttons are 25 high with 6 between them: the tops come out as 8, 39, 70 and 101.
    int top = 8;
    for (const Command& c : commands) {
        auto* b = new Stdctrls::TButton(this);
        b->SetName(c.name);
        b->SetParent(this);
        b->SetBounds(216, top, 76, 25);
        b->SetCaption(c.caption);
        // The method pointer is copied into the handler because the commands array is gone once
        // the constructor returns.
        b->OnClick = [this, run = c.run](TObject*) { (this->*run)(); };
        top += 31;
    }
    auto* close = new Stdctrls::TButton(this);
    close->SetName("CloseButton");
    close->SetParent(this);
    close->SetBounds(216, 207, 76, 25);
    close->SetCaption("Close");
    close->SetDefault(true);
    close->SetCancel(true);
    close->SetModalResult(Forms::mrOk);
    // Beside the designer the window closes for good; a modal run ends through ModalResult.
    close->OnClick = [this](TObject*) {
        if (!Modal()) Close();
    };
    // A free-standing window frees itself on closing. A modal one must not, since the unique_ptr
    // in TCollectionProperty::Edit deletes it.
    OnClose = [this](TObject*, Forms::TCloseAction& action) {
        if (!Modal()) action = Forms::TCloseAction::caFree;
    };
}

TCollectionEditor::~TCollectionEditor() { Forget(); }

// Withdraws the request for notice before letting the component go, so that the component does not
// later notify a window that has moved on or died. The list keeps its rows; callers that stay open
// empty it with Fill(-1).
void TCollectionEditor::Forget() {
    if (FComponent) FComponent->RemoveFreeNotification(this);
    FComponent = nullptr;
    FCollection = nullptr;
}

void TCollectionEditor::Edit(const IntfPtr<Dsgnintf::IFormDesigner>& designer, TComponent* component,
                             Classes::TCollection* collection, const AnsiString& propertyName) {
    // The window may already be editing something: the earlier component must stop watching for it
    // before the new one is stored.
    Forget();
    SetDesigner(designer);
    FCollection = collection;
    FComponent = component;
    FPropertyName = propertyName;
    // Without a component there is nothing to watch, and the caption carries the property name
    // alone. With one it reads like "Editing StatusBar1.Panels".
    if (component) component->FreeNotification(this);
    SetCaption("Editing " + (component ? component->Name() + "." : AnsiString()) + propertyName);
    Fill(-1);
}

int TCollectionEditor::ItemIndex() const {
    Comctrls::TListItem* item = FList->Selected();
    for (int i = 0; item && i < FList->Items()->Count(); ++i)
        if (FList->Items()->Item(i) == item) return i;
    return -1;
}

void TCollectionEditor::SetItemIndex(int index) {
    // An index outside the list clears the selection instead of failing, so callers may pass -1
    // for none.
    FList->SetSelection(index >= 0 && index < FList->Items()->Count() ? FList->Items()->Item(index) : nullptr);
}

// Rebuilds the rows and FListed together, so that row i and FListed[i] stand for the same item. A
// negative or too large `select` leaves nothing chosen; a missing collection gives an empty list.
void TCollectionEditor::Fill(int select) {
    FFilling = true;
    FList->Items()->Clear();
    FListed.clear();
    for (int i = 0; FCollection && i < FCollection->Count(); ++i) {
        FListed.push_back(FCollection->Items(i));
        FList->Items()->Add()->SetCaption(ItemText(FCollection->Items(i)));
    }
    // The flag drops before the row is chosen, so that this choice, unlike the refill, can pass
    // through OnChange to the designer.
    FFilling = false;
    if (select >= 0 && select < FList->Items()->Count()) SetItemIndex(select);
}

// An index outside the collection, such as -1, hands over an empty list, which clears the
// designer's selection.
void TCollectionEditor::SelectInDesigner(int index) {
    if (!Designer() || !FCollection) return;
    // The raw pointer serves for Add; the interface pointer made from it holds the list while the
    // designer takes it.
    auto* list = new Dsgnintf::TDesignerSelectionList;
    IntfPtr<Dsgnintf::IDesignerSelections> selection(list);
    if (index >= 0 && index < FCollection->Count()) list->Add(static_cast<Classes::TPersistent*>(FCollection->Items(index)));
    Designer()->SetSelections(selection);
}

void TCollectionEditor::Changed(int select) {
    Fill(select);
    // The designer's report of the change lists the items again: the chosen one stays chosen.
    if (Designer()) Designer()->Modified();
}

void TCollectionEditor::AddItem() {
    if (!FCollection) return;
    FCollection->Add();
    // With three items before, the count is now 4 and row 3, the new item, is chosen.
    Changed(FCollection->Count() - 1);
}

void TCollectionEditor::DeleteItem() {
    // Read before the designer's selection is emptied, since SelectionChanged may then clear the
    // choice in the list.
    const int i = ItemIndex();
    if (!FCollection || i < 0 || i >= FCollection->Count()) return;
    // The item leaves the designer's selection before it goes: a selection cannot watch it.
    SelectInDesigner(-1);
    delete FCollection->Items(i);
    // The next item moves into the freed place. Deleting the last of three (i = 2) leaves two and
    // picks 1; deleting the sole item gives -1, so nothing is chosen.
    Changed(std::min(i, FCollection->Count() - 1));
}

void TCollectionEditor::MoveUp() {
    const int i = ItemIndex();
    // Covers both no choice (-1) and the first item, which has nowhere to go.
    if (!FCollection || i <= 0 || i >= FCollection->Count()) return;
    FCollection->Items(i)->SetIndex(i - 1);
    Changed(i - 1);
}

void TCollectionEditor::MoveDown() {
    const int i = ItemIndex();
    // The last item stays: with three items, i = 2 gives 3 >= 3.
    if (!FCollection || i < 0 || i + 1 >= FCollection->Count()) return;
    FCollection->Items(i)->SetIndex(i + 1);
    Changed(i + 1);
}

void TCollectionEditor::UpdateList() {
    // The item listed as chosen (compared only: it may be gone), wherever it went now; its
    // place if it is gone.
    const int i = ItemIndex();
    const Classes::TCollectionItem* chosen = i >= 0 && i < static_cast<int>(FListed.size()) ? FListed[i] : nullptr;
    // If the item chosen at 1 now sits at 3, the loop gives 3. If it is not found, 1 stands, and
    // is cut to 0 below when a single item is left.
    int select = i;
    for (int k = 0; FCollection && chosen && k < FCollection->Count(); ++k)
        if (FCollection->Items(k) == chosen) select = k;
    FFilling = true;  // choosing it again is no new choice
    Fill(-1);
    if (FCollection) SetItemIndex(std::min(select, FCollection->Count() - 1));
    FFilling = false;
}

void TCollectionEditor::FormModified() { UpdateList(); }

void TCollectionEditor::SelectionChanged(Dsgnintf::TDesignerSelectionList* selection) {
    if (!FCollection) return;
    // Several selected objects have no single row to show, so they count as none, even if all are
    // items of this collection.
    int index = -1;
    if (selection && selection->Count() == 1)
        for (int i = 0; i < FCollection->Count(); ++i)
            if (static_cast<Classes::TPersistent*>(FCollection->Items(i)) == selection->Items(0)) index = i;
    // Stops the round trip of a click in the list, whose selection comes back from the designer
    // with the row already chosen.
    if (index == ItemIndex()) return;
    // The designer made this choice, so OnChange must not send it back.
    FFilling = true;
    SetItemIndex(index);
    FFilling = false;
}

void TCollectionEditor::ComponentDeleted(const IntfPtr<Dsgnintf::IPersistent>& item) {
    if (FComponent && Dsgnintf::InstanceOf(item) == FComponent) {
        // The component still exists at this point, so the request for notice can be withdrawn
        // from it in the usual way.
        Forget();
        Fill(-1);
        if (!Modal()) ReleaseForm();
    }
}

void TCollectionEditor::FormClosed(Forms::TCustomForm* form) {
    // Once the collection has been let go, a further report of closing does nothing.
    if (!FCollection || !Designer() || form != Designer()->GetForm()) return;
    Forget();
    Fill(-1);
    if (!Modal()) ReleaseForm();
}

void TCollectionEditor::Notification(TComponent* component, Classes::TOperation operation) {
    TDesignWindow::Notification(component, operation);
    // The component is being destroyed, so the pointers are cleared directly and
    // RemoveFreeNotification is not called on it.
    if (operation == Classes::TOperation::opRemove && component == FComponent) {
        FComponent = nullptr;
        FCollection = nullptr;
        Fill(-1);
        if (!Modal()) ReleaseForm();
    }
}

TCollectionEditor* ShowCollectionEditor(const IntfPtr<Dsgnintf::IFormDesigner>& designer, Classes::TComponent* component,
                                        Classes::TCollection* collection, const AnsiString& propertyName) {
    // Windows are matched by the collection itself, so two properties of the same name on
    // different components get a window each.
    for (int i = 0; Forms::Screen && i < Forms::Screen->FormCount(); ++i) {
        auto* window = System::DynCast<TCollectionEditor>(Forms::Screen->Forms(i));
        // A window on its way out (released) is not brought back: a new one opens.
        if (window && window->Collection() == collection && !window->Releasing() && !window->Modal()) {
            window->Show();
            return window;
        }
    }
    // Application owns the window, which outlives this call; if Edit or Show throws, it is deleted
    // here so that no half-prepared window stays behind.
    auto* window = new TCollectionEditor(Forms::Application);
    try {
        window->Edit(designer, component, collection, propertyName);
        // Beside the designed form, on its right.
        if (Forms::TCustomForm* form = designer ? designer->GetForm() : nullptr)
            window->SetBounds(form->Left() + form->Width() + 8, form->Top(), window->Width(), window->Height());
        window->Show();
    } catch (...) {
        delete window;
        throw;
    }
    return window;
}

// ---------------------------------------------------------------------------
// TCollectionProperty
// ---------------------------------------------------------------------------

void TCollectionProperty::Edit() {
    auto* collection = System::DynCast<Classes::TCollection>(GetObjValue());
    if (!collection) return;
    // The object may be no component; the editor then runs with a null one and watches nothing.
    auto* component = System::DynCast<Classes::TComponent>(GetComponent(0));
    // Comes before the designer check, so the host's procedure also runs when there is no
    // designer.
    if (ShowCollectionEditorProc) {
        ShowCollectionEditorProc(Designer(), component, collection, GetName());
        return;
    }
    if (!Designer()) return;
    if (Winbridge::WindowSystem()) {
        ShowCollectionEditor(Designer(), component, collection, GetName());
        return;
    }
    if (Forms::ModalInputAvailable()) {
        auto* dialog = new TCollectionEditor(Forms::Application);
        const std::unique_ptr<TCollectionEditor> owned(dialog);
        dialog->Edit(Designer(), component, collection, GetName());
        dialog->SetPosition(Forms::TPosition::poScreenCenter);
        ShownDialog = dialog;
        // Declared after `owned`, so it is destroyed first: ShownDialog is cleared before the
        // dialog is freed, also when ShowModal throws.
        struct Done {
            ~Done() { ShownDialog = nullptr; }
        } done;
        dialog->ShowModal();
        return;
    }
    auto* list = new Dsgnintf::TDesignerSelectionList;
    IntfPtr<Dsgnintf::IDesignerSelections> selection(list);
    for (int i = 0; i < collection->Count(); ++i) list->Add(static_cast<Classes::TPersistent*>(collection->Items(i)));
    Designer()->SetSelections(selection);
}

// Compares classes, not contents: two collections of one class with different items agree, and so
// do two missing ones, both giving nullptr.
bool TCollectionProperty::AllEqual() {
    auto classOf = [&](int i) -> TClass {
        TObject* value = GetObjValueAt(i);
        return value ? value->ClassType() : nullptr;
    };
    for (int i = 1; i < PropCount(); ++i)
        if (classOf(i) != classOf(0)) return false;
    return true;
}

Dsgnintf::TPropertyAttributes TCollectionProperty::GetAttributes() {
    return {TPropertyAttribute::paDialog, TPropertyAttribute::paReadOnly};
}

// A missing object still shows a text, "(TCollection)".
AnsiString TCollectionProperty::GetValue() {
    TObject* value = GetObjValue();
    return "(" + (value ? value->ClassName() : AnsiString("TCollection")) + ")";
}

// The records of the classes Colnedit.h declares: made here, though the host package that
// includes the header inlines their code.
CCL_DEFINE_CLASS(TCollectionEditor);
CCL_DEFINE_CLASS(TCollectionProperty);

}  // namespace Colnedit
