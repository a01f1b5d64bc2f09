// ActnList: actions, the links that tie controls and menu items to them, and action lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes.h"
#include "TypInfo.h"

namespace Imglist {
class TCustomImageList;
}

namespace Actnlist {

using Classes::TComponent;
using Classes::TNotifyEvent;

// A key with its modifiers, as menus and actions store it: the virtual key in the low byte,
// scShift/scCtrl/scAlt above it.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

class TBasicActionLink;

// The base of actions: something a control or a menu item runs when it is clicked.
// Execute runs OnExecute; linked clients hear every change.
class TBasicAction : public TComponent {
    CCL_PLATFORM_CLASS(TBasicAction, TComponent)
public:
    explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
    ~TBasicAction() override;
    void BeforeDestruction() override;

    // Runs OnExecute when assigned; true when something ran.
    virtual bool Execute();
    // Runs OnUpdate when assigned; true when something ran.
    virtual bool Update();

    [[nodiscard]] int ClientCount() const noexcept { return static_cast<int>(FClients.size()); }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

protected:
    // Tells every linked client that the action changed.
    virtual void Change();
    friend class TBasicActionLink;

private:
    void RegisterChanges(TBasicActionLink* link);
    void UnRegisterChanges(TBasicActionLink* link);
    std::vector<TBasicActionLink*> FClients;
};

// The link a client (a control, a menu item) keeps to its action. The client owns the link;
// the action knows its links and tells them when it changes or goes away.
class TBasicActionLink : public TObject {
    CCL_PLATFORM_CLASS(TBasicActionLink, TObject)
public:
    explicit TBasicActionLink(TObject* client) : FClient(client) {}
    ~TBasicActionLink() override;

    [[nodiscard]] TBasicAction* Action() const noexcept { return FAction; }
    void SetAction(TBasicAction* value);
    [[nodiscard]] TObject* Client() const noexcept { return FClient; }
    // Runs the action; false without one.
    virtual bool Execute();
    // The action changed: the client takes its properties again (a client's own link
    // class overrides this; the base does nothing).
    virtual void Change() {}
    // The action is being freed: the link forgets it, and the client with it.
    virtual void ActionFreed() { FAction = nullptr; }

private:
    TObject* FClient;
    TBasicAction* FAction = nullptr;
    friend class TBasicAction;
};

class TCustomActionList;

// An action with the properties its clients show: Caption, Checked, Enabled, Hint,
// ImageIndex, ShortCut, Visible. Every change reaches the linked clients at once.
class TCustomAction : public TBasicAction {
    CCL_PLATFORM_CLASS(TCustomAction, TBasicAction)
public:
    explicit TCustomAction(TComponent* owner) : TBasicAction(owner) {}
    ~TCustomAction() override;

    [[nodiscard]] const AnsiString& Caption() const noexcept { return FCaption; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] bool Checked() const noexcept { return FChecked; }
    void SetChecked(bool value);
    [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool value);
    [[nodiscard]] const AnsiString& Hint() const noexcept { return FHint; }
    void SetHint(const AnsiString& value);
    [[nodiscard]] int ImageIndex() const noexcept { return FImageIndex; }
    void SetImageIndex(int value);
    [[nodiscard]] TShortCut ShortCut() const noexcept { return FShortCut; }
    void SetShortCut(TShortCut value);
    [[nodiscard]] bool Visible() const noexcept { return FVisible; }
    void SetVisible(bool value);
    [[nodiscard]] bool AutoCheck() const noexcept { return FAutoCheck; }
    void SetAutoCheck(bool value) { FAutoCheck = value; }
    [[nodiscard]] int GroupIndex() const noexcept { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    [[nodiscard]] int HelpContext() const noexcept { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    // More shortcuts for the action, as texts ("Ctrl+Ins").
    [[nodiscard]] Classes::TStringList* SecondaryShortCuts() const noexcept { return FSecondaryShortCuts.get(); }
    [[nodiscard]] const AnsiString& Category() const noexcept { return FCategory; }
    void SetCategory(const AnsiString& value) { FCategory = value; }

    // The list the action belongs to (nullptr: none). Setting it moves the action.
    [[nodiscard]] TCustomActionList* ActionList() const noexcept { return FActionList; }
    void SetActionList(TCustomActionList* value);
    // The action's position in its list (-1 without one).
    [[nodiscard]] int Index() const;

    // Runs OnExecute when the action is enabled (after Update); a disabled action does
    // nothing and answers false. AutoCheck toggles Checked first.
    bool Execute() override;

    [[nodiscard]] TComponent* GetParentComponent() const override;
    // In a list, or being read (the reader then hands it the list it is read inside).
    [[nodiscard]] bool HasParent() const override {
        return FActionList != nullptr || ComponentState().Contains(Classes::TComponentStateFlag::csReading);
    }
    void SetParentComponent(TComponent* value) override;

private:
    AnsiString FCaption;
    AnsiString FHint;
    AnsiString FCategory;
    int FImageIndex = -1;
    int FGroupIndex = 0;
    int FHelpContext = 0;
    TShortCut FShortCut = 0;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FAutoCheck = false;
    TCustomActionList* FActionList = nullptr;
    std::unique_ptr<Classes::TStringList> FSecondaryShortCuts = std::make_unique<Classes::TStringList>();
    friend class TCustomActionList;
};

class TAction : public TCustomAction {
    CCL_PLATFORM_CLASS(TAction, TCustomAction)
public:
    explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

CCL_PLATFORM_ENUM(TActionListState, asNormal, asSuspended, asSuspendedEnabled);

// A list of actions (they stream inside it) with the image list their image indexes name.
class TCustomActionList : public TComponent {
    CCL_PLATFORM_CLASS(TCustomActionList, TComponent)
public:
    // Notification acts only through links and owned components: images and actions are linked.
    CCL_LINKED_NOTIFICATION(TCustomActionList);
    explicit TCustomActionList(TComponent* owner) : TComponent(owner) {}
    ~TCustomActionList() override;
    void BeforeDestruction() override;

    [[nodiscard]] int ActionCount() const noexcept { return static_cast<int>(FActions.size()); }
    // EListError outside 0..ActionCount-1.
    [[nodiscard]] TCustomAction* Actions(int index) const;
    [[nodiscard]] int IndexOf(const TCustomAction* action) const;
    void AddAction(TCustomAction* action);
    void RemoveAction(TCustomAction* action);

    // Forgotten when the image list is freed.
    [[nodiscard]] Imglist::TCustomImageList* Images() const noexcept { return FImages; }
    void SetImages(Imglist::TCustomImageList* value);
    [[nodiscard]] TActionListState State() const noexcept { return FState; }
    void SetState(TActionListState value) { FState = value; }

    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override;
    void SetChildOrder(TComponent* child, int order) override;

    TNotifyEvent OnChange;

protected:
    void Notification(TComponent* c, Classes::TOperation op) override;

private:
    std::vector<TCustomAction*> FActions;
    Imglist::TCustomImageList* FImages = nullptr;
    TActionListState FState = TActionListState::asNormal;
};

class TActionList : public TCustomActionList {
    CCL_PLATFORM_CLASS(TActionList, TCustomActionList)
public:
    explicit TActionList(TComponent* owner) : TCustomActionList(owner) {}
};

namespace detail {
template <class Member>
struct TMemberOwner;
template <class R, class C>
struct TMemberOwner<R (C::*)() const> { using Type = C; };
template <class R, class C>
struct TMemberOwner<R (C::*)() const noexcept> { using Type = C; };
}  // namespace detail

// A property an action supplies is written only where its client (a control, a menu item)
// differs from the action: the stored-test of the client's property `Mine` against the action's
// `Theirs`.
template <auto Mine, auto Theirs>
bool StoredUnlessLinked(TObject* o) {
    auto* client = static_cast<typename detail::TMemberOwner<decltype(Mine)>::Type*>(o);
    auto* a = System::DynCast<TCustomAction>(client->Action());
    return !a || (client->*Mine)() != (a->*Theirs)();
}
// The same for the client's OnClick, which the action's OnExecute supplies.
template <class Client>
bool OnClickStoredUnlessLinked(TObject* o) {
    auto* client = static_cast<Client*>(o);
    auto* a = client->Action();
    return !a || client->OnClick.Method().Code != a->OnExecute.Method().Code ||
           client->OnClick.Method().Data != a->OnExecute.Method().Data;
}

}  // namespace Actnlist
