// The platform's message box as a modal form: its buttons by style, the keys and the close box
// answering, the host's handler taking precedence, and the headless default left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsFixtures.h"
#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace {

using Controls::TMouseButton;

// Captions come in the order of the form's control list. The test compares that order and takes
// the entry at index 1 as the second button.
std::vector<std::string> ButtonCaptions(Forms::TCustomForm& form) {
    std::vector<std::string> captions;
    for (int i = 0; i < form.ControlCount(); ++i)
        if (auto* b = System::DynCast<Stdctrls::TButton>(form.Controls(i))) captions.push_back(b->Caption());
    return captions;
}

// Looks among the controls placed directly on the form and returns null when none of its buttons
// has the caption.
Stdctrls::TButton* ButtonNamed(Forms::TCustomForm& form, const std::string& caption) {
    for (int i = 0; i < form.ControlCount(); ++i)
        if (auto* b = System::DynCast<Stdctrls::TButton>(form.Controls(i)); b && b->Caption() == caption) return b;
    return nullptr;
}

// Each row: a style, what the person does in the box, the buttons shown and the answer.
TEST(MessageBoxForm, EachStyleShowsItsButtonsAndAnswersByKeyMouseOrCloseBox) {
    enum class Act { Enter, Esc, CloseBox, ClickSecond, TabEnter };
    struct Case {
        Windows::UINT type;
        Act act;
        std::vector<std::string> buttons;
        int answer;
    };
    // Esc and the close box give the least committing answer the style has: Cancel where there is
    // one, No for a Yes/No box, and OK when that is the single button. Enter gives the first
    // button. After Tab the focus is on the second, so TabEnter turns OK into Cancel.
    const Case cases[] = {
        {Windows::MB_OK, Act::Enter, {"OK"}, Windows::IDOK},
        {Windows::MB_OK, Act::Esc, {"OK"}, Windows::IDOK},
        {Windows::MB_OK | Windows::MB_ICONERROR, Act::CloseBox, {"OK"}, Windows::IDOK},
        {Windows::MB_OKCANCEL, Act::Enter, {"OK", "Cancel"}, Windows::IDOK},
        {Windows::MB_OKCANCEL, Act::Esc, {"OK", "Cancel"}, Windows::IDCANCEL},
        {Windows::MB_OKCANCEL, Act::ClickSecond, {"OK", "Cancel"}, Windows::IDCANCEL},
        {Windows::MB_OKCANCEL, Act::TabEnter, {"OK", "Cancel"}, Windows::IDCANCEL},
        {Windows::MB_YESNO, Act::Enter, {"&Yes", "&No"}, Windows::IDYES},
        {Windows::MB_YESNO, Act::Esc, {"&Yes", "&No"}, Windows::IDNO},
        {Windows::MB_YESNO | Windows::MB_ICONWARNING, Act::CloseBox, {"&Yes", "&No"}, Windows::IDNO},
        {Windows::MB_YESNO, Act::ClickSecond, {"&Yes", "&No"}, Windows::IDNO},
        {Windows::MB_YESNOCANCEL, Act::Enter, {"&Yes", "&No", "Cancel"}, Windows::IDYES},
        {Windows::MB_YESNOCANCEL, Act::Esc, {"&Yes", "&No", "Cancel"}, Windows::IDCANCEL},
        {Windows::MB_YESNOCANCEL | Windows::MB_ICONWARNING, Act::CloseBox, {"&Yes", "&No", "Cancel"}, Windows::IDCANCEL},
        {Windows::MB_YESNOCANCEL, Act::ClickSecond, {"&Yes", "&No", "Cancel"}, Windows::IDNO},
    };
    Ctltest::ScreenGuard guard;
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        std::vector<std::string> labels;
        std::string caption;
        // The driver runs while MessageBoxA is waiting and plays the person. Caption, labels and
        // buttons are copied out here because the box is gone once the call returns, as the null
        // check on ShownMessageBox at the end of the row shows.
        auto old = Forms::SetModalDriver([&](Forms::TCustomForm& form) {
            EXPECT_EQ(&form, Dialogs::ShownMessageBox());
            caption = form.Caption();
            shown = ButtonCaptions(form);
            for (int i = 0; i < form.ControlCount(); ++i)
                if (auto* l = System::DynCast<Stdctrls::TLabel>(form.Controls(i))) labels.push_back(l->Caption());
            auto* second = shown.size() > 1 ? ButtonNamed(form, shown[1]) : nullptr;
            switch (c.act) {
                case Act::Enter: form.HandleKeyDown(Windows::VK_RETURN, {}); break;
                case Act::Esc: form.HandleKeyDown(Windows::VK_ESCAPE, {}); break;
                case Act::CloseBox: form.HandleCloseRequest(); break;
                case Act::TabEnter:
                    form.HandleKeyDown(Windows::VK_TAB, {});
                    form.HandleKeyDown(Windows::VK_RETURN, {});
                    break;
                case Act::ClickSecond: {
                    ASSERT_NE(second, nullptr);
                    // The mouse events take form coordinates. The button sits directly on the
                    // form, so its own Left and Top plus 10 give a point inside it, and press and
                    // release at that same point make a click.
                    const int x = second->Left() + 10, y = second->Top() + 10;
                    form.HandleMouseDown(TMouseButton::mbLeft, {}, x, y);
                    form.HandleMouseUp(TMouseButton::mbLeft, {}, x, y);
                    break;
                }
            }
        });
        const int answer = Windows::MessageBoxA(0, "First line\nsecond & last", "Vostel", c.type);
        // The driver refers to variables of this pass through the loop, so it must be taken out
        // before they go.
        Forms::SetModalDriver(old);
        EXPECT_EQ(answer, c.answer) << c.type << " " << static_cast<int>(c.act);
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(caption, "Vostel");
        // The line break splits the message into one label per line, and the ampersand stays in
        // the caption as typed.
        EXPECT_EQ(labels, (std::vector<std::string>{"First line", "second & last"}));
        EXPECT_EQ(Dialogs::ShownMessageBox(), nullptr);
    }
}

// Three ways to answer are tried from the strongest down: the host's handler, then the modal
// driver, and with neither of them the line on standard error.
TEST(MessageBoxForm, TheHostsHandlerWinsAndHeadlessTheLineOnStandardErrorStays) {
    int driven = 0;
    auto old = Forms::SetModalDriver([&](Forms::TCustomForm& form) {
        ++driven;
        form.HandleKeyDown(Windows::VK_ESCAPE, {});
    });
    auto previous = Windows::SetMessageBoxHandler([](Windows::HWND, const AnsiString&, const AnsiString&, Windows::UINT) {
        // No is not among the buttons of an OK/Cancel box, so this answer can have come from
        // nowhere but the handler.
        return Windows::IDNO;
    });
    EXPECT_EQ(Windows::MessageBoxA(0, "text", "caption", Windows::MB_OKCANCEL), Windows::IDNO);
    EXPECT_EQ(driven, 0) << "the host's handler answered: no box";
    Windows::SetMessageBoxHandler(previous);
    // With the handler taken out the box is really shown, and the driver's Esc becomes Cancel.
    EXPECT_EQ(Windows::MessageBoxA(0, "text", "caption", Windows::MB_OKCANCEL), Windows::IDCANCEL);
    EXPECT_EQ(driven, 1);
    Forms::SetModalDriver(nullptr);
    testing::internal::CaptureStderr();
    // With no driver left to press a button the call must not wait. It prints the caption and text
    // and answers OK.
    EXPECT_EQ(Windows::MessageBoxA(0, "text", "caption", Windows::MB_OKCANCEL), Windows::IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n");
    Forms::SetModalDriver(old);
}

}  // namespace
