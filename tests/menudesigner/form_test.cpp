// The menu designer window as its form resource builds it: components, properties, actions,
// buttons, popup entries, command images and bound events.
#include <string>
#include <vector>

#include "CommandImages.h"
#include "menudesigner/MenuDesignerFixture.h"

namespace menudesigner_test {
namespace {

// Opens the window through the menu's component editor, then compares what the form resource set
// with literal values. Counts are asserted before the loops that index by them, so a missing
// element ends the test instead of reading past the end.
TEST_F(MenuDesignerTest, TheFormResourceBuildsTheWindow) {
    OpenMenu();
    // OpenMenu gives null if no window edits this menu, and everything below dereferences W.
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->Name(), "MenuDsnWnd");
    EXPECT_EQ(W->Left(), 299);
    EXPECT_EQ(W->Top(), 199);
    EXPECT_EQ(W->Width(), 331);
    EXPECT_EQ(W->Height(), 270);
    EXPECT_EQ(W->Color(), Graphics::clBtnFace);
    EXPECT_EQ(W->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(W->Font()->Height(), -11);
    EXPECT_EQ(W->PixelsPerInch(), 96);
    EXPECT_EQ(W->TextHeight(), 13);
    EXPECT_FALSE(W->OldCreateOrder());

    // Every field is bound to the component of its name.
    const std::vector<std::pair<TComponent*, const char*>> fields = {
        {W->TreeView, "TreeView"}, {W->ToolBar1, "ToolBar1"}, {W->AL, "AL"}, {W->IL, "IL"},
        {W->actNewItem, "actNewItem"}, {W->actSeparator, "actSeparator"}, {W->actDelete, "actDelete"},
        {W->actCopy, "actCopy"}, {W->actCut, "actCut"}, {W->actPaste, "actPaste"},
        {W->ToolButton1, "ToolButton1"}, {W->ToolButton2, "ToolButton2"}, {W->ToolButton4, "ToolButton4"},
        {W->ToolButton5, "ToolButton5"}, {W->ToolButton6, "ToolButton6"}, {W->ToolButton7, "ToolButton7"},
        {W->PopupMenu1, "PopupMenu1"}, {W->actNewItem1, "actNewItem1"}, {W->actSeparator1, "actSeparator1"},
        {W->actSubMenu1, "actSubMenu1"}, {W->Delete1, "Delete1"}, {W->N2, "N2"}, {W->Copy1, "Copy1"},
        {W->Cut1, "Cut1"}, {W->Paste1, "Paste1"}, {W->Splitter1, "Splitter1"}, {W->ListView, "ListView"},
    };
    // A null field must stop the test, as the next line reads through it. The owner check shows
    // that the component belongs to this window and not merely has the right name.
    for (auto& [field, name] : fields) {
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->Name(), name);
        EXPECT_EQ(field->Owner(), W) << name;
    }

    // The actions, in the list's order, with their captions, images and handlers.
    struct ActionRow {
        Actnlist::TAction* action;
        const char* caption;
        int image;
        // Name of the published method that OnExecute must point to.
        const char* handler;
    } actions[] = {
        {W->actNewItem, "New Item", 0, "actNewItemExecute"}, {W->actSeparator, "Separator", 1, "actSeparatorExecute"},
        {W->actDelete, "Delete", 3, "actDeleteExecute"},     {W->actCopy, "Copy", 4, "actCopyExecute"},
        {W->actCut, "Cut", 5, "actCutExecute"},              {W->actPaste, "Paste", 6, "actPasteExecute"},
    };
    ASSERT_EQ(W->AL->ActionCount(), 6);
    EXPECT_EQ(W->AL->Images(), W->IL);
    for (int i = 0; i < 6; ++i) {
        const ActionRow& r = actions[i];
        EXPECT_EQ(W->AL->Actions(i), r.action);
        EXPECT_EQ(r.action->Caption(), r.caption);
        EXPECT_EQ(r.action->ImageIndex(), r.image);
        EXPECT_EQ(r.action->ShortCut(), 0);
        EXPECT_EQ(r.action->Hint(), "");
        // An event holds a code address, not a name, so the address is looked up among the
        // published methods of the window's class. The result is null when no published method has
        // that address.
        const Typinfo::TMethodInfo* m = Typinfo::FindPublishedMethodByCode(W->ClassType(), r.action->OnExecute.Method().Code);
        ASSERT_NE(m, nullptr) << r.caption;
        EXPECT_EQ(m->Name, r.handler);
    }

    // Tool buttons, left to right.
    ASSERT_EQ(W->ToolBar1->ButtonCount(), 6);
    Actnlist::TAction* order[] = {W->actNewItem, W->actSeparator, W->actDelete, W->actCopy, W->actCut, W->actPaste};
    for (int i = 0; i < 6; ++i) {
        // Buttons stand 23 pixels apart without gaps, so the sixth starts at 23 * 5 = 115.
        EXPECT_EQ(W->ToolBar1->Buttons(i)->Left(), 23 * i);
        EXPECT_EQ(W->ToolBar1->Buttons(i)->Action(), order[i]);
        // Compares with the action's index rather than a literal, since button and action must
        // show the same image.
        EXPECT_EQ(W->ToolBar1->Buttons(i)->ImageIndex(), order[i]->ImageIndex());
    }
    EXPECT_TRUE(W->ToolBar1->AutoSize());
    EXPECT_TRUE(W->ToolBar1->Flat);
    EXPECT_EQ(W->ToolBar1->Images(), W->IL);

    // The popup entries; "SubMenu" has no command at all.
    ASSERT_EQ(W->PopupMenu1->Items()->Count(), 8);
    // Six of the eight entries repeat the commands; the other two are "SubMenu" and the "-" line.
    const char* captions[] = {"New Item", "Separator", "SubMenu", "Delete", "-", "Copy", "Cut", "Paste"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(W->PopupMenu1->Items()->Items(i)->Caption(), captions[i]);
    EXPECT_EQ(W->actSubMenu1->Action(), nullptr);
    // The index is set on the entry itself, as it has no action to take one from. It is the one
    // the actions skip: they use 0, 1, 3, 4, 5 and 6.
    EXPECT_EQ(W->actSubMenu1->ImageIndex(), 2);
    EXPECT_FALSE(static_cast<bool>(W->actSubMenu1->OnClick));
    EXPECT_EQ(W->Copy1->Action(), W->actCopy);
    EXPECT_EQ(W->PopupMenu1->Images(), nullptr);
    EXPECT_EQ(W->TreeView->PopupMenu(), W->PopupMenu1);
    // With neither action nor handler a click must do nothing, so the edited menu keeps its number
    // of top-level items.
    const int items = Menu->Items()->Count();
    W->actSubMenu1->Click();
    EXPECT_EQ(Menu->Items()->Count(), items);

    // The views.
    EXPECT_EQ(W->TreeView->Align(), Controls::TAlign::alLeft);
    EXPECT_TRUE(W->TreeView->ReadOnly);
    EXPECT_TRUE(W->TreeView->RowSelect);
    EXPECT_FALSE(W->TreeView->ShowRoot);
    EXPECT_FALSE(W->TreeView->HideSelection);
    EXPECT_EQ(W->TreeView->Indent, 19);
    EXPECT_EQ(W->ListView->Align(), Controls::TAlign::alClient);
    EXPECT_TRUE(W->ListView->MultiSelect());
    EXPECT_TRUE(W->ListView->ReadOnly);
    EXPECT_FALSE(W->ListView->ShowColumnHeaders);
    EXPECT_FALSE(W->ListView->ColumnClick);
    EXPECT_EQ(W->ListView->ViewStyle, Comctrls::TViewStyle::vsList);
    EXPECT_EQ(W->ListView->DragMode, Comctrls::TDragMode::dmAutomatic);
    ASSERT_EQ(W->ListView->Columns()->Count(), 2);
    EXPECT_EQ(W->ListView->Columns()->Items(0)->Caption(), "Caption");
    EXPECT_EQ(W->ListView->Columns()->Items(0)->Width(), 160);
    EXPECT_EQ(W->ListView->Columns()->Items(1)->Caption(), "Type");
    EXPECT_EQ(W->ListView->Columns()->Items(1)->Width(), 120);
    EXPECT_EQ(W->Splitter1->Cursor(), Controls::crHSplit);
    // The tab order differs from the order in which the fields are listed above: the tree comes
    // first, then the tool bar, then the list.
    EXPECT_EQ(W->TreeView->TabOrder(), 0);
    EXPECT_EQ(W->ToolBar1->TabOrder(), 1);
    EXPECT_EQ(W->ListView->TabOrder(), 2);
}

// Draws each command image afresh and compares it pixel by pixel with the one in the window's
// image list, so the stored images cannot drift from the drawing code unnoticed.
TEST_F(MenuDesignerTest, TheCommandImagesAreTheDrawnOnes) {
    OpenMenu();
    // Equal counts let the loop use one index for both the list and the drawing code.
    ASSERT_EQ(W->IL->Count(), Menudsn::CommandImageCount);
    EXPECT_EQ(W->IL->Width(), 16);
    EXPECT_EQ(W->IL->Height(), 16);
    for (int i = 0; i < Menudsn::CommandImageCount; ++i) {
        Graphics::TBitmap drawn;
        Graphics::TBitmap mask;
        Menudsn::DrawCommandImage(i, drawn, mask);
        // The caller owns this bitmap, which is freed at the end of each pass.
        const std::unique_ptr<Graphics::TBitmap> stored = W->IL->GetBitmap(i);
        int opaqueSame = 0;
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Black in the mask marks an opaque pixel; every other colour means transparent.
                const bool transparent = mask.Pixel(x, y) != Graphics::clBlack;
                EXPECT_EQ(W->IL->IsTransparent(i, x, y), transparent) << i << " " << x << "," << y;
                // Transparency is compared for all 256 pixels, colour only for the opaque ones,
                // because the colour under a transparent pixel is never seen.
                if (transparent) continue;
                ++opaque;
                if (stored->Pixel(x, y) == drawn.Pixel(x, y)) ++opaqueSame;
            }
        // Without this lower limit an empty image would pass the next check as 0 == 0; at least 21
        // opaque pixels are needed.
        EXPECT_GT(opaque, 20) << "image " << i << " is nearly empty";
        EXPECT_EQ(opaqueSame, opaque) << "image " << i;
    }
    // Index 7 is out of range and must raise the list error. The two bitmaps are temporaries that
    // live until the full expression ends, so the references stay valid during the call.
    EXPECT_THROW(Menudsn::DrawCommandImage(7, *std::make_unique<Graphics::TBitmap>(), *std::make_unique<Graphics::TBitmap>()),
                 Classes::EListError);
}

}  // namespace
}  // namespace menudesigner_test
