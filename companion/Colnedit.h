// Colnedit: the property editor of collections, and the collection editor window.
#pragma once

#include <vector>

#include "ComCtrls.h"
#include "Dsgnintf.h"
#include "Dsgnwnds.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace Colnedit {

// Shows a collection for editing: the host's own collection window, if it installs one. The
// designer and the component whose property `propertyName` holds the collection come with it.
using TShowCollectionEditorProc = void (*)(const IntfPtr<Dsgnintf::IFormDesigner>& designer,
                                           Classes::TComponent* component, Classes::TCollection* collection,
                                           const AnsiString& propertyName);
extern TShowCollectionEditorProc ShowCollectionEditorProc;

// The collection editor: a design window listing a collection's items as "index - name".
// The item chosen in the list becomes the designer's selection; Add, Delete, Move Up and Move
// Down change the collection and tell the designer (Modified). It follows the designer: a
// change made elsewhere (ItemsModified) lists the items again, a selection made elsewhere is
// shown in the list (an item of another collection, or none, leaves the list unselected), and
// the component being deleted or the designed form closing closes the window (it is freed in
// the next ProcessMessages). Close (or Esc) closes it; shown modally it ends the dialog.
class TCollectionEditor : public Dsgnwnds::TDesignWindow {
    CCL_PLATFORM_CLASS(TCollectionEditor, Dsgnwnds::TDesignWindow)
public:
    explicit TCollectionEditor(TComponent* owner);
    ~TCollectionEditor() override;

    // Edits `collection`, the property `propertyName` of `component`, through `designer`.
    void Edit(const IntfPtr<Dsgnintf::IFormDesigner>& designer, TComponent* component,
              Classes::TCollection* collection, const AnsiString& propertyName);
    [[nodiscard]] Classes::TCollection* Collection() const noexcept { return FCollection; }
    [[nodiscard]] TComponent* Component() const noexcept { return FComponent; }
    [[nodiscard]] const AnsiString& PropertyName() const noexcept { return FPropertyName; }
    [[nodiscard]] Comctrls::TListView* ItemList() const noexcept { return FList; }
    // The index of the item chosen in the list (-1: none).
    [[nodiscard]] int ItemIndex() const;
    void SetItemIndex(int index);

    // What the buttons do.
    void AddItem();
    void DeleteItem();
    void MoveUp();
    void MoveDown();
    // Lists the items again, keeping the chosen one chosen where it still is.
    void UpdateList();

    void ComponentDeleted(const IntfPtr<Dsgnintf::IPersistent>& item) override;
    void SelectionChanged(Dsgnintf::TDesignerSelectionList* selection) override;
    void FormClosed(Forms::TCustomForm* form) override;
    void FormModified() override;
    using TDesignWindow::SelectionChanged;

protected:
    void Notification(TComponent* component, Classes::TOperation operation) override;

private:
    void Fill(int select);
    void SelectInDesigner(int index);
    void Changed(int select);
    void Forget();
    Comctrls::TListView* FList;
    Classes::TCollection* FCollection = nullptr;
    TComponent* FComponent = nullptr;
    AnsiString FPropertyName;
    std::vector<Classes::TCollectionItem*> FListed;  // the items as the list shows them
    bool FFilling = false;
};

// Opens the collection editor window for the property (or brings back the one open for it),
// placed beside the designed form; gives it.
TCollectionEditor* ShowCollectionEditor(const IntfPtr<Dsgnintf::IFormDesigner>& designer, Classes::TComponent* component,
                                        Classes::TCollection* collection, const AnsiString& propertyName);

// The collection dialog's form while it runs modally (nullptr otherwise), for drivers and tests.
[[nodiscard]] Forms::TCustomForm* ShownCollectionDialog() noexcept;

// A collection property: "(TCollectionClass)", read-only, with a dialog. Edit hands the
// collection to ShowCollectionEditorProc; without one, under a window system, the collection
// editor window opens beside the designer (ShowCollectionEditor); with only a modal driver it
// runs as a modal dialog; headless without a driver, the collection's items become the
// designer's selection, so that the host's inspector edits them.
class TCollectionProperty : public Dsgnintf::TClassProperty {
    CCL_PLATFORM_CLASS(TCollectionProperty, Dsgnintf::TClassProperty)
public:
    using TClassProperty::TClassProperty;
    // Objects agree when their collections are of one class.
    bool AllEqual() override;
    void Edit() override;
    Dsgnintf::TPropertyAttributes GetAttributes() override;
    AnsiString GetValue() override;
};

}  // namespace Colnedit
