#include "Dialogs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "StdCtrls.h"

namespace Dialogs {

namespace {

Forms::TCustomForm* Shown = nullptr;

constexpr int Margin = 12, LineHeight = 16, ButtonWidth = 75, ButtonHeight = 25, ButtonGap = 8;
// The window's frame around the client area: a 4-pixel edge, an 18-pixel caption bar and its line.
constexpr int FrameWidth = 8, FrameHeight = 8 + 18 + 1;

struct Button {
    const char* caption;
    Forms::TModalResult result;
    bool isDefault, isCancel;
};

std::vector<Button> ButtonsOf(Windows::UINT type) {
    switch (type & 0x0F) {
        case Windows::MB_OKCANCEL: return {{"OK", Forms::mrOk, true, false}, {"Cancel", Forms::mrCancel, false, true}};
        case Windows::MB_YESNO: return {{"&Yes", Forms::mrYes, true, false}, {"&No", Forms::mrNo, false, true}};
        default: return {{"OK", Forms::mrOk, true, true}};
    }
}

std::vector<AnsiString> LinesOf(const AnsiString& text) {
    std::vector<AnsiString> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n') lines.emplace_back();
        else lines.back() += text[i];
    }
    return lines;
}

const bool Installed = [] {
    Windows::SetScreenMessageBox([](Windows::HWND, const AnsiString& text, const AnsiString& caption, Windows::UINT type) {
        return Forms::ModalInputAvailable() && Forms::Application ? MessageBoxForm(text, caption, type) : 0;
    });
    return true;
}();

}  // namespace

Forms::TCustomForm* ShownMessageBox() noexcept { return Shown; }

int MessageBoxForm(const AnsiString& text, const AnsiString& caption, Windows::UINT type) {
    (void)Installed;
    const std::vector<Button> buttons = ButtonsOf(type);
    const std::vector<AnsiString> lines = LinesOf(text);
    auto* form = new Forms::TForm(Forms::Application);
    const std::unique_ptr<Forms::TForm> owned(form);
    form->SetName("MessageBox");
    form->SetCaption(caption);
    form->SetBorderStyle(Forms::TFormBorderStyle::bsDialog);
    form->SetPosition(Forms::TPosition::poScreenCenter);
    form->SetColor(Graphics::clBtnFace);
    int textWidth = 0;
    for (const AnsiString& line : lines) textWidth = std::max(textWidth, Controls::MeasureText(line));
    const int row = static_cast<int>(buttons.size()) * (ButtonWidth + ButtonGap) - ButtonGap;
    const int width = std::max({textWidth, row, 160}) + 2 * Margin;
    const int buttonsTop = Margin + static_cast<int>(lines.size()) * LineHeight + Margin;
    const int height = buttonsTop + ButtonHeight + Margin;
    form->SetBounds(0, 0, width + FrameWidth, height + FrameHeight);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto* label = new Stdctrls::TLabel(form);
        label->SetParent(form);
        label->SetShowAccelChar(false);  // the text is shown as it is
        label->SetBounds(Margin, Margin + static_cast<int>(i) * LineHeight, textWidth + 1, 13);
        label->SetCaption(lines[i]);
    }
    Forms::TModalResult closed = Forms::mrCancel;
    Stdctrls::TButton* first = nullptr;
    int x = (width - row) / 2;
    for (const Button& b : buttons) {
        auto* button = new Stdctrls::TButton(form);
        button->SetParent(form);
        button->SetBounds(x, buttonsTop, ButtonWidth, ButtonHeight);
        button->SetCaption(b.caption);
        button->SetDefault(b.isDefault);
        button->SetCancel(b.isCancel);
        button->SetModalResult(b.result);
        if (b.isCancel) closed = b.result;
        if (!first) first = button;
        x += ButtonWidth + ButtonGap;
    }
    form->OnShow = [first](TObject*) { first->SetFocus(); };
    Shown = form;
    struct Done {
        ~Done() { Shown = nullptr; }
    } done;
    Forms::TModalResult result = form->ShowModal();
    if (result == Forms::mrCancel) result = closed;  // the close box
    switch (result) {
        case Forms::mrOk: return Windows::IDOK;
        case Forms::mrYes: return Windows::IDYES;
        case Forms::mrNo: return Windows::IDNO;
        default: return Windows::IDCANCEL;
    }
}

}  // namespace Dialogs
