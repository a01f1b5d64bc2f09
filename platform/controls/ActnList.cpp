/*
 * Implements actions, the links through which clients follow them, and the lists that hold them. A
 * property setter of an action that sees a new value calls Change, which walks the registered
 * links; in the other direction a link's Execute runs the action. Links and actions point at each
 * other, as do actions and their list, and both sides are updated together. Neither a link nor a
 * list owns its actions, so the ends of all three objects are handled here: each one leaves the
 * others before it goes. The published properties at the end let action lists be streamed with
 * their actions as children.
 */
#include "ActnList.h"

#include <algorithm>

#include "ImgList.h"

namespace Actnlist {

using Classes::TOperation;

// ---------------------------------------------------------------------------
// TBasicAction and its links
// ---------------------------------------------------------------------------

TBasicAction::~TBasicAction() {
    // A link may outlive the action only when the action was not freed through delete.
    for (TBasicActionLink* link : FClients) link->ActionFreed();
    FClients.clear();
}

// Runs while the object is still whole, before the destructors, so an overridden ActionFreed can
// still look at the complete action.
void TBasicAction::BeforeDestruction() {
    // Clients hear of the end through their free notification; links let go here, so that
    // none points at the action once its class is gone.
    while (!FClients.empty()) {
        // The link leaves the vector before it is told, so the loop moves on even if ActionFreed
        // unregisters the link or destroys it.
        TBasicActionLink* link = FClients.back();
        FClients.pop_back();
        // An override of ActionFreed has to call the inherited method. FAction is private to the
        // link, and a link that kept it would reach for the freed action in its destructor.
        link->ActionFreed();
    }
    TComponent::BeforeDestruction();
}

// The result tells only that a handler was there to run, not how it ended.
bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::Change() {
    // A client may drop its link while it hears of the change: walk a copy, skip the gone.
    const std::vector<TBasicActionLink*> clients = FClients;
    // The search compares pointers and does not look into the link, so a link destroyed during the
    // walk is merely not found. A link registered during the walk is not in the copy and hears
    // only the next change.
    for (TBasicActionLink* link : clients)
        if (std::find(FClients.begin(), FClients.end(), link) != FClients.end()) link->Change();
}

// Duplicates are not looked for; TBasicActionLink::SetAction sees to it that a link registers
// once.
void TBasicAction::RegisterChanges(TBasicActionLink* link) { FClients.push_back(link); }

void TBasicAction::UnRegisterChanges(TBasicActionLink* link) {
    auto it = std::find(FClients.begin(), FClients.end(), link);
    if (it != FClients.end()) FClients.erase(it);
}

TBasicActionLink::~TBasicActionLink() {
    if (FAction) FAction->UnRegisterChanges(this);
}

// Leaves the old action before joining the new one; null only leaves. Setting the same action
// again does nothing, which keeps the link from being registered twice. Change is not called here,
// so a client that wants the new action's properties at once has to take them itself.
void TBasicActionLink::SetAction(TBasicAction* value) {
    if (value == FAction) return;
    if (FAction) FAction->UnRegisterChanges(this);
    FAction = value;
    if (value) value->RegisterChanges(this);
}

bool TBasicActionLink::Execute() { return FAction && FAction->Execute(); }

// ---------------------------------------------------------------------------
// TCustomAction
// ---------------------------------------------------------------------------

TCustomAction::~TCustomAction() {
    if (FActionList) FActionList->RemoveAction(this);
}

// This setter and those below tell the links only when the value differs. That also ends the round
// when a client answers a change by setting the same value again.
void TCustomAction::SetCaption(const AnsiString& value) {
    if (value == FCaption) return;
    FCaption = value;
    Change();
}

void TCustomAction::SetChecked(bool value) {
    if (value == FChecked) return;
    FChecked = value;
    Change();
}

void TCustomAction::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    Change();
}

void TCustomAction::SetHint(const AnsiString& value) {
    if (value == FHint) return;
    FHint = value;
    Change();
}

void TCustomAction::SetImageIndex(int value) {
    if (value == FImageIndex) return;
    FImageIndex = value;
    Change();
}

void TCustomAction::SetShortCut(TShortCut value) {
    if (value == FShortCut) return;
    FShortCut = value;
    Change();
}

void TCustomAction::SetVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    Change();
}

// RemoveAction clears FActionList, so AddAction then meets an action without a list. On a move the
// old list reports its change before the new one does.
void TCustomAction::SetActionList(TCustomActionList* value) {
    if (value == FActionList) return;
    if (FActionList) FActionList->RemoveAction(this);
    if (value) value->AddAction(this);
}

int TCustomAction::Index() const { return FActionList ? FActionList->IndexOf(this) : -1; }

bool TCustomAction::Execute() {
    // OnUpdate runs first so that it can enable or disable the action just before the test below.
    Update();
    if (!FEnabled) return false;
    // The toggle comes before the handler: with Checked false, the clients are told of true and
    // OnExecute then sees true. Without a handler the toggle still happens, though the result is
    // false.
    if (FAutoCheck) SetChecked(!FChecked);
    return TBasicAction::Execute();
}

// For streaming, the parent is the list and not the owner; the two are usually different
// components.
TComponent* TCustomAction::GetParentComponent() const { return FActionList; }

void TCustomAction::SetParentComponent(TComponent* value) {
    // A parent that is not an action list leaves the action where it is.
    if (auto* list = System::DynCast<TCustomActionList>(value)) SetActionList(list);
}

// ---------------------------------------------------------------------------
// TCustomActionList
// ---------------------------------------------------------------------------

TCustomActionList::~TCustomActionList() {
    // Only clears the back pointers and reports nothing. After BeforeDestruction the list is
    // already empty.
    for (TCustomAction* a : FActions) a->FActionList = nullptr;
    FActions.clear();
}

void TCustomActionList::BeforeDestruction() {
    // The actions stay with their owner; they only leave the list.
    while (!FActions.empty()) RemoveAction(FActions.back());
    TComponent::BeforeDestruction();
}

TCustomAction* TCustomActionList::Actions(int index) const {
    if (index < 0 || index >= ActionCount()) Classes::ListIndexError(index);
    return FActions[static_cast<std::size_t>(index)];
}

int TCustomActionList::IndexOf(const TCustomAction* action) const {
    auto it = std::find(FActions.begin(), FActions.end(), action);
    return it == FActions.end() ? -1 : static_cast<int>(it - FActions.begin());
}

// Keeps the rule that an action is in FActions exactly when its FActionList points here. An action
// already in this list is left in place, and one from another list is taken out there first.
// OnChange comes last, when both sides agree.
void TCustomActionList::AddAction(TCustomAction* action) {
    if (!action || action->FActionList == this) return;
    if (action->FActionList) action->FActionList->RemoveAction(action);
    FActions.push_back(action);
    action->FActionList = this;
    // When the action is freed, Notification hears of it and drops the pointer.
    action->FreeNotification(this);
    OnChange(this);
}

// Reached from SetActionList, from the action's destructor and from Notification, so the same
// action may be passed twice; the second call finds nothing and reports nothing.
void TCustomActionList::RemoveAction(TCustomAction* action) {
    auto it = std::find(FActions.begin(), FActions.end(), action);
    if (it == FActions.end()) return;
    FActions.erase(it);
    action->FActionList = nullptr;
    if (!ComponentState().Contains(Classes::TComponentStateFlag::csDestroying)) OnChange(this);
}

// The image list is not owned. The free notification moves along with the pointer, so that
// Notification can clear FImages when the image list goes.
void TCustomActionList::SetImages(Imglist::TCustomImageList* value) {
    if (value == FImages) return;
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = value;
    if (value) value->FreeNotification(this);
}

// Offers only the actions that the streamed root owns. An action in this list that belongs to
// another root is not written as a child here.
void TCustomActionList::GetChildren(const Classes::TGetChildProc& proc, TComponent* root) {
    for (TCustomAction* a : FActions)
        if (a->Owner() == root) proc(a);
}

void TCustomActionList::SetChildOrder(TComponent* child, int order) {
    auto* a = System::DynCast<TCustomAction>(child);
    const int i = IndexOf(a);
    if (i < 0) return;
    // The position counts in the list after the action is taken out. With A B C D, moving A to 2
    // gives B C A D, and an order of 9 is cut to 3, the end. The range is never empty, as the
    // action was found in the list.
    order = std::clamp(order, 0, ActionCount() - 1);
    FActions.erase(FActions.begin() + i);
    FActions.insert(FActions.begin() + order, a);
}

// Both tests run for each removed component: the image list is just forgotten, while an action
// leaves through RemoveAction so that OnChange is raised.
void TCustomActionList::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    if (op != TOperation::opRemove) return;
    if (c == FImages) FImages = nullptr;
    if (auto* a = System::DynCast<TCustomAction>(c)) RemoveAction(a);
}

// The last value given is the property's default, and TWriter leaves out a property that equals
// it. It must therefore match the initial value of the field in the class, such as -1 for
// FImageIndex and true for FEnabled.
CCL_PUBLISHED(TCustomAction) {
    Property("Category", &TCustomAction::Category, &TCustomAction::SetCategory);
    Property("AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck, false);
    Property("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption).Type(Typinfo::Types::TCaption());
    Property("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked, false);
    Property("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled, true);
    Property("GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex, 0);
    Property("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext, 0);
    Property("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
    Property("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex, -1);
    Property("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut, TShortCut{0})
        .Type(Typinfo::Types::TShortCut());
    // There is no setter, since the action owns the string list and keeps the same one for life.
    // The stored test leaves an empty list out of the stream.
    Property("SecondaryShortCuts", &TCustomAction::SecondaryShortCuts, nullptr)
        .Stored(+[](TObject* o) { return static_cast<TCustomAction*>(o)->SecondaryShortCuts()->Count() > 0; });
    Property("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible, true);
    Property("OnExecute", &TCustomAction::OnExecute);
    Property("OnUpdate", &TCustomAction::OnUpdate);
}

CCL_PUBLISHED(TCustomActionList) {
    Property("Images", &TCustomActionList::Images, &TCustomActionList::SetImages);
    Property("State", &TCustomActionList::State, &TCustomActionList::SetState, TActionListState::asNormal);
    Property("OnChange", &TCustomActionList::OnChange);
}

// Known to streaming by name from the start: form files name these classes.
namespace {
// The variable exists for its initialiser, which runs the registration when the module's statics
// are set up.
const bool registered = [] {
    Classes::RegisterClasses({TActionList::StaticClass(), TAction::StaticClass()});
    return true;
}();
}  // namespace

}  // namespace Actnlist

// The records of the classes and enumerations that ActnList.h declares: defined here, once for
// every library that uses them.
namespace Actnlist {
CCL_DEFINE_CLASS(TBasicAction);
CCL_DEFINE_CLASS(TBasicActionLink);
CCL_DEFINE_CLASS(TCustomAction);
CCL_DEFINE_CLASS(TAction);
CCL_DEFINE_ENUM(TActionListState);
CCL_DEFINE_CLASS(TCustomActionList);
CCL_DEFINE_CLASS(TActionList);
}  // namespace Actnlist
