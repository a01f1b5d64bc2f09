// Copy and paste of menu items through a design window: pasted items become children of the
// parent item, or entries of a menu, named by the designer when their names are taken.
#include "Clipbrd.h"
#include "DesignWindowFixtures.h"
#include "Menus.h"

using namespace designwindow_test;
using Menus::TMenuItem;

namespace {

// The fixture puts a main menu on a form, with File1 holding Open1 and Edit1 beside it, and opens
// a design window on that form's designer. A test copies items to the clipboard through the window
// and pastes them under a chosen parent, then checks parents, owners and names. The form owns the
// menu and the items, so a pasted name clashes as long as its original lives.
class MenuPasteTest : public DesignWindowTest {
protected:
    static void SetUpTestSuite() {
        // The streams name the item class; the platform may not register it by itself yet.
        if (!Classes::GetClass("TMenuItem")) Classes::RegisterClass(TMenuItem::StaticClass());
    }
    void SetUp() override {
        DesignWindowTest::SetUp();
        // The clipboard outlives a single test, so it is emptied before and after each one.
        Clipbrd::Clipboard()->Clear();
        Form = new Forms::TForm(nullptr);
        Form->SetName("Form1");
        Menu = new Menus::TMainMenu(Form);
        Menu->SetName("MainMenu1");
        File = Item("File1", Menu->Items());
        Open = Item("Open1", File);
        Edit = Item("Edit1", Menu->Items());
        Window = new TLogWindow(nullptr);
        Window->SetDesigner(TFormDesigner::Create(Form));
    }
    void TearDown() override {
        // The window goes first because it holds a designer made for Form. Deleting Form then
        // frees the menu and the items it owns.
        delete Window;
        delete Form;
        Clipbrd::Clipboard()->Clear();
        DesignWindowTest::TearDown();
    }
    // Owner and parent differ: the form owns the item, while parent places it in the menu. Name
    // and caption start equal, so a copy that had to be renamed still shows its origin in the
    // caption.
    TMenuItem* Item(const char* name, TMenuItem* parent) {
        auto* item = new TMenuItem(Form);
        item->SetName(name);
        item->SetCaption(name);
        parent->Add(item);
        return item;
    }
    // The second list is filled by the paste and tells the caller which components were created.
    // The returned pointers are plain references, as the form owns the components.
    std::vector<TComponent*> CopyAndPaste(std::vector<Classes::TPersistent*> objects, TComponent* parent) {
        IntfPtr<Dsgnintf::IDesignerSelections> from = System::MakeIntf<TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
        for (auto* p : objects) static_cast<TDesignerSelectionList*>(from.get())->Add(p);
        Window->CopyComponents(Form, static_cast<TDesignerSelectionList*>(from.get()));
        IntfPtr<Dsgnintf::IDesignerSelections> to = System::MakeIntf<TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
        auto* list = static_cast<TDesignerSelectionList*>(to.get());
        Window->PasteComponents(Form, parent, list);
        std::vector<TComponent*> pasted;
        for (int i = 0; i < list->Count(); ++i) pasted.push_back(static_cast<TComponent*>(list->Items(i)));
        return pasted;
    }

    Forms::TForm* Form = nullptr;
    Menus::TMainMenu* Menu = nullptr;
    TMenuItem *File = nullptr, *Open = nullptr, *Edit = nullptr;
    TLogWindow* Window = nullptr;
};

TEST_F(MenuPasteTest, APastedItemBecomesAChildOfTheParentItemWithItsOwnChildren) {
    auto pasted = CopyAndPaste({File}, Edit);
    ASSERT_EQ(pasted.size(), 1u);
    auto* copy = System::As<TMenuItem>(pasted[0]);
    EXPECT_EQ(copy->Parent(), Edit);
    EXPECT_EQ(Edit->Count(), 1);
    // File1 and Open1 are both taken, so the copies get the first free numbers, parent before
    // child.
    EXPECT_EQ(copy->Name(), "MenuItem1");
    EXPECT_EQ(copy->Caption(), "File1");
    ASSERT_EQ(copy->Count(), 1);
    EXPECT_EQ(copy->Items(0)->Name(), "MenuItem2");
    EXPECT_EQ(copy->Owner(), Form);
    EXPECT_EQ(copy->Items(0)->Owner(), Form);
    // The original stays where it was.
    EXPECT_EQ(File->Parent(), Menu->Items());
    EXPECT_EQ(File->Count(), 1);
}

TEST_F(MenuPasteTest, ItemsPastedIntoTheMenuJoinItsEntriesAndCutItemsComeBackUnderTheirNames) {
    auto pasted = CopyAndPaste({Open}, Menu);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(System::As<TMenuItem>(pasted[0])->Parent(), Menu->Items());
    // Two entries from SetUp plus the pasted one.
    EXPECT_EQ(Menu->Items()->Count(), 3);

    // Cut: copied, freed, pasted back with the same names.
    IntfPtr<Dsgnintf::IDesignerSelections> sel = System::MakeIntf<TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    static_cast<TDesignerSelectionList*>(sel.get())->Add(File);
    Window->CopyComponents(Form, static_cast<TDesignerSelectionList*>(sel.get()));
    // The delete has to fall between copy and paste, so CopyAndPaste can't be used here. The
    // earlier copy of Open1 was renamed, which leaves both names free once File and its child are
    // gone.
    delete File;
    IntfPtr<Dsgnintf::IDesignerSelections> to = System::MakeIntf<TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    Window->PasteComponents(Form, Edit, static_cast<TDesignerSelectionList*>(to.get()));
    ASSERT_EQ(Edit->Count(), 1);
    EXPECT_EQ(Edit->Items(0)->Name(), "File1");
    EXPECT_EQ(Edit->Items(0)->Items(0)->Name(), "Open1");
}

}  // namespace
