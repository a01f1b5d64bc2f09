// TToolBar and TToolButton: layout of new buttons, action links and clicks, images, streaming;
// TSplitter: its defaults, dragging and streaming.
#include <gtest/gtest.h>

#include <string>

#include "ActnList.h"
#include "Classes.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "ToolWin.h"

using namespace Toolwin;

namespace {

// A parent control that streams what it owns and its controls, as a form does.
class TBarHost : public Controls::TWinControl {
    CCL_CLASS(TBarHost, Controls::TWinControl)
public:
    explicit TBarHost(TComponent* owner) : TWinControl(owner) {}
    // Both base calls are needed: an image list or action list has no parent control, so only its
    // owner can hand it to the writer.
    void GetChildren(const Classes::TGetChildProc& proc, TComponent* root) override {
        TComponent::GetChildren(proc, root);
        TWinControl::GetChildren(proc, root);
    }
    // Counts runs of the handler below, which the form text reaches by name alone.
    int executed = 0;
    void actNewExecute(TObject*) { ++executed; }
};

// The string has to match the name after OnExecute in the form text, since that is how the reader
// finds the method.
CCL_PUBLISHED(TBarHost) { Method<&TBarHost::actNewExecute>("actNewExecute"); }

// Runs during static initialization, so the classes can be created by name before a test reads a
// form.
const bool registered = [] {
    Classes::RegisterClasses({TBarHost::StaticClass(), Actnlist::TActionList::StaticClass(),
                              Actnlist::TAction::StaticClass()});
    return true;
}();

// Parent and owner are separate: SetParent puts the button on the bar, while the owner frees it.
// With a null owner the caller has to delete the button.
TToolButton* NewButton(TToolBar* bar, TComponent* owner) {
    auto* b = new TToolButton(owner);
    b->SetParent(bar);
    return b;
}

std::string AsText(Classes::TComponent* root) {
    Classes::TMemoryStream bin, text;
    bin.WriteComponent(root);
    // Writing leaves the position at the end, so without the rewind the converter would find
    // nothing to read.
    bin.SetPosition(0);
    Classes::ObjectBinaryToText(&bin, &text);
    return text.ToString();
}

// Fills an existing component instead of creating the root. The input stream reads from the
// string's own memory, so the string has to outlive it.
void ReadText(const std::string& text, Classes::TComponent* into) {
    Classes::TReadOnlyMemoryStream in(text.data(), static_cast<std::int64_t>(text.size()));
    Classes::TMemoryStream bin;
    Classes::ObjectTextToBinary(&in, &bin);
    bin.SetPosition(0);
    bin.ReadComponent(into);
}

}  // namespace

TEST(ToolBar, NewButtonsLineUpLeftToRightAndAutoSizeFollowsThem) {
    TBarHost host(nullptr);
    auto* bar = new TToolBar(&host);
    bar->SetParent(&host);
    bar->SetAutoSize(true);
    for (int i = 0; i < 6; ++i) NewButton(bar, &host);
    ASSERT_EQ(bar->ButtonCount(), 6);
    for (int i = 0; i < 6; ++i) {
        // Buttons touch without gaps: the fourth, at index 3, starts at 69.
        EXPECT_EQ(bar->Buttons(i)->Left(), 23 * i);
        EXPECT_EQ(bar->Buttons(i)->Width(), 23);
        EXPECT_EQ(bar->Buttons(i)->Index(), i);
        EXPECT_EQ(bar->Buttons(i)->ToolBar(), bar);
    }
    EXPECT_EQ(bar->Height(), 24) << "22 for the buttons, 2 for the top edge";
    bar->SetButtonHeight(30);
    EXPECT_EQ(bar->Height(), 32);
    // Each bordered side costs 2 pixels here: 30 + 2 + 2 = 34.
    bar->SetEdgeBorders(TEdgeBorders{TEdgeBorder::ebTop, TEdgeBorder::ebBottom});
    EXPECT_EQ(bar->Height(), 34);
    // Without the inner edge a side costs 1 pixel: 30 + 1 + 1 = 32.
    bar->SetEdgeInner(TEdgeStyle::esNone);
    EXPECT_EQ(bar->Height(), 32);
    bar->SetEdgeBorders(TEdgeBorders{});
    EXPECT_EQ(bar->Height(), 30);
    // Six buttons make 0 to 5 the valid indexes, so these are the nearest bad ones on either side.
    EXPECT_THROW((void)bar->Buttons(6), Classes::EListError);
    EXPECT_THROW((void)bar->Buttons(-1), Classes::EListError);

    TToolButton* third = bar->Buttons(2);
    // Deleting the button directly also takes it off the bar, but the gap stays open. The last
    // button still starts at 115 and ends at 138, which is 6 * 23, where the next one goes.
    delete third;
    EXPECT_EQ(bar->ButtonCount(), 5);
    EXPECT_EQ(NewButton(bar, &host)->Left(), 6 * 23) << "a new button goes right of the rightmost";
    // A button without a bar has no place in one, hence -1.
    EXPECT_EQ(TToolButton(nullptr).Index(), -1);
}

TEST(ToolBar, LinkedButtonsFollowTheirActionAndClicksExecuteIt) {
    TBarHost host(nullptr);
    auto* bar = new TToolBar(&host);
    auto* action = new Actnlist::TAction(&host);
    action->SetCaption("New Item");
    action->SetImageIndex(2);
    int executed = 0;
    action->OnExecute = [&](TObject*) { ++executed; };
    TToolButton* b = NewButton(bar, &host);
    b->SetAction(action);
    EXPECT_EQ(b->Caption(), "New Item");
    EXPECT_EQ(b->ImageIndex(), 2);
    EXPECT_TRUE(b->Enabled());

    // No second SetAction is needed: the link passes later changes on to the button.
    action->SetImageIndex(5);
    action->SetCaption("Other");
    EXPECT_EQ(b->ImageIndex(), 5);
    EXPECT_EQ(b->Caption(), "Other");

    b->Click();
    EXPECT_EQ(executed, 1);
    action->SetEnabled(false);
    EXPECT_FALSE(b->Enabled());
    b->Click();
    EXPECT_EQ(executed, 1) << "a disabled button does nothing";
    action->SetEnabled(true);
    b->Click();
    EXPECT_EQ(executed, 2);

    // The button must drop its pointer when the action dies; the click that follows would
    // otherwise use a freed object.
    delete action;
    EXPECT_EQ(b->Action(), nullptr);
    b->Click();
    EXPECT_EQ(executed, 2);
}

TEST(ToolBar, CheckButtonsToggleAndSeparatorsIgnoreClicks) {
    TToolBar bar(nullptr);
    int clicks = 0;
    // These buttons have no owner, so the test deletes them itself at the end, while the bar still
    // exists.
    TToolButton* check = NewButton(&bar, nullptr);
    check->SetStyle(TToolButtonStyle::tbsCheck);
    check->OnClick = [&](TObject*) { ++clicks; };
    check->Click();
    EXPECT_TRUE(check->Down());
    check->Click();
    EXPECT_FALSE(check->Down());
    TToolButton* sep = NewButton(&bar, nullptr);
    sep->SetStyle(TToolButtonStyle::tbsSeparator);
    sep->OnClick = [&](TObject*) { ++clicks; };
    sep->Click();
    // Both clicks come from the check button, one going down and one coming up; the separator
    // added none.
    EXPECT_EQ(clicks, 2);
    delete check;
    delete sep;
}

TEST(ToolBar, ForgetsFreedImageLists) {
    TToolBar bar(nullptr);
    auto* images = new Imglist::TImageList(nullptr);
    bar.SetImages(images);
    // The same list sits in two properties, so one delete has to clear both references.
    bar.SetHotImages(images);
    delete images;
    EXPECT_EQ(bar.Images(), nullptr);
    EXPECT_EQ(bar.HotImages(), nullptr);
}

// The tool bar of a tool window's form: read as written, buttons where the form puts them,
// bound to actions and their handler by name.
TEST(ToolBar, AFormWithAToolBarAndActionsReadsAndWrites) {
    // The second button starts at 46, not at 23 where a new button would go, so a reader that
    // placed buttons itself would show. The splitter has no Align or Cursor, which leaves those to
    // its defaults.
    const std::string form =
        "object Host: TBarHost\n"
        "  object IL: TImageList\n"
        "  end\n"
        "  object AL: TActionList\n"
        "    Images = IL\n"
        "    object actNew: TAction\n"
        "      Caption = 'New Item'\n"
        "      ImageIndex = 0\n"
        "      OnExecute = actNewExecute\n"
        "    end\n"
        "  end\n"
        "  object ToolBar1: TToolBar\n"
        "    Left = 0\n"
        "    Top = 0\n"
        "    Width = 323\n"
        "    Height = 24\n"
        "    AutoSize = True\n"
        "    Caption = 'ToolBar1'\n"
        "    EdgeBorders = [ebBottom]\n"
        "    Flat = True\n"
        "    Images = IL\n"
        "    TabOrder = 1\n"
        "    object ToolButton1: TToolButton\n"
        "      Left = 0\n"
        "      Top = 0\n"
        "      Action = actNew\n"
        "    end\n"
        "    object ToolButton2: TToolButton\n"
        "      Left = 46\n"
        "      Top = 0\n"
        "      Style = tbsCheck\n"
        "    end\n"
        "  end\n"
        "  object Splitter1: TSplitter\n"
        "    Left = 193\n"
        "    Top = 24\n"
        "    Width = 3\n"
        "    Height = 219\n"
        "    ResizeStyle = rsUpdate\n"
        "  end\n"
        "end\n";
    // Lives outside the block so that the first host is gone before its text is read into another.
    std::string written;
    {
    TBarHost host(nullptr);
    ReadText(form, &host);
    auto* bar = System::DynCast<TToolBar>(host.FindComponent("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->AutoSize());
    EXPECT_TRUE(bar->Flat);
    EXPECT_EQ(bar->EdgeBorders(), TEdgeBorders{TEdgeBorder::ebBottom});
    EXPECT_EQ(bar->Images(), host.FindComponent("IL"));
    EXPECT_EQ(bar->Caption(), "ToolBar1");
    ASSERT_EQ(bar->ButtonCount(), 2);
    TToolButton* b1 = bar->Buttons(0);
    // The button's text holds no caption, so this one can only come through actNew.
    EXPECT_EQ(b1->Caption(), "New Item");
    EXPECT_EQ(b1->ImageIndex(), 0);
    EXPECT_EQ(bar->Buttons(1)->Left(), 46) << "a form's button keeps its place";
    EXPECT_EQ(bar->Height(), 24) << "AutoSize applies once the form is in: buttons and the bottom edge";
    // The click passes from the button to its action and on to the host's method, which proves the
    // name after OnExecute was bound.
    b1->Click();
    EXPECT_EQ(host.executed, 1);

    auto* splitter = System::DynCast<Extctrls::TSplitter>(host.FindComponent("Splitter1"));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->Cursor(), Controls::crHSplit);
    EXPECT_EQ(splitter->Align(), Controls::TAlign::alLeft);
    EXPECT_EQ(splitter->ResizeStyle, Extctrls::TResizeStyle::rsUpdate);

    written = AsText(&host);
    }
    for (const char* line : {"EdgeBorders = [ebBottom]", "Flat = True", "AutoSize = True", "Images = IL",
                             "Action = actNew", "Style = tbsCheck", "ResizeStyle = rsUpdate"})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
    // Taken from the action, not the button's own: not written; defaults neither.
    const std::size_t button = written.find("object ToolButton1");
    // Cut from the button's header to its first "end", so the captions of the action and the bar
    // cannot match.
    const std::string buttonText = written.substr(button, written.find("end", button) - button);
    for (const char* absent : {"ImageIndex", "Caption"})
        EXPECT_EQ(buttonText.find(absent), std::string::npos) << absent << "\n" << buttonText;
    for (const char* absent : {"Cursor = crHSplit", "Align = alLeft", "Align = alTop", "Color"})
        EXPECT_EQ(written.find(absent), std::string::npos) << absent << "\n" << written;

    TBarHost again(nullptr);
    ReadText(written, &again);
    // Compared with the first written text, not the handwritten form, because writing leaves out
    // defaults.
    EXPECT_EQ(AsText(&again), written);
}

TEST(Splitter, DraggingResizesTheControlItSitsAgainst) {
    TBarHost host(nullptr);
    host.SetBounds(0, 0, 400, 300);
    auto* left = new Controls::TWinControl(&host);
    left->SetParent(&host);
    left->SetAlign(Controls::TAlign::alLeft);
    left->SetBounds(0, 0, 193, 300);
    auto* splitter = new Extctrls::TSplitter(&host);
    splitter->SetParent(&host);
    splitter->SetBounds(193, 0, 3, 300);
    EXPECT_EQ(splitter->Width(), 3);
    int moved = 0;
    splitter->OnMoved = [&](TObject*) { ++moved; };
    ASSERT_EQ(splitter->FindControl(), left);
    // MoveBy returns the distance really moved, which may differ from the one asked for.
    EXPECT_EQ(splitter->MoveBy(20), 20);
    EXPECT_EQ(left->Width(), 213);
    EXPECT_EQ(splitter->Left(), 213);
    // 213 - 500 is far below the minimum of 30, so the move stops there and returns -183.
    EXPECT_EQ(splitter->MoveBy(-500), 30 - 213) << "never below MinSize";
    EXPECT_EQ(left->Width(), 30);
    EXPECT_EQ(splitter->MoveBy(-5), 0);
    // Three calls but two events: a move of 0 does not fire OnMoved.
    EXPECT_EQ(moved, 2);
    // OnCanResize may change the new size or refuse the move.
    splitter->OnCanResize = [](TObject*, int& newSize, bool& accept) {
        if (newSize > 100) accept = false;
        newSize += 1;
    };
    // 30 + 9 proposes 39, the handler makes it 40, and the result is 10.
    EXPECT_EQ(splitter->MoveBy(9), 10);
    EXPECT_EQ(left->Width(), 40);
    // 40 + 100 proposes 140, which the handler refuses, so its added 1 has no effect either.
    EXPECT_EQ(splitter->MoveBy(100), 0);
    EXPECT_EQ(left->Width(), 40);
    EXPECT_EQ(moved, 3);
    splitter->ResizeStyle = Extctrls::TResizeStyle::rsNone;
    // The handler would accept 50, so it is rsNone that stops this move.
    EXPECT_EQ(splitter->MoveBy(10), 0);
}
