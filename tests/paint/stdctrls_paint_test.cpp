// The standard controls as their paint routines draw them: a dialog with a label, edit boxes
// (focused with a selection, disabled), a combo box with its list dropped, a memo with a scroll
// bar, check boxes in each state, buttons (default, pressed, disabled), a page control and a
// scroll box, compared with docs/images/standard-controls.png pixel for pixel; and what the
// picture must show whatever the reference holds.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Colnedit.h"
#include "ControlPaint.h"
#include "Dialogs.h"
#include "Picedit.h"
#include "Stredit.h"
#include "StdPaint.h"
#include "WinBridge.h"
#include "pictures.h"

namespace fs = std::filesystem;
using Graphics::TBitmap;

namespace {

struct Controls1 {
    std::unique_ptr<Forms::TForm> form = std::make_unique<Forms::TForm>(nullptr);
    Stdctrls::TLabel* label = new Stdctrls::TLabel(form.get());
    Stdctrls::TEdit* edit = new Stdctrls::TEdit(form.get());
    Stdctrls::TEdit* disabled = new Stdctrls::TEdit(form.get());
    Stdctrls::TComboBox* combo = new Stdctrls::TComboBox(form.get());
    Stdctrls::TMemo* memo = new Stdctrls::TMemo(form.get());
    Stdctrls::TCheckBox* checks[3] = {new Stdctrls::TCheckBox(form.get()), new Stdctrls::TCheckBox(form.get()),
                                      new Stdctrls::TCheckBox(form.get())};
    Stdctrls::TButton* ok = new Stdctrls::TButton(form.get());
    Stdctrls::TButton* pressed = new Stdctrls::TButton(form.get());
    Stdctrls::TButton* off = new Stdctrls::TButton(form.get());
    Comctrls::TPageControl* pages = new Comctrls::TPageControl(form.get());
    Stdctrls::TScrollBox* box = new Stdctrls::TScrollBox(form.get());

    Controls1() {
        form->SetCaption("Standard controls");
        form->SetBounds(0, 0, 480, 330);
        form->SetColor(Graphics::clBtnFace);
        const auto place = [&](Controls::TControl* c, int l, int t, int w, int h) {
            c->SetParent(form.get());
            c->SetBounds(l, t, w, h);
        };
        place(label, 8, 12, 40, 13);
        label->SetCaption("&Name:");
        label->SetFocusControl(edit);
        place(edit, 56, 8, 150, 21);
        edit->SetEditText("Hello, world");
        place(disabled, 56, 36, 150, 21);
        disabled->SetEditText("disabled");
        disabled->SetEnabled(false);
        place(combo, 56, 64, 150, 21);
        for (const char* s : {"Apple", "Banana", "Cherry"}) combo->Items()->Add(s);
        combo->SetStyle(Stdctrls::TComboBoxStyle::csDropDownList);
        combo->SetItemIndex(1);
        place(memo, 56, 150, 150, 70);
        memo->SetScrollBars(Stdctrls::TScrollStyle::ssVertical);
        for (int i = 1; i <= 8; ++i) memo->Lines()->Add("Line " + std::to_string(i));
        const char* captions[] = {"&Unchecked", "&Checked", "&Grayed"};
        for (int i = 0; i < 3; ++i) {
            place(checks[i], 56, 228 + i * 20, 120, 17);
            checks[i]->SetCaption(captions[i]);
        }
        checks[1]->SetChecked(true);
        checks[2]->SetAllowGrayed(true);
        checks[2]->SetState(Stdctrls::TCheckBoxState::cbGrayed);
        place(ok, 230, 270, 75, 25);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        place(pressed, 310, 270, 75, 25);
        pressed->SetCaption("&Pressed");
        place(off, 390, 270, 75, 25);
        off->SetCaption("Disabled");
        off->SetEnabled(false);
        place(pages, 230, 8, 235, 120);
        for (const char* caption : {"&General", "Advanced", "Notes"}) {
            auto* sheet = new Comctrls::TTabSheet(form.get());
            sheet->SetPageControl(pages);
            sheet->SetCaption(caption);
        }
        auto* inSheet = new Stdctrls::TCheckBox(form.get());
        inSheet->SetParent(pages->Pages(0));
        inSheet->SetBounds(8, 8, 150, 17);
        inSheet->SetCaption("On the first page");
        place(box, 230, 140, 235, 110);
        for (int i = 0; i < 4; ++i) {
            auto* b = new Stdctrls::TButton(form.get());
            b->SetParent(box);
            b->SetBounds(8, 8 + i * 40, 90, 25);
            b->SetCaption("Button " + std::to_string(i + 1));
        }
        form->Show();
        box->ScrollBy(0, 20);
        // The pressed button: the mouse is held on it. The list: dropped down.
        form->HandleMouseDown(Controls::TMouseButton::mbLeft, {}, 320, 280);
        form->HandleMouseUp(Controls::TMouseButton::mbLeft, {}, 320, 280);
        form->HandleMouseDown(Controls::TMouseButton::mbLeft, {}, 320, 280);
        edit->SetFocus();
        edit->SetSelStart(7);
        edit->SetSelLength(5);
        combo->SetDroppedDown(true);
    }
};

TEST(StandardControlPictures, TheDialogMatchesItsReference) {
    Controls1 c;
    TBitmap picture;
    Paint::PaintForm(*c.form, picture);
    const std::string failure =
        vostel_test::ComparePicture(picture, fs::path(VOSTEL_SOURCE_DIR) / "docs/images/standard-controls.png",
                                    fs::path(VOSTEL_PICTURES_DIR) / "rendered/standard-controls.png");
    EXPECT_TRUE(failure.empty()) << failure;
}

TEST(StandardControlPictures, SelectionCaretListAndSheetsAreWhereTheControlsSayTheyAre) {
    Controls1 c;
    TBitmap picture;
    Paint::PaintForm(*c.form, picture);
    const Paint::TPoint client = Paint::FormClientSize(*c.form);
    const int fx = (c.form->Width() - client.X) / 2;  // the frame's side
    const int fy = c.form->Height() - client.Y - fx;  // the caption bar and the top frame
    const auto at = [&](int x, int y) { return picture.Pixel(fx + x, fy + y); };
    const auto highlighted = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) == Paint::ColorToRGB(Graphics::clHighlight);
        return n;
    };
    // "Hello, " is 7 characters: the selection starts after it and runs to the end.
    const int selLeft = 56 + 2 + Controls::MeasureText("Hello, ") + 1;
    EXPECT_GT(highlighted(selLeft, 12, selLeft + 10, 24), 40);
    EXPECT_EQ(highlighted(58, 12, 56 + 2 + Controls::MeasureText("Hello,") , 24), 0);
    // The dropped list lies below the combo box, over the controls there; its second row (the
    // chosen item) is highlighted.
    const Windows::TRect list = c.combo->ListBounds();
    const int rowTop = 64 + list.Top + 1 + Stdctrls::ComboItemHeight;
    EXPECT_GT(highlighted(60, rowTop, 200, rowTop + Stdctrls::ComboItemHeight), 500);
    // Only the active sheet's check box is drawn: the first sheet's caption shows.
    EXPECT_TRUE(c.pages->Pages(0)->Visible());
    EXPECT_FALSE(c.pages->Pages(1)->Visible());
}

// The message box as it is shown: drawn while it runs, compared with its reference picture.
TEST(StandardControlPictures, TheMessageBoxMatchesItsReference) {
    TBitmap picture;
    auto old = Forms::SetModalDriver([&](Forms::TCustomForm& form) {
        Paint::PaintForm(form, picture);
        form.HandleKeyDown(Windows::VK_ESCAPE, {});
    });
    EXPECT_EQ(Windows::MessageBoxA(0, "The form has unsaved changes.\nClose it anyway?", "Vostel", Windows::MB_OKCANCEL),
              Windows::IDCANCEL);
    Forms::SetModalDriver(old);
    const std::string failure =
        vostel_test::ComparePicture(picture, fs::path(VOSTEL_SOURCE_DIR) / "docs/images/message-box.png",
                                    fs::path(VOSTEL_PICTURES_DIR) / "rendered/message-box.png");
    EXPECT_TRUE(failure.empty()) << failure;
}

// The file dialogs as they are shown, on a folder of their own: drawn while they run and
// compared with their reference pictures. The caption names the folder, which differs from one
// machine to the next: the pictures show it as a fixed one.
TEST(StandardControlPictures, TheFileDialogsMatchTheirReferences) {
    const fs::path folder = fs::temp_directory_path() / ("vostel-dialog-pictures-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "images");
    for (const char* name : {"about.bmp", "logo.bmp", "splash.bmp", "readme.txt"}) std::ofstream(folder / name) << "x";
    struct Case {
        bool save;
        const char* caption;
        const char* picture;
    };
    for (const Case c : {Case{false, "Open - /home/user/project", "open-dialog.png"},
                         Case{true, "Save As - /home/user/project", "save-dialog.png"}}) {
        TBitmap picture;
        auto old = Forms::SetModalDriver([&](Forms::TCustomForm& form) {
            auto* list = System::As<Comctrls::TListView>(form.FindComponent("FileList"));
            ASSERT_EQ(list->Items()->Count(), 5) << "../, images/ and the three bitmaps";
            if (c.save) {
                for (char ch : std::string("new-logo")) form.HandleKeyPress(ch);
            } else {
                // A click on logo.bmp puts its name into the path box.
                const Windows::TPoint o = list->FormOrigin();
                for (int y = 4; y < list->Height(); ++y)
                    if (Comctrls::TListItem* item = list->GetItemAt(10, y); item && item->Caption() == "logo.bmp") {
                        form.HandleMouseDown(Controls::TMouseButton::mbLeft, {}, o.X + 10, o.Y + y + 2);
                        form.HandleMouseUp(Controls::TMouseButton::mbLeft, {}, o.X + 10, o.Y + y + 2);
                        break;
                    }
                EXPECT_EQ(System::As<Stdctrls::TEdit>(form.FindComponent("PathEdit"))->Text(), "logo.bmp");
            }
            form.SetCaption(c.caption);
            Paint::PaintForm(form, picture);
            form.HandleKeyDown(Windows::VK_ESCAPE, {});
        });
        Dialogs::TFileDialogOptions o;
        o.FileName = folder.string();
        o.Filter = "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*";
        EXPECT_FALSE(c.save ? Dialogs::SaveFileDialog(o) : Dialogs::OpenFileDialog(o));
        Forms::SetModalDriver(old);
        const std::string failure =
            vostel_test::ComparePicture(picture, fs::path(VOSTEL_SOURCE_DIR) / "docs/images" / c.picture,
                                        fs::path(VOSTEL_PICTURES_DIR) / "rendered" / c.picture);
        EXPECT_TRUE(failure.empty()) << failure;
    }
    fs::remove_all(folder);
}

// The companion package's picture editor with a bitmap loaded, its string-list editor with
// three lines and its collection editor with an item chosen, compared with their reference
// pictures.
TEST(StandardControlPictures, TheCompanionEditorsMatchTheirReferences) {
    TBitmap picture;
    Graphics::TPicture edited;
    edited.LoadFromFile(std::string(VOSTEL_SOURCE_DIR) + "/tests/data/bmp/orpheus-bold-24bpp.bmp");
    auto old = Forms::SetModalDriver([&](Forms::TCustomForm& form) {
        Paint::PaintForm(form, picture);
        form.HandleKeyDown(Windows::VK_ESCAPE, {});
    });
    EXPECT_FALSE(Picedit::PictureEditorDialog(&edited));
    std::string failure =
        vostel_test::ComparePicture(picture, fs::path(VOSTEL_SOURCE_DIR) / "docs/images/picture-editor.png",
                                    fs::path(VOSTEL_PICTURES_DIR) / "rendered/picture-editor.png");
    EXPECT_TRUE(failure.empty()) << failure;
    Classes::TStringList lines;
    for (const char* line : {"Apple", "Banana", "Cherry"}) lines.Add(line);
    EXPECT_FALSE(Stredit::StringListDialog("ComboBox1.Items", &lines));
    Forms::SetModalDriver(old);
    failure = vostel_test::ComparePicture(picture, fs::path(VOSTEL_SOURCE_DIR) / "docs/images/string-list-editor.png",
                                          fs::path(VOSTEL_PICTURES_DIR) / "rendered/string-list-editor.png");
    EXPECT_TRUE(failure.empty()) << failure;

    Classes::TComponent holder(nullptr);
    holder.SetName("ListView1");
    Classes::TCollection columns(Classes::TCollectionItemClass::Of<Classes::TCollectionItem>());
    for (int i = 0; i < 3; ++i) columns.Add();
    auto window = std::make_unique<Colnedit::TCollectionEditor>(nullptr);
    window->Edit(nullptr, &holder, &columns, "Columns");
    window->Show();
    window->SetItemIndex(1);
    window->ItemList()->SetFocus();
    Paint::PaintForm(*window, picture);
    failure = vostel_test::ComparePicture(picture, fs::path(VOSTEL_SOURCE_DIR) / "docs/images/collection-editor.png",
                                          fs::path(VOSTEL_PICTURES_DIR) / "rendered/collection-editor.png");
    EXPECT_TRUE(failure.empty()) << failure;
}

// An image control puts its picture where DestRect says: at the corner, in the middle, scaled
// to fill, or shrunk to fit keeping its shape; the pixels drawn there are the picture's.
TEST(ImagePictures, ThePictureGoesWhereDestRectSaysAndIsScaledThere) {
    struct Case {
        bool center, stretch, proportional;
        int width, height;  // the control's size; the picture is 20 x 10
        Windows::TRect dest;
    };
    const Case cases[] = {
        {false, false, false, 60, 40, Windows::Rect(0, 0, 20, 10)},
        {true, false, false, 60, 40, Windows::Rect(20, 15, 40, 25)},
        {false, true, false, 60, 40, Windows::Rect(0, 0, 60, 40)},
        {false, true, true, 60, 40, Windows::Rect(0, 0, 60, 30)},
        {true, false, true, 10, 40, Windows::Rect(0, 17, 10, 22)},  // larger than the control: shrunk
        {true, false, true, 60, 40, Windows::Rect(20, 15, 40, 25)},  // smaller: its own size
    };
    TBitmap source;
    source.SetSize(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) source.SetPixel(x, y, x < 10 ? Graphics::TColor(0x0000FF) : Graphics::TColor(0x00FF00));
    for (const Case& c : cases) {
        Extctrls::TImage image(nullptr);
        image.SetBounds(0, 0, c.width, c.height);
        image.SetCenter(c.center);
        image.SetStretch(c.stretch);
        image.SetProportional(c.proportional);
        image.Picture()->Assign(&source);
        const Windows::TRect d = image.DestRect();
        EXPECT_EQ(std::vector<int>({d.Left, d.Top, d.Right, d.Bottom}),
                  std::vector<int>({c.dest.Left, c.dest.Top, c.dest.Right, c.dest.Bottom}))
            << c.center << c.stretch << c.proportional << " " << c.width << "x" << c.height;
        TBitmap shown;
        shown.SetSize(c.width, c.height);
        Paint::TCanvas canvas(shown);
        canvas.Brush.Color = Graphics::clWhite;
        canvas.FillRect(Paint::Rect(0, 0, c.width, c.height));
        Paint::PaintImage(canvas, image, Paint::Rect(0, 0, c.width, c.height));
        // The left half red, the right half green, nothing outside.
        EXPECT_EQ(shown.Pixel(d.Left, d.Top), Graphics::TColor(0x0000FF));
        EXPECT_EQ(shown.Pixel(d.Right - 1, d.Bottom - 1), Graphics::TColor(0x00FF00));
        if (d.Right < c.width) EXPECT_EQ(shown.Pixel(d.Right, d.Top), Paint::ColorToRGB(Graphics::clWhite));
        if (d.Top > 0) EXPECT_EQ(shown.Pixel(d.Left, d.Top - 1), Paint::ColorToRGB(Graphics::clWhite));
    }
    Extctrls::TImage empty(nullptr);
    const Windows::TRect none = empty.DestRect();
    EXPECT_TRUE(none.Right <= none.Left) << "an empty picture goes nowhere";
}

// A window system that records the windows the platform asks for.
struct RecordingWindows : Winbridge::IWindowSystem {
    struct Made {
        bool popup;
        Windows::TRect bounds;
        bool visible = false;
        bool destroyed = false;
        int invalidated = 0;
    };
    std::vector<Made> made;  // window n is made[n - 1]
    Winbridge::TNativeWindow CreateNativeWindow(Forms::TCustomForm*, bool popup, const Windows::TRect& bounds) override {
        made.push_back({popup, bounds});
        return made.size();
    }
    void DestroyNativeWindow(Winbridge::TNativeWindow w) noexcept override { made[w - 1].destroyed = true; }
    void SetCaption(Winbridge::TNativeWindow, const AnsiString&) override {}
    void SetBounds(Winbridge::TNativeWindow, const Windows::TRect&) override {}
    void SetVisible(Winbridge::TNativeWindow w, bool visible) override { made[w - 1].visible = visible; }
    void Invalidate(Winbridge::TNativeWindow w) override { ++made[w - 1].invalidated; }
    void Present(Winbridge::TNativeWindow, const Graphics::TBitmap&) override {}
    void SetCapture(Winbridge::TNativeWindow, bool) override {}
    void SetCursor(Winbridge::TNativeWindow, Controls::TCursor) override {}
    void PumpEvents(bool) override {}
};

struct ComboForm {
    std::unique_ptr<Forms::TForm> form = std::make_unique<Forms::TForm>(nullptr);
    Stdctrls::TComboBox* combo = new Stdctrls::TComboBox(form.get());
    Stdctrls::TEdit* edit = new Stdctrls::TEdit(form.get());
    ComboForm() {
        form->SetBounds(100, 50, 300, 200);
        form->SetColor(Graphics::clBtnFace);
        combo->SetParent(form.get());
        combo->SetBounds(20, 30, 150, 21);
        for (const char* s : {"Apple", "Banana", "Cherry"}) combo->Items()->Add(s);
        edit->SetParent(form.get());
        edit->SetBounds(20, 60, 150, 21);
        form->Show();
    }
    void Click(int x, int y) {
        form->HandleMouseDown(Controls::TMouseButton::mbLeft, {}, x, y);
        form->HandleMouseUp(Controls::TMouseButton::mbLeft, {}, x, y);
    }
};

// Under a window system the dropped list is a popup window of its own just below the box on the
// screen; the form's surface no longer shows it, and the list's window draws what the form drew.
// A click in the list (the backend sends it in the form's coordinates) takes the item and the
// window goes; so do Esc and leaving the box. Headless nothing of this changes.
TEST(ComboBoxList, UnderAWindowSystemTheDroppedListIsAPopupWindowBelowTheBox) {
    TBitmap headlessForm, headlessList;
    {
        ComboForm h;
        h.Click(20 + 150 - 5, 40);  // the button
        ASSERT_TRUE(h.combo->DroppedDown());
        EXPECT_EQ(h.combo->ListWindow(), 0u);
        Paint::PaintClient(*h.form, headlessForm);
        Paint::PaintComboListWindow(*h.combo, headlessList);
    }
    RecordingWindows windows;
    Winbridge::SetWindowSystem(&windows);
    {
        ComboForm c;
        ASSERT_EQ(windows.made.size(), 1u) << "the form's own window";
        TBitmap closed;
        Paint::PaintClient(*c.form, closed);
        c.Click(20 + 150 - 5, 40);
        ASSERT_TRUE(c.combo->DroppedDown());
        ASSERT_EQ(windows.made.size(), 2u);
        const RecordingWindows::Made& list = windows.made[1];
        EXPECT_TRUE(list.popup);
        EXPECT_TRUE(list.visible);
        const Windows::TRect l = c.combo->ListBounds();
        EXPECT_EQ(list.bounds.Left, 100 + 20);
        EXPECT_EQ(list.bounds.Top, 50 + 30 + 21);
        EXPECT_EQ(list.bounds.Right - list.bounds.Left, 150);
        EXPECT_EQ(list.bounds.Bottom - list.bounds.Top, l.Bottom - l.Top);
        EXPECT_EQ(c.combo->ListWindow(), 2u);
        EXPECT_EQ(Stdctrls::ComboBoxOfListWindow(2), c.combo);
        EXPECT_EQ(Stdctrls::ComboBoxOfListWindow(1), nullptr);

        // The form draws the box (its button pressed) but not the list; the list's window
        // shows the headless list pixel for pixel.
        TBitmap dropped, inWindow;
        Paint::PaintClient(*c.form, dropped);
        for (int y = 0; y < 200 - 30 && y < dropped.Height(); y += 7)
            EXPECT_EQ(dropped.Pixel(60, 30 + 21 + 5 + y % 40), closed.Pixel(60, 30 + 21 + 5 + y % 40)) << y;
        // Headless the form's own picture holds the list below the box, as its window shows it.
        for (int y = 0; y < headlessList.Height(); ++y)
            for (int x = 0; x < headlessList.Width(); ++x)
                ASSERT_EQ(headlessForm.Pixel(20 + x, 30 + 21 + y), headlessList.Pixel(x, y)) << x << "," << y;
        Paint::PaintComboListWindow(*c.combo, inWindow);
        EXPECT_EQ(Paint::FirstDifference(headlessList, inWindow), "");

        // Moving over the list repaints its window; a click on the third row takes Cherry.
        const int before = windows.made[1].invalidated;
        const int row3 = 30 + 21 + 1 + 2 * Stdctrls::ComboItemHeight + 4;
        c.form->HandleMouseMove({}, 40, row3);
        EXPECT_GT(windows.made[1].invalidated, before);
        EXPECT_EQ(c.combo->ListIndex(), 2);
        c.Click(40, row3);
        EXPECT_EQ(c.combo->Text(), "Cherry");
        EXPECT_FALSE(c.combo->DroppedDown());
        EXPECT_TRUE(windows.made[1].destroyed);
        EXPECT_EQ(c.combo->ListWindow(), 0u);
        EXPECT_EQ(Stdctrls::ComboBoxOfListWindow(2), nullptr);

        // F4 drops it again in a new window, Esc closes it; leaving the box closes another.
        c.combo->SetFocus();
        c.form->HandleKeyDown(std::uint16_t(0x73), {});
        ASSERT_EQ(windows.made.size(), 3u);
        c.form->HandleKeyDown(Windows::VK_ESCAPE, {});
        EXPECT_TRUE(windows.made[2].destroyed);
        c.form->HandleKeyDown(std::uint16_t(0x73), {});
        ASSERT_EQ(windows.made.size(), 4u);
        c.edit->SetFocus();
        EXPECT_TRUE(windows.made[3].destroyed);
        EXPECT_FALSE(c.combo->DroppedDown());
        // A box destroyed while its list is down takes the list's window with it.
        c.combo->SetFocus();
        c.form->HandleKeyDown(std::uint16_t(0x73), {});
        ASSERT_EQ(windows.made.size(), 5u);
        delete c.combo;
        EXPECT_TRUE(windows.made[4].destroyed);
        EXPECT_EQ(Stdctrls::ComboBoxOfListWindow(5), nullptr);
    }
    Winbridge::SetWindowSystem(nullptr);
}

// A window system removed while a list is down destroyed its windows itself: the box forgets
// its list's window without asking anyone to destroy it again.
TEST(ComboBoxList, AWindowSystemRemovedUnderADroppedListIsNotCalledAgain) {
    auto windows = std::make_unique<RecordingWindows>();
    Winbridge::SetWindowSystem(windows.get());
    ComboForm c;
    c.combo->SetDroppedDown(true);
    ASSERT_NE(c.combo->ListWindow(), 0u);
    Winbridge::SetWindowSystem(nullptr);
    windows.reset();  // any call now would reach a destroyed object
    c.combo->SetDroppedDown(false);
    EXPECT_EQ(c.combo->ListWindow(), 0u);
    c.combo->SetDroppedDown(true);
    EXPECT_EQ(c.combo->ListWindow(), 0u) << "headless again: drawn into the form";
}

}  // namespace
