#include "Colnedit.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "ComCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace Colnedit {

using Dsgnintf::TPropertyAttribute;

TShowCollectionEditorProc ShowCollectionEditorProc = nullptr;

void TCollectionProperty::Edit() {
    auto* collection = System::DynCast<Classes::TCollection>(GetObjValue());
    if (!collection) return;
    auto* component = System::DynCast<Classes::TComponent>(GetComponent(0));
    if (ShowCollectionEditorProc) {
        ShowCollectionEditorProc(Designer(), component, collection, GetName());
        return;
    }
    if (!Designer()) return;
    if (Forms::ModalInputAvailable()) {
        CollectionDialog(component, collection);
        return;
    }
    auto* list = new Dsgnintf::TDesignerSelectionList;
    IntfPtr<Dsgnintf::IDesignerSelections> selection(list);
    for (int i = 0; i < collection->Count(); ++i) list->Add(static_cast<Classes::TPersistent*>(collection->Items(i)));
    Designer()->SetSelections(selection);
}

namespace {
Forms::TCustomForm* ShownDialog = nullptr;

AnsiString ItemText(Classes::TCollectionItem* item) {
    return std::to_string(item->Index()) + " - " + item->DisplayName();
}
}  // namespace

Forms::TCustomForm* ShownCollectionDialog() noexcept { return ShownDialog; }

void TCollectionProperty::CollectionDialog(Classes::TComponent* component, Classes::TCollection* collection) {
    auto* form = new Forms::TForm(Forms::Application);
    const std::unique_ptr<Forms::TForm> owned(form);
    form->SetName("CollectionDlg");
    form->SetCaption("Editing " + (component ? component->Name() + "." : AnsiString()) + GetName());
    form->SetBorderStyle(Forms::TFormBorderStyle::bsDialog);
    form->SetPosition(Forms::TPosition::poScreenCenter);
    form->SetColor(Graphics::clBtnFace);
    // A client area of 300 x 240 inside the window's frame (4-pixel edge, 18-pixel caption bar).
    form->SetBounds(0, 0, 300 + 8, 240 + 8 + 18 + 1);
    auto* list = new Comctrls::TListView(form);
    list->SetName("ItemList");
    list->SetParent(form);
    list->SetBounds(8, 8, 200, 224);
    list->ViewStyle = Comctrls::TViewStyle::vsList;
    list->ReadOnly = true;
    bool filling = false;
    const auto fill = [&, list](int select) {
        filling = true;
        list->Items()->Clear();
        for (int i = 0; i < collection->Count(); ++i) list->Items()->Add()->SetCaption(ItemText(collection->Items(i)));
        filling = false;
        if (select >= 0 && select < list->Items()->Count()) list->SetSelection(list->Items()->Item(select));
    };
    const auto selectedIndex = [list] {
        Comctrls::TListItem* item = list->Selected();
        for (int i = 0; item && i < list->Items()->Count(); ++i)
            if (list->Items()->Item(i) == item) return i;
        return -1;
    };
    // The item chosen in the list becomes the designer's selection.
    list->OnChange = [&, collection](TObject*, Comctrls::TListItem* item, Comctrls::TItemChange change) {
        if (filling || change != Comctrls::TItemChange::ctState || !item || !item->Selected() || !Designer()) return;
        const int i = selectedIndex();
        if (i < 0) return;
        auto* sel = new Dsgnintf::TDesignerSelectionList;
        IntfPtr<Dsgnintf::IDesignerSelections> selection(sel);
        sel->Add(static_cast<Classes::TPersistent*>(collection->Items(i)));
        Designer()->SetSelections(selection);
    };
    struct Command {
        const char* name;
        const char* caption;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"AddButton", "&Add", [&] {
             collection->Add();
             Modified();
             fill(collection->Count() - 1);
         }},
        {"DeleteButton", "&Delete", [&] {
             const int i = selectedIndex();
             if (i < 0) return;
             if (Designer()) Designer()->SetSelections(IntfPtr<Dsgnintf::IDesignerSelections>(new Dsgnintf::TDesignerSelectionList));
             delete collection->Items(i);
             Modified();
             fill(std::min(i, collection->Count() - 1));
         }},
        {"UpButton", "Move &Up", [&] {
             const int i = selectedIndex();
             if (i <= 0) return;
             collection->Items(i)->SetIndex(i - 1);
             Modified();
             fill(i - 1);
         }},
        {"DownButton", "Move Dow&n", [&] {
             const int i = selectedIndex();
             if (i < 0 || i + 1 >= collection->Count()) return;
             collection->Items(i)->SetIndex(i + 1);
             Modified();
             fill(i + 1);
         }},
    };
    int top = 8;
    for (const Command& c : commands) {
        auto* b = new Stdctrls::TButton(form);
        b->SetName(c.name);
        b->SetParent(form);
        b->SetBounds(216, top, 76, 25);
        b->SetCaption(c.caption);
        std::function<void()> run = c.run;
        b->OnClick = [run](TObject*) { run(); };
        top += 31;
    }
    auto* close = new Stdctrls::TButton(form);
    close->SetName("CloseButton");
    close->SetParent(form);
    close->SetBounds(216, 207, 76, 25);
    close->SetCaption("Close");
    close->SetDefault(true);
    close->SetCancel(true);
    close->SetModalResult(Forms::mrOk);
    fill(-1);
    ShownDialog = form;
    struct Done {
        ~Done() { ShownDialog = nullptr; }
    } done;
    form->ShowModal();
}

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

AnsiString TCollectionProperty::GetValue() {
    TObject* value = GetObjValue();
    return "(" + (value ? value->ClassName() : AnsiString("TCollection")) + ")";
}

// The records of the classes Colnedit.h declares: made here, though the host package that
// includes the header inlines their code.
CCL_DEFINE_CLASS(TCollectionProperty);

}  // namespace Colnedit
