#include "Controls.h"

#include <algorithm>
#include <iterator>

namespace Controls {

TControl::~TControl() {
    if (FParent) FParent->RemoveControl(this);
}

void TControl::BeforeDestruction() {
    // Leave the parent while the whole object is still there.
    if (FParent) FParent->RemoveControl(this);
    TComponent::BeforeDestruction();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw Sysutils::EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* value) {
    if (auto* w = System::DynCast<TWinControl>(value)) SetParent(w);
}

TWinControl::~TWinControl() {
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        RemoveControl(c);
    }
}

void TWinControl::BeforeDestruction() {
    // A windowed control frees the controls it contains, last first.
    while (!FControls.empty()) {
        TControl* c = FControls.back();
        RemoveControl(c);
        delete c;
    }
    TControl::BeforeDestruction();
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) Classes::ListIndexError(index);
    return FControls[index];
}

bool TWinControl::ContainsControl(const TControl* c) const {
    for (; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

void TWinControl::InsertControl(TControl* c) {
    if (!c || c->FParent == this) return;
    if (auto* w = System::DynCast<TWinControl>(c); w && w->ContainsControl(this))
        throw Sysutils::EInvalidOperation("A control cannot be a child of its own child");
    if (c->FParent) c->FParent->RemoveControl(c);
    FControls.push_back(c);
    c->FParent = this;
}

void TWinControl::RemoveControl(TControl* c) {
    // From the back: controls leave last first when their parent or their owner is freed.
    auto it = std::find(FControls.rbegin(), FControls.rend(), c);
    if (it == FControls.rend()) return;
    FControls.erase(std::next(it).base());
    c->FParent = nullptr;
}

void TWinControl::GetChildren(const Classes::TGetChildProc& proc, TComponent* root) {
    for (TControl* c : FControls)
        if (c->Owner() == root) proc(c);
}

const Classes::TIdentMap& CursorIdents() {
    static const Classes::TIdentMap map("TCursor", {
        {"crDefault", crDefault},
        {"crNone", crNone},
        {"crArrow", crArrow},
        {"crCross", crCross},
        {"crIBeam", crIBeam},
        {"crSizeNESW", crSizeNESW},
        {"crSizeNS", crSizeNS},
        {"crSizeNWSE", crSizeNWSE},
        {"crSizeWE", crSizeWE},
        {"crUpArrow", crUpArrow},
        {"crHourGlass", crHourGlass},
        {"crDrag", crDrag},
        {"crNoDrop", crNoDrop},
        {"crHSplit", crHSplit},
        {"crVSplit", crVSplit},
        {"crMultiDrag", crMultiDrag},
        {"crSQLWait", crSQLWait},
        {"crNo", crNo},
        {"crAppStart", crAppStart},
        {"crHelp", crHelp},
        {"crHandPoint", crHandPoint},
        {"crSizeAll", crSizeAll},
        {"crSize", crSize},
    });
    return map;
}

}  // namespace Controls
