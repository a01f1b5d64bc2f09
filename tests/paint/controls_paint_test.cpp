// The paint routines of forms and controls: a tool window as the designer shows one, with a tool
// bar (pressed, disabled and separator buttons), a tree, a splitter, a list in list style and a
// popup menu that is shown, compared with its reference picture pixel for pixel.
#include <filesystem>
#include <functional>
#include <string>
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

        // Images in the margin (one disabled), a check mark, a radio item's dot, a submenu.
        popup->SetImages(images);
        const struct {
            const char* caption;
            const char* shortcut;
            bool checked, radio, enabled;
            int image;
        } items[] = {{"&Open", "Ctrl+O", false, false, true, 0}, {"Save &As...", "", false, false, true, -1},
                     {"-", "", false, false, true, -1},          {"&Locked", "", true, false, true, -1},
                     {"&Wide", "", true, true, true, -1},        {"Disabled", "Del", false, false, false, 2},
                     {"&More", "", false, false, true, -1}};
        for (const auto& i : items) {
            auto* item = new Menus::TMenuItem(form.get());
            item->SetCaption(i.caption);
            if (*i.shortcut) item->SetShortCut(Menus::TextToShortCut(i.shortcut));
            item->SetChecked(i.checked);
            item->SetRadioItem(i.radio);
            item->SetEnabled(i.enabled);
            item->SetImageIndex(i.image);
            popup->Items()->Add(item);
        }
        popup->Items()->Items(6)->Add(new Menus::TMenuItem(form.get()));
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

// A tool bar's edges lie on the sides in EdgeBorders, outer line outside, and its buttons are
// placed inside them.
TEST(ControlPictures, ToolBarEdgesAndButtonsInsideThem) {
    using Toolwin::TEdgeBorder;
    using Toolwin::TEdgeBorders;
    using Toolwin::TEdgeStyle;
    const TColor shadow = Paint::ColorToRGB(Graphics::clBtnShadow), light = Paint::ColorToRGB(Graphics::clBtnHighlight),
                 face = Paint::ColorToRGB(Graphics::clBtnFace);
    const struct {
        TEdgeBorders borders;
        TEdgeStyle inner;
        int left, top;                   // where the buttons start
        TColor row0, row1, rowLast, col0;  // the first two rows, the last row, the first column
    } cases[] = {
        {{TEdgeBorder::ebTop}, TEdgeStyle::esRaised, 0, 2, shadow, light, face, face},
        {{TEdgeBorder::ebBottom}, TEdgeStyle::esRaised, 0, 0, face, face, light, face},
        {{TEdgeBorder::ebLeft, TEdgeBorder::ebTop}, TEdgeStyle::esRaised, 2, 2, shadow, light, face, shadow},
        {{TEdgeBorder::ebTop}, TEdgeStyle::esNone, 0, 1, shadow, face, face, face},
        {{}, TEdgeStyle::esRaised, 0, 0, face, face, face, face},
    };
    for (const auto& c : cases) {
        ToolWindow w;
        w.bar->Flat = true;
        w.bar->SetEdgeBorders(c.borders);
        w.bar->SetEdgeInner(c.inner);
        TBitmap picture;
        picture.SetSize(120, 30);
        Paint::TCanvas canvas(picture);
        Paint::PaintToolBar(canvas, *w.bar, Paint::Rect(0, 0, 120, 30));
        SCOPED_TRACE(testing::Message() << "edges " << c.borders.ToBits() << ", inner " << static_cast<int>(c.inner));
        EXPECT_EQ(picture.Pixel(60, 0), c.row0);
        EXPECT_EQ(picture.Pixel(60, 1), c.row1);
        EXPECT_EQ(picture.Pixel(60, 29), c.rowLast);
        EXPECT_EQ(picture.Pixel(0, 15), c.col0);
        // The first icon's black corner: 3 pixels into the 23 x 22 button, 2 into the image.
        EXPECT_EQ(picture.Pixel(c.left + 5, c.top + 5), Graphics::clBlack);
        EXPECT_EQ(picture.Pixel(c.left + 4, c.top + 4), face);
    }
}

// A control reaching past its form's client area is cut off there, and each routine leaves
// the clip rectangle as it found it.
TEST(ControlPictures, ControlsStayInsideTheirFormAndTheClip) {
    ToolWindow w;
    w.form->SetBounds(0, 0, 200, 120);
    TBitmap picture;
    Paint::PaintForm(*w.form, picture);
    ASSERT_EQ(picture.Width(), 200);
    // The frame's outer and inner lines, right and bottom, where the tree and list lie under them.
    for (int y : {60, 100}) {
        EXPECT_EQ(picture.Pixel(199, y), Paint::ColorToRGB(Graphics::cl3DDkShadow)) << y;
        EXPECT_EQ(picture.Pixel(198, y), Paint::ColorToRGB(Graphics::clBtnShadow)) << y;
        EXPECT_EQ(picture.Pixel(196, y), Paint::ColorToRGB(Graphics::clBtnFace)) << y;
    }
    for (int x : {60, 170}) EXPECT_EQ(picture.Pixel(x, 119), Paint::ColorToRGB(Graphics::cl3DDkShadow)) << x;

    TBitmap before;
    before.Assign(&picture);
    Paint::TCanvas canvas(picture);
    const Paint::TRect clip = Paint::Rect(10, 10, 50, 50);
    canvas.SetClipRect(clip);
    Paint::PaintTreeView(canvas, *w.tree, Paint::Rect(0, 0, 200, 120));
    Paint::PaintListView(canvas, *w.list, Paint::Rect(0, 0, 200, 120));
    Paint::PaintToolBar(canvas, *w.bar, Paint::Rect(0, 0, 200, 26));
    const Paint::TRect after = canvas.ClipRect();
    EXPECT_TRUE(after.Left == clip.Left && after.Top == clip.Top && after.Right == clip.Right && after.Bottom == clip.Bottom);
    int changedOutside = 0, changedInside = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
            (inside ? changedInside : changedOutside) += picture.Pixel(x, y) != before.Pixel(x, y);
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changedInside, 0);
}

// Contents that overflow take a scroll bar: a tree's rows a vertical one at its right, a list's
// columns a horizontal one along its bottom; contents that fit none.
TEST(ControlPictures, OverflowingContentsTakeAScrollBar) {
    ToolWindow w;
    const TColor window = Paint::ColorToRGB(Graphics::clWindow), face = Paint::ColorToRGB(Graphics::clBtnFace);
    const struct {
        bool tree;
        int width, height;
        bool bar;
    } cases[] = {{true, 150, 180, false}, {true, 150, 60, true}, {false, 400, 180, false}, {false, 198, 180, true}};
    for (const auto& c : cases) {
        TBitmap picture;
        picture.SetSize(c.width, c.height);
        Paint::TCanvas canvas(picture);
        const Paint::TRect r = Paint::Rect(0, 0, c.width, c.height);
        if (c.tree) Paint::PaintTreeView(canvas, *w.tree, r);
        else Paint::PaintListView(canvas, *w.list, r);
        // Inside the sunken edge, within the frame of the arrow button at the bar's far end
        // (away from its arrow, which is in the button's centre).
        SCOPED_TRACE(testing::Message() << (c.tree ? "tree " : "list ") << c.width << " x " << c.height);
        EXPECT_EQ(picture.Pixel(c.width - 5, c.height - 5), c.bar ? face : window);
    }
}

}  // namespace

// The views' layout measures text with the face the routines draw with, so that a hit test
// finds what the picture shows where it shows it.
TEST(ControlPictures, TheControlsMeasureTextWithTheDrawnFace) {
    TBitmap surface;
    surface.SetSize(1, 1);
    Paint::TCanvas canvas(surface);
    EXPECT_EQ(Controls::TextLineHeight(), canvas.TextHeight("Ag"));
    for (const char* text : {"", "(Root)", "&Options...", "Вид"})
        EXPECT_EQ(Controls::MeasureText(Sysutils::Utf8ToAnsi(text)), canvas.TextWidth(Sysutils::Utf8ToAnsi(text))) << text;
}

// Painting only the invalid region after a change gives the picture a whole repaint gives,
// for changes of each kind: a selection, a hover, a pressed button, a scroll, a moved
// splitter, an open popup menu drawn into the form's own surface.
TEST(ControlPictures, RepaintingTheInvalidRegionGivesTheWholePicture) {
    ToolWindow w;
    w.form->Show();
    for (int i = 0; i < 12; ++i) w.tree->Items()->AddChild(nullptr, "Node" + std::to_string(i));
    const Windows::TPoint tree = w.tree->FormOrigin();
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"selection", [&] { w.tree->SetSelected(w.tree->Items()->Item(w.tree->Items()->Count() - 1)); }},
        {"hover", [&] { w.form->HandleMouseMove({}, 2 + 23 * 0 + 5, 2 + 5); }},
        {"press", [&] { w.form->HandleMouseDown(Controls::TMouseButton::mbLeft, {Controls::TShiftStateFlag::ssLeft}, 7, 7); }},
        {"release", [&] { w.form->HandleMouseUp(Controls::TMouseButton::mbLeft, {}, 7, 7); }},
        {"scroll", [&] { w.form->HandleMouseWheel({}, -Controls::WHEEL_DELTA, tree.X + 20, tree.Y + 20); }},
        {"a moved control", [&] { w.splitter->SetLeft(w.splitter->Left() + 12); }},
        {"popup", [&] { w.form->OpenPopupMenu(w.popup, w.tree, 40, 60); }},
        {"popup entry", [&] { w.form->HandleKeyDown(Windows::VK_DOWN, {}); }},
        {"popup closed", [&] { w.form->ClosePopupMenu(); }},
    };
    TBitmap kept;
    Paint::PaintInvalid(*w.form, kept);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        TBitmap before;
        before.Assign(&kept);
        c.change();
        const Windows::TRect invalid = w.form->InvalidRegion();
        const Paint::TRect painted = Paint::PaintInvalid(*w.form, kept);
        EXPECT_FALSE(painted.Empty()) << "the change invalidated something";
        EXPECT_EQ(painted.Left, invalid.Left);
        EXPECT_EQ(painted.Bottom, invalid.Bottom);
        TBitmap whole;
        Paint::PaintClient(*w.form, whole);
        EXPECT_EQ(Paint::FirstDifference(whole, kept), "");
        // Pixels outside the invalid region were left alone.
        for (int y = 0; y < kept.Height(); ++y)
            for (int x = 0; x < kept.Width(); ++x) {
                if (x < painted.Left || x >= painted.Right || y < painted.Top || y >= painted.Bottom) {
                    ASSERT_EQ(kept.Pixel(x, y), before.Pixel(x, y)) << x << ", " << y;
                }
            }
    }
    // Nothing changed: nothing is painted.
    EXPECT_TRUE(Paint::PaintInvalid(*w.form, kept).Empty());
}
