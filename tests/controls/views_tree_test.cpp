// TTreeView: nodes in full order, absolute indexes, selection and its OnChange, deletion.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "ImgList.h"

using namespace Comctrls;

namespace {

// A tree view that records every OnChange with the node's text ("nil" for none).
struct Recorded {
    // Declared before changes, so it is destroyed after it. A handler call from the view's
    // destructor would write to a dead vector; these tests rely on destruction firing nothing.
    TTreeView view{nullptr};
    std::vector<std::string> changes;
    Recorded() {
        // The handler captures this, so a Recorded must stay where it was built; Fill takes it by
        // reference.
        view.OnChange = [this](TObject* sender, TTreeNode* node) {
            EXPECT_EQ(sender, &view);
            changes.push_back(node ? node->Text() : "nil");
        };
    }
    TTreeNodes& Nodes() { return *view.Items(); }
    // The node with this text (by a walk in full order).
    TTreeNode* Find(const std::string& text) {
        // Returns the first match, so a text has to be unique for the result to mean one node. A
        // missing text gives null, which callers use without a check.
        for (TTreeNode* n = Nodes().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
    // Texts in full order by GetNext, checked against GetNodeFromIndex and AbsoluteIndex.
    std::string Order() {
        std::string out;
        int i = 0;
        for (TTreeNode* n = Nodes().GetFirstNode(); n; n = n->GetNext(), ++i) {
            // These checks don't stop the walk, so a wrong index still leaves the full text order
            // for the caller to compare.
            EXPECT_EQ(Nodes().GetNodeFromIndex(i), n) << i;
            EXPECT_EQ(n->AbsoluteIndex(), i) << n->Text();
            out += (out.empty() ? "" : " ") + n->Text();
        }
        // i is now the number of nodes reached. A chain of GetNext that ended early would show
        // here as a smaller number than Count.
        EXPECT_EQ(i, Nodes().Count());
        return out;
    }
};

// A  (A1 (A1a) A2)  X  B
void Fill(Recorded& r) {
    // A1a is made after A2 yet stands before it, so creation order and full order differ. The
    // absolute indexes come out as A 0, A1 1, A1a 2, A2 3, X 4, B 5.
    TTreeNodes& t = r.Nodes();
    TTreeNode* a = t.AddChild(nullptr, "A");
    TTreeNode* a1 = t.AddChild(a, "A1");
    t.AddChild(a, "A2");
    t.AddChild(a1, "A1a");
    TTreeNode* b = t.Add(nullptr, "B");
    t.Insert(b, "X");
}

}  // namespace

TEST(TreeView, NodesKeepFullOrderParentsAndIndexes) {
    Recorded r;
    Fill(r);
    EXPECT_EQ(r.Order(), "A A1 A1a A2 X B");
    TTreeNode* a = r.Find("A");
    TTreeNode* a1 = r.Find("A1");
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_EQ(r.Find("A1a")->Level(), 2);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a->Item(1)->Text(), "A2");
    EXPECT_EQ(a->Item(1)->Index(), 1);
    // Index counts among siblings only: X is 1 here, after A, although its absolute index is 4.
    EXPECT_EQ(r.Find("X")->Index(), 1);
    EXPECT_EQ(r.Find("B")->Index(), 2);
    EXPECT_TRUE(r.Find("A1a")->HasAsParent(a));
    EXPECT_FALSE(a->HasAsParent(a1));

    // Inserting before a child and adding first children move the later ones up.
    r.Nodes().Insert(a1, "A0");
    r.Nodes().AddChildFirst(r.Find("B"), "B0");
    // The node passed to AddFirst only names the level: Top goes before all of A's siblings, not
    // under A.
    r.Nodes().AddFirst(a, "Top");
    EXPECT_EQ(r.Order(), "Top A A0 A1 A1a A2 X B B0");
    EXPECT_EQ(a1->Index(), 1);
    // Top 0, A 1, A0 2, A1 3; as a child of A it is at 1, behind A0.
    EXPECT_EQ(a1->AbsoluteIndex(), 3);

    TTreeNode* x = r.Find("X");
    x->SetData(&r);
    x->SetImageIndex(3);
    x->SetSelectedIndex(4);
    EXPECT_EQ(x->Data(), &r);
    EXPECT_EQ(x->ImageIndex(), 3);
    EXPECT_EQ(x->SelectedIndex(), 4);
    EXPECT_EQ(r.Nodes().AddChild(nullptr, "new")->ImageIndex(), -1);
}

TEST(TreeView, IndexesOutsideTheNodesRaiseListErrors) {
    Recorded r;
    Fill(r);
    // Fill makes six nodes, so 0 to 5 are valid and 6 is the first index past the end.
    for (int index : {-1, 6, 1000}) {
        try {
            (void)r.Nodes().GetNodeFromIndex(index);
            ADD_FAILURE() << index;
        } catch (const Classes::EListError& e) {
            EXPECT_EQ(e.Message(), Sysutils::Format("List index out of bounds (%d)", {index}));
        }
    }
    EXPECT_THROW((void)r.Find("A")->Item(2), Classes::EListError);
    EXPECT_THROW((void)r.Find("B")->Item(0), Classes::EListError);
    TTreeView other(nullptr);
    // A node of another view is refused as a parent, as a selection and for deletion. The count
    // afterwards shows that the refused AddChild and Delete changed nothing.
    TTreeNode* foreign = other.Items()->AddChild(nullptr, "F");
    EXPECT_THROW(r.Nodes().AddChild(foreign, "x"), Sysutils::EInvalidOperation);
    EXPECT_THROW(r.view.SetSelection(foreign), Sysutils::EInvalidOperation);
    EXPECT_THROW(r.Nodes().Delete(foreign), Sysutils::EInvalidOperation);
    EXPECT_EQ(r.Nodes().Count(), 6);
}

TEST(TreeView, OnChangeFiresSynchronouslyWhenTheSelectedNodeChanges) {
    Recorded r;
    Fill(r);
    TTreeNode* a2 = r.Find("A2");
    TTreeNode* seenInside = nullptr;
    // This replaces the recording handler, so the new one has to fill changes itself.
    r.view.OnChange = [&](TObject*, TTreeNode* node) {
        seenInside = r.view.Selected();
        r.changes.push_back(node ? node->Text() : "nil");
    };
    r.view.SetSelection(a2);
    EXPECT_EQ(seenInside, a2) << "the handler sees the new selection";
    r.view.SetSelection(a2);       // the same node: no event
    // Moving the selection from A2 to B is one event naming the new node, with no "nil" between.
    // Deselecting B then gives the single "nil".
    r.Find("B")->SetSelected(true);
    r.Find("A")->SetSelected(false);  // not the selected node: nothing
    r.Find("B")->SetSelected(false);
    r.view.SetSelection(nullptr);  // already none
    EXPECT_EQ(r.changes, (std::vector<std::string>{"A2", "B", "nil"}));
    r.view.SetSelection(r.Find("X"));
    EXPECT_TRUE(r.Find("X")->Selected());
    EXPECT_TRUE(r.Find("X")->GetSelected());
    EXPECT_FALSE(a2->Selected());
    EXPECT_EQ(r.view.GetSelection(), r.Find("X"));
}

// Where the selection goes when the selected node, or a node above it, is deleted.
TEST(TreeView, DeletingTheSelectedNodeMovesTheSelectionAndTellsOnChange) {
    const struct {
        const char* selected;
        const char* deleted;
        const char* then;  // the new selection, "nil" for none, "" for no event at all
        const char* order;
    } cases[] = {
        {"A1", "A1", "A2", "A A2 X B"},    // next sibling
        {"A2", "A2", "A1", "A A1 A1a X B"},  // previous sibling
        {"A1a", "A1a", "A1", "A A1 A2 X B"},  // a lone child: its parent
        {"A1a", "A", "X", "X B"},          // inside a deleted subtree: the subtree's successor
        {"B", "B", "X", "A A1 A1a A2 X"},
        {"A2", "X", "", "A A1 A1a A2 B"},  // the selection stays: no event
    };
    for (const auto& c : cases) {
        Recorded r;
        Fill(r);
        r.view.SetSelection(r.Find(c.selected));
        // Drops the event of the selection just made, so that only the deletion's events remain.
        r.changes.clear();
        int countInside = -1;
        r.view.OnChange = [&](TObject*, TTreeNode* node) {
            countInside = r.Nodes().Count();
            r.changes.push_back(node ? node->Text() : "nil");
            if (node) {
                // Looks the node up by index from inside the handler, so the indexes must already
                // be right when the event fires, not only after Delete returns.
                EXPECT_EQ(r.Nodes().GetNodeFromIndex(node->AbsoluteIndex()), node);
            }
        };
        r.Find(c.deleted)->Delete();
        EXPECT_EQ(r.Order(), c.order) << c.deleted;
        // An empty then marks the row without an event; the selected node must then still be the
        // one chosen at the start.
        if (*c.then) {
            EXPECT_EQ(r.changes, std::vector<std::string>{c.then}) << c.deleted;
            EXPECT_EQ(countInside, r.Nodes().Count()) << "the node is gone when OnChange runs";
            EXPECT_EQ(r.view.Selected(), r.Find(c.then));
        } else {
            EXPECT_TRUE(r.changes.empty()) << c.deleted;
            EXPECT_EQ(r.view.Selected(), r.Find(c.selected));
        }
    }

    // With no sibling and no parent left to take over, the selection becomes none and the event
    // carries null.
    Recorded lone;
    TTreeNode* only = lone.Nodes().AddChild(nullptr, "only");
    lone.view.SetSelection(only);
    lone.changes.clear();
    lone.Nodes().Delete(only);
    EXPECT_EQ(lone.changes, std::vector<std::string>{"nil"});
    EXPECT_EQ(lone.view.Selected(), nullptr);
}

TEST(TreeView, ClearTellsOnChangeOnlyWhenSomethingWasSelected) {
    Recorded r;
    Fill(r);
    r.Nodes().Clear();
    EXPECT_TRUE(r.changes.empty());
    EXPECT_EQ(r.Nodes().Count(), 0);
    EXPECT_EQ(r.Nodes().GetFirstNode(), nullptr);
    Fill(r);
    r.view.SetSelection(r.Find("X"));
    r.changes.clear();
    r.Nodes().BeginUpdate();
    r.Nodes().Clear();
    EXPECT_EQ(r.changes, std::vector<std::string>{"nil"}) << "inside an update bracket too";
    r.Nodes().EndUpdate();
    Fill(r);
    EXPECT_EQ(r.Order(), "A A1 A1a A2 X B");
}

TEST(TreeView, ExpandRecursiveUnfoldsEveryNodeWithChildren) {
    Recorded r;
    Fill(r);
    TTreeNode* a = r.Find("A");
    a->Expand(false);
    EXPECT_TRUE(a->Expanded());
    EXPECT_FALSE(r.Find("A1")->Expanded());
    a->Expand(true);
    EXPECT_TRUE(r.Find("A1")->Expanded());
    EXPECT_FALSE(r.Find("A1a")->Expanded()) << "a leaf is never expanded";
    EXPECT_FALSE(r.Find("A2")->Expanded());
    a->Collapse(true);
    EXPECT_FALSE(a->Expanded());
    EXPECT_FALSE(r.Find("A1")->Expanded());
    // The recursive collapse folded A1 too, so it is unfolded again here before it loses its only
    // child.
    r.Find("A1")->SetExpanded(true);
    r.Find("A1a")->Delete();
    EXPECT_FALSE(r.Find("A1")->Expanded()) << "without children no longer expanded";
}

// Random inserts, appends and deletes against a plain walk of the tree.
TEST(TreeView, AbsoluteIndexesStayRightThroughRandomEdits) {
    Recorded r;
    // A fixed seed repeats the same edits on each run, so a failing step number can be reproduced.
    std::mt19937 rng(7);
    int made = 0;
    for (int step = 0; step < 3000; ++step) {
        const int count = r.Nodes().Count();
        // Of ten values, 0 to 3 add a last child, 4 and 5 append a sibling, 6 inserts, 7 adds a
        // first child, 8 and 9 delete. A delete takes the whole subtree and is skipped at 20 nodes
        // or fewer.
        const int op = static_cast<int>(rng() % 10);
        TTreeNode* some = count ? r.Nodes().GetNodeFromIndex(static_cast<int>(rng() % count)) : nullptr;
        const std::string text = std::to_string(made++);
        if (op < 4)
            r.Nodes().AddChild(some, text);
        else if (op < 6)
            r.Nodes().Add(some, text);
        else if (op < 7)
            r.Nodes().Insert(some, text);
        else if (op < 8)
            r.Nodes().AddChildFirst(some, text);
        else if (some && count > 20)
            r.Nodes().Delete(some);
        // The full check runs at steps 0, 97 and so on to 2910, so many edits pile up between two
        // checks.
        if (step % 97 == 0) {
            // A plain walk: each node, then its children.
            std::vector<TTreeNode*> walk, stack;
            // Each root goes in at the front, which leaves the first root at the back, where the
            // stack is popped. Children are pushed last to first for the same reason.
            for (TTreeNode* t = r.Nodes().GetFirstNode(); t; t = t->GetNextSibling()) stack.insert(stack.begin(), t);
            while (!stack.empty()) {
                TTreeNode* n = stack.back();
                stack.pop_back();
                walk.push_back(n);
                for (int k = n->Count() - 1; k >= 0; --k) stack.push_back(n->Item(k));
            }
            ASSERT_EQ(static_cast<int>(walk.size()), r.Nodes().Count()) << step;
            // Asks from the last node down, against the direction in which Order asks.
            for (int i = static_cast<int>(walk.size()) - 1; i >= 0; --i) {
                ASSERT_EQ(walk[i]->AbsoluteIndex(), i) << step;
                ASSERT_EQ(r.Nodes().GetNodeFromIndex(i), walk[i]) << step;
                // And its place among its siblings.
                if (TTreeNode* parent = walk[i]->Parent()) ASSERT_EQ(parent->Item(walk[i]->Index()), walk[i]) << step;
            }
        }
    }
}

TEST(TreeView, DeepChainsAreBuiltAndFreedWithoutRecursion) {
    TTreeView view(nullptr);
    TTreeNode* n = nullptr;
    // Each node goes under the one before, so level and absolute index are equal. One stack frame
    // per level could exhaust the stack at this depth.
    for (int i = 0; i < 200000; ++i) n = view.Items()->AddChild(n, "n");
    EXPECT_EQ(n->Level(), 199999);
    EXPECT_EQ(n->AbsoluteIndex(), 199999);
    view.Items()->GetFirstNode()->Expand(true);
    // Takes node 100000 and the 99999 below it, leaving 0 to 99999. The view's destructor then
    // frees a chain that is still 100000 deep.
    view.Items()->Delete(view.Items()->GetNodeFromIndex(100000));
    EXPECT_EQ(view.Items()->Count(), 100000);
}

TEST(TreeView, ForgetsAFreedImageListAndFiresNothingWhileDestroyed) {
    auto* images = new Imglist::TImageList(nullptr);
    int changes = 0;
    {
        TTreeView view(nullptr);
        view.SetImages(images);
        EXPECT_EQ(view.Images(), images);
        delete images;
        EXPECT_EQ(view.Images(), nullptr);
        view.SetSelection(view.Items()->AddChild(nullptr, "a"));
        // Attached after the selection is made, so only an event from the view's destruction could
        // raise the count. The counter lives outside the block to be read afterwards.
        view.OnChange = [&](TObject*, TTreeNode*) { ++changes; };
    }
    EXPECT_EQ(changes, 0);
}
