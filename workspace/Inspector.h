// Inspector: the object inspector of the design workspace. A tool window that follows the
// designer manager: it lists the published properties of the selected objects, one row each,
// through the property editor framework, and edits them with the platform's standard controls.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes.h"
#include "DsnCtrl.h"
#include "Dsgnintf.h"
#include "Forms.h"
#include "Liveness.h"
#include "PageCtrl.h"
#include "StdCtrls.h"

namespace Workspace {

// The two pages of the inspector: the properties, and the events (the properties whose type
// is an event).
enum class TInspectorPage { ipProperties, ipEvents };

class TInspectorClient;

// One row: a property editor and what the row shows. Rows of sub-properties (an object's
// own properties, a set's elements) follow their parent's row, one level deeper, while the
// parent is expanded.
struct TInspectorRow {
    std::string Path;  // the names from the top row down, joined by '.': "Font.Style.fsBold"
    int Depth = 0;
    AnsiString Name;
    AnsiString Value;  // GetVisualValue: empty when the selected objects disagree
    Dsgnintf::TPropertyAttributes Attributes;
    bool Expanded = false;
    std::unique_ptr<Dsgnintf::TPropertyEditor> Editor;
    [[nodiscard]] bool Expandable() const { return Attributes.Contains(Dsgnintf::TPropertyAttribute::paSubProperties); }
};

// The object inspector. It registers itself with the manager as a client and shows the
// selection of the manager's active designer: SelectionChanged and ActiveDesignerChanged read
// that selection again, ItemsModified refreshes what the rows show, and a shown component
// that is freed (however) takes the rows with it at once; those of the objects left come back
// with the next designer event or click. Editors come from
// GetComponentProperties, so a multiple selection shows only the properties whose editors
// allow it (paMultiSelect) and a value only where all the objects agree.
//
// What a person does, through the form's input functions:
// - a click on a row selects it; its value cell then holds an edit box (a combo box with the
//   editor's values for paValueList, sorted for paSortList) and, for paDialog, a "..." button;
//   the box of a read-only row (paReadOnly) takes no typing;
// - Enter in the box calls SetValue with the text: a refusal shows its message in the
//   platform's message box and the row keeps the value it had; a paAutoUpdate row (a caption)
//   is set at every change of the text as well; Esc puts the value back that the row had when
//   the box came;
//   Up and Down move to the row above or below (setting a changed text first); picking an
//   entry of the combo box's list sets it at once;
// - the "..." button, Ctrl+Enter and a double click on the value call Edit (a dialog, or the
//   next value of the list);
// - a click on the +/- sign, or a double click on the name, expands or collapses a row with
//   sub-properties (paSubProperties);
// - the wheel scrolls the rows; the tabs switch between properties and events.
class TObjectInspector : public Forms::TForm {
    CCL_CLASS(TObjectInspector, Forms::TForm)
public:
    // Follows `manager` from now on and shows its active designer's selection as it is
    // (nullptr: no manager; ShowObjects then says what to show).
    TObjectInspector(Classes::TComponent* owner, Dsnctrl::TDesignerManager* manager);
    ~TObjectInspector() override;

    // Builds the rows again from the objects shown, keeping the selected row, the expanded
    // rows and the scroll position where they still exist.
    void Refresh();
    // Shows these objects, edited through `designer` (the manager's active designer when the
    // selection comes from it).
    void ShowObjects(const std::vector<Classes::TPersistent*>& objects,
                     const IntfPtr<Dsgnintf::IFormDesigner>& designer);

    // What the window holds, for hosts and tests.
    [[nodiscard]] const std::vector<Classes::TPersistent*>& Objects() const noexcept { return FObjects; }
    [[nodiscard]] const IntfPtr<Dsgnintf::IFormDesigner>& Designer() const noexcept { return FDesigner; }
    [[nodiscard]] int RowCount(TInspectorPage page) const { return static_cast<int>(Rows(page).size()); }
    [[nodiscard]] const TInspectorRow& Row(TInspectorPage page, int index) const;
    // The row of that path, -1 for none.
    [[nodiscard]] int FindRow(TInspectorPage page, const std::string& path) const;
    [[nodiscard]] TInspectorPage ActivePage() const;
    // The selected row of the page, -1 for none.
    [[nodiscard]] int CurrentRow(TInspectorPage page) const { return FCurrent[Index(page)]; }
    // The first row in view, and how many rows the page shows.
    [[nodiscard]] int TopRow(TInspectorPage page) const { return FTop[Index(page)]; }
    [[nodiscard]] int VisibleRows() const;
    // Scrolls the page so that the row is in view.
    void ScrollIntoView(TInspectorPage page, int row);
    // Points in the form's client coordinates (the row scrolled into view first): the middle
    // of the row's value cell, of its name, and of its +/- sign.
    [[nodiscard]] Windows::TPoint ValuePoint(TInspectorPage page, int row);
    [[nodiscard]] Windows::TPoint NamePoint(TInspectorPage page, int row);
    [[nodiscard]] Windows::TPoint SignPoint(TInspectorPage page, int row);
    // The middle of the page's tab.
    [[nodiscard]] Windows::TPoint TabPoint(TInspectorPage page) const;

    // The controls of the window.
    [[nodiscard]] Stdctrls::TLabel* SelectionLabel() const noexcept { return FHeader; }
    [[nodiscard]] Comctrls::TPageControl* Pages() const noexcept { return FPages; }
    [[nodiscard]] Stdctrls::TEdit* ValueEdit() const noexcept { return FEdit; }
    [[nodiscard]] Stdctrls::TComboBox* ValueCombo() const noexcept { return FCombo; }
    [[nodiscard]] Stdctrls::TButton* EllipsisButton() const noexcept { return FEllipsis; }

    // Geometry of the rows.
    static constexpr int RowHeight = 16;   // a row and the grid line under it
    static constexpr int HeaderHeight = 20;
    static constexpr int IndentWidth = 10;  // each level of sub-properties
    static constexpr int SignWidth = 12;    // the +/- sign and the space after it

    // Hooks of the client the inspector registers with the manager.
    void DesignerSelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>& selection);
    void DesignerItemsModified();
    void DesignerItemDeleted(Classes::TPersistent* item);
    void DesignerClosed(const IntfPtr<IUnknown>& designer);
    void DesignerActivated();

protected:
    void Resize() override;
    void Notification(Classes::TComponent* c, Classes::TOperation op) override;

private:
    struct TCells {
        Stdctrls::TLabel* Name = nullptr;
        Stdctrls::TLabel* Value = nullptr;
    };
    [[nodiscard]] static int Index(TInspectorPage page) noexcept { return page == TInspectorPage::ipEvents ? 1 : 0; }
    [[nodiscard]] const std::vector<TInspectorRow>& Rows(TInspectorPage page) const { return FRows[Index(page)]; }
    [[nodiscard]] Comctrls::TTabSheet* Sheet(TInspectorPage page) const { return FSheets[Index(page)]; }
    void BuildRows();
    // Builds the rows dropped when a shown object was freed.
    void RefreshIfStale();
    void AddRow(int page, std::unique_ptr<Dsgnintf::TPropertyEditor> editor, const std::string& prefix, int depth);
    void Layout();
    // Puts the rows in view into the labels of the page.
    void ShowRows(int page);
    void ShowHeader();
    // The value cell's box and button, over the selected row of the active page.
    void PlaceEditor();
    void HideEditor();
    // Scrolls the rows so that the combo box's dropped list fits below it.
    void KeepListInView();
    void SelectRow(int page, int row);
    void ToggleRow(int page, int row);
    // Sets the typed text (true when there was nothing to set or it was taken); `quiet` shows
    // no refusal and leaves the text as typed.
    bool Apply(bool quiet = false);
    // The text of a paAutoUpdate row is set at every change.
    void AutoUpdate();
    void EditRow(int page, int row);
    void RevertText();
    void ShowError(const Sysutils::Exception& e);
    // Runs an editor call; designer events arriving meanwhile refresh once it returns (an
    // editor must not be freed while it runs).
    template <class F>
    void Guarded(F&& call);
    // A press at (x, y) of the page's sheet, and the double click that follows one.
    void CellMouseDown(int page, Controls::TMouseButton button, Controls::TShiftState shift, int x, int y);
    void CellDblClick(int page);
    bool Wheel(int page, int delta);
    void BoxKeyDown(std::uint16_t& key, Controls::TShiftState shift);
    [[nodiscard]] Classes::TStrings* BoxText() const;
    [[nodiscard]] AnsiString EditorText() const;
    [[nodiscard]] int NameWidth() const;
    [[nodiscard]] int RowsWidth() const;
    [[nodiscard]] Windows::TPoint CellOrigin(int page, int row);

    Dsnctrl::TDesignerManager* FManager;
    IntfPtr<IUnknown> FClient;  // the reference the manager holds
    TInspectorClient* FClientObject = nullptr;
    IntfPtr<Dsgnintf::IFormDesigner> FDesigner;
    std::vector<Classes::TPersistent*> FObjects;
    // The components shown: one freed, whoever frees it, takes its rows at once. A watch and
    // not FreeNotification links, so that showing and leaving thousands costs each one step.
    Classes::TComponentWatch FShown{[this](Classes::TComponent* c) { DesignerItemDeleted(c); }};
    std::vector<TInspectorRow> FRows[2];
    std::vector<TCells> FCells[2];
    int FCurrent[2] = {-1, -1};
    int FTop[2] = {0, 0};
    Windows::TPoint FDown[2] = {{-1, -1}, {-1, -1}};  // the last press on each sheet
    std::set<std::string> FExpanded;
    std::string FCurrentPath[2];
    Stdctrls::TLabel* FHeader = nullptr;
    Comctrls::TPageControl* FPages = nullptr;
    Comctrls::TTabSheet* FSheets[2] = {nullptr, nullptr};
    Stdctrls::TEdit* FEdit = nullptr;
    Stdctrls::TComboBox* FCombo = nullptr;
    Stdctrls::TButton* FEllipsis = nullptr;
    AnsiString FShownText;      // the text the box started with
    int FBusy = 0;              // editor calls running
    bool FRefreshPending = false;
    bool FPicked = false;       // the combo box's list just closed
    bool FPlacing = false;
    bool FKeepBox = false;      // a refresh leaves the box as it is
    bool FCommitting = false;   // Enter sets the row: the box comes again, its text selected
    bool FStale = false;        // rows dropped for a freed object, not yet built for the rest
};

}  // namespace Workspace
