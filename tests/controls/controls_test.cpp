// Controls: bounds, text, visibility, fonts handed down by the parent, references that go
// away, and the published properties read and written.
#include <memory>

#include "ControlsFixtures.h"

using namespace Ctltest;
using Controls::TControl;
using Controls::TWinControl;

TEST(ControlBounds, SetBoundsMovesAndResizesAndOnResizeFiresOnlyForASizeChange) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* c = new TProbe(owner.get());
    int resizes = 0;
    c->OnResize = [&](TObject* sender) {
        EXPECT_EQ(sender, c);
        ++resizes;
    };
    // Width and height both change here but OnResize runs once for the call. The two single
    // setters below then add one each, which makes three.
    c->SetBounds(1, 2, 30, 40);
    EXPECT_EQ((std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()}), (std::vector<int>{1, 2, 30, 40}));
    EXPECT_EQ(resizes, 1);
    c->SetLeft(5);
    c->SetTop(6);
    EXPECT_EQ(resizes, 1) << "moving is no resize";
    c->SetWidth(31);
    c->SetHeight(41);
    EXPECT_EQ(resizes, 3);
    c->SetAlign(Controls::TAlign::alClient);
    EXPECT_EQ(c->Align(), Controls::TAlign::alClient);
}

TEST(ControlText, CaptionAndTextAreOneString) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* c = new TProbe(owner.get());
    c->SetCaption("one");
    EXPECT_EQ(c->Text(), "one");
    c->SetText("two");
    EXPECT_EQ(c->Caption(), "two");
    EXPECT_EQ(c->GetText(), "two");
}

TEST(ControlFont, ChildrenTakeTheParentsFontUntilTheyHaveTheirOwn) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* panel = new TProbe(owner.get());
    auto* inner = new TProbe(owner.get());
    auto* own = new TProbe(owner.get());
    // Editing the font object is enough to detach the control: the font reports its change and
    // ParentFont turns false without being set.
    panel->Font()->SetName("Arial");
    EXPECT_FALSE(panel->ParentFont()) << "a font set on the control is its own";
    inner->SetParent(panel);
    own->SetParent(panel);
    EXPECT_EQ(inner->Font()->Name(), "Arial");
    EXPECT_TRUE(inner->ParentFont());
    own->Font()->SetHeight(-20);
    EXPECT_FALSE(own->ParentFont());

    panel->Font()->SetStyle(Graphics::TFontStyles{Graphics::TFontStyle::fsItalic});
    EXPECT_TRUE(inner->Font()->Style().Contains(Graphics::TFontStyle::fsItalic));
    EXPECT_FALSE(own->Font()->Style().Contains(Graphics::TFontStyle::fsItalic));
    EXPECT_EQ(own->Font()->Height(), -20);

    // Turning ParentFont back on drops the font the control had, height -20 included, and takes
    // the panel's italic Arial as a whole.
    own->SetParentFont(true);  // back to the parent's
    EXPECT_TRUE(own->Font()->SameFont(*panel->Font()));
    // The answer follows ParentFont: a font taken from the parent is not stored, while one that
    // the control set itself is.
    EXPECT_FALSE(TControl::IsFontStored(inner));
    EXPECT_TRUE(TControl::IsFontStored(panel));
}

// Controls whose font nobody has asked for yet: what each shows after it moves, leaves its
// parent, turns ParentFont off or is inserted directly must be what a copy kept in step
// with every change would show.
TEST(ControlFont, ControlsNotYetAskedForTheirFontShowWhatACopyWouldShow) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* top = new TProbe(owner.get());
    top->Font()->SetName("Arial");
    auto* middle = new TProbe(owner.get());
    auto* leaf = new TProbe(owner.get());
    middle->SetParent(top);
    leaf->SetParent(middle);
    // The order of the questions matters. Leaf is asked first, while middle has not been asked for
    // its font, so the name has to be found further up, at top. Asking middle earlier would test a
    // different path.
    EXPECT_EQ(leaf->Font()->Name(), "Arial") << "through a parent without a font object";
    top->Font()->SetName("Tahoma");
    EXPECT_EQ(leaf->Font()->Name(), "Tahoma") << "a copy below a parent without one takes the change";
    EXPECT_EQ(middle->Font()->Name(), "Tahoma");
    EXPECT_TRUE(middle->ParentFont());
    EXPECT_TRUE(leaf->ParentFont());

    // One way of treating a child of top. The actions capture nothing, so they convert to plain
    // function pointers and get the controls as arguments.
    struct Row {
        const char* what;
        void (*act)(TProbe* top, TProbe* c);
        const char* kept;  // the name it shows once top's font changes to Verdana
        bool parentFont;
    };
    const Row rows[] = {
        {"leaves its parent", [](TProbe*, TProbe* c) { c->SetParent(nullptr); }, "Tahoma", true},
        {"removed by its parent", [](TProbe* t, TProbe* c) { t->RemoveControl(c); }, "Tahoma", true},
        {"turns ParentFont off", [](TProbe*, TProbe* c) { c->SetParentFont(false); }, "Tahoma", false},
        {"stays", [](TProbe*, TProbe*) {}, "Verdana", true},
    };
    for (const Row& r : rows) {
        // The row before left top at Verdana. Going back to Tahoma first gives the new child a
        // name that can be told from the later change.
        top->Font()->SetName("Tahoma");
        auto* c = new TProbe(owner.get());
        c->SetParent(top);
        // Nothing has asked c for its font yet. A child that leaves here must settle on Tahoma at
        // this moment, because top turns to Verdana before the first question. Leaving the parent
        // does not clear ParentFont; only the third row does.
        r.act(top, c);
        top->Font()->SetName("Verdana");
        EXPECT_EQ(c->Font()->Name(), r.kept) << r.what;
        EXPECT_EQ(c->ParentFont(), r.parentFont) << r.what;
    }

    // Inserted directly, a control keeps the font it had; SetParent hands the parent's down.
    auto* alone = new TProbe(owner.get());
    // Top shows Verdana by now, so the default name checked next proves that a direct insert hands
    // nothing down.
    top->InsertControl(alone);
    EXPECT_EQ(alone->Font()->Name(), "MS Sans Serif");
    auto* moved = new TProbe(owner.get());
    moved->SetParent(middle);
    // Under middle this control would show Verdana. Its move takes the font of alone, which is
    // still the default, so SetParent hands down what the new parent shows and not what top shows.
    moved->SetParent(alone);
    EXPECT_EQ(moved->Font()->Name(), "MS Sans Serif");
    auto* box = new TProbe(owner.get());
    auto* sub = new TProbe(owner.get());
    box->SetParent(top);
    sub->SetParent(box);
    // Sub already sits in box, so this would close a circle of parents. The refusal comes after
    // box has left top, which is why box ends with no parent and misses top's later change to
    // Arial. Sub still follows box and shows Verdana too.
    EXPECT_THROW(box->SetParent(sub), Sysutils::EInvalidOperation);
    EXPECT_EQ(box->Parent(), nullptr) << "a parent refused after leaving the old one";
    top->Font()->SetName("Arial");
    EXPECT_EQ(box->Font()->Name(), "Verdana") << "and it keeps the font it showed";
    EXPECT_EQ(sub->Font()->Name(), "Verdana");
}

TEST(ControlFont, SizeAndHeightAgreeAtNinetySixPixelsPerInch) {
    Graphics::TFont f;
    int changes = 0;
    f.OnChange = [&](TObject*) { ++changes; };
    struct Row {
        int size;
        int height;
    };
    // The height is the size times 96 / 72, rounded and negated: 8 gives 10.67 and so -11, 10
    // gives 13.33 and so -13. Going back, 11 * 72 / 96 is 8.25, which rounds to the 8 it came
    // from.
    for (Row r : {Row{8, -11}, Row{10, -13}, Row{12, -16}, Row{9, -12}}) {
        f.SetSize(r.size);
        EXPECT_EQ(f.Height(), r.height) << r.size;
        EXPECT_EQ(f.Size(), r.size);
    }
    const int before = changes;
    f.SetName("");  // an empty name is no font
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    // Setting the height it already has must not count as a change, nor must the empty name above.
    // OnChange handlers may do work, so setters that change nothing stay quiet.
    f.SetHeight(f.Height());
    EXPECT_EQ(changes, before);
    Graphics::TFont g;
    g.Assign(&f);
    EXPECT_TRUE(g.SameFont(f));
    EXPECT_THROW(g.Assign(nullptr), Sysutils::EConvertError);
}

TEST(ControlReferences, AFreedActionOrPopupMenuIsForgotten) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* c = new TProbe(owner.get());
    auto* menu = new Menus::TPopupMenu(owner.get());
    auto* action = new Actnlist::TAction(owner.get());
    c->SetPopupMenu(menu);
    c->SetAction(action);
    // Menu and action are freed while the control and their owner live on. The control has to drop
    // its pointers when told of the removal; otherwise the Click at the end would go through a
    // freed action.
    delete menu;
    delete action;
    EXPECT_EQ(c->PopupMenu(), nullptr);
    EXPECT_EQ(c->Action(), nullptr);
    c->Click();
}

TEST(ControlStreaming, PublishedPropertiesReadAndWriteBack) {
    // The text names its classes as words, so TForm, TPopupMenu and TProbe must be known to the
    // reader before it can create the objects.
    ClassScope classes{TProbe::StaticClass(), Menus::TPopupMenu::StaticClass(), Forms::TForm::StaticClass()};
    ScreenGuard guard;
    // Properties stand in the order in which the writer puts them, because the end of the test
    // compares the whole text exactly. Box has no font lines, as its font comes from the form, and
    // its TabOrder of 2 must survive although it is the form's sole control.
    const std::string text =
        "object Root: TForm\r\n"
        "  Left = 0\r\n"
        "  Top = 0\r\n"
        "  Width = 200\r\n"
        "  Height = 100\r\n"
        "  Color = clBtnFace\r\n"
        "  Font.Charset = DEFAULT_CHARSET\r\n"
        "  Font.Color = clWindowText\r\n"
        "  Font.Height = -13\r\n"
        "  Font.Name = 'Verdana'\r\n"
        "  Font.Style = []\r\n"
        "  OldCreateOrder = False\r\n"
        "  PixelsPerInch = 96\r\n"
        "  TextHeight = 13\r\n"
        "  object Menu1: TPopupMenu\r\n"
        "    AutoPopup = False\r\n"
        "  end\r\n"
        "  object Box: TProbe\r\n"
        "    Left = 8\r\n"
        "    Top = 8\r\n"
        "    Width = 100\r\n"
        "    Height = 20\r\n"
        "    Align = alTop\r\n"
        "    Color = clInfoBk\r\n"
        "    Cursor = crHandPoint\r\n"
        "    Enabled = False\r\n"
        "    Hint = 'Type here'\r\n"
        "    PopupMenu = Menu1\r\n"
        "    ShowHint = True\r\n"
        "    Visible = False\r\n"
        "    TabOrder = 2\r\n"
        "    TabStop = True\r\n"
        "  end\r\n"
        "end\r\n";
    Classes::TMemoryStream in;
    in.Write(text.data(), static_cast<std::int64_t>(text.size()));
    in.SetPosition(0);
    Classes::TMemoryStream bin;
    // The path is text to binary to objects, and at the end back from objects to binary to text.
    // Each stream is rewound before the next step reads it.
    Classes::ObjectTextToBinary(&in, &bin);
    bin.SetPosition(0);
    // The smart pointer owns the root, and the root owns Menu1 and Box, so box below is a borrowed
    // pointer.
    std::unique_ptr<TComponent> root(bin.ReadComponent(nullptr));
    auto* box = System::As<TProbe>(root->FindComponent("Box"));
    EXPECT_EQ(box->Parent(), root.get());
    EXPECT_EQ(box->Color(), Graphics::clInfoBk);
    EXPECT_EQ(box->Font()->Name(), "Verdana") << "taken from the parent";
    EXPECT_TRUE(box->ParentFont());
    EXPECT_FALSE(box->Enabled());
    EXPECT_FALSE(box->Visible());
    EXPECT_EQ(box->PopupMenu(), root->FindComponent("Menu1"));
    EXPECT_EQ(box->TabOrder(), 2);

    Classes::TMemoryStream out;
    out.WriteComponent(root.get());
    out.SetPosition(0);
    Classes::TMemoryStream back;
    Classes::ObjectBinaryToText(&out, &back);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Memory()), static_cast<std::size_t>(back.Size())), text);
}

// Each row gives a line the reader must refuse and the property its message must name. For a part
// of the font that is the dotted path, Font.Charset.
TEST(ControlStreaming, AWrongValueIsAReadErrorNamingTheProperty) {
    ClassScope classes{TProbe::StaticClass()};
    struct Row {
        const char* line;
        const char* message;
    };
    const Row rows[] = {
        {"Cursor = crNope", "Cursor"},
        {"Align = alSideways", "Align"},
        {"Font.Charset = NOPE_CHARSET", "Font.Charset"},
        {"Left = 'x'", "Left"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        const std::string text = std::string("object Root: TProbe\r\n  ") + r.line + "\r\nend\r\n";
        Classes::TMemoryStream in;
        in.Write(text.data(), static_cast<std::int64_t>(text.size()));
        in.SetPosition(0);
        Classes::TMemoryStream bin;
        // This stands outside the try block: the words are well formed as text, so the conversion
        // has to accept them and the error must come from reading the component.
        Classes::ObjectTextToBinary(&in, &bin);
        bin.SetPosition(0);
        try {
            // Should the read succeed by mistake, the object is freed at once, and the failure is
            // recorded without leaving the loop, so the remaining rows still run.
            delete bin.ReadComponent(nullptr);
            ADD_FAILURE() << "no error";
        } catch (const Classes::EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
    }
}

TEST(ScreenSize, AHeadlessHostTellsTheScreenItsSize) {
    // The screen object is shared with the other tests, so its size is saved here and put back
    // below.
    const int w = Forms::Screen->Width();
    const int h = Forms::Screen->Height();
    Forms::Screen->SetWidth(1920);
    Forms::Screen->SetHeight(1080);
    EXPECT_EQ(Forms::Screen->Width(), 1920);
    EXPECT_EQ(Forms::Screen->GetHeight(), 1080);
    Forms::Screen->SetWidth(w);
    Forms::Screen->SetHeight(h);
    EXPECT_EQ(static_cast<int>(Forms::TWindowState::wsMinimized), 1);
    EXPECT_EQ(static_cast<int>(Forms::TCloseAction::caFree), 2);
}

namespace {
// A windowed control that owns and contains its controls and, told of each removal while it is
// freed, looks up the control leaving and the first one still listed.
class TAskingPanel : public TWinControl {
    CCL_CLASS(TAskingPanel, TWinControl)
public:
    using TWinControl::TWinControl;
    // Both counters live outside the panel, since the test reads them after the panel is deleted.
    // While Asked is null the notifications are not counted.
    int* Asked = nullptr;
    int* Wrong = nullptr;

protected:
    // The base class handles the notice first. What remains is limited to removals of components
    // this panel owns.
    void Notification(Classes::TComponent* c, Classes::TOperation op) override {
        TWinControl::Notification(c, op);
        if (op != Classes::TOperation::opRemove || c->Owner() != this || !Asked) return;
        ++*Asked;
        // The component on its way out must still be found by its name. As it is still listed,
        // Components(0) in the next check exists even when the last one leaves.
        if (FindComponent(c->Name()) != c) ++*Wrong;
        if (Classes::TComponent* first = Components(0); FindComponent(first->Name()) != first) ++*Wrong;
    }
};
}  // namespace

// Freeing its controls, a windowed control drops its name index at once; lookups meanwhile
// still answer from the components it has left.
TEST(WinControlTeardown, LookupsWhileItsControlsGoFindThoseLeft) {
    int asked = 0, wrong = 0;
    auto* panel = new TAskingPanel(nullptr);
    for (int i = 0; i < 100; ++i) {
        auto* c = new TWinControl(panel);
        c->SetName("Child" + std::to_string(i));
        c->SetParent(panel);
    }
    // The names were given as "Child42" and the like, so this shows that lookups ignore case and
    // that index 42 is the forty-third control created.
    EXPECT_EQ(panel->FindComponent("child42"), panel->Components(42));
    panel->Asked = &asked;
    panel->Wrong = &wrong;
    delete panel;
    // One notice for each of the hundred controls. Without this count, a panel that was told
    // nothing would pass the check for wrong answers as well.
    EXPECT_EQ(asked, 100);
    EXPECT_EQ(wrong, 0);
}
