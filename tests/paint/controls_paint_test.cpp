// The paint routines of forms and controls: a tool window as the designer shows one, with a tool
// bar (pressed, disabled and separator buttons), a tree, a splitter, a list in list style and a
// popup menu that is shown, compared with its reference picture pixel for pixel.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "ControlPaint.h"
#include "Menus.h"
#include "SysUtils.h"
#include "pictures.h"

namespace fs = std::filesystem;
using Graphics::TBitmap;
using Graphics::TColor;

namespace {

// A 16 x 16 image: a filled square of `color` on a transparent (fuchsia) corner and border.
void AddIcon(Imglist::TImageList& list, TColor color) {
    TBitmap image, mask;
    image.SetSize(16, 16);
    mask.SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 14 && y >= 2 && y < 14;
            image.SetPixel(x, y, inside ? (x == 2 || y == 2 ? Graphics::clBlack : color) : Graphics::clFuchsia);
            mask.SetPixel(x, y, inside ? Graphics::clBlack : Graphics::clWhite);
        }
    list.Add(&image, &mask);
}

struct ToolWindow {
    std::unique_ptr<Forms::TForm> form = std::make_unique<Forms::TForm>(nullptr);
    Imglist::TImageList* images = new Imglist::TImageList(form.get());
    Toolwin::TToolBar* bar = new Toolwin::TToolBar(form.get());
    Comctrls::TTreeView* tree = new Comctrls::TTreeView(form.get());
    Extctrls::TSplitter* splitter = new Extctrls::TSplitter(form.get());
    Comctrls::TListView* list = new Comctrls::TListView(form.get());
    Menus::TPopupMenu* popup = new Menus::TPopupMenu(form.get());

    ToolWindow() {
        form->SetCaption("Объекты проекта"_ansi);
        form->SetBounds(0, 0, 360, 240);
        for (TColor c : {Graphics::clNavy, Graphics::clGreen, Graphics::clMaroon, Graphics::clTeal}) AddIcon(*images, c);

        bar->SetParent(form.get());
        bar->SetBounds(0, 0, 352, 26);
        bar->SetImages(images);
        const Toolwin::TToolButtonStyle styles[] = {Toolwin::TToolButtonStyle::tbsButton, Toolwin::TToolButtonStyle::tbsCheck,
                                                    Toolwin::TToolButtonStyle::tbsSeparator,
                                                    Toolwin::TToolButtonStyle::tbsButton};
        for (int i = 0; i < 4; ++i) {
            auto* b = new Toolwin::TToolButton(form.get());
            b->SetStyle(styles[i]);
            b->SetImageIndex(i == 2 ? -1 : i);
            b->SetParent(bar);
        }
        bar->Buttons(1)->SetDown(true);       // a check button held down
        bar->Buttons(3)->SetEnabled(false);   // drawn embossed

        tree->SetParent(form.get());
        tree->SetBounds(0, 28, 150, 180);
        tree->SetImages(images);
        tree->HideSelection = false;
        Comctrls::TTreeNodes& nodes = *tree->Items();
        Comctrls::TTreeNode* root = nodes.AddChild(nullptr, "Form1");
        Comctrls::TTreeNode* panel = nodes.AddChild(root, "Panel1");
        nodes.AddChild(panel, "Button1")->SetImageIndex(1);
        Comctrls::TTreeNode* edit = nodes.AddChild(panel, "Edit1");
        edit->SetImageIndex(2);
        nodes.AddChild(root, "Меню"_ansi)->SetImageIndex(3);
        Comctrls::TTreeNode* closed = nodes.AddChild(nullptr, "DataModule1");
        nodes.AddChild(closed, "Table1");
        root->Expand(true);
        tree->SetSelection(edit);

        splitter->SetParent(form.get());
        splitter->SetBounds(150, 28, 4, 180);
        splitter->Beveled = true;

        list->SetParent(form.get());
        list->SetBounds(154, 28, 198, 180);
        list->ViewStyle = Comctrls::TViewStyle::vsList;
        list->SetSmallImages(images);
        list->HideSelection = false;
        const char* captions[] = {"Caption", "Color", "Enabled", "Font", "Height", "Hint", "Left", "Name",
                                  "Tag", "Top", "Visible", "Width", "Подсказка"};
        for (int i = 0; i < 13; ++i) {
            Comctrls::TListItem* item = list->Items()->Add();
            item->SetCaption(i == 12 ? "Подсказка"_ansi : AnsiString(captions[i]));
            item->SetImageIndex(i % 4);
        }
        list->SetSelection(list->Items()->Item(3));

        const struct {
            const char* caption;
            const char* shortcut;
            bool checked, enabled;
        } items[] = {{"&Open", "Ctrl+O", false, true}, {"Save &As...", "", false, true}, {"-", "", false, true},
                     {"&Locked", "", true, true},      {"Disabled", "Del", false, false}, {"&More", "", false, true}};
        for (const auto& i : items) {
            auto* item = new Menus::TMenuItem(form.get());
            item->SetCaption(i.caption);
            if (*i.shortcut) item->SetShortCut(Menus::TextToShortCut(i.shortcut));
            item->SetChecked(i.checked);
            item->SetEnabled(i.enabled);
            popup->Items()->Add(item);
        }
        popup->Items()->Items(5)->Add(new Menus::TMenuItem(form.get()));
        popup->Popup(190, 70);
    }
};

TEST(ControlPictures, ToolWindowWithShownPopupMatchesItsReference) {
    ToolWindow w;
    TBitmap picture;
    Paint::PaintForm(*w.form, picture);
    Paint::TCanvas canvas(picture);
    Paint::PaintPopupMenu(canvas, *w.popup, w.popup->PopupX(), w.popup->PopupY());
    const std::string failure =
        vostel_test::ComparePicture(picture, fs::path(VOSTEL_SOURCE_DIR) / "tests/data/png/tool-window.png",
                                    fs::path(VOSTEL_PICTURES_DIR) / "rendered/tool-window.png");
    EXPECT_TRUE(failure.empty()) << failure;
}

// What the picture must show, whatever the reference holds: the selection in the highlight
// colour only while the control has the focus, a disabled image not drawn as it is.
TEST(ControlPictures, SelectionAndDisabledButtons) {
    ToolWindow w;
    TBitmap picture;
    picture.SetSize(200, 200);
    Paint::TCanvas canvas(picture);
    auto count = [&](TColor c) {
        int n = 0;
        for (TColor p : picture.Pixels()) n += p == Paint::ColorToRGB(c);
        return n;
    };
    Paint::PaintTreeView(canvas, *w.tree, Paint::Rect(0, 0, 200, 200));
    EXPECT_EQ(count(Graphics::clHighlight), 0);  // not focused: the face colour shows the selection
    EXPECT_GT(count(Graphics::clBtnFace), 40);
    w.tree->HideSelection = true;
    Paint::PaintTreeView(canvas, *w.tree, Paint::Rect(0, 0, 200, 200));
    EXPECT_LT(count(Graphics::clBtnFace), 40);

    // The disabled button's image keeps none of its own colour.
    Paint::PaintToolBar(canvas, *w.bar, Paint::Rect(0, 0, 200, 26));
    const Toolwin::TToolButton& disabled = *w.bar->Buttons(3);
    int own = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = disabled.Left(); x < disabled.Left() + disabled.Width(); ++x)
            own += picture.Pixel(x, y) == Graphics::clMaroon;
    EXPECT_EQ(own, 0);
}

}  // namespace
