// The views driven through the operation names a tool window uses to mirror a model in them
// (a tree of all items, a list of one item's children), with the echo events counted that
// the window's update guards must absorb: each fires inside the call that causes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComCtrls.h"
#include "ImgList.h"

using namespace Comctrls;

namespace {

// A model item: a caption, an image and children.
struct TItem {
    std::string caption;
    int image = -1;
    std::vector<TItem> children;
};

TItem Model() {
    return {"(Root)", -1, {{"File", 0, {{"Open", 1, {}}, {"-", -1, {}}, {"Exit", 2, {}}}}, {"Edit", -1, {{"Cut", 5, {}}}}}};
}

}  // namespace

TEST(ViewOperations, FillingTheTreeEchoesOnlyTheSelectionAndIndexesFollowFullOrder) {
    TTreeView tree(nullptr);
    std::vector<TTreeNode*> echoes;
    int selectedInsideEcho = -1;
    tree.OnChange = [&](TObject*, TTreeNode* node) {
        echoes.push_back(node);
        selectedInsideEcho = tree.GetSelection() ? tree.GetSelection()->AbsoluteIndex() : -1;
    };
    TItem model = Model();
    TTreeNodes* nodes = tree.Items();
    TTreeNode* remembered = nullptr;
    nodes->BeginUpdate();
    nodes->Clear();
    // Depth first, parents before children.
    struct Frame {
        TItem* item;
        TTreeNode* parentNode;
    };
    std::vector<Frame> stack{{&model, nullptr}};
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        TTreeNode* node = nodes->AddChild(f.parentNode, f.item->caption);
        node->SetData(f.item);
        node->SetText(f.item->caption);
        node->SetImageIndex(f.item->image);
        node->SetSelectedIndex(f.item->image);
        if (f.item->caption == "Edit") remembered = node;
        for (auto it = f.item->children.rbegin(); it != f.item->children.rend(); ++it) stack.push_back({&*it, node});
    }
    ASSERT_NE(remembered, nullptr);
    tree.SetSelection(remembered);
    nodes->GetFirstNode()->Expand(true);
    nodes->EndUpdate();

    EXPECT_EQ(echoes, std::vector<TTreeNode*>{remembered}) << "adding nodes fires nothing; selecting fires once";
    EXPECT_EQ(selectedInsideEcho, 5);
    ASSERT_EQ(nodes->GetCount(), 7);
    const char* order[] = {"(Root)", "File", "Open", "-", "Exit", "Edit", "Cut"};
    int i = 0;
    for (TTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNext(), ++i) {
        EXPECT_EQ(n, nodes->GetNodeFromIndex(i));
        EXPECT_EQ(static_cast<TItem*>(n->Data())->caption, order[i]);
        EXPECT_EQ(n->GetSelected(), n == remembered);
        if (n->HasChildren()) {
            EXPECT_TRUE(n->Expanded()) << order[i];
        }
    }
    EXPECT_EQ(i, 7);
    EXPECT_EQ(nodes->GetNodeFromIndex(2)->ImageIndex(), 1);
    EXPECT_EQ(nodes->GetNodeFromIndex(2)->SelectedIndex(), 1);

    // A new node inserted before a child: the child it displaced moves one place on.
    TTreeNode* file = nodes->GetNodeFromIndex(1);
    TTreeNode* inserted = nodes->Insert(file->GetItem(1), "New");
    EXPECT_EQ(file->GetItem(1), inserted);
    EXPECT_EQ(file->GetItem(2)->Text(), "-");
    EXPECT_EQ(inserted->AbsoluteIndex(), 3);
    EXPECT_EQ(nodes->GetNodeFromIndex(6), remembered);
}

TEST(ViewOperations, FillingTheListEchoesEachEntryAndEachRealChange) {
    TListView list(nullptr);
    list.SetMultiSelect(true);
    Imglist::TImageList images(nullptr);
    std::vector<std::string> echoes;
    list.OnChange = [&](TObject*, TListItem* item, TItemChange change) {
        echoes.push_back(std::to_string(item->GetIndex()) + (change == TItemChange::ctText    ? "t"
                                                              : change == TItemChange::ctImage ? "i"
                                                                                               : "s"));
    };
    TItem model = Model();
    TListItems* entries = list.Items();
    entries->BeginUpdate();
    entries->Clear();
    for (TItem& child : model.children[0].children) {
        TListItem* e = entries->Add();
        e->SetData(&child);
        e->SetCaption(child.caption);
        e->SetImage(ikImage, child.image);
        e->SetImage(ikState, -1);
    }
    TListItem* append = entries->Add();  // a blank entry: no data, no caption, image -1
    append->SetImage(ikImage, -1);
    entries->EndUpdate();
    list.SetSmallImages(&images);
    // Open (image 1), "-" (image -1: unchanged), Exit (image 2), then the blank entry.
    EXPECT_EQ(echoes, (std::vector<std::string>{"0t", "0t", "0i", "1t", "1t", "2t", "2t", "2i", "3t"}));
    EXPECT_EQ(list.SmallImages(), &images);
    ASSERT_EQ(entries->GetCount(), 4);
    EXPECT_EQ(entries->GetItem(3)->Data(), nullptr);

    echoes.clear();
    list.SetSelection(entries->GetItem(1));
    entries->GetItem(2)->SetSelected(true);
    EXPECT_EQ(echoes, (std::vector<std::string>{"1s", "2s"}));
    EXPECT_TRUE(entries->GetItem(1)->GetState(TItemState::isSelected));
    EXPECT_FALSE(entries->GetItem(0)->GetState(static_cast<TItemState>(3)));
    EXPECT_EQ(list.GetSelection(), entries->GetItem(1));

    // Removing the selected entries from the last down, then selecting the one now at the
    // highest removed index: only the selection fires.
    echoes.clear();
    entries->Delete(2);
    entries->Delete(1);
    list.SetSelection(entries->GetItem(1));
    EXPECT_EQ(echoes, std::vector<std::string>{"1s"});
    EXPECT_EQ(list.GetSelection()->Data(), nullptr) << "the blank entry moved up to index 1";
    list.SetSelection(nullptr);
    EXPECT_EQ(list.GetSelection(), nullptr);
}
