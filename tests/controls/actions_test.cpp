// Action links: a linked control or menu item shows the action and runs it when clicked.
#include <memory>

#include "ControlsFixtures.h"

using namespace Ctltest;
using Actnlist::TAction;
using Actnlist::TActionList;
using Menus::TMenuItem;

namespace Ctltest {
// Counts the runs of a handler bound as a method, the way a form's handlers are.
class TCounter : public TObject {
    CCL_CLASS(TCounter, TObject)
public:
    void Run(TObject*) { ++Runs; }
    int Runs = 0;
};
}  // namespace Ctltest

namespace {

// Shared starting point: one action linked to a button and a menu item. The owner is declared
// first because the other members are built with it, and it frees them at the end. Tests may still
// delete a member early, since a freed component leaves its owner. The handler captures this, so a
// LinkedSet must stay where it was built.
struct LinkedSet {
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
    TActionList* list = new TActionList(owner.get());
    TAction* action = new TAction(owner.get());
    TImageButton* button = new TImageButton(owner.get());
    TMenuItem* item = new TMenuItem(owner.get());
    int executed = 0;
    LinkedSet() {
        // The action is filled in completely before it is linked, so the first test sees the
        // values being copied at the moment of linking and not through later change notices.
        action->SetActionList(list);
        action->SetCaption("Copy");
        action->SetImageIndex(4);
        action->SetHint("Copy the selection");
        action->SetShortCut(Menus::ShortCut('C', false, true, false));
        action->OnExecute = [this](TObject* sender) {
            // The handler receives the action itself as sender, not the button or menu item that
            // was clicked.
            EXPECT_EQ(sender, action);
            ++executed;
        };
        button->SetAction(action);
        item->SetAction(action);
    }
};

}  // namespace

TEST(ActionLink, LinkedControlsTakeTheActionsPropertiesAndFollowChanges) {
    LinkedSet s;
    EXPECT_EQ(s.button->Caption(), "Copy");
    EXPECT_EQ(s.button->ImageIndex, 4);
    EXPECT_EQ(s.button->Hint(), "Copy the selection");
    EXPECT_EQ(s.item->Caption(), "Copy");
    EXPECT_EQ(s.item->ImageIndex(), 4);
    EXPECT_EQ(s.item->ShortCut(), s.action->ShortCut());
    // The button and the menu item; the list holding the action does not count as a client.
    EXPECT_EQ(s.action->ClientCount(), 2);

    s.action->SetCaption("Copy all");
    // TImageButton replaces an index other than -1 only when checkDefaults is false. It already
    // holds 4, so the 7 expected below arrives only if a change to the action is passed on without
    // the default check.
    s.action->SetImageIndex(7);
    s.action->SetEnabled(false);
    for (bool enabled : {s.button->Enabled(), s.item->Enabled()}) EXPECT_FALSE(enabled);
    EXPECT_EQ(s.button->Caption(), "Copy all");
    EXPECT_EQ(s.item->Caption(), "Copy all");
    EXPECT_EQ(s.button->ImageIndex, 7);
    EXPECT_EQ(s.item->ImageIndex(), 7);
    s.action->SetEnabled(true);
    EXPECT_TRUE(s.button->Enabled());
    EXPECT_TRUE(s.item->Enabled());
}

TEST(ActionLink, AClickRunsAnEnabledActionOnceAndADisabledOneNotAtAll) {
    LinkedSet s;
    s.button->Click();
    s.item->Click();
    EXPECT_EQ(s.executed, 2);
    s.action->SetEnabled(false);
    s.button->Click();
    s.item->Click();
    // Execute reports that a disabled action did not run, and the count below confirms that the
    // handler was not reached.
    EXPECT_TRUE(s.action->Execute() == false);
    EXPECT_EQ(s.executed, 2);
}

TEST(ActionLink, AnOnClickBoundToTheActionsOwnHandlerRunsItOnce) {
    LinkedSet s;
    Ctltest::TCounter counter;
    // Replaces the lambda from LinkedSet with a bound method, which is then also assigned to both
    // clients, so the action and its clients hold the same handler.
    s.action->OnExecute = Classes::TNotifyEvent::Bind<&Ctltest::TCounter::Run>(&counter);
    s.item->OnClick = s.action->OnExecute;
    s.button->OnClick = s.action->OnExecute;
    s.item->Click();
    s.button->Click();
    // One run for each click. If a click ran both the client's OnClick and the action, the count
    // would be 4.
    EXPECT_EQ(counter.Runs, 2);
    s.action->SetEnabled(false);
    s.item->Click();
    s.button->Click();
    // Disabling the action also stops the clicks of clients that have OnClick assigned, as long as
    // it is the action's own handler.
    EXPECT_EQ(counter.Runs, 2);
}

TEST(ActionLink, AnOwnOnClickWinsOverTheAction) {
    LinkedSet s;
    int own = 0;
    s.button->OnClick = [&](TObject*) { ++own; };
    s.button->Click();
    EXPECT_EQ(own, 1);
    // The button's handler differs from the action's, so it runs instead of the action and not in
    // addition to it.
    EXPECT_EQ(s.executed, 0);
}

TEST(ActionLink, UnlinkingOrFreeingTheActionLeavesTheClientAsItIs) {
    LinkedSet s;
    // Drops the link but keeps the values already copied. The button therefore stays at "Copy"
    // below, while the menu item, still linked, moves on to "Changed".
    s.button->SetAction(nullptr);
    EXPECT_EQ(s.action->ClientCount(), 1);
    s.action->SetCaption("Changed");
    EXPECT_EQ(s.button->Caption(), "Copy") << "an unlinked control no longer follows";
    // Freeing the action has to clear the menu item's link, the list's entry and the owner's
    // reference. Any one left behind would be used after the free, by the click below or when the
    // set is destroyed.
    delete s.action;
    EXPECT_EQ(s.item->Action(), nullptr);
    EXPECT_EQ(s.item->Caption(), "Changed");
    EXPECT_EQ(s.list->ActionCount(), 0);
    s.item->Click();  // nothing to run, nothing breaks
}

TEST(ActionLink, AFreedClientLeavesTheActionsClients) {
    LinkedSet s;
    delete s.button;
    delete s.item;
    EXPECT_EQ(s.action->ClientCount(), 0);
    // Notifies the remaining clients. Had the freed button or menu item stayed registered, this
    // would call into freed memory.
    s.action->SetCaption("still fine");
}

TEST(ActionList, KeepsItsActionsInOrderAndForgetsFreedOnes) {
    LinkedSet s;
    auto* second = new TAction(s.owner.get());
    second->SetActionList(s.list);
    ASSERT_EQ(s.list->ActionCount(), 2);
    EXPECT_EQ(s.list->Actions(1), second);
    EXPECT_EQ(second->Index(), 1);
    EXPECT_THROW((void)s.list->Actions(2), Classes::EListError);
    delete s.action;
    EXPECT_EQ(s.list->ActionCount(), 1);
    // Positions close up: with the first action gone, the second moves from 1 to 0.
    EXPECT_EQ(second->Index(), 0);
    // The list only refers to its actions. Freeing it clears their ActionList, and the component
    // passed to their constructor goes on owning them.
    delete s.list;
    EXPECT_EQ(second->ActionList(), nullptr);
    EXPECT_EQ(second->Owner(), s.owner.get()) << "the actions stay with their owner";
}

TEST(ActionStreaming, ActionsStreamInsideTheirListAndLinksResolveByName) {
    // Reading finds classes by the names in the stream, so these have to be registered before
    // ReadComponent and stay so until it is done.
    ClassScope classes{TActionList::StaticClass(), TAction::StaticClass(), Menus::TPopupMenu::StaticClass(),
                       TMenuItem::StaticClass()};
    // Paste1 names actPaste before that action appears in the text, so the link cannot be set
    // while the item is being read and has to be resolved by name later.
    const std::string text =
        "object Root: TComponent\r\n"
        "  object Menu: TPopupMenu\r\n"
        "    Left = 40\r\n"
        "    Top = 8\r\n"
        "    object Paste1: TMenuItem\r\n"
        "      Action = actPaste\r\n"
        "    end\r\n"
        "  end\r\n"
        "  object Actions: TActionList\r\n"
        "    Left = 8\r\n"
        "    Top = 8\r\n"
        "    object actPaste: TAction\r\n"
        "      Category = 'Edit'\r\n"
        "      Caption = 'Paste'\r\n"
        "      Enabled = False\r\n"
        "      ImageIndex = 6\r\n"
        "      ShortCut = 16470\r\n"
        "    end\r\n"
        "  end\r\n"
        "end\r\n";
    Classes::TMemoryStream in;
    in.Write(text.data(), static_cast<std::int64_t>(text.size()));
    // Writing leaves the position at the end, so each stream is rewound before it is read.
    in.SetPosition(0);
    Classes::TMemoryStream bin;
    Classes::ObjectTextToBinary(&in, &bin);
    bin.SetPosition(0);
    std::unique_ptr<TComponent> root(bin.ReadComponent(nullptr));
    auto* list = System::As<TActionList>(root->FindComponent("Actions"));
    // Found through the root although the text nests it in Actions: nesting there stands for list
    // membership, while the root is the owner.
    auto* paste = System::As<TAction>(root->FindComponent("actPaste"));
    auto* item = System::As<TMenuItem>(root->FindComponent("Paste1"));
    // Left goes into the low sixteen bits and Top into the high ones: 8 + 8 * 65536 = 524296.
    EXPECT_EQ(list->DesignInfo(), 8 | (8 << 16));
    EXPECT_EQ(paste->ActionList(), list);
    EXPECT_EQ(item->Action(), paste);
    // The text gives the item nothing but its Action, so the caption, enabled state and image
    // index checked here all came from the action.
    EXPECT_EQ(item->Caption(), "Paste");
    EXPECT_FALSE(item->Enabled());
    EXPECT_EQ(item->ImageIndex(), 6);

    Classes::TMemoryStream out;
    out.WriteComponent(root.get());
    out.SetPosition(0);
    Classes::TMemoryStream back;
    Classes::ObjectBinaryToText(&out, &back);
    // The text must come back exactly, line ends and order included. The values the item took from
    // its action must therefore not be written out with it, or extra lines would appear under
    // Paste1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Memory()), static_cast<std::size_t>(back.Size())), text);
}

TEST(ActionIdle, VisibleFormsUpdateTheActionsOfTheirListsWhenTheApplicationIsIdle) {
    ScreenGuard guard;
    auto* shown = new Forms::TForm(Forms::Application);
    auto* hidden = new Forms::TForm(Forms::Application);
    std::vector<std::string> updates;
    auto make = [&](Forms::TForm* form, const char* name) {
        auto* list = new TActionList(form);
        auto* a = new TAction(form);
        a->SetActionList(list);
        // The name is captured by value because the parameter is gone once make returns, while the
        // handler runs later, during Idle.
        a->OnUpdate = [&updates, name](TObject*) { updates.push_back(name); };
        return list;
    };
    make(shown, "shown");
    TActionList* suspended = make(shown, "suspended");
    suspended->SetState(Actnlist::TActionListState::asSuspended);
    make(hidden, "hidden");
    shown->Show();
    Forms::Application->Idle();
    // One idle pass gives one update. The suspended list is skipped although its form is visible,
    // and the third because its form was never shown.
    EXPECT_EQ(updates, (std::vector<std::string>{"shown"}));
}

TEST(ActionIdle, AnUpdateHandlerMayFreeItsListOrItsForm) {
    ScreenGuard guard;
    auto* form = new Forms::TForm(Forms::Application);
    auto* list = new TActionList(form);
    int updates = 0;
    for (int i = 0; i < 3; ++i) {
        auto* a = new TAction(form);
        a->SetActionList(list);
        a->OnUpdate = [&, i](TObject*) {
            ++updates;
            // The action running this handler is owned by the form, not by the list, so it
            // survives the deletion. The walk over the list, however, must stop without touching
            // the list again.
            if (i == 0) delete list;  // the later actions of the list are not updated
        };
    }
    auto* second = new TActionList(form);
    auto* last = new TAction(form);
    last->SetActionList(second);
    last->OnUpdate = [&](TObject*) {
        // Counted before the delete, because freeing the form also frees this action along with
        // the handler being run; nothing captured may be used afterwards.
        ++updates;
        delete form;
    };
    form->Show();
    Forms::Application->Idle();  // under ASan: nothing touched after it was freed
    // One update from the first list, whose other two actions are dropped, and one from the second
    // list. Carrying on with the deleted list's actions would give 4.
    EXPECT_EQ(updates, 2);
}
