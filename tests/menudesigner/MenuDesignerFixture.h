// The package started as host, a designed form with a main menu and its reference form
// designer, and helpers that read the menu designer's views as text.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DsnCtrl.h"
#include "Exptintf.h"
#include "FormDsgn.h"
#include "Forms.h"
#include "MenuDsn.h"
#include "Menus.h"
#include "host/HostFixture.h"

namespace menudesigner_test {

using Classes::TComponent;
using Menudsn::TMenuDsnWnd;
using Menus::TMenuItem;

// Hears the designer manager: designer events and keystrokes, as text.
class TListener : public TInterfacedObject, public Dsgnintf::IDesignerNotify, public Dsnctrl::IDesignIDEEvents {
    CCL_CLASS(TListener, TInterfacedObject, Dsgnintf::IDesignerNotify, Dsnctrl::IDesignIDEEvents)
public:
    void ItemDeleted(const IntfPtr<Dsgnintf::IPersistent>&) override { Log.push_back("ItemDeleted"); }
    void ItemInserted(const IntfPtr<Dsgnintf::IPersistent>&) override { Log.push_back("ItemInserted"); }
    void ItemsModified(const IntfPtr<IUnknown>&) override { Log.push_back("ItemsModified"); }
    void SelectionChanged(const IntfPtr<Dsgnintf::IDesignerSelections>&) override { Log.push_back("SelectionChanged"); }
    void DesignerInitialized(const IntfPtr<IUnknown>&) override {}
    void DesignerClosed(const IntfPtr<IUnknown>&) override { Log.push_back("DesignerClosed"); }
    void ActiveDesignerChanged() override {}
    bool GetGlobalComponents(const IntfPtr<Forms::IDesigner>&, Classes::TList*) override { return false; }
    void KeyDown(const IntfPtr<Forms::IDesigner>&, std::uint16_t&, Classes::TShiftState) override {}
    void KeyPress(const IntfPtr<Forms::IDesigner>&, char& key) override { Keys += key; }
    bool GetWorkspaceOrigin(Windows::TPoint&) override { return false; }

    std::vector<std::string> Log;
    std::string Keys;
};

class MenuDesignerTest : public host_test::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Listener = System::MakeIntf<TListener, Dsgnintf::IDesignerNotify>();
        Dsnctrl::DsnManager->AddClient(IntfPtr<IUnknown>(Listener.get()));
        Form = new Forms::TForm(Forms::Application);
        Form->SetName("Form1");
        Menu = new Menus::TMainMenu(Form);
        Menu->SetName("MainMenu1");
        // File: New, Open, -, Exit; Edit: Undo, Find (Next); Help
        File = Add(Menu->Items(), "File1", "&File");
        New = Add(File, "New1", "&New");
        Open = Add(File, "Open1", "&Open...");
        Line = Add(File, "N1", "-");
        Exit = Add(File, "Exit1", "E&xit");
        Edit = Add(Menu->Items(), "Edit1", "&Edit");
        Undo = Add(Edit, "Undo1", "&Undo");
        Find = Add(Edit, "Find1", "&Find");
        FindNext = Add(Find, "FindNext1", "Find &Next");
        Help = Add(Menu->Items(), "Help1", "");
        Designer = Formdsgn::TFormDesigner::Create(Form);
    }

    void TearDown() override {
        for (TMenuDsnWnd* w : Windows()) delete w;
        Forms::Application->ProcessMessages();
        delete Form;
        Form = nullptr;
        Designer = nullptr;
        Listener = nullptr;
        HostTest::TearDown();
        // Start-up as host gives the legacy tool services to the global for good; each test
        // starts the package anew, so each gives its object back.
        if (Exptintf::ToolServices) std::exchange(Exptintf::ToolServices, nullptr)->Release();
    }

    TMenuItem* Add(TMenuItem* parent, const char* name, const char* caption) {
        auto* item = new TMenuItem(Form);
        item->SetName(name);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    }

    // Every menu designer window of the application, front to back.
    static std::vector<TMenuDsnWnd*> Windows() {
        std::vector<TMenuDsnWnd*> r;
        for (int i = 0; i < Forms::Screen->FormCount(); ++i)
            if (auto* w = System::DynCast<TMenuDsnWnd>(Forms::Screen->Forms(i))) r.push_back(w);
        return r;
    }

    // Opens the designer as the form designer's verb does: the menu's component editor.
    TMenuDsnWnd* OpenWith(Menus::TMenu* menu) {
        std::unique_ptr<Dsgnintf::TComponentEditor> editor(Dsgnintf::GetComponentEditor(menu, Designer));
        EXPECT_EQ(editor->GetVerb(0), "Edit...");
        editor->ExecuteVerb(0);
        for (TMenuDsnWnd* w : Windows())
            if (w->FRootItem == menu->Items()) return w;
        ADD_FAILURE() << "no window for " << menu->Name();
        return nullptr;
    }
    TMenuDsnWnd* OpenMenu() { return W = OpenWith(Menu); }

    // The tree as "text" lines indented by two blanks per level, with "*" on the selected node.
    std::vector<std::string> Tree() const {
        std::vector<std::string> r;
        auto* nodes = W->TreeView->Items();
        for (int i = 0; i < nodes->Count(); ++i) {
            Comctrls::TTreeNode* n = nodes->GetNodeFromIndex(i);
            r.push_back(std::string(2 * n->Level(), ' ') + std::string(n->Text()) + (n->Selected() ? "*" : ""));
        }
        return r;
    }
    // The list's captions, "*" on selected entries.
    std::vector<std::string> List() const {
        std::vector<std::string> r;
        auto* entries = W->ListView->Items();
        for (int i = 0; i < entries->Count(); ++i) {
            Comctrls::TListItem* e = entries->Item(i);
            r.push_back(std::string(e->Caption()) + (e->Selected() ? "*" : ""));
        }
        return r;
    }
    // The designer's selection by name, in order.
    std::vector<std::string> Selection() const {
        std::vector<std::string> r;
        for (Classes::TPersistent* p : Formdsgn::TFormDesigner::From(Designer)->Selection()) {
            auto* c = System::DynCast<TComponent>(p);
            r.push_back(c ? std::string(c->Name()) : std::string("?"));
        }
        return r;
    }
    // Enabled of New Item, Separator, Delete, Copy, Cut, Paste, as "NSDCUP" with "-" for off.
    std::string Enabled() const {
        std::string r;
        const Actnlist::TAction* a[] = {W->actNewItem, W->actSeparator, W->actDelete, W->actCopy, W->actCut, W->actPaste};
        const char* letters = "NSDCUP";
        for (int i = 0; i < 6; ++i) r += a[i]->Enabled() ? letters[i] : '-';
        return r;
    }
    // The person's gestures.
    void ClickNode(const std::string& text) {
        auto* nodes = W->TreeView->Items();
        for (int i = 0; i < nodes->Count(); ++i)
            if (nodes->GetNodeFromIndex(i)->Text() == text) {
                W->TreeView->SetSelected(nodes->GetNodeFromIndex(i));
                return;
            }
        ADD_FAILURE() << "no node " << text;
    }
    void FocusTree() { W->SetActiveControl(W->TreeView); }
    void FocusList() { W->SetActiveControl(W->ListView); }
    // Selects exactly the entries at these indexes (a click, then control-clicks).
    void SelectEntries(std::initializer_list<int> indexes) {
        W->ListView->SetSelected(nullptr);
        for (int i : indexes) W->ListView->Items()->Item(i)->SetSelected(true);
    }
    [[nodiscard]] int Modified() const { return Formdsgn::TFormDesigner::From(Designer)->ModifiedCount(); }

    Forms::TForm* Form = nullptr;
    Menus::TMainMenu* Menu = nullptr;
    TMenuItem *File, *New, *Open, *Line, *Exit, *Edit, *Undo, *Find, *FindNext, *Help;
    IntfPtr<Dsgnintf::IFormDesigner> Designer;
    IntfPtr<Dsgnintf::IDesignerNotify> Listener;
    TListener& Heard() { return *static_cast<TListener*>(Listener.get()); }
    TMenuDsnWnd* W = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace menudesigner_test
