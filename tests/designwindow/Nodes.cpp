// The node components of the fixtures.
#include "DesignWindowFixtures.h"

#include <algorithm>

namespace designwindow_test {

CCL_PUBLISHED(TNode) {
    Property("Caption", &TNode::Caption);
    Property("Link", &TNode::Link);
}

namespace {
const bool registered = [] {
    Classes::RegisterClasses({TNode::StaticClass(), TNodeRoot::StaticClass()});
    return true;
}();
}  // namespace

TNode::~TNode() {
    // Children go with their parent, last first, each leaving the list as it goes.
    while (!FItems.empty()) delete FItems.back();
    Detach();
}

void TNode::Detach() {
    if (!FParent) return;
    auto& siblings = FParent->FItems;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    FParent = nullptr;
}

void TNode::Add(TNode* child) {
    child->Detach();
    child->FParent = this;
    FItems.push_back(child);
}

void TNode::SetParentComponent(TComponent* value) {
    if (auto* node = System::DynCast<TNode>(value))
        node->Add(this);
    else
        Detach();
}

void TNode::GetChildren(const Classes::TGetChildProc& proc, TComponent* root) {
    for (TNode* child : FItems)
        if (child->Owner() == root) proc(child);
}

}  // namespace designwindow_test
