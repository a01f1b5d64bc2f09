// Copy and paste of components through the design window base and the clipboard's
// component format.
#include "Clipbrd.h"
#include "DesignWindowFixtures.h"

using namespace designwindow_test;

namespace {

// A designed form holding a node tree: Menu (a root) with File (Open, Save) and Edit, and
// a design window working on it through its designer.
class ClipboardTest : public DesignWindowTest {
protected:
    void SetUp() override {
        DesignWindowTest::SetUp();
        // The clipboard is shared between tests, so it is emptied before and after each one.
        // Leftover components would upset the checks that expect none.
        Clipbrd::Clipboard()->Clear();
        Form = new Forms::TForm(nullptr);
        Form->SetName("Form1");
        Menu = Make<TNodeRoot>("Menu", nullptr);
        File = Make<TNode>("File", Menu);
        Open = Make<TNode>("Open", File);
        Save = Make<TNode>("Save", File);
        Edit = Make<TNode>("Edit", Menu);
        // Save refers to its sibling Open, which lets the tests see whether a pasted reference
        // points to the copy or to the original.
        Save->Link = Open;
        Window = new TLogWindow(nullptr);
        Window->SetDesigner(TFormDesigner::Create(Form));
    }
    void TearDown() override {
        // The window goes first, since it works on the form through its designer. The nodes need
        // no delete of their own: the form owns them and frees them.
        delete Window;
        delete Form;
        Clipbrd::Clipboard()->Clear();
        DesignWindowTest::TearDown();
    }
    template <class T>
    T* Make(const char* name, TNode* parent) {
        // The form owns every node, whatever its parent is; parentage is set separately below.
        auto* n = new T(Form);
        n->SetName(name);
        n->Caption = name;
        if (parent) parent->Add(n);
        return n;
    }
    // Copies the listed components.
    void Copy(std::vector<Classes::TPersistent*> objects) {
        // The list is reference counted, so this interface pointer must live as long as the bare
        // pointer taken from it is in use.
        IntfPtr<Dsgnintf::IDesignerSelections> keep = System::MakeIntf<TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
        auto* list = static_cast<TDesignerSelectionList*>(keep.get());
        for (auto* p : objects) list->Add(p);
        Window->CopyComponents(Form, list);
    }
    // Pastes under the parent; gives the names of what lands in the selection list.
    std::vector<std::string> Paste(TComponent* owner, TComponent* parent) {
        IntfPtr<Dsgnintf::IDesignerSelections> keep = System::MakeIntf<TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
        auto* list = static_cast<TDesignerSelectionList*>(keep.get());
        Window->PasteComponents(owner, parent, list);
        std::vector<std::string> names;
        for (int i = 0; i < list->Count(); ++i) {
            auto* c = static_cast<TComponent*>(list->Items(i));
            EXPECT_EQ(c->Owner(), owner) << c->Name();
            names.push_back(c->Name());
        }
        return names;
    }
    // The captions under a node, depth first: "File(Open,Save)".
    static std::string Shape(TNode* n) {
        // Captions are streamed but not renamed on pasting, so they show which original a copy
        // came from even after its name has changed.
        std::string s = n->Caption;
        if (n->Count()) {
            s += "(";
            for (int i = 0; i < n->Count(); ++i) s += (i ? "," : "") + Shape(n->Items(i));
            s += ")";
        }
        return s;
    }

    Forms::TForm* Form = nullptr;
    TNodeRoot* Menu = nullptr;
    TNode *File = nullptr, *Open = nullptr, *Save = nullptr, *Edit = nullptr;
    TLogWindow* Window = nullptr;
};

TEST_F(ClipboardTest, PastedComponentsJoinTheParentAndTakeTheDesignersNamesWhenTheirsAreTaken) {
    EXPECT_FALSE(Window->ClipboardComponents());
    Copy({File, Edit});
    EXPECT_TRUE(Window->ClipboardComponents());

    // Into the same form: every name is taken, so the designer names each copy.
    EXPECT_EQ(Paste(Form, Edit), (std::vector<std::string>{"Node1", "Node4"}));
    // The new names are given in tree order: File, Open and Save become Node1 to Node3, and Edit
    // becomes Node4. Only the topmost copies enter the selection list, hence Node1 and Node4
    // above.
    EXPECT_EQ(Shape(Menu), "Menu(File(Open,Save),Edit(File(Open,Save),Edit))");
    TNode* fileCopy = Edit->Items(0);
    EXPECT_EQ(fileCopy->Name(), "Node1");
    EXPECT_EQ(fileCopy->Items(0)->Name(), "Node2");
    EXPECT_EQ(fileCopy->Items(1)->Name(), "Node3");
    // The copied reference follows the pasted copy, renamed as it is.
    EXPECT_EQ(fileCopy->Items(1)->Link, fileCopy->Items(0));
    for (TNode* n : {fileCopy, fileCopy->Items(0), Edit->Items(1)}) EXPECT_EQ(n->Owner(), Form);
}

TEST_F(ClipboardTest, NamesFreeInTheNewOwnerStay) {
    Copy({File});
    Forms::TForm other(nullptr);
    auto* top = new TNodeRoot(&other);
    top->SetName("Top");
    EXPECT_EQ(Paste(&other, top), std::vector<std::string>{"File"});
    // The shape starts with a bare parenthesis because top was given a name but no caption.
    EXPECT_EQ(Shape(top), "(File(Open,Save))");
    EXPECT_EQ(other.FindComponent("Save")->Owner(), &other);
    // Both forms now have an Open; the pasted link must lead to the one in the new owner.
    EXPECT_EQ(static_cast<TNode*>(other.FindComponent("Save"))->Link, other.FindComponent("Open"));
}

TEST_F(ClipboardTest, WithoutADesignerTakenNamesGetTheFirstFreeOfTheirStem) {
    Window->SetDesigner(nullptr);
    Copy({Open});
    // Open is taken in this form, so the copy gets the stem with the first free number.
    EXPECT_EQ(Paste(Form, File), std::vector<std::string>{"Open1"});
}

TEST_F(ClipboardTest, AComponentInsideAnotherSelectedOneIsWrittenOnlyWithIt) {
    // Open is listed twice and, like Save, lies inside File. Writing each entry separately would
    // paste extra copies beside File's own children.
    Copy({Open, File, Open, Save});
    EXPECT_EQ(Paste(Form, Edit), std::vector<std::string>{"Node1"});
    EXPECT_EQ(Shape(Edit), "Edit(File(Open,Save))");
}

TEST_F(ClipboardTest, WithoutARootTheOwnerOfTheFirstComponentIsIt) {
    IntfPtr<Dsgnintf::IDesignerSelections> keep = System::MakeIntf<TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    static_cast<TDesignerSelectionList*>(keep.get())->Add(File);
    // With no root given, File's owner, the form, is used. The choice matters because a node
    // streams only those children whose owner is the root; with another root File would be written
    // without Open and Save.
    Window->CopyComponents(nullptr, static_cast<TDesignerSelectionList*>(keep.get()));
    EXPECT_EQ(Paste(Form, Edit), std::vector<std::string>{"Node1"});
    EXPECT_EQ(Shape(Edit), "Edit(File(Open,Save))");  // children included
    // Nothing is pasted for nobody to own.
    Window->PasteComponents(nullptr, Edit, nullptr);
    EXPECT_EQ(Shape(Edit), "Edit(File(Open,Save))");
}

TEST_F(ClipboardTest, NothingToCopyLeavesTheClipboardAsItWas) {
    Clipbrd::Clipboard()->SetAsText("kept");
    // A string list is persistent, so it fits in a selection, but it is not a component and gives
    // the copy nothing to write.
    Classes::TStringList notAComponent;
    Copy({});
    Copy({&notAComponent});
    EXPECT_EQ(Clipbrd::Clipboard()->AsText(), "kept");
    // Text on the clipboard does not count as components, so the paste below finds nothing.
    EXPECT_FALSE(Window->ClipboardComponents());
    EXPECT_TRUE(Paste(Form, Edit).empty());
}

TEST_F(ClipboardTest, BrokenClipboardDataCreatesNothing) {
    Copy({File});
    std::string bytes = Clipbrd::Clipboard()->GetBuffer(Clipbrd::ComponentFormat());
    // Cutting the last five bytes makes the data end early, so the error comes while it is being
    // read.
    bytes.resize(bytes.size() - 5);
    Clipbrd::Clipboard()->SetBuffer(Clipbrd::ComponentFormat(), bytes.data(), bytes.size());
    const int before = Form->ComponentCount();

    IntfPtr<Dsgnintf::IDesignerSelections> keep = System::MakeIntf<TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    auto* list = static_cast<TDesignerSelectionList*>(keep.get());
    // The window is called directly, without the Paste helper, because the list has to be
    // inspected after the exception.
    EXPECT_THROW(Window->PasteComponents(Form, Edit, list), Classes::EReadError);
    // Whatever was created before the read failed must be gone again, from the form as well as
    // from the list and the parent.
    EXPECT_EQ(Form->ComponentCount(), before);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(Shape(Edit), "Edit");
}

}  // namespace
