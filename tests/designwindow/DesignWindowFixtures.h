// Fixtures of the design window tests: a designer manager with the package's factories and a
// component-library service, a design window that logs its ten operations, and a small
// component that streams its children (a tree of nodes, like menu items).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dsgnwnds.h"
#include "FormDsgn.h"
#include "Libintf.h"
#include "TypInfo.h"
#include "services/ServiceFixtures.h"
#include "zLibIntf.h"

namespace designwindow_test {

using Classes::TComponent;
using Dsgnintf::TDesignerSelectionList;
using Dsnctrl::DsnManager;
using Formdsgn::TFormDesigner;

// The service tests' manager and factories, and a fresh component-library service in
// Libintf::CompLib for each test; what was there is put back.
class DesignWindowTest : public service_test::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Libintf::CompLib = System::MakeIntf<Zlibintf::TzCompLib, Libintf::ICompLibService>();
    }
    void TearDown() override {
        Libintf::CompLib = SavedLib;
        ServiceTest::TearDown();
    }

private:
    IntfPtr<Libintf::ICompLibService> SavedLib = Libintf::CompLib;
};

// A design window that logs each of its operations as "Op(arg)".
class TLogWindow : public Dsgnwnds::TDesignWindow {
    CCL_CLASS(TLogWindow, Dsgnwnds::TDesignWindow)
public:
    explicit TLogWindow(TComponent* owner) : TDesignWindow(owner) {}

    void ComponentDeleted(const IntfPtr<Dsgnintf::IPersistent>& item) override { Log("ComponentDeleted", item); }
    void ComponentInserted(const IntfPtr<Dsgnintf::IPersistent>& item) override { Log("ComponentInserted", item); }
    void SelectionChanged(TDesignerSelectionList* list) override {
        std::string names;
        for (int i = 0; i < list->Count(); ++i)
            names += (i ? "," : "") + std::string(static_cast<TComponent*>(list->Items(i))->Name());
        Lines.push_back("SelectionChanged(" + names + ")");
    }
    void FormClosed(Forms::TCustomForm* form) override {
        Lines.push_back("FormClosed(" + std::string(form ? form->Name() : AnsiString("nil")) + ")");
    }
    void FormModified() override {
        Lines.push_back("FormModified");
        TDesignWindow::FormModified();
    }
    using TDesignWindow::SelectionChanged;

    std::vector<std::string> Lines;

private:
    void Log(const char* op, const IntfPtr<Dsgnintf::IPersistent>& item) {
        auto* c = System::DynCast<TComponent>(Dsgnintf::InstanceOf(item));
        Lines.push_back(std::string(op) + "(" + std::string(c ? c->Name() : AnsiString("?")) + ")");
    }
};

// A component with a caption that holds child nodes and streams them inside itself; it always
// goes inside a parent node, as menu items go inside menus.
class TNode : public TComponent {
    CCL_CLASS(TNode, TComponent)
public:
    explicit TNode(TComponent* owner) : TComponent(owner) {}
    ~TNode() override;

    AnsiString Caption;
    TNode* Link = nullptr;  // a reference to another component
    [[nodiscard]] int Count() const { return static_cast<int>(FItems.size()); }
    [[nodiscard]] TNode* Items(int i) const { return FItems.at(static_cast<std::size_t>(i)); }
    [[nodiscard]] TNode* ParentNode() const { return FParent; }
    void Add(TNode* child);

    [[nodiscard]] TComponent* GetParentComponent() const override { return FParent; }
    [[nodiscard]] bool HasParent() const override { return true; }
    void SetParentComponent(TComponent* value) override;
    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override;

private:
    void Detach();
    TNode* FParent = nullptr;
    std::vector<TNode*> FItems;
};

// The top of a node tree: streamed by its owner on its own, like a menu.
class TNodeRoot : public TNode {
    CCL_CLASS(TNodeRoot, TNode)
public:
    explicit TNodeRoot(TComponent* owner) : TNode(owner) {}
    [[nodiscard]] bool HasParent() const override { return false; }
};

}  // namespace designwindow_test
