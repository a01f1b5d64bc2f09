// TListView: entries, their OnChange for each change, selection with and without MultiSelect,
// columns, and the view's published properties in a form stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <string>
#include <vector>

#include "Classes.h"
#include "ComCtrls.h"
#include "ImgList.h"

using namespace Comctrls;

namespace {

// Gives the words used in the recorded strings; a value outside the three kinds yields "?" so that
// a comparison fails visibly.
const char* ChangeName(TItemChange c) {
    switch (c) {
        case TItemChange::ctText: return "text";
        case TItemChange::ctImage: return "image";
        case TItemChange::ctState: return "state";
    }
    return "?";
}

// A list view that records each OnChange as "<index>:<kind>".
struct Recorded {
    TListView view{nullptr};
    std::vector<std::string> changes;
    Recorded() {
        // The handler keeps a pointer to this object, so a Recorded has to stay where it was
        // built.
        view.OnChange = [this](TObject* sender, TListItem* item, TItemChange change) {
            EXPECT_EQ(sender, &view);
            // The index is read while the event runs, so it is the entry's place at that moment,
            // not after later inserts or deletes.
            changes.push_back(std::to_string(item->Index()) + ":" + ChangeName(change));
        };
    }
    TListItems& Items() { return *view.Items(); }
    // Adding and captioning fire events too; they are dropped so that a test sees just its own.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) Items().Add()->SetCaption("e" + std::to_string(i));
        changes.clear();
    }
    // Hands over the events since the last call and leaves the record empty, so each check covers
    // one group of steps.
    std::vector<std::string> Take() {
        std::vector<std::string> c;
        c.swap(changes);
        return c;
    }
};

using Changes = std::vector<std::string>;

// A parent control that streams the components it owns and its controls, as a form does.
class TViewsHost : public Controls::TWinControl {
    CCL_CLASS(TViewsHost, Controls::TWinControl)
public:
    explicit TViewsHost(TComponent* owner) : TWinControl(owner) {}
    // An image list has no parent control and reaches the stream through its owner, so both base
    // calls are needed.
    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override {
        TComponent::GetChildren(proc, root);
        TWinControl::GetChildren(proc, root);
    }
};

const bool registered = [] {
    Classes::RegisterClasses({TViewsHost::StaticClass()});
    return true;
}();

}  // namespace

TEST(ListView, EachChangeOfAnEntryFiresOnChangeOnceAndSynchronously) {
    Recorded r;
    TListItem* e = r.Items().Add();
    EXPECT_EQ(r.Take(), Changes{"0:text"}) << "an entry just added is announced";
    std::string captionInside;
    // Replaces the recording handler with one that also reads the caption, to show that the event
    // comes after the new value is in place and before SetCaption returns.
    r.view.OnChange = [&](TObject*, TListItem* item, TItemChange change) {
        captionInside = item->Caption();
        r.changes.push_back(std::to_string(item->Index()) + ":" + ChangeName(change));
    };
    e->SetCaption("first");
    EXPECT_EQ(captionInside, "first");
    e->SetCaption("first");  // unchanged: nothing
    e->SetImage(ikImage, 3);
    e->SetImage(ikImage, 3);
    e->SetImage(ikState, 1);
    e->SetOverlayIndex(2);
    e->SetData(&r);  // data is not shown: no event
    e->SetSelected(true);
    e->SetSelected(true);
    e->SetFocused(true);
    // In order: the caption, the image, the state image, the overlay, the selection and the focus.
    // The overlay counts as an image change, the state image as a state change, and each repeated
    // call adds nothing.
    EXPECT_EQ(r.Take(), (Changes{"0:text", "0:image", "0:state", "0:image", "0:state", "0:state"}));
    EXPECT_EQ(e->GetImage(ikImage), 3);
    EXPECT_EQ(e->ImageIndex(), 3);
    EXPECT_EQ(e->StateIndex(), 1);
    EXPECT_EQ(e->Data(), &r);
    EXPECT_TRUE(e->GetState(TItemState::isSelected));
    // Pins the number behind the enumerator, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(TItemState::isSelected), 3);

    e->SubItems()->Add("Type");
    e->SubItems()->Put(0, "Kind");
    e->SubItems()->BeginUpdate();
    e->SubItems()->Add("a");
    e->SubItems()->Add("b");
    e->SubItems()->EndUpdate();
    // The first Add and the Put fire one event each; the two Adds inside the bracket share the
    // third.
    EXPECT_EQ(r.Take(), (Changes{"0:text", "0:text", "0:text"})) << "column texts are the entry's text";

    r.Items().BeginUpdate();
    TListItem* second = r.Items().Add();
    second->SetCaption("second");
    r.Items().EndUpdate();
    // Unlike the column texts, the entry list does not merge events in a bracket: Add and
    // SetCaption each fire their own.
    EXPECT_EQ(r.Take(), (Changes{"1:text", "1:text"})) << "an update bracket silences nothing";
}

TEST(ListView, NewEntriesStartEmptyAndIndexesFollowDeletes) {
    Recorded r;
    r.Fill(4);
    // Inserting at 1 moves e1 to 2 and the entries after it along by one.
    TListItem* fresh = r.Items().Insert(1);
    EXPECT_EQ(fresh->Caption(), "");
    EXPECT_EQ(fresh->ImageIndex(), -1);
    EXPECT_EQ(fresh->StateIndex(), -1);
    EXPECT_EQ(fresh->Data(), nullptr);
    EXPECT_FALSE(fresh->Selected());
    EXPECT_EQ(r.Items().Item(2)->Caption(), "e1");
    EXPECT_EQ(r.Items().Item(2)->Index(), 2);
    // Drops the event from the Insert, so the record shows only what the deletes do.
    r.Take();
    r.Items().Delete(0);
    // Deletes through the entry instead of by index; e1, e2 and e3 remain, so index i now holds
    // the caption numbered i + 1.
    fresh->Delete();
    EXPECT_TRUE(r.changes.empty()) << "deleting fires nothing";
    ASSERT_EQ(r.Items().Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.Items().GetItem(i)->GetIndex(), i);
        EXPECT_EQ(r.Items().Item(i)->Caption(), "e" + std::to_string(i + 1));
    }
    r.Items().Clear();
    EXPECT_EQ(r.Items().Count(), 0);
}

TEST(ListView, IndexErrorsAreListErrors) {
    Recorded r;
    r.Fill(2);
    // With two entries, -1 and 2 are the nearest indexes outside the range.
    for (int index : {-1, 2}) {
        try {
            (void)r.Items().Item(index);
            ADD_FAILURE() << index;
        } catch (const Classes::EListError& e) {
            EXPECT_EQ(e.Message(), Sysutils::Format("List index out of bounds (%d)", {index}));
        }
        EXPECT_THROW(r.Items().Delete(index), Classes::EListError);
    }
    // Insert accepts an index equal to the count, which appends, so 3 is the first bad one here.
    EXPECT_THROW(r.Items().Insert(3), Classes::EListError);
    // The image kind is checked as well, with one value beyond each end of its range.
    EXPECT_THROW((void)r.Items().Item(0)->GetImage(3), Classes::EListError);
    EXPECT_THROW(r.Items().Item(0)->SetImage(-1, 0), Classes::EListError);
    TListView other(nullptr);
    // An entry of another view is a wrong operation, not a wrong index, hence the different
    // exception class.
    EXPECT_THROW(r.view.SetSelection(other.Items()->Add()), Sysutils::EInvalidOperation);
    // None of the failed calls may have changed the list.
    EXPECT_EQ(r.Items().Count(), 2);
}

TEST(ListView, SetSelectionSelectsJustOneEntryAndTellsEachChange) {
    Recorded r;
    r.view.SetMultiSelect(true);
    r.Fill(5);
    r.Items().Item(1)->SetSelected(true);
    r.Items().Item(3)->SetSelected(true);
    EXPECT_EQ(r.Take(), (Changes{"1:state", "3:state"}));
    EXPECT_EQ(r.view.SelCount(), 2);
    EXPECT_EQ(r.view.Selected(), r.Items().Item(1)) << "the first selected entry";

    r.view.SetSelection(r.Items().Item(2));
    EXPECT_EQ(r.Take(), (Changes{"1:state", "3:state", "2:state"})) << "deselections in list order, then the new one";
    EXPECT_EQ(r.view.GetSelection(), r.Items().Item(2));
    EXPECT_EQ(r.view.SelCount(), 1);

    r.view.SetSelection(r.Items().Item(2));
    EXPECT_TRUE(r.Take().empty()) << "already the only selected entry";
    // Null clears the selection, and only the entry that was selected reports a change.
    r.view.SetSelection(nullptr);
    EXPECT_EQ(r.Take(), Changes{"2:state"});
    EXPECT_EQ(r.view.Selected(), nullptr);
}

TEST(ListView, WithoutMultiSelectSelectingAnEntryDeselectsTheOther) {
    Recorded r;
    r.Fill(3);
    r.Items().Item(0)->SetSelected(true);
    r.Items().Item(2)->SetSelected(true);
    // Selecting entry 2 first deselects entry 0, so 0 appears twice: once selected, once
    // deselected.
    EXPECT_EQ(r.Take(), (Changes{"0:state", "0:state", "2:state"}));
    EXPECT_EQ(r.view.SelCount(), 1);

    r.view.SetMultiSelect(true);
    // Entry 2 is still selected from before, so three entries are selected once 0 and 1 join it.
    r.Items().Item(0)->SetSelected(true);
    r.Items().Item(1)->SetSelected(true);
    r.Take();
    // Turning MultiSelect off has to restore the rule of one selected entry at once: 0 stays, 1
    // and 2 are deselected.
    r.view.SetMultiSelect(false);
    EXPECT_EQ(r.Take(), (Changes{"1:state", "2:state"})) << "only the first selected entry stays";
    EXPECT_EQ(r.view.Selected(), r.Items().Item(0));
    EXPECT_EQ(r.view.SelCount(), 1);
}

// A handler that changes the list while a selection is being set must not break it.
TEST(ListView, HandlersMayAddAndDeleteEntriesInsideSetSelection) {
    Recorded r;
    r.view.SetMultiSelect(true);
    r.Fill(4);
    for (int i = 0; i < 4; ++i) r.Items().Item(i)->SetSelected(true);
    r.view.OnChange = [&](TObject*, TListItem* item, TItemChange) {
        // Deselecting entry 1 deletes the last of four, entry 3. Deselecting entry 2 then finds
        // three left and deletes entry 2 itself, inside its own event. SetSelection therefore
        // cannot rely on a list gathered beforehand or touch an entry after its event. The limit
        // of two keeps entry 0 alive.
        if (!item->Selected() && r.Items().Count() > 2) r.Items().Delete(r.Items().Count() - 1);
    };
    TListItem* keep = r.Items().Item(0);
    r.view.SetSelection(keep);
    EXPECT_EQ(r.view.Selected(), keep);
    EXPECT_EQ(r.view.SelCount(), 1);
}

TEST(ListView, ColumnsAndPublishedPropertiesReadAndWrite) {
    TViewsHost host(nullptr);
    host.SetName("Host");
    auto* il = new Imglist::TImageList(&host);
    // Both views refer to the image list by name in the stream, so it needs one.
    il->SetName("IL");
    auto* lv = new TListView(&host);
    lv->SetName("ListView");
    lv->SetParent(&host);
    TListColumn* c1 = lv->Columns()->Add();
    c1->SetCaption("Caption");
    c1->SetWidth(160);
    TListColumn* c2 = lv->Columns()->Add();
    c2->SetCaption("Type");
    c2->SetWidth(120);
    // Defaults are left out of the stream, so the values searched for in the text below have to
    // differ from them.
    lv->ShowColumnHeaders = false;
    lv->ColumnClick = false;
    lv->DragMode = TDragMode::dmAutomatic;
    lv->HideSelection = false;
    lv->SetMultiSelect(true);
    lv->ReadOnly = true;
    lv->RowSelect = true;
    lv->ViewStyle = TViewStyle::vsList;
    lv->SetSmallImages(il);
    auto* tv = new TTreeView(&host);
    tv->SetName("TreeView");
    tv->SetParent(&host);
    tv->HideSelection = false;
    tv->Indent = 19;
    tv->ReadOnly = true;
    tv->RowSelect = true;
    tv->ShowRoot = false;
    tv->SetImages(il);

    Classes::TMemoryStream bin;
    bin.WriteComponent(&host);
    bin.SetPosition(0);
    Classes::TMemoryStream text;
    Classes::ObjectBinaryToText(&bin, &text);
    const std::string form = text.ToString();
    for (const char* line : {"ShowColumnHeaders = False", "ColumnClick = False", "DragMode = dmAutomatic",
                             "MultiSelect = True", "ViewStyle = vsList", "SmallImages = IL", "Width = 160",
                             "Caption = 'Type'", "ShowRoot = False", "Indent = 19", "Images = IL"})
        EXPECT_NE(form.find(line), std::string::npos) << line << "\n" << form;

    // Text back to binary and read into a new host: the same state.
    text.SetPosition(0);
    Classes::TMemoryStream again;
    Classes::ObjectTextToBinary(&text, &again);
    again.SetPosition(0);
    TViewsHost copy(nullptr);
    again.ReadComponent(&copy);
    auto* lv2 = System::DynCast<TListView>(copy.FindComponent("ListView"));
    auto* tv2 = System::DynCast<TTreeView>(copy.FindComponent("TreeView"));
    // Stops the test if a view was not read back, since the checks below use both pointers.
    ASSERT_NE(lv2, nullptr);
    ASSERT_NE(tv2, nullptr);
    EXPECT_EQ(lv2->Parent(), &copy);
    ASSERT_EQ(lv2->Columns()->Count(), 2);
    EXPECT_EQ(lv2->Columns()->Items(0)->Caption(), "Caption");
    EXPECT_EQ(lv2->Columns()->Items(1)->Width(), 120);
    EXPECT_FALSE(lv2->ShowColumnHeaders);
    EXPECT_FALSE(lv2->ColumnClick);
    EXPECT_EQ(lv2->DragMode, TDragMode::dmAutomatic);
    EXPECT_TRUE(lv2->MultiSelect());
    EXPECT_EQ(lv2->ViewStyle, TViewStyle::vsList);
    // The name has to resolve inside the new host: to the copy's own image list, not to the one in
    // the first host.
    EXPECT_EQ(lv2->SmallImages(), copy.FindComponent("IL"));
    EXPECT_FALSE(tv2->ShowRoot);
    EXPECT_FALSE(tv2->HideSelection);
    EXPECT_TRUE(tv2->ReadOnly);
    EXPECT_EQ(tv2->Images(), copy.FindComponent("IL"));

    // The defaults are not written.
    TViewsHost plain(nullptr);
    plain.SetName("Plain");
    (new TListView(&plain))->SetName("L");
    Classes::TMemoryStream b2, t2;
    b2.WriteComponent(&plain);
    b2.SetPosition(0);
    Classes::ObjectBinaryToText(&b2, &t2);
    for (const char* absent : {"ViewStyle", "MultiSelect", "ShowColumnHeaders", "SmallImages"})
        EXPECT_EQ(t2.ToString().find(absent), std::string::npos) << absent;
}

TEST(ListView, ForgetsFreedImageListsAndFiresNothingWhileDestroyed) {
    auto* images = new Imglist::TImageList(nullptr);
    // Declared outside the block because the handler may still run while the view is destroyed,
    // and the count is checked after that.
    int changes = 0;
    {
        TListView view(nullptr);
        view.SetSmallImages(images);
        view.SetLargeImages(images);
        // One delete has to clear both references, as in both properties the view holds the same
        // list.
        delete images;
        EXPECT_EQ(view.SmallImages(), nullptr);
        EXPECT_EQ(view.LargeImages(), nullptr);
        // Leaves a selected entry for the destructor to deal with. The handler is set only
        // afterwards, so these two changes are not counted.
        view.Items()->Add()->SetSelected(true);
        view.OnChange = [&](TObject*, TListItem*, TItemChange) { ++changes; };
    }
    EXPECT_EQ(changes, 0);
}

// Entries added, deleted and selected at random places, many of them near one place as a
// designer's commands make them: each entry's index, the first selected entry, the count and
// the selected entries in list order are those a plain walk over the entries gives.
TEST(ListView, IndexesAndTheSelectionStayRightThroughRandomEdits) {
    TListView view(nullptr);
    view.SetMultiSelect(true);
    TListItems* entries = view.Items();
    // A fixed seed gives the same edits on every run, so a failing step number can be reproduced.
    std::mt19937 rng(11);
    int place = 0;
    for (int step = 0; step < 4000; ++step) {
        const int count = entries->Count();
        // About one step in four picks a new place; the others stay near the last one. The test
        // for zero avoids a remainder by zero on an empty list.
        if (rng() % 4 == 0) place = count ? static_cast<int>(rng() % static_cast<unsigned>(count)) : 0;
        // Deletes can leave place beyond the end, so the result is capped. With place 7 and 8
        // entries, at is 7 or 8. A value equal to the count is good for Insert only, which is why
        // the other cases check for it.
        const int at = std::min(place + static_cast<int>(rng() % 3), count);
        // Two cases in six insert and one deletes, and only above 10 entries, so the list grows
        // over the run.
        switch (rng() % 6) {
        case 0:
        case 1: entries->Insert(at)->SetCaption(std::to_string(step)); break;
        case 2:
            if (at < count && count > 10) entries->Delete(at);
            break;
        case 3:
            if (at < count) entries->Item(at)->SetSelected(!entries->Item(at)->Selected());
            break;
        case 4:
            // Kept rare, one in eight, because it clears every other selection and would leave
            // little for the checks to compare.
            if (rng() % 8 == 0) view.SetSelection(at < count ? entries->Item(at) : nullptr);
            break;
        default:
            // The result is dropped; the call matters because it asks for an index between edits,
            // not just in the full check below.
            if (at < count) (void)entries->Item(at)->Index();  // asked for now and then, not always
        }
        // The full walk is costly, so it runs at steps 0, 53, 106 and so on, leaving many edits in
        // between.
        if (step % 53 != 0) continue;
        std::vector<TListItem*> selected;
        // Walks from the end, so the first index asked for after the edits is the last one.
        for (int i = entries->Count() - 1; i >= 0; --i) {
            ASSERT_EQ(entries->Item(i)->Index(), i) << step;
            ASSERT_EQ(entries->IndexOf(entries->Item(i)), i) << step;
            // Inserting at the front turns the backward walk into list order: with 2 and 5
            // selected, 5 goes in first and 2 before it.
            if (entries->Item(i)->Selected()) selected.insert(selected.begin(), entries->Item(i));
        }
        ASSERT_EQ(entries->SelectedItems(), selected) << step;
        ASSERT_EQ(view.SelCount(), static_cast<int>(selected.size())) << step;
        ASSERT_EQ(view.Selected(), selected.empty() ? nullptr : selected.front()) << step;
    }
}
