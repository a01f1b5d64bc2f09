// Forms driven as a person would: shown, focused, closed, released; the screen's form list;
// forms built from their form resource.
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "ControlsFixtures.h"
#include "Modules.h"
#include "TypInfo.h"

using namespace Ctltest;
using Controls::TWinControl;
using Forms::Application;
using Forms::Screen;
using Forms::TCloseAction;
using Forms::TForm;

namespace {

// Records focus events in the order they happen. The handlers keep the log's address and their own
// copy of the name, so the log must stay where it is while a watched control can still fire.
struct FocusLog {
    std::vector<std::string> events;
    void Watch(TWinControl* c, const std::string& name) {
        c->OnEnter = [this, name](TObject*) { events.push_back("enter " + name); };
        c->OnExit = [this, name](TObject*) { events.push_back("exit " + name); };
    }
};

// A form with two probes on it, shown.
struct ShownForm {
    // Members are built in this order, which the code relies on: the guard stands before the form
    // is made, and the probes need the form as their owner.
    ScreenGuard guard;
    TForm* form = new TForm(Application);
    TProbe* a = new TProbe(form);
    TProbe* b = new TProbe(form);
    FocusLog log;
    ShownForm() {
        a->SetName("A");
        b->SetName("B");
        a->SetParent(form);
        b->SetParent(form);
        // Watched before the form is shown, so a focus event caused by Show would be logged too.
        // The tests start from an empty log, which means that showing this form focuses neither
        // probe.
        log.Watch(a, "A");
        log.Watch(b, "B");
        form->Show();
    }
};

}  // namespace

// No messages are processed between a call and its check. The exit and enter handlers must
// therefore have run before the call returns.
TEST(FormFocus, ActiveControlMovesTheFocusExitBeforeEnterSynchronously) {
    ShownForm f;
    f.form->SetActiveControl(f.a);
    EXPECT_EQ(f.log.events, (std::vector<std::string>{"enter A"}));
    EXPECT_TRUE(f.a->Focused());
    f.b->SetFocus();
    EXPECT_EQ(f.log.events, (std::vector<std::string>{"enter A", "exit A", "enter B"}));
    EXPECT_EQ(f.form->ActiveControl(), f.b);
    EXPECT_EQ(Screen->ActiveControl(), f.b);
    EXPECT_FALSE(f.a->Focused());
    f.form->SetActiveControl(f.b);  // no move, no events
    EXPECT_EQ(f.log.events.size(), 3u);
    f.form->SetActiveControl(nullptr);
    EXPECT_EQ(f.log.events.back(), "exit B");
    EXPECT_EQ(f.form->ActiveControl(), nullptr);
}

TEST(FormFocus, AControlThatCannotTakeTheFocusIsRefused) {
    ShownForm f;
    f.form->SetActiveControl(f.a);
    f.b->SetEnabled(false);
    EXPECT_FALSE(f.b->CanFocus());
    // Both routes refuse with an exception, through the form and through the control itself. The
    // check must come before A is left, for the log at the end still holds nothing but "enter A".
    EXPECT_THROW(f.form->SetActiveControl(f.b), Sysutils::EInvalidOperation);
    EXPECT_THROW(f.b->SetFocus(), Sysutils::EInvalidOperation);
    EXPECT_EQ(f.form->ActiveControl(), f.a) << "a refused move leaves the focus where it was";
    f.b->SetEnabled(true);
    // A control inside a hidden panel cannot take it either.
    auto* panel = new TProbe(f.form);
    auto* inner = new TProbe(f.form);
    panel->SetParent(f.form);
    inner->SetParent(panel);
    panel->SetVisible(false);
    EXPECT_FALSE(inner->CanFocus());
    // Nor a control of another form, nor one on a hidden form.
    ScreenGuard guard;
    auto* other = new TForm(Application);
    auto* c = new TProbe(other);
    // This control is on a form that was not shown, so it cannot take the focus there. The first
    // form must refuse it as well, being asked to focus a control that is not its own.
    c->SetParent(other);
    EXPECT_FALSE(c->CanFocus()) << "the form is not shown";
    EXPECT_THROW(f.form->SetActiveControl(c), Sysutils::EInvalidOperation);
    EXPECT_EQ(f.log.events, (std::vector<std::string>{"enter A"}));
}

TEST(FormFocus, AHandlerThatMovesTheFocusAgainWins) {
    ShownForm f;
    f.form->SetActiveControl(f.a);
    // This replaces A's logging handler, which is why no "exit A" appears below. When it runs, B
    // is already recorded as focused, so clearing the focus sends B an exit. The move to B must
    // then notice that it was overtaken and leave out B's enter.
    f.a->OnExit = [&](TObject*) { f.form->SetFocusedControl(nullptr); };
    f.form->SetActiveControl(f.b);
    // A's exit handler took the focus from B before B's enter could run.
    EXPECT_EQ(f.form->ActiveControl(), nullptr);
    EXPECT_EQ(f.log.events, (std::vector<std::string>{"enter A", "exit B"}));
}

TEST(FormFocus, HidingOrDisablingTheFocusedControlOrItsContainerTakesTheFocusAway) {
    ShownForm f;
    auto* panel = new TProbe(f.form);
    auto* inner = new TProbe(f.form);
    panel->SetParent(f.form);
    inner->SetParent(panel);
    f.log.Watch(inner, "Inner");
    f.a->SetFocus();
    // Hiding B comes first to show that the loss of focus depends on which control is hidden and
    // not on hiding as such.
    f.b->SetVisible(false);  // not the focused one: nothing
    EXPECT_EQ(f.form->ActiveControl(), f.a);
    f.a->SetEnabled(false);
    EXPECT_EQ(f.form->ActiveControl(), nullptr);
    inner->SetFocus();
    // The panel is hidden, not the focused control inside it. The form has to look up through the
    // parents of the focused control to see that it can no longer keep the focus.
    panel->SetVisible(false);
    EXPECT_EQ(f.form->ActiveControl(), nullptr);
    EXPECT_FALSE(inner->Focused());
    EXPECT_EQ(f.log.events, (std::vector<std::string>{"enter A", "exit A", "enter Inner", "exit Inner"}));
}

TEST(FormFocus, AFreedControlLeavesTheFocus) {
    ShownForm f;
    f.form->SetActiveControl(f.b);
    // The form and the screen both hold a pointer to the focused control, and both have to drop it
    // when the control is freed.
    delete f.b;
    EXPECT_EQ(f.form->ActiveControl(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), nullptr);
}

TEST(FormTyping, TheKeyPressHandlerSeesTheCharacterFirstAndMayChangeOrSwallowIt) {
    ShownForm f;
    std::string seen;
    // The key comes by reference, so the handler decides what is typed. It notes each character
    // before changing it: "abx" is seen in full, while 'a' is typed as 'A', 'b' stays and 'x'
    // becomes 0, which types nothing.
    f.a->OnKeyPress = [&](TObject* sender, char& key) {
        EXPECT_EQ(sender, f.a);
        seen += key;
        if (key == 'x') key = 0;  // swallowed
        if (key == 'a') key = 'A';
    };
    for (char c : std::string("abx")) {
        // KeyPress may write to its argument, so it gets a copy of the loop's character.
        char k = c;
        f.a->KeyPress(k);
    }
    EXPECT_EQ(seen, "abx");
    EXPECT_EQ(f.a->Typed, "Ab");
}

TEST(FormTyping, WithKeyPreviewTheFormSeesTheKeyFirst) {
    ShownForm f;
    std::string log;
    f.form->OnKeyPress = [&](TObject* sender, char& key) {
        EXPECT_EQ(sender, f.form);
        log += std::string("form:") + key + " ";
        if (key == 'z') key = 0;
    };
    f.a->OnKeyPress = [&](TObject*, char& key) { log += std::string("a:") + key + " "; };
    char k = 'y';
    f.a->KeyPress(k);
    EXPECT_EQ(log, "a:y ") << "without KeyPreview the form is not asked";
    f.form->SetKeyPreview(true);
    // The handler of the form runs before the control's. It passes 'y' on and sets 'z' to 0, after
    // which the control's handler is not called and nothing is typed. The two letters in Typed are
    // this 'y' and the one sent before KeyPreview was on.
    for (char c : {'y', 'z'}) {
        k = c;
        f.a->KeyPress(k);
    }
    EXPECT_EQ(log, "a:y form:y a:y form:z ");
    EXPECT_EQ(f.a->Typed, "yy");
}

TEST(FormShow, ShowBringsTheFormToTheFrontAndMakesItActive) {
    ScreenGuard guard;
    auto* one = new TForm(Application);
    auto* two = new TForm(Application);
    int shows = 0;
    int activations = 0;
    int deactivations = 0;
    one->OnShow = [&](TObject*) { ++shows; };
    one->OnActivate = [&](TObject*) { ++activations; };
    one->OnDeactivate = [&](TObject*) { ++deactivations; };
    // Made, not shown: at the back, in creation order; none active.
    const int n = Screen->FormCount();
    // Counted from the end of the list, so forms that other code has put on the screen do not
    // disturb the check.
    EXPECT_EQ(Screen->Forms(n - 2), one);
    EXPECT_EQ(Screen->Forms(n - 1), two);
    EXPECT_FALSE(one->Visible());

    one->Show();
    EXPECT_TRUE(one->Visible());
    EXPECT_EQ(Screen->Forms(0), one);
    EXPECT_EQ(Screen->ActiveForm(), one);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(activations, 1);

    // Bringing the second form forward takes the activation from the first, which gives its first
    // OnDeactivate. The order on screen is now two, one.
    two->Show();
    EXPECT_EQ(Screen->Forms(0), two);
    EXPECT_EQ(Screen->Forms(1), one);
    EXPECT_EQ(Screen->ActiveForm(), two);
    EXPECT_EQ(deactivations, 1);

    one->Show();  // already visible: to the front again, no second OnShow
    EXPECT_EQ(Screen->Forms(0), one);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(activations, 2);

    // The active form is chosen among the visible ones: two becomes active although one, now
    // hidden, keeps the front place in the list.
    one->Hide();
    EXPECT_FALSE(one->Visible());
    EXPECT_EQ(Screen->Forms(0), one) << "hiding does not move a form";
    EXPECT_EQ(Screen->ActiveForm(), two);
    EXPECT_EQ(deactivations, 2);
}

// One close action and what must follow from it. Visibility and window state are those right after
// Close; whether the form is freed is judged after messages have been processed.
struct CloseCase {
    TCloseAction action;
    bool visibleAfter;
    bool freedAfterMessages;
    Forms::TWindowState state;
};

class FormClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(FormClose, TheCloseActionDecides) {
    const CloseCase& c = GetParam();
    ScreenGuard guard;
    auto* form = new TForm(Application);
    form->Show();
    int closes = 0;
    // The action arrives set to caHide and is passed by reference, so a handler that leaves it
    // alone hides the form. Here the row's action is put in its place.
    form->OnClose = [&](TObject* sender, TCloseAction& action) {
        EXPECT_EQ(sender, form);
        EXPECT_EQ(action, TCloseAction::caHide) << "the default action";
        action = c.action;
        ++closes;
    };
    const int count = Screen->FormCount();
    form->Close();
    EXPECT_EQ(closes, 1);
    // Never freed inside Close.
    ASSERT_EQ(Screen->FormCount(), count);
    EXPECT_EQ(form->Visible(), c.visibleAfter);
    EXPECT_EQ(form->WindowState(), c.state);
    Application->ProcessMessages();
    // Compared both ways: a form that should go must be off the list, and one that should stay
    // must still be on it.
    EXPECT_EQ(Screen->IndexOfForm(form) < 0, c.freedAfterMessages);
    EXPECT_EQ(Screen->FormCount(), count - (c.freedAfterMessages ? 1 : 0));
}

// With caFree the form is still visible when Close returns, because the freeing waits for
// ProcessMessages. With caMinimize it also stays visible, and the window state changes instead.
INSTANTIATE_TEST_SUITE_P(
    Actions, FormClose,
    ::testing::Values(CloseCase{TCloseAction::caNone, true, false, Forms::TWindowState::wsNormal},
                      CloseCase{TCloseAction::caHide, false, false, Forms::TWindowState::wsNormal},
                      CloseCase{TCloseAction::caFree, true, true, Forms::TWindowState::wsNormal},
                      CloseCase{TCloseAction::caMinimize, true, false, Forms::TWindowState::wsMinimized}));

TEST(FormClose, CloseQueryMayRefuseAndThenOnCloseDoesNotRun) {
    ScreenGuard guard;
    auto* form = new TForm(Application);
    form->Show();
    int closes = 0;
    // The query comes before OnClose and gets its answer by reference. A refusal ends the closing
    // there, so neither a handler nor the close action has a say.
    form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form->Close();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(form->Visible());
}

TEST(FormRelease, ReleasedFormsGoInProcessMessagesOnceEvenWhenFreedMeanwhile) {
    ScreenGuard guard;
    auto* kept = new TForm(Application);
    auto* a = new TForm(Application);
    auto* b = new TForm(Application);
    int destroyed = 0;
    a->OnDestroy = [&](TObject*) { ++destroyed; };
    b->OnDestroy = [&](TObject*) { ++destroyed; };
    a->ReleaseForm();
    a->ReleaseForm();  // twice: still freed once
    // B is released and then deleted directly. Its pending release must be forgotten at that
    // moment, or ProcessMessages would free it again. The count goes from 0 to 1 for b, then to 2
    // for a.
    b->ReleaseForm();
    EXPECT_EQ(destroyed, 0);
    delete b;  // freed by someone else before the messages run
    EXPECT_EQ(destroyed, 1);
    Application->ProcessMessages();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(Screen->IndexOfForm(a), -1);
    // This form was not released and must be left alone while its neighbours go.
    EXPECT_GE(Screen->IndexOfForm(kept), 0);
    Application->ProcessMessages();  // nothing left to do
    EXPECT_EQ(destroyed, 2);
}

TEST(FormRelease, AFormFreedInProcessMessagesMayReleaseAnother) {
    ScreenGuard guard;
    auto* a = new TForm(Application);
    auto* b = new TForm(Application);
    // The second release arrives while the first is being carried out. A single call to
    // ProcessMessages must free both, so the list of released forms can grow while it is being
    // worked through.
    a->OnDestroy = [&](TObject*) { b->ReleaseForm(); };
    a->ReleaseForm();
    Application->ProcessMessages();
    EXPECT_EQ(Screen->IndexOfForm(a), -1);
    EXPECT_EQ(Screen->IndexOfForm(b), -1);
}

TEST(FormOwner, TheApplicationOwnsItsFormsAndAFreedFormLeavesTheScreen) {
    ScreenGuard guard;
    auto* form = new TForm(Application);
    EXPECT_EQ(form->Owner(), Application);
    EXPECT_EQ(Application->Components(form->ComponentIndex()), form);
    form->Show();
    // Deleted directly, without Close or ReleaseForm. The form has to take itself off the screen's
    // list and give up being the active form as part of its destruction.
    delete form;
    EXPECT_EQ(Screen->IndexOfForm(form), -1);
    EXPECT_NE(Screen->ActiveForm(), form);
}

TEST(FormOwner, AnApplicationFreesItsFormsWhenItGoes) {
    ScreenGuard guard;
    // An application object of its own, so that destroying it does not touch the shared one or
    // that one's forms.
    auto app = std::make_unique<Forms::TApplication>(nullptr);
    auto* one = new TForm(app.get());
    auto* two = new TForm(app.get());
    int destroyed = 0;
    for (TForm* f : {one, two}) f->OnDestroy = [&](TObject*) { ++destroyed; };
    one->Show();
    // Counted before the owner goes. The screen is shared between applications, so the list must
    // shrink by exactly these two.
    const int count = Screen->FormCount();
    app.reset();
    EXPECT_EQ(Screen->FormCount(), count - 2);
    EXPECT_EQ(destroyed, 2) << "OnDestroy runs for forms freed with their owner too";
}

// ---------------------------------------------------------------------------
// A form class built from its form resource
// ---------------------------------------------------------------------------

namespace Ctltest {

class TOrderForm : public Forms::TForm {
    CCL_CLASS(TOrderForm, Forms::TForm)
public:
    // The fields below have their initial values before this body runs. That matters because
    // reading the resource can already call FormCreate, which counts in Created.
    explicit TOrderForm(TComponent* owner) : TForm(owner) { ReadFormResource(); }
    void OkClick(TObject* sender) { Clicks.push_back(sender); }
    void FormCreate(TObject*) { ++Created; }
    // Changes the key in place, so the control types the capital. The cast to unsigned char keeps
    // a character above 127 from reaching toupper as a negative number, for which its result is
    // undefined.
    void NameKeyPress(TObject*, char& key) { key = static_cast<char>(std::toupper(static_cast<unsigned char>(key))); }
    std::vector<TObject*> Clicks;
    int Created = 0;
};

// Derived from a form class with a resource, without one of its own.
class TOrderForm2 : public TOrderForm {
    CCL_CLASS(TOrderForm2, TOrderForm)
public:
    // The base constructor has already read the ancestor's resource when this second call runs. It
    // has to see that the class has nothing of its own to add and leave the form as it is.
    explicit TOrderForm2(TComponent* owner) : TOrderForm(owner) { ReadFormResource(); }
};

// No resource of its own.
class TBareForm : public Forms::TForm {
    CCL_CLASS(TBareForm, Forms::TForm)
public:
    // Neither this class nor its ancestors have a form resource in the tests, so the read raises
    // from within the constructor.
    explicit TBareForm(TComponent* owner) : TForm(owner) { ReadFormResource(); }
};

// The names by which a form resource refers to its handlers. A line such as OnClick = OkClick is
// resolved here, and a name that is not published makes the reading fail.
CCL_PUBLISHED(TOrderForm) {
    Method<&TOrderForm::OkClick>("OkClick");
    Method<&TOrderForm::FormCreate>("FormCreate");
    Method<&TOrderForm::NameKeyPress>("NameKeyPress");
}

}  // namespace Ctltest

namespace {

// In the order the writer writes it.
const char* const kOrderForm =
    "object OrderForm: TOrderForm\r\n"
    "  Left = 10\r\n"
    "  Top = 20\r\n"
    "  Width = 300\r\n"
    "  Height = 200\r\n"
    "  Color = clBtnFace\r\n"
    "  Font.Charset = RUSSIAN_CHARSET\r\n"
    "  Font.Color = clWindowText\r\n"
    "  Font.Height = -11\r\n"
    "  Font.Name = 'Tahoma'\r\n"
    "  Font.Style = [fsBold]\r\n"
    "  ActiveControl = NameBox\r\n"
    "  Caption = 'Order'\r\n"
    "  Menu = MainMenu1\r\n"
    "  OldCreateOrder = False\r\n"
    "  Position = poScreenCenter\r\n"
    "  OnCreate = FormCreate\r\n"
    "  PixelsPerInch = 120\r\n"
    "  TextHeight = 16\r\n"
    "  object MainMenu1: TMainMenu\r\n"
    "    Left = 200\r\n"
    "    Top = 8\r\n"
    "    object File1: TMenuItem\r\n"
    "      Caption = '&File'\r\n"
    "      object Send1: TMenuItem\r\n"
    "        Action = actSend\r\n"
    "      end\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object Actions: TActionList\r\n"
    "    Left = 232\r\n"
    "    Top = 8\r\n"
    "    object actSend: TAction\r\n"
    "      Caption = 'Send'\r\n"
    "      ShortCut = 16467\r\n"
    "      OnExecute = OkClick\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object NameBox: TProbe\r\n"
    "    Left = 8\r\n"
    "    Top = 8\r\n"
    "    Width = 120\r\n"
    "    Height = 21\r\n"
    "    TabOrder = 0\r\n"
    "    OnKeyPress = NameKeyPress\r\n"
    "  end\r\n"
    "  object OkButton: TImageButton\r\n"
    "    Left = 8\r\n"
    "    Top = 40\r\n"
    "    Width = 75\r\n"
    "    Height = 25\r\n"
    "    Cursor = crHandPoint\r\n"
    "    Hint = 'Send'\r\n"
    "    OnClick = OkClick\r\n"
    "  end\r\n"
    "end\r\n";

// Sets up what the form's constructor needs: the classes of its children and the resource itself.
// It must be created before the form and stay alive while forms are built.
struct OrderFormResources {
    ClassScope classes{Ctltest::TProbe::StaticClass(), Ctltest::TImageButton::StaticClass(),
                       Menus::TMainMenu::StaticClass(), Menus::TMenuItem::StaticClass(),
                       Actnlist::TActionList::StaticClass(), Actnlist::TAction::StaticClass()};
    ExeResources res;
    explicit OrderFormResources(const std::string& text) {
        // The resource goes under the class name in capitals, the same form in which the error for
        // a missing one names TBAREFORM.
        res.Add("TORDERFORM", text);
        res.Attach();
    }
};

}  // namespace

TEST(FormResource, TheConstructorBuildsTheFormWithItsChildrenAndBindsItsEvents) {
    ScreenGuard guard;
    OrderFormResources module(kOrderForm);
    auto* form = new Ctltest::TOrderForm(Application);
    EXPECT_EQ(form->Name(), "OrderForm");
    EXPECT_EQ(form->Caption(), "Order");
    EXPECT_EQ(form->Width(), 300);
    EXPECT_EQ(form->PixelsPerInch(), 120);
    EXPECT_EQ(form->TextHeight(), 16);
    EXPECT_EQ(form->Position(), Forms::TPosition::poScreenCenter);
    EXPECT_EQ(form->Font()->Name(), "Tahoma");
    EXPECT_EQ(form->Font()->Charset(), Graphics::RUSSIAN_CHARSET);
    EXPECT_TRUE(form->Font()->Style().Contains(Graphics::TFontStyle::fsBold));
    EXPECT_EQ(form->Created, 1) << "OnCreate runs once the form is read";
    // The menu and the action list are children in the text as well, but they are not controls, so
    // just the edit box and the button count here.
    ASSERT_EQ(form->ControlCount(), 2);
    auto* name = System::As<Ctltest::TProbe>(form->FindComponent("NameBox"));
    auto* ok = System::As<Ctltest::TImageButton>(form->FindComponent("OkButton"));
    EXPECT_EQ(name->Parent(), form);
    EXPECT_EQ(name->TabOrder(), 0);
    EXPECT_EQ(ok->Cursor(), Controls::crHandPoint);
    // The text names NameBox before the object itself is read, so the reference must wait until
    // the children exist.
    EXPECT_EQ(form->ActiveControl(), name);
    ASSERT_NE(form->Menu(), nullptr);
    auto* send = form->Menu()->Items()->Items(0)->Items(0);
    EXPECT_EQ(send->Name(), "Send1");
    // Send1 has no caption line of its own in the text. It shows the one of actSend, which is read
    // after the menu and so must be linked up later.
    EXPECT_EQ(send->Caption(), "Send") << "from its action";
    EXPECT_EQ(send->Action(), form->FindComponent("actSend"));

    // Driven as a person would: the events reach the form's methods.
    form->Show();
    // Showing the form gives the focus to the control that the resource named as active.
    EXPECT_TRUE(name->Focused());
    char k = 'q';
    name->KeyPress(k);
    EXPECT_EQ(name->Typed, "Q");
    ok->Click();
    // The 16467 in the text is 83, the code of 'S', plus a modifier of 16384, and it is set on the
    // action, not on the menu item. Finding the shortcut also runs the action, so the list below
    // has a second entry, with the action and not the menu item as sender.
    EXPECT_TRUE(form->Menu()->IsShortCut(Menus::ShortCut('S', false, true, false)));
    // The menu entry runs its action, whose handler is the form's OkClick.
    EXPECT_EQ(form->Clicks, (std::vector<TObject*>{ok, form->FindComponent("actSend")}));
    form->SetText("Editing Order");
    EXPECT_EQ(form->Caption(), "Editing Order");
}

TEST(FormResource, TheFormWritesBackWhatItWasBuiltFrom) {
    ScreenGuard guard;
    OrderFormResources module(kOrderForm);
    auto* form = new Ctltest::TOrderForm(Application);
    Classes::TMemoryStream bin;
    bin.WriteComponent(form);
    bin.SetPosition(0);
    Classes::TMemoryStream text;
    Classes::ObjectBinaryToText(&bin, &text);
    // Exact equality also shows what building the form must leave alone: Left and Top are still 10
    // and 20 despite poScreenCenter, and the 120 pixels per inch have not caused any rescaling.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Memory()), static_cast<std::size_t>(text.Size())),
              kOrderForm);
}

TEST(FormResource, AFormTheResourceCallsVisibleIsShownAfterOnCreate) {
    ScreenGuard guard;
    std::string text(kOrderForm);
    // Inserted just ahead of the OnCreate line, at the form's own level of indentation, so it is
    // the form that becomes visible and not one of its children.
    text.insert(text.find("  OnCreate = FormCreate"), "  Visible = True\r\n");
    OrderFormResources module(text);
    auto* form = new Ctltest::TOrderForm(Application);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(Screen->Forms(0), form);
    EXPECT_EQ(Screen->ActiveForm(), form);
    // The form becomes visible during its construction, before the test makes any call. By then
    // the children must exist and the active control be resolved, or there would be nothing to
    // focus.
    EXPECT_TRUE(System::As<TWinControl>(form->FindComponent("NameBox"))->Focused());
}

TEST(FormResource, ADescendantWithoutAResourceOfItsOwnIsBuiltFromItsAncestorsOnce) {
    ScreenGuard guard;
    OrderFormResources module(kOrderForm);
    auto* form = new Ctltest::TOrderForm2(Application);
    EXPECT_EQ(form->ControlCount(), 2) << "the ancestor's resource is not read a second time";
    EXPECT_EQ(form->Created, 1);
    EXPECT_EQ(form->Caption(), "Order");
}

TEST(FormResource, TwoFormsOfOneClassGetDistinctNames) {
    ScreenGuard guard;
    OrderFormResources module(kOrderForm);
    auto* one = new Ctltest::TOrderForm(Application);
    auto* two = new Ctltest::TOrderForm(Application);
    EXPECT_EQ(one->Name(), "OrderForm");
    // Both forms have the same owner, and component names must be unique there. The second form
    // keeps the name from the resource with a number added instead of failing.
    EXPECT_EQ(two->Name(), "OrderForm_1");
    EXPECT_EQ(two->ControlCount(), 2);
}

TEST(FormResource, AMissingResourceRaisesEResNotFoundNamingItAndLeavesNoForm) {
    ScreenGuard guard;
    const int forms = Screen->FormCount();
    // Taken before the attempt, because a form enters the screen's list and its owner's list early
    // in its construction. Both entries must be gone again after the exception.
    const int owned = Application->ComponentCount();
    try {
        // When the constructor throws, C++ destroys the base part already built and frees the
        // memory. The form is taken off both lists that way, as the test holds no pointer to
        // delete.
        new Ctltest::TBareForm(Application);
        FAIL() << "no exception";
    } catch (const Classes::EResNotFound& e) {
        EXPECT_STREQ(e.what(), "Resource TBAREFORM not found");
    }
    EXPECT_EQ(Screen->FormCount(), forms);
    EXPECT_EQ(Application->ComponentCount(), owned);
}

TEST(FormResource, BadInputRaisesAndLeavesNothingHalfBuilt) {
    struct Bad {
        const char* what;
        std::string text;
    };
    const std::string form(kOrderForm);
    // The lengths given to replace cover the old words exactly, for example 24 for the four blanks
    // and "Cursor = crHandPoint", so the rest of the text stays intact. The last case stops before
    // the first child and lacks the closing end.
    const std::vector<Bad> cases = {
        {"unknown property", std::string(form).replace(form.find("    Cursor = crHandPoint"), 24, "    Nope = 1")},
        {"unknown class", std::string(form).replace(form.find("TImageButton"), 12, "TNoSuchClass")},
        {"unknown method", std::string(form).replace(form.find("OnClick = OkClick"), 17, "OnClick = Missing")},
        {"truncated", form.substr(0, form.find("  object MainMenu1"))},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenGuard guard;
        OrderFormResources module(c.text);
        const int forms = Screen->FormCount();
        const int owned = Application->ComponentCount();
        // The failures come from different stages and differ in type, so any exception will do.
        // What counts is the state afterwards: the same number of forms and components, and no
        // global component under the name of the failed form.
        EXPECT_ANY_THROW(new Ctltest::TOrderForm(Application));
        EXPECT_EQ(Screen->FormCount(), forms);
        EXPECT_EQ(Application->ComponentCount(), owned);
        EXPECT_EQ(Classes::FindGlobalComponent("OrderForm"), nullptr);
    }
}

// ---------------------------------------------------------------------------
// A form that frees itself inside a notification (run under ASan)
// ---------------------------------------------------------------------------

namespace Ctltest {

// Watches a menu of another form and frees itself at once when the menu goes.
class TWatcherForm : public Forms::TForm {
    CCL_CLASS(TWatcherForm, Forms::TForm)
public:
    explicit TWatcherForm(TComponent* owner) : TForm(owner) {}
    Menus::TMenu* Watched = nullptr;
    Menus::TMenuItem* WatchedItem = nullptr;
    // Points to a counter in the test, since the form itself is gone when the count is read.
    int* Freed = nullptr;
    ~TWatcherForm() override {
        if (Freed) ++*Freed;
    }

protected:
    void Notification(TComponent* c, Classes::TOperation op) override {
        // The base class must have its turn first, because after the delete below neither the form
        // nor its members may be touched. For the same reason the delete is the last thing done
        // here.
        TForm::Notification(c, op);
        // The test for a null c matters while a watched pointer is still unset: without it, null
        // would match null and the form would free itself for nothing.
        if (op == Classes::TOperation::opRemove && c && (c == Watched || c == WatchedItem)) delete this;
    }
};

}  // namespace Ctltest

TEST(FormSelfFree, AFormFreesItselfWhileTheMenuItWatchesIsDestroyed) {
    ScreenGuard guard;
    auto* designed = new TForm(Application);
    auto* menu = new Menus::TPopupMenu(designed);
    auto* item = new Menus::TMenuItem(designed);
    menu->Items()->Add(item);
    int freed = 0;
    std::vector<Ctltest::TWatcherForm*> watchers;
    for (int i = 0; i < 3; ++i) {
        auto* w = new Ctltest::TWatcherForm(Application);
        w->Watched = menu;
        w->Freed = &freed;
        auto* child = new TProbe(w);
        child->SetParent(w);
        // The watchers do not own the menu and are not owned by its form. This registration is
        // what brings them the notice when the menu goes.
        menu->FreeNotification(w);
        w->Show();
        watchers.push_back(w);
    }
    // This form now has two ends waiting for it, the release and the notice from the menu. The
    // notice comes first, so the pending release must be dropped with the form.
    watchers[1]->ReleaseForm();  // one of them released and not yet freed
    const int forms = Screen->FormCount();

    // Each watcher deletes itself while the menu is still going through those it has to tell. The
    // menu must cope with that list shrinking under it.
    delete menu;
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(Screen->FormCount(), forms - 3);
    for (auto* w : watchers) EXPECT_EQ(Screen->IndexOfForm(w), -1);
    EXPECT_EQ(Screen->ActiveForm(), nullptr) << "the designed form was never shown";
    Application->ProcessMessages();  // the released one is not freed twice
    EXPECT_EQ(freed, 3);
}

TEST(FormSelfFree, AWindowWatchingAMenuAndItsRootItemGoesOnceWhicheverGoesFirst) {
    // As a menu designer watches the menu it edits and the menu's root item: freeing the
    // menu, or the form that owns it, frees the window once, inside the first notice.
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant == 0 ? "the menu is freed" : "the menu's form is freed");
        ScreenGuard guard;
        auto* designed = new TForm(Application);
        auto* menu = new Menus::TMainMenu(designed);
        menu->Items()->Add(new Menus::TMenuItem(designed));
        int freed = 0;
        auto* w = new Ctltest::TWatcherForm(Application);
        w->Watched = menu;
        w->WatchedItem = menu->Items();
        w->Freed = &freed;
        // Registered with both objects, which are about to go together. The first notice deletes
        // the window, and that must also cancel the second registration, or the later notice would
        // reach a freed form.
        menu->FreeNotification(w);
        menu->Items()->FreeNotification(w);
        w->Show();
        if (variant == 0)
            delete menu;
        else
            delete designed;
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(Screen->IndexOfForm(w), -1);
        // Checked in the first variant alone, because in the second the designed form has itself
        // been deleted.
        if (variant == 0) {
            EXPECT_EQ(designed->ComponentCount(), 0) << "the menu took its item with it";
        }
    }
}

TEST(FormSelfFree, FormsFreeingThemselvesWhileTheirOwnerGoes) {
    ScreenGuard guard;
    auto app = std::make_unique<Forms::TApplication>(nullptr);
    auto* designed = new TForm(app.get());
    auto* menu = new Menus::TMainMenu(designed);
    int freed = 0;
    for (int i = 0; i < 3; ++i) {
        // The watchers and the form with the menu share one owner. A watcher may therefore be
        // freed by the application directly, or free itself on the menu's notice while the
        // application is still freeing its components.
        auto* w = new Ctltest::TWatcherForm(app.get());
        w->Watched = menu;
        w->Freed = &freed;
        menu->FreeNotification(w);
    }
    const int forms = Screen->FormCount();
    app.reset();  // frees the watchers and the designed form in some order
    EXPECT_EQ(freed, 3);
    // Three watchers and the designed form make four. A watcher freed along both ways would push
    // the count above three or touch freed memory.
    EXPECT_EQ(Screen->FormCount(), forms - 4);
}


TEST(FormTabOrder, SettingATabOrderMovesTheControlAndNumbersItsSiblings) {
    ShownForm f;
    auto* c = new TProbe(f.form);
    c->SetName("C");
    c->SetParent(f.form);
    // A position past the end is cut to the last one. From A, B, C the moves give B, C, A, then C,
    // A, B, then A, B, C again, so the numbers are 0, 1, 2.
    for (TProbe* p : {f.a, f.b, c}) p->SetTabOrder(99);  // each to the end in turn
    EXPECT_EQ((std::vector<int>{f.a->TabOrder(), f.b->TabOrder(), c->TabOrder()}), (std::vector<int>{0, 1, 2}));
    // Moving C to the front pushes the others back by one: A becomes 1 and B becomes 2.
    c->SetTabOrder(0);
    EXPECT_EQ((std::vector<int>{f.a->TabOrder(), f.b->TabOrder(), c->TabOrder()}), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(f.form->TabList(), (std::vector<TWinControl*>{c, f.a, f.b}));
}

TEST(FormTabOrder, SelectNextGoesRoundTheTabStopsThatCanTakeTheFocus) {
    ShownForm f;
    auto* panel = new TProbe(f.form);
    auto* inner = new TProbe(f.form);
    panel->SetParent(f.form);
    inner->SetParent(panel);
    inner->SetName("Inner");
    f.log.Watch(inner, "Inner");
    f.a->SetTabOrder(0);
    panel->SetTabOrder(1);
    f.b->SetTabOrder(2);
    for (TProbe* p : {f.a, f.b, inner}) p->SetTabStop(true);  // the panel itself is no stop
    // With no control to start from, the search begins at the first tab stop, which is A. The
    // later calls go on to the control inside the panel, which counts at the panel's place, and
    // then to B.
    f.form->SelectNext(nullptr);
    f.form->SelectNext(f.form->ActiveControl());
    f.form->SelectNext(f.form->ActiveControl());
    f.form->SelectNext(f.form->ActiveControl());  // round to the first
    EXPECT_EQ(f.form->ActiveControl(), f.a);
    f.b->SetEnabled(false);
    // Backwards from A the search wraps to the end and meets B. As B is disabled, it goes on to
    // the control inside the panel.
    f.form->SelectNext(f.a, false);  // backwards past the disabled one
    EXPECT_EQ(f.form->ActiveControl(), inner);
    EXPECT_EQ(f.log.events, (std::vector<std::string>{"enter A", "exit A", "enter Inner", "exit Inner", "enter B",
                                                      "exit B", "enter A", "exit A", "enter Inner"}));
}

// The form-level properties of the corpus forms that these classes publish, read into a form
// of the file's class and written back.
TEST(FormCorpus, TheFormsOwnPropertiesReadAndWriteBack) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(VOSTEL_CORPUS_DIR) / "text";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no text forms at " << dir;
    const std::set<std::string> published = {
        "Left", "Top", "Width", "Height", "ActiveControl", "BorderIcons", "BorderStyle", "Caption",
        "ClientHeight", "ClientWidth", "Color", "Font.Charset", "Font.Color", "Font.Height", "Font.Name",
        "Font.Style", "FormStyle", "KeyPreview", "OldCreateOrder", "ParentFont", "Position", "ShowHint",
        "Visible", "WindowState", "PixelsPerInch", "TextHeight"};
    int forms = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".dfm") continue;
        SCOPED_TRACE(e.path().filename().string());
        std::istringstream in(Classes::ReadFileBytes(e.path().string()));
        std::string line;
        std::getline(in, line);
        // The three bytes of a UTF-8 byte order mark would hide the leading word "object", and the
        // file would be passed over.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(": ");
        if (line.rfind("object ", 0) != 0 || colon == std::string::npos) continue;  // inherited forms
        // The class name follows the colon and blank: "object Form1: TForm1" gives TForm1.
        const std::string cls = line.substr(colon + 2);
        // Only the form's own one-line properties (two blanks in), up to its first child.
        std::string text = line + "\r\n";
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("  object ", 0) == 0 || line.rfind("  inherited ", 0) == 0 ||
                line.rfind("  inline ", 0) == 0 || line == "end")
                break;
            const auto eq = line.find(" = ");
            // A third blank marks a line belonging to a nested or continued value, which must not
            // be taken for a property of the form.
            if (line.rfind("  ", 0) != 0 || line[2] == ' ' || eq == std::string::npos) continue;
            // In "  Left = 10" the " = " is found at 6, so the name is the four characters from 2
            // and the value starts at 9.
            const std::string name = line.substr(2, eq - 2);
            const std::string value = line.substr(eq + 3);
            // ActiveControl is left out because it names a child, and the children are cut off
            // here. A value that is empty, ends in a plus or is an opening bracket goes on over
            // further lines, and its first line alone would not be valid text.
            if (!published.count(name) || name == "ActiveControl" || value.empty() || value.back() == '+' ||
                value == "(" || value == "{")
                continue;
            text += line + "\r\n";
        }
        text += "end\r\n";
        // The file's form class does not exist in the program, so one of that name is made as a
        // descendant of TForm. The reader can then create the form under its own class name.
        TClass formClass = System::TMetaClass::CreateRuntimeClass(cls, TForm::StaticClass());
        ClassScope classes{formClass};
        {
            // The block makes sure that both forms are destroyed before their class is released
            // after it.
            ScreenGuard guard;
            Classes::TMemoryStream src;
            src.Write(text.data(), static_cast<std::int64_t>(text.size()));
            src.SetPosition(0);
            Classes::TMemoryStream bin;
            Classes::ObjectTextToBinary(&src, &bin);
            bin.SetPosition(0);
            std::unique_ptr<TComponent> form;
            ASSERT_NO_THROW(form.reset(bin.ReadComponent(nullptr))) << text;
            Classes::TMemoryStream out;
            out.WriteComponent(form.get());
            out.SetPosition(0);
            // Read from the written bytes into a second form. Comparing two forms instead of two
            // texts leaves room for the writer to add properties that the file did not mention.
            std::unique_ptr<TComponent> again(out.ReadComponent(nullptr));
            auto* f1 = System::As<TForm>(form.get());
            auto* f2 = System::As<TForm>(again.get());
            EXPECT_EQ(f2->Caption(), f1->Caption());
            EXPECT_EQ(f2->Color(), f1->Color());
            EXPECT_TRUE(f2->Font()->SameFont(*f1->Font()));
            EXPECT_EQ(f2->Position(), f1->Position());
            EXPECT_EQ(f2->PixelsPerInch(), f1->PixelsPerInch());
            EXPECT_EQ(f2->Width(), f1->Width());
            EXPECT_EQ(f2->BorderIcons(), f1->BorderIcons());
            ++forms;
        }
        System::TMetaClass::ReleaseRuntimeClass(formClass);
    }
    // Files are skipped for several reasons above, so this lower limit keeps the test from passing
    // with hardly a form checked.
    EXPECT_GE(forms, 20);
}
