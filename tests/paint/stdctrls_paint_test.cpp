// The standard controls as their paint routines draw them: a dialog with a label, edit boxes
// (focused with a selection, disabled), a combo box with its list dropped, a memo with a scroll
// bar, check boxes in each state, buttons (default, pressed, disabled), a page control and a
// scroll box, compared with docs/images/standard-controls.png pixel for pixel; and what the
// picture must show whatever the reference holds.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ControlPaint.h"
#include "Dialogs.h"
#include "StdPaint.h"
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

}  // namespace
