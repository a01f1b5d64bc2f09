// The collection editor window beside a form designer: its items listed, the chosen one
// selected in the designer, Add, Delete, Move Up and Move Down through its buttons, and the
// designer's own changes followed (a selection made elsewhere, items changed elsewhere, the
// component deleted).
#include <memory>
#include <string>
#include <vector>

#include "Colnedit.h"
#include "DesignWindowFixtures.h"

using namespace designwindow_test;

namespace {

// A component with a collection property.
class TColnHolder : public TComponent {
    // The collection is held by value and built for plain TCollectionItem, so Add() makes items of
    // that class and the collection dies with its holder.
    CCL_CLASS(TColnHolder, TComponent)
public:
    explicit TColnHolder(TComponent* owner)
        : TComponent(owner), FItems(Classes::TCollectionItemClass::Of<Classes::TCollectionItem>()) {}
    // The getter is const while the editor needs a collection it can change, hence the cast. The
    // pointer is good for as long as the holder lives.
    [[nodiscard]] Classes::TCollection* Items() const noexcept { return const_cast<Classes::TCollection*>(&FItems); }

private:
    Classes::TCollection FItems;
};

// No setter is given, so the property can be read but not assigned. Its name is the one passed to
// ShowCollectionEditor, and it ends the window's caption.
CCL_PUBLISHED(TColnHolder) { Property("Items", &TColnHolder::Items, nullptr); }

// A design window that counts the designer's modifications.
class TModCounter : public Dsgnwnds::TDesignWindow {
    CCL_CLASS(TModCounter, Dsgnwnds::TDesignWindow)
public:
    using TDesignWindow::TDesignWindow;
    // The counter is never handed a designer, yet it hears of changes made through the editor's
    // buttons. That makes Count a measure of what was reported, independent of the editor window
    // itself.
    void FormModified() override { ++Count; }
    int Count = 0;
};

class CollectionEditorTest : public DesignWindowTest {
protected:
    // The holder is owned by the designed form, so deleting the form in TearDown frees it too. The
    // designer is created last, when the form already has its name, bounds and component.
    void SetUp() override {
        DesignWindowTest::SetUp();
        Designed = new Forms::TForm(nullptr);
        Designed->SetName("Form1");
        Designed->SetBounds(40, 30, 200, 150);
        Holder = new TColnHolder(Designed);
        Holder->SetName("Holder1");
        // Items keeps the order of creation (a, b, c in the tests' notes) and is not updated
        // afterwards. Comparing it with Order() shows which object moved where. An entry whose
        // item has been deleted must not be used again.
        for (int i = 0; i < 3; ++i) Items.push_back(Holder->Items()->Add());
        Designer = TFormDesigner::Create(Designed);
    }
    void TearDown() override {
        // Counting down matters because deleting a window takes it off the screen's list: the
        // indices still to be visited stay valid. The cast picks out the editors and leaves other
        // forms alone.
        for (int i = Forms::Screen->FormCount() - 1; i >= 0; --i)
            if (auto* w = System::DynCast<Colnedit::TCollectionEditor>(Forms::Screen->Forms(i))) delete w;
        // The reference to the designer is given up while the form it designs still exists.
        Designer = nullptr;
        delete Designed;
        DesignWindowTest::TearDown();
    }
    std::vector<Classes::TPersistent*> Selection() {
        auto* list = new TDesignerSelectionList;
        // The interface pointer owns the list, and the raw pointer is kept beside it for Count()
        // and Items(). The copy in `out` outlives the list.
        IntfPtr<Dsgnintf::IDesignerSelections> keep(list);
        Designer->GetSelections(keep);
        std::vector<Classes::TPersistent*> out;
        for (int i = 0; i < list->Count(); ++i) out.push_back(list->Items(i));
        return out;
    }
    // Presses and releases at the control's middle through the form's own mouse handling, so the
    // button is found by position as it is for a user. With an origin of (10, 100) and a size of
    // 75 x 25 the point is (47, 112). The name must be that of a control the form owns.
    static void Click(Forms::TCustomForm& form, const char* name) {
        auto* c = System::As<Controls::TControl>(form.FindComponent(name));
        const Windows::TPoint o = c->FormOrigin();
        form.HandleMouseDown(Controls::TMouseButton::mbLeft, {}, o.X + c->Width() / 2, o.Y + c->Height() / 2);
        form.HandleMouseUp(Controls::TMouseButton::mbLeft, {}, o.X + c->Width() / 2, o.Y + c->Height() / 2);
    }
    // Reads the captions from the list on screen and not from the collection, so a list that was
    // not refreshed shows up as a difference.
    static std::vector<std::string> Listed(Colnedit::TCollectionEditor& w) {
        std::vector<std::string> names;
        for (int i = 0; i < w.ItemList()->Items()->Count(); ++i) names.push_back(w.ItemList()->Items()->Item(i)->Caption());
        return names;
    }
    std::vector<Classes::TCollectionItem*> Order() {
        std::vector<Classes::TCollectionItem*> order;
        for (int i = 0; i < Holder->Items()->Count(); ++i) order.push_back(Holder->Items()->Items(i));
        return order;
    }

    Forms::TForm* Designed = nullptr;
    TColnHolder* Holder = nullptr;
    std::vector<Classes::TCollectionItem*> Items;
    IntfPtr<Dsgnintf::IFormDesigner> Designer;
};

// The caption expected for a row, with the index counted from 0: the first item gives "0 - " and
// then its display name.
std::string Text(int index, Classes::TCollectionItem* item) {
    return std::to_string(index) + " - " + std::string(item->DisplayName());
}

TEST_F(CollectionEditorTest, TheWindowListsTheItemsBesideTheDesignerAndSelectsTheChosenOne) {
    Colnedit::TCollectionEditor* w = Colnedit::ShowCollectionEditor(Designer, Holder, Holder->Items(), "Items");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Visible());
    EXPECT_FALSE(w->Modal());
    EXPECT_EQ(w->Caption(), "Editing Holder1.Items");
    // Left edge 40, width 200 and a gap of 8 put the window at 248, with its top level with the
    // form's.
    EXPECT_EQ(w->Left(), 40 + 200 + 8) << "beside the designed form";
    EXPECT_EQ(w->Top(), 30);
    EXPECT_EQ(Listed(*w), (std::vector<std::string>{Text(0, Items[0]), Text(1, Items[1]), Text(2, Items[2])}));
    // Choosing a row goes from the window to the designer, whose selection becomes that single
    // item.
    w->SetItemIndex(1);
    EXPECT_EQ(Selection(), (std::vector<Classes::TPersistent*>{Items[1]}));
    // Opened again for the same collection: the same window.
    EXPECT_EQ(Colnedit::ShowCollectionEditor(Designer, Holder, Holder->Items(), "Items"), w);
}

// Each button changes the collection, tells the designer, and keeps the moved item chosen.
TEST_F(CollectionEditorTest, AddDeleteAndMoveThroughTheButtons) {
    Colnedit::TCollectionEditor* w = Colnedit::ShowCollectionEditor(Designer, Holder, Holder->Items(), "Items");
    int modified = 0;
    auto* counter = new TModCounter(nullptr);
    const std::unique_ptr<TModCounter> keep(counter);
    const auto modifications = [&] { return counter->Count; };
    w->SetItemIndex(0);  // a
    Click(*w, "DownButton");  // b a c
    EXPECT_EQ(Order(), (std::vector<Classes::TCollectionItem*>{Items[1], Items[0], Items[2]}));
    EXPECT_EQ(w->ItemIndex(), 1) << "the moved item stays chosen";
    Click(*w, "DownButton");  // b c a
    // The item is already at index 2 of 3, so this click must change neither the order nor the
    // count of modifications.
    Click(*w, "DownButton");  // at the end: nothing
    EXPECT_EQ(Order(), (std::vector<Classes::TCollectionItem*>{Items[1], Items[2], Items[0]}));
    Click(*w, "UpButton");  // b a c
    EXPECT_EQ(Order(), (std::vector<Classes::TCollectionItem*>{Items[1], Items[0], Items[2]}));
    EXPECT_EQ(Listed(*w), (std::vector<std::string>{Text(0, Items[1]), Text(1, Items[0]), Text(2, Items[2])}));
    modified = modifications();
    // Down, Down and Up moved something, which makes 3; the click at the end is the fourth and
    // adds nothing.
    EXPECT_EQ(modified, 3) << "every move is reported; the one past the end moved nothing";
    Click(*w, "DeleteButton");  // a goes: b c, c chosen
    ASSERT_EQ(Holder->Items()->Count(), 2);
    // The deleted item was at index 1, and the one after it slides into that index and is chosen.
    // The index is the same as before but the item is another, which is why the designer's
    // selection is checked too.
    EXPECT_EQ(w->ItemIndex(), 1);
    EXPECT_EQ(Selection(), (std::vector<Classes::TPersistent*>{Holder->Items()->Items(1)}));
    Click(*w, "AddButton");
    ASSERT_EQ(Holder->Items()->Count(), 3);
    EXPECT_EQ(w->ItemIndex(), 2) << "the new item is chosen";
    EXPECT_EQ(Selection(), (std::vector<Classes::TPersistent*>{Holder->Items()->Items(2)}));
    // One report for the deletion and one for the addition: 3 + 2 = 5.
    EXPECT_EQ(modifications(), modified + 2);
    // Nothing chosen: Delete and the moves do nothing.
    w->SetItemIndex(-1);
    for (const char* b : {"DeleteButton", "UpButton", "DownButton"}) Click(*w, b);
    EXPECT_EQ(Holder->Items()->Count(), 3);
    EXPECT_EQ(modifications(), modified + 2);
}

// What the designer does elsewhere shows in the window.
TEST_F(CollectionEditorTest, TheWindowFollowsTheDesigner) {
    Colnedit::TCollectionEditor* w = Colnedit::ShowCollectionEditor(Designer, Holder, Holder->Items(), "Items");
    Designer->SelectComponent(Items[2]);
    EXPECT_EQ(w->ItemIndex(), 2) << "an item selected in the designer is chosen in the list";
    Designer->SelectComponent(Holder);
    EXPECT_EQ(w->ItemIndex(), -1) << "anything else: nothing chosen";
    // Clearing the row must not be sent on as an empty selection, or the designer would lose the
    // holder it has just selected.
    EXPECT_EQ(Selection(), (std::vector<Classes::TPersistent*>{Holder})) << "the list's change sends nothing back";
    // Items changed elsewhere and reported: listed again, the chosen item followed.
    w->SetItemIndex(0);
    // The chosen item goes from index 0 to 2, giving b c a, and the new one lands behind it at 3.
    // After Modified() the window must choose index 2: it follows the object, not the old row
    // number.
    Items[0]->SetIndex(2);
    Holder->Items()->Add();
    Designer->Modified();
    ASSERT_EQ(w->ItemList()->Items()->Count(), 4);
    EXPECT_EQ(w->ItemIndex(), 2);
    EXPECT_EQ(Listed(*w)[2], Text(2, Items[0]));
    // The component deleted: the window closes, and is freed by the message loop.
    const int forms = Forms::Screen->FormCount();
    // The window lets go of the collection at once but is itself only marked for release, so `w`
    // can still be read until the messages are processed. The number of forms drops by one after
    // that.
    delete Holder;
    Holder = nullptr;
    EXPECT_EQ(w->Collection(), nullptr);
    EXPECT_TRUE(w->Releasing());
    Forms::Application->ProcessMessages();
    EXPECT_EQ(Forms::Screen->FormCount(), forms - 1);
}

TEST_F(CollectionEditorTest, CloseAndTheClosingDesignerEndTheWindow) {
    Colnedit::TCollectionEditor* w = Colnedit::ShowCollectionEditor(Designer, Holder, Holder->Items(), "Items");
    Click(*w, "CloseButton");
    EXPECT_TRUE(w->Releasing());
    // This frees the window, so the old pointer is dead and `w` is set anew on the next line.
    Forms::Application->ProcessMessages();
    w = Colnedit::ShowCollectionEditor(Designer, Holder, Holder->Items(), "Items");
    EXPECT_FALSE(w->Releasing()) << "a new window";
    // The interface is turned back into the fixture's designer class to reach Close(). Here the
    // form and the holder stay alive, and still the window must drop its collection.
    TFormDesigner::From(IntfPtr<IUnknown>(Designer.get()))->Close();
    EXPECT_EQ(w->Collection(), nullptr);
    EXPECT_TRUE(w->Releasing());
    Forms::Application->ProcessMessages();
}

}  // namespace
