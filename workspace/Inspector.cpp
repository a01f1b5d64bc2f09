#include "Inspector.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "ControlPaint.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "Windows.h"

namespace Workspace {

using Dsgnintf::TPropertyAttribute;
using Dsgnintf::TPropertyEditor;

// What the inspector hears from the designer manager, passed on while the inspector lives.
// The manager holds a counted reference to this object, not to the form.
class TInspectorClient : public TInterfacedObject, public Dsgnintf::IDesignerNotify, public Dsnctrl::IDesignIDEEvents {
    CCL_CLASS(TInspectorClient, TInterfacedObject, Dsgnintf::IDesignerNotify, Dsnctrl::IDesignIDEEvents)
public:
    TObjectInspector* Inspector = nullptr;

    void ItemDeleted(const IntfPtr<Dsgnintf::IPersistent>& item) override {
        if (Inspector) Inspector->DesignerItemDeleted(System::DynCast<Classes::TPersistent>(Dsgnintf::InstanceOf(item)));
    }
    void ItemInserted(const IntfPtr<Dsgnintf::IPersistent>&) override {}
    void ItemsModified(const IntfPtr<IUnknown>&) override {
        if (Inspector) Inspector->DesignerItemsModified();
    }
    void SelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>& selection) override {
        if (Inspector) Inspector->DesignerSelectionChanged(selection);
    }
    void DesignerInitialized(const IntfPtr<IUnknown>&) override {}
    void DesignerClosed(const IntfPtr<IUnknown>& designer) override {
        if (Inspector) Inspector->DesignerClosed(designer);
    }
    void ActiveDesignerChanged() override {
        if (Inspector) Inspector->DesignerActivated();
    }
    bool GetGlobalComponents(const IntfPtr<Forms::IDesigner>&, Classes::TList*) override { return false; }
    void KeyDown(const IntfPtr<Forms::IDesigner>&, std::uint16_t&, Classes::TShiftState) override {}
    void KeyPress(const IntfPtr<Forms::IDesigner>&, char&) override {}
    bool GetWorkspaceOrigin(Windows::TPoint&) override { return false; }
};

namespace {

// The objects of a selection list, in order.
std::vector<Classes::TPersistent*> ObjectsOf(const IntfPtr<Dsgnintf::IDesignerSelections>& selection) {
    std::vector<Classes::TPersistent*> out;
    if (!selection) return out;
    // The platform's own list hands its objects out without an adapter per object.
    if (auto* list = dynamic_cast<Dsgnintf::TDesignerSelectionList*>(selection.get())) {
        out.reserve(list->Count());
        for (int i = 0; i < list->Count(); ++i)
            if (Classes::TPersistent* p = list->Items(i)) out.push_back(p);
        return out;
    }
    const int count = selection->GetCount();
    for (int i = 0; i < count; ++i)
        if (auto* p = System::DynCast<Classes::TPersistent>(Dsgnintf::InstanceOf(selection->Get(i)))) out.push_back(p);
    return out;
}

bool SameDesigner(const IntfPtr<IUnknown>& a, const IntfPtr<Dsgnintf::IFormDesigner>& b) {
    if (!a || !b) return false;
    IntfPtr<IUnknown> left = System::QueryIntf<IUnknown>(a);
    IntfPtr<IUnknown> right = System::QueryIntf<IUnknown>(IntfPtr<IUnknown>(b.get()));
    return left && left.get() == right.get();
}

}  // namespace

TObjectInspector::TObjectInspector(Classes::TComponent* owner, Dsnctrl::TDesignerManager* manager)
    : TForm(owner), FManager(manager) {
    SetCaption("Object Inspector");
    SetColor(Graphics::clBtnFace);
    SetKeyPreview(false);
    FHeader = new Stdctrls::TLabel(this);
    FHeader->SetParent(this);
    FHeader->SetAutoSize(false);
    FHeader->SetShowAccelChar(false);
    FHeader->SetColor(Graphics::clBtnFace);
    FPages = new Comctrls::TPageControl(this);
    FPages->SetParent(this);
    FPages->SetColor(Graphics::clBtnFace);
    const char* captions[2] = {"Properties", "Events"};
    for (int p = 0; p < 2; ++p) {
        FSheets[p] = new Comctrls::TTabSheet(this);
        FSheets[p]->SetPageControl(FPages);
        FSheets[p]->SetCaption(captions[p]);
        // Clicks on a greyed (read-only) value reach the sheet.
        FSheets[p]->OnMouseDown = [this, p](TObject*, Controls::TMouseButton button, Controls::TShiftState shift, int x,
                                            int y) { CellMouseDown(p, button, shift, x, y); };
        FSheets[p]->OnDblClick = [this, p](TObject*) { CellDblClick(p); };
        FSheets[p]->OnMouseWheel = [this, p](TObject*, Controls::TShiftState, int delta, int, int, bool& handled) {
            handled = Wheel(p, delta);
        };
    }
    FPages->SetActivePageIndex(0);
    FPages->OnChange = [this](TObject*) {
        HideEditor();
        PlaceEditor();
    };

    FEdit = new Stdctrls::TEdit(this);
    FCombo = new Stdctrls::TComboBox(this);
    FEllipsis = new Stdctrls::TButton(this);
    FEllipsis->SetCaption("...");
    for (Controls::TWinControl* c : {static_cast<Controls::TWinControl*>(FEdit), static_cast<Controls::TWinControl*>(FCombo),
                                     static_cast<Controls::TWinControl*>(FEllipsis)}) {
        c->SetVisible(false);
        c->SetParent(FSheets[0]);
        c->SetTabStop(true);
    }
    FEdit->SetBorderStyle(Stdctrls::TBorderStyle::bsNone);
    FEdit->OnKeyDown = [this](TObject*, std::uint16_t& key, Controls::TShiftState shift) { BoxKeyDown(key, shift); };
    FEdit->OnChange = [this](TObject*) { AutoUpdate(); };
    FCombo->OnKeyDown = [this](TObject*, std::uint16_t& key, Controls::TShiftState shift) {
        FPicked = false;
        if (!FCombo->DroppedDown()) BoxKeyDown(key, shift);
    };
    FCombo->OnKeyPress = [this](TObject*, char&) { FPicked = false; };
    FCombo->OnMouseDown = [this](TObject*, Controls::TMouseButton, Controls::TShiftState, int, int) { FPicked = false; };
    FCombo->OnCloseUp = [this](TObject*) { FPicked = true; };
    FCombo->OnDropDown = [this](TObject*) { KeepListInView(); };
    // An entry taken from the list is set at once.
    FCombo->OnChange = [this](TObject*) {
        if (!FPicked || FPlacing) return;
        FPicked = false;
        Apply();
    };
    // A double click in the box calls Edit where there is a dialog or a list to step through.
    const auto boxDblClick = [this](TObject*) {
        const int page = Index(ActivePage());
        const int row = FCurrent[page];
        if (row < 0 || row >= static_cast<int>(FRows[page].size())) return;
        const Dsgnintf::TPropertyAttributes a = FRows[page][row].Attributes;
        if (a.Contains(TPropertyAttribute::paDialog) || a.Contains(TPropertyAttribute::paValueList)) EditRow(page, row);
    };
    FEdit->OnDblClick = boxDblClick;
    FCombo->OnDblClick = boxDblClick;
    FEllipsis->OnClick = [this](TObject*) {
        const int page = Index(ActivePage());
        EditRow(page, FCurrent[page]);
    };

    SetBounds(0, 0, 260, 360);
    Layout();

    if (FManager) {
        auto* client = new TInspectorClient;
        client->Inspector = this;
        FClientObject = client;
        FClient = IntfPtr<IUnknown>(static_cast<Dsgnintf::IDesignerNotify*>(client));
        FManager->AddClient(FClient);
        DesignerActivated();
    }
}

TObjectInspector::~TObjectInspector() {
    FRows[0].clear();
    FRows[1].clear();
    if (FClient) {
        // The client may outlive the form while a notification pass holds it: it goes deaf.
        FClientObject->Inspector = nullptr;
        // The manager may be gone already (its unit shut down first): then it holds nothing.
        if (FManager && Dsnctrl::DsnManager == FManager) FManager->RemoveClient(FClient);
        FClient = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Following the designer manager
// ---------------------------------------------------------------------------

template <class F>
void TObjectInspector::Guarded(F&& call) {
    ++FBusy;
    try {
        call();
    } catch (...) {
        --FBusy;
        throw;
    }
    --FBusy;
    if (FBusy == 0 && FRefreshPending) {
        FRefreshPending = false;
        Refresh();
    }
}

void TObjectInspector::DesignerSelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>& selection) {
    // The notice does not say whose selection changed: the active designer's own selection is
    // the one shown (another designer's changes leave it as it is).
    IntfPtr<Dsgnintf::IFormDesigner> active = FManager ? FManager->ActiveDesigner() : nullptr;
    if (!active) {
        ShowObjects(ObjectsOf(selection), FDesigner);
        return;
    }
    DesignerActivated();
}

void TObjectInspector::DesignerItemsModified() {
    if (FBusy) {
        FRefreshPending = true;
        return;
    }
    Refresh();
}

void TObjectInspector::DesignerItemDeleted(Classes::TPersistent* item) {
    if (!item || std::find(FObjects.begin(), FObjects.end(), item) == FObjects.end()) return;
    std::erase(FObjects, item);
    if (FBusy) {
        // An editor is running: its rows stay until it returns, then the refresh drops them.
        FRefreshPending = true;
        return;
    }
    // The rows' editors point at the object: they go at once. The rows of the objects left
    // come back with the next designer event (a designer that deletes says Modified), click or
    // key: freeing many shown components one by one then costs one rebuild, not one each.
    HideEditor();
    for (int p = 0; p < 2; ++p) {
        if (FCurrent[p] >= 0 && FCurrent[p] < static_cast<int>(FRows[p].size())) FCurrentPath[p] = FRows[p][FCurrent[p]].Path;
        FRows[p].clear();
        ShowRows(p);
    }
    FStale = !FObjects.empty();
    ShowHeader();
}

void TObjectInspector::RefreshIfStale() {
    if (FStale && !FBusy) Refresh();
}

void TObjectInspector::Notification(Classes::TComponent* c, Classes::TOperation op) {
    TForm::Notification(c, op);
    if (op == Classes::TOperation::opRemove && c != this) DesignerItemDeleted(c);
}

void TObjectInspector::DesignerClosed(const IntfPtr<IUnknown>& designer) {
    if (!SameDesigner(designer, FDesigner)) return;
    ShowObjects({}, nullptr);
}

void TObjectInspector::DesignerActivated() {
    IntfPtr<Dsgnintf::IFormDesigner> designer = FManager ? FManager->ActiveDesigner() : nullptr;
    std::vector<Classes::TPersistent*> objects;
    if (designer) {
        IntfPtr<Dsgnintf::IDesignerSelections> list =
            System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
        designer->GetSelections(list);
        objects = ObjectsOf(list);
    }
    ShowObjects(objects, designer);
}

void TObjectInspector::ShowObjects(const std::vector<Classes::TPersistent*>& objects,
                                   const IntfPtr<Dsgnintf::IFormDesigner>& designer) {
    const bool same = objects == FObjects && designer.get() == FDesigner.get();
    // A text typed and not yet set is set before the objects go, unless they are being freed.
    if (!same && !FBusy && EditorText() != FShownText &&
        std::none_of(FObjects.begin(), FObjects.end(), [](Classes::TPersistent* p) {
            auto* c = System::DynCast<Classes::TComponent>(p);
            return c && c->ComponentState().Contains(Classes::TComponentStateFlag::csDestroying);
        }))
        Apply();
    // Components shown are watched: one freed leaves the rows at once, whoever frees it.
    const std::unordered_set<Classes::TPersistent*> kept(objects.begin(), objects.end());
    for (Classes::TPersistent* p : FObjects)
        if (auto* c = System::DynCast<Classes::TComponent>(p); c && c != this && !kept.count(p))
            FShown.Unwatch(c);
    for (Classes::TPersistent* p : objects)
        if (auto* c = System::DynCast<Classes::TComponent>(p); c && c != this) FShown.Watch(c);
    FObjects = objects;
    FDesigner = designer;
    if (!same) {
        // Another selection starts at the top; the expanded rows stay expanded.
        FTop[0] = FTop[1] = 0;
    }
    if (FBusy) {
        FRefreshPending = true;
        return;
    }
    Refresh();
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

const TInspectorRow& TObjectInspector::Row(TInspectorPage page, int index) const {
    const auto& rows = Rows(page);
    if (index < 0 || index >= static_cast<int>(rows.size())) Classes::ListIndexError(index);
    return rows[index];
}

int TObjectInspector::FindRow(TInspectorPage page, const std::string& path) const {
    const auto& rows = Rows(page);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Path == path) return static_cast<int>(i);
    return -1;
}

TInspectorPage TObjectInspector::ActivePage() const {
    return FPages->ActivePage() == FSheets[1] ? TInspectorPage::ipEvents : TInspectorPage::ipProperties;
}

void TObjectInspector::Refresh() {
    if (FBusy) {
        FRefreshPending = true;
        return;
    }
    for (int p = 0; p < 2; ++p)
        if (FCurrent[p] >= 0 && FCurrent[p] < static_cast<int>(FRows[p].size())) FCurrentPath[p] = FRows[p][FCurrent[p]].Path;
    const int active = Index(ActivePage());
    const int placedAt = FCurrent[active], placedTop = FTop[active];
    // While a person types into a row that is set at every change, the box stays as it is
    // (its text, caret and focus) when the row is still where it was.
    const bool keep = FKeepBox;
    // So does any refresh that finds the row a person is typing into where it was and showing
    // what the box holds: a row set at every change is refreshed again when the change settles
    // (the workspace's idle turn), between two keys, and selecting the box's text there would
    // have the next key replace what was typed.
    const bool typing = !FCommitting && (FEdit->Visible() || FCombo->Visible()) &&
                        (ActiveControl() == FEdit || ActiveControl() == FCombo);
    const AnsiString typed = typing ? EditorText() : AnsiString();
    if (!keep && !typing) HideEditor();
    FStale = false;
    BuildRows();
    for (int p = 0; p < 2; ++p) {
        FCurrent[p] = -1;
        for (std::size_t i = 0; i < FRows[p].size(); ++i)
            if (FRows[p][i].Path == FCurrentPath[p]) FCurrent[p] = static_cast<int>(i);
        const int last = std::max(0, static_cast<int>(FRows[p].size()) - VisibleRows());
        FTop[p] = std::clamp(FTop[p], 0, last);
        ShowRows(p);
    }
    ShowHeader();
    const bool inPlace = FCurrent[active] == placedAt && FTop[active] == placedTop && placedAt >= 0;
    if (keep && inPlace) return;
    if (typing && inPlace && FRows[active][placedAt].Value == typed) return;
    PlaceEditor();
}

void TObjectInspector::BuildRows() {
    FRows[0].clear();
    FRows[1].clear();
    if (FObjects.empty()) return;
    Dsgnintf::GetComponentProperties(FObjects, {}, FDesigner, [&](std::unique_ptr<TPropertyEditor> editor) {
        const Typinfo::TTypeInfo* type = editor->GetPropType();
        const int page = type && type->Kind == Typinfo::TTypeKind::tkMethod ? 1 : 0;
        AddRow(page, std::move(editor), "", 0);
    });
}

void TObjectInspector::AddRow(int page, std::unique_ptr<TPropertyEditor> editor, const std::string& prefix, int depth) {
    TInspectorRow row;
    row.Name = editor->GetName();
    row.Path = prefix + row.Name;
    row.Depth = depth;
    row.Attributes = editor->GetAttributes();
    try {
        row.Value = editor->GetVisualValue();
    } catch (const Sysutils::Exception& e) {
        row.Value = "(" + e.Message() + ")";
    }
    // Levels are bounded: an object that holds itself expands no further than this.
    row.Expanded = row.Expandable() && depth < 8 && FExpanded.count(row.Path) > 0;
    TPropertyEditor* e = editor.get();
    row.Editor = std::move(editor);
    const bool expanded = row.Expanded;
    const std::string path = row.Path;
    FRows[page].push_back(std::move(row));
    if (expanded)
        e->GetProperties([&](std::unique_ptr<TPropertyEditor> sub) { AddRow(page, std::move(sub), path + ".", depth + 1); });
}

void TObjectInspector::ToggleRow(int page, int row) {
    if (row < 0 || row >= static_cast<int>(FRows[page].size()) || !FRows[page][row].Expandable()) return;
    if (!Apply()) return;
    const std::string& path = FRows[page][row].Path;
    if (FRows[page][row].Expanded) {
        // Collapsing forgets the rows beneath as well.
        for (auto it = FExpanded.begin(); it != FExpanded.end();)
            it = (*it == path || it->rfind(path + ".", 0) == 0) ? FExpanded.erase(it) : std::next(it);
    } else {
        FExpanded.insert(path);
    }
    FCurrent[page] = row;
    FCurrentPath[page] = path;
    Refresh();
}

// ---------------------------------------------------------------------------
// Layout and what the cells show
// ---------------------------------------------------------------------------

void TObjectInspector::Resize() {
    TForm::Resize();
    if (FPages) Layout();
}

void TObjectInspector::Layout() {
    // The client area is what the paint routines draw inside the frame, as a window shows it.
    const Paint::TPoint client = Paint::FormClientSize(*this);
    const int width = client.X, height = client.Y;
    FHeader->SetBounds(4, 4, std::max(0, width - 8), HeaderHeight - 6);
    FPages->SetBounds(2, HeaderHeight, std::max(0, width - 4), std::max(0, height - HeaderHeight - 2));
    HideEditor();
    for (int p = 0; p < 2; ++p) {
        const int slots = VisibleRows();
        auto& cells = FCells[p];
        while (static_cast<int>(cells.size()) > slots) {
            delete cells.back().Name;
            delete cells.back().Value;
            cells.pop_back();
        }
        while (static_cast<int>(cells.size()) < slots) {
            TCells c;
            for (bool name : {true, false}) {
                auto* label = new Stdctrls::TLabel(this);
                label->SetAutoSize(false);
                label->SetShowAccelChar(false);
                label->SetParent(FSheets[p]);
                label->SetVisible(false);
                label->OnMouseDown = [this, p, label](TObject*, Controls::TMouseButton button,
                                                      Controls::TShiftState shift, int x, int y) {
                    CellMouseDown(p, button, shift, label->Left() + x, label->Top() + y);
                };
                label->OnDblClick = [this, p](TObject*) { CellDblClick(p); };
                label->OnMouseWheel = [this, p](TObject*, Controls::TShiftState, int delta, int, int, bool& handled) {
                    handled = Wheel(p, delta);
                };
                (name ? c.Name : c.Value) = label;
            }
            cells.push_back(c);
        }
        // The editing controls lie over the labels.
        for (Controls::TControl* c : {static_cast<Controls::TControl*>(FEdit), static_cast<Controls::TControl*>(FCombo),
                                      static_cast<Controls::TControl*>(FEllipsis)})
            if (c->Parent() == FSheets[p]) {
                c->SetParent(nullptr);
                c->SetParent(FSheets[p]);
            }
        const int last = std::max(0, static_cast<int>(FRows[p].size()) - slots);
        FTop[p] = std::clamp(FTop[p], 0, last);
        ShowRows(p);
    }
    PlaceEditor();
}

int TObjectInspector::VisibleRows() const { return std::max(1, FSheets[0]->Height() / RowHeight); }

int TObjectInspector::RowsWidth() const { return std::max(0, FSheets[0]->Width()); }

int TObjectInspector::NameWidth() const { return RowsWidth() * 2 / 5; }

void TObjectInspector::ShowRows(int page) {
    const auto& rows = FRows[page];
    const int nameWidth = NameWidth(), width = RowsWidth();
    for (std::size_t slot = 0; slot < FCells[page].size(); ++slot) {
        TCells& c = FCells[page][slot];
        const int index = FTop[page] + static_cast<int>(slot);
        const bool shown = index < static_cast<int>(rows.size());
        c.Name->SetVisible(shown);
        c.Value->SetVisible(shown);
        if (!shown) continue;
        const TInspectorRow& row = rows[index];
        const int y = static_cast<int>(slot) * RowHeight;
        const int indent = row.Depth * IndentWidth;
        c.Name->SetBounds(indent, y, std::max(0, nameWidth - indent), RowHeight - 1);
        c.Value->SetBounds(nameWidth + 1, y, std::max(0, width - nameWidth - 1), RowHeight - 1);
        const char* sign = row.Expandable() ? (row.Expanded ? "- " : "+ ") : "  ";
        c.Name->SetCaption(AnsiString(" ") + sign + row.Name);
        c.Value->SetCaption(" " + row.Value);
        // The selected row's name stands out; a read-only value is greyed.
        const bool current = index == FCurrent[page];
        c.Name->SetColor(current ? Graphics::clHighlight : Graphics::clWindow);
        c.Name->Font()->SetColor(current ? Graphics::clHighlightText : Graphics::clWindowText);
        c.Value->SetEnabled(!row.Attributes.Contains(TPropertyAttribute::paReadOnly) ||
                            row.Attributes.Contains(TPropertyAttribute::paDialog));
    }
}

void TObjectInspector::ShowHeader() {
    AnsiString text;
    if (FObjects.size() == 1) {
        Classes::TPersistent* obj = FObjects.front();
        auto* component = System::DynCast<Classes::TComponent>(obj);
        const AnsiString name = component ? component->Name() : obj->GetNamePath();
        text = name.empty() ? obj->ClassName() : name + ": " + obj->ClassName();
    } else if (FObjects.size() > 1) {
        text = Sysutils::Format("%d objects selected", {static_cast<int>(FObjects.size())});
    }
    if (FStale) text.clear();
    FHeader->SetCaption(text);
}

Windows::TPoint TObjectInspector::CellOrigin(int page, int row) {
    const Windows::TPoint sheet = FSheets[page]->FormOrigin();
    return {sheet.X, sheet.Y + (row - FTop[page]) * RowHeight};
}

void TObjectInspector::ScrollIntoView(TInspectorPage page, int row) {
    const int p = Index(page);
    if (row < 0 || row >= static_cast<int>(FRows[p].size())) return;
    const int slots = VisibleRows();
    int top = FTop[p];
    if (row < top) top = row;
    if (row >= top + slots) top = row - slots + 1;
    if (top == FTop[p]) return;
    FTop[p] = top;
    ShowRows(p);
    PlaceEditor();
}

Windows::TPoint TObjectInspector::ValuePoint(TInspectorPage page, int row) {
    ScrollIntoView(page, row);
    const Windows::TPoint o = CellOrigin(Index(page), row);
    return {o.X + NameWidth() + 1 + (RowsWidth() - NameWidth() - 1) / 2, o.Y + RowHeight / 2};
}

Windows::TPoint TObjectInspector::NamePoint(TInspectorPage page, int row) {
    ScrollIntoView(page, row);
    const Windows::TPoint o = CellOrigin(Index(page), row);
    const int indent = Row(page, row).Depth * IndentWidth;
    return {o.X + indent + SignWidth + (NameWidth() - indent - SignWidth) / 2, o.Y + RowHeight / 2};
}

Windows::TPoint TObjectInspector::SignPoint(TInspectorPage page, int row) {
    ScrollIntoView(page, row);
    const Windows::TPoint o = CellOrigin(Index(page), row);
    return {o.X + Row(page, row).Depth * IndentWidth + SignWidth / 2, o.Y + RowHeight / 2};
}

Windows::TPoint TObjectInspector::TabPoint(TInspectorPage page) const {
    const Windows::TRect t = FPages->TabRect(Index(page));
    const Windows::TPoint o = FPages->FormOrigin();
    return {o.X + (t.Left + t.Right) / 2, o.Y + (t.Top + t.Bottom) / 2};
}

// ---------------------------------------------------------------------------
// The value cell's box
// ---------------------------------------------------------------------------

void TObjectInspector::HideEditor() {
    if (!FEdit) return;
    FPicked = false;
    // Hiding the focused box moves the focus nowhere else on the form.
    if (ActiveControl() == FEdit || ActiveControl() == FCombo || ActiveControl() == FEllipsis) SetFocusedControl(nullptr);
    if (FCombo->DroppedDown()) FCombo->SetDroppedDown(false);
    FEdit->SetVisible(false);
    FCombo->SetVisible(false);
    FEllipsis->SetVisible(false);
}

void TObjectInspector::PlaceEditor() {
    HideEditor();
    const int page = Index(ActivePage());
    const int row = FCurrent[page];
    if (row < 0 || row >= static_cast<int>(FRows[page].size())) return;
    if (row < FTop[page] || row >= FTop[page] + VisibleRows()) return;
    const TInspectorRow& r = FRows[page][row];
    const int nameWidth = NameWidth();
    const int y = (row - FTop[page]) * RowHeight;
    int left = nameWidth + 1, width = std::max(0, RowsWidth() - nameWidth - 1);
    Controls::TWinControl* focus = nullptr;
    if (r.Attributes.Contains(TPropertyAttribute::paDialog)) {
        const int w = std::min(width, RowHeight);
        FEllipsis->SetParent(FSheets[page]);
        FEllipsis->SetBounds(left + width - w, y, w, RowHeight - 1);
        FEllipsis->SetVisible(true);
        width -= w;
        focus = FEllipsis;
    }
    FPlacing = true;
    {
        // A read-only value stays in a box that takes no typing: it can still be selected and
        // copied, and the keys still move between the rows.
        const bool readOnly = r.Attributes.Contains(TPropertyAttribute::paReadOnly);
        Stdctrls::TCustomEdit* box = FEdit;
        FEdit->SetReadOnly(readOnly);
        if (!readOnly && r.Attributes.Contains(TPropertyAttribute::paValueList)) {
            FCombo->Items()->Clear();
            std::vector<AnsiString> values;
            try {
                values = r.Editor->ValueList();
            } catch (const Sysutils::Exception&) {
                // A list that cannot be had leaves the box to typing.
            }
            if (r.Attributes.Contains(TPropertyAttribute::paSortList))
                std::sort(values.begin(), values.end(),
                          [](const AnsiString& a, const AnsiString& b) { return Sysutils::CompareText(a, b) < 0; });
            for (const AnsiString& v : values) FCombo->Items()->Add(v);
            FCombo->SetItemIndex(-1);
            box = FCombo;
        }
        box->SetParent(FSheets[page]);
        box->SetBounds(left, y, width, RowHeight - 1);
        box->SetEditText(r.Value);
        if (box == FCombo) {
            const int at = FCombo->Items()->IndexOf(r.Value);
            if (at >= 0) FCombo->SetItemIndex(at);
        }
        box->SetVisible(true);
        focus = box;
    }
    FPlacing = false;
    FShownText = r.Value;
    if (focus && focus->CanFocus()) {
        focus->SetFocus();
        if (auto* edit = System::DynCast<Stdctrls::TCustomEdit>(focus)) edit->SelectAll();
    }
}

void TObjectInspector::KeepListInView() {
    const int page = Index(ActivePage());
    const int row = FCurrent[page];
    if (row < 0 || FCombo->Parent() != FSheets[page]) return;
    // The rows scroll up until the list fits under the box (past the last row if need be).
    const int below = (FCombo->ListBounds().Bottom - FCombo->Height() + RowHeight - 1) / RowHeight;
    const int top = std::max(std::min(row, row + 1 + below - VisibleRows()), FTop[page]);
    if (top == FTop[page]) return;
    FTop[page] = top;
    ShowRows(page);
    const int y = (row - top) * RowHeight;
    FCombo->SetTop(y);
    FEllipsis->SetTop(y);
}

AnsiString TObjectInspector::EditorText() const {
    if (FCombo->Visible()) return FCombo->EditText();
    if (FEdit->Visible()) return FEdit->EditText();
    return FShownText;
}

void TObjectInspector::RevertText() {
    FPlacing = true;
    if (FCombo->Visible()) {
        FCombo->SetEditText(FShownText);
        FCombo->SelectAll();
    }
    if (FEdit->Visible()) {
        FEdit->SetEditText(FShownText);
        FEdit->SelectAll();
    }
    FPlacing = false;
}

void TObjectInspector::ShowError(const Sysutils::Exception& e) {
    Windows::MessageBoxA(0, e.Message().c_str(), "Error", Windows::MB_OK | Windows::MB_ICONERROR);
}

void TObjectInspector::AutoUpdate() {
    const int page = Index(ActivePage());
    const int row = FCurrent[page];
    if (FPlacing || FBusy || row < 0 || row >= static_cast<int>(FRows[page].size())) return;
    const Dsgnintf::TPropertyAttributes a = FRows[page][row].Attributes;
    if (!a.Contains(TPropertyAttribute::paAutoUpdate) || a.Contains(TPropertyAttribute::paReadOnly)) return;
    // A text on its way may not be a value yet: a refusal waits for Enter to be shown.
    FKeepBox = true;
    try {
        Apply(true);
    } catch (...) {
        FKeepBox = false;
        throw;
    }
    FKeepBox = false;
}

bool TObjectInspector::Apply(bool quiet) {
    if (FBusy) return true;
    const int page = Index(ActivePage());
    const int row = FCurrent[page];
    if (row < 0 || row >= static_cast<int>(FRows[page].size())) return true;
    if (!FEdit->Visible() && !FCombo->Visible()) return true;
    if (FRows[page][row].Attributes.Contains(TPropertyAttribute::paReadOnly)) return true;
    const AnsiString text = EditorText();
    TPropertyEditor* editor = FRows[page][row].Editor.get();
    bool taken = true;
    const bool committing = FCommitting;
    FCommitting = !quiet;
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FCommitting, committing};
    try {
        Guarded([&] {
            try {
                editor->SetValue(text);
            } catch (const Sysutils::Exception& e) {
                taken = false;
                if (!quiet) ShowError(e);
            }
            // Shown again either way: the value as the editor writes it, or the one kept.
            FRefreshPending = true;
        });
    } catch (...) {
        taken = false;
    }
    if (!taken && !quiet) {
        // The value stays what it was: the box shows it again.
        RevertText();
    }
    return taken;
}

void TObjectInspector::EditRow(int page, int row) {
    if (row < 0 || row >= static_cast<int>(FRows[page].size())) return;
    const TInspectorRow& r = FRows[page][row];
    const bool dialog = r.Attributes.Contains(TPropertyAttribute::paDialog);
    if (!dialog && r.Attributes.Contains(TPropertyAttribute::paReadOnly)) return;
    TPropertyEditor* editor = r.Editor.get();
    Guarded([&] {
        try {
            editor->Edit();
        } catch (const Sysutils::Exception& e) {
            ShowError(e);
        }
        FRefreshPending = true;
    });
}

void TObjectInspector::SelectRow(int page, int row) {
    if (row < 0 || row >= static_cast<int>(FRows[page].size())) return;
    if (row == FCurrent[page] && (FEdit->Visible() || FCombo->Visible() || FEllipsis->Visible())) return;
    // A changed text is set before the row is left (a refusal is shown; the move goes on).
    if (FCurrent[page] >= 0 && EditorText() != FShownText) {
        const std::string path = FRows[page][row].Path;
        Apply();
        // The rows may have been built again meanwhile.
        row = FindRow(page == 1 ? TInspectorPage::ipEvents : TInspectorPage::ipProperties, path);
        if (row < 0) return;
    }
    FCurrent[page] = row;
    FCurrentPath[page] = FRows[page][row].Path;
    const int slots = VisibleRows();
    if (row < FTop[page]) FTop[page] = row;
    if (row >= FTop[page] + slots) FTop[page] = row - slots + 1;
    ShowRows(page);
    PlaceEditor();
}

void TObjectInspector::CellMouseDown(int page, Controls::TMouseButton button, Controls::TShiftState shift, int x,
                                     int y) {
    if (FStale) {
        RefreshIfStale();
        return;  // the rows under the mouse were not there to be seen
    }
    FDown[page] = {x, y};
    // The second press of a double click is the double click's.
    if (button != Controls::TMouseButton::mbLeft || y < 0 || shift.Contains(Controls::TShiftStateFlag::ssDouble)) return;
    const int row = FTop[page] + y / RowHeight;
    if (row >= static_cast<int>(FRows[page].size())) return;
    const TInspectorRow& r = FRows[page][row];
    const int indent = r.Depth * IndentWidth;
    if (r.Expandable() && x >= indent && x < indent + SignWidth) {
        ToggleRow(page, row);
        return;
    }
    SelectRow(page, row);
}

void TObjectInspector::CellDblClick(int page) {
    // The press before the double click said where it was.
    const Windows::TPoint at = FDown[page];
    if (at.Y < 0) return;
    const int row = FTop[page] + at.Y / RowHeight;
    if (row >= static_cast<int>(FRows[page].size())) return;
    if (at.X < NameWidth()) ToggleRow(page, row);
    else EditRow(page, row);
}

bool TObjectInspector::Wheel(int page, int delta) {
    RefreshIfStale();
    const int last = std::max(0, static_cast<int>(FRows[page].size()) - VisibleRows());
    const int top = std::clamp(FTop[page] - delta / Controls::WHEEL_DELTA * 3, 0, last);
    if (top == FTop[page]) return true;
    FTop[page] = top;
    ShowRows(page);
    PlaceEditor();
    return true;
}

void TObjectInspector::BoxKeyDown(std::uint16_t& key, Controls::TShiftState shift) {
    const int page = Index(ActivePage());
    const bool ctrl = shift.Contains(Controls::TShiftStateFlag::ssCtrl);
    switch (key) {
        case Windows::VK_RETURN:
            key = 0;
            if (ctrl) EditRow(page, FCurrent[page]);
            else Apply();
            return;
        case Windows::VK_ESCAPE: {
            key = 0;
            const int row = FCurrent[page];
            const bool live = row >= 0 && row < static_cast<int>(FRows[page].size()) &&
                              FRows[page][row].Attributes.Contains(TPropertyAttribute::paAutoUpdate);
            const AnsiString shown = FShownText;
            RevertText();
            // A row set while typing gets the value back that it had when the box came.
            if (live && EditorText() == shown) Apply();
            return;
        }
        case Windows::VK_UP:
        case Windows::VK_DOWN: {
            if (shift.Contains(Controls::TShiftStateFlag::ssAlt)) return;  // the combo box's list
            const int row = FCurrent[page] + (key == Windows::VK_UP ? -1 : 1);
            key = 0;
            if (row >= 0 && row < static_cast<int>(FRows[page].size())) SelectRow(page, row);
            return;
        }
        default:
            return;
    }
}

}  // namespace Workspace
