/*
 * Builds message boxes and file dialogs out of ordinary forms and runs them modally. A hook
 * registered during static initialisation turns screen message box requests into MessageBoxForm,
 * which lays out the text and buttons and maps the modal result to a Windows button ID. The file
 * dialogs share one struct: Run creates the controls, Open and Fill show a folder, and Confirm
 * decides whether a name ends the dialog. The form on screen is kept in one pointer for message
 * boxes and another for file dialogs, each set just before ShowModal and cleared before its form
 * is destroyed.
 */
#include "Dialogs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "ComCtrls.h"
#include "StdCtrls.h"

namespace Dialogs {

namespace {

Forms::TCustomForm* Shown = nullptr;

// LineHeight is the distance from one text line to the next; the labels are 13 pixels high, which
// leaves 3 pixels between them.
constexpr int Margin = 12, LineHeight = 16, ButtonWidth = 75, ButtonHeight = 25, ButtonGap = 8;
// The window's frame around the client area: a 4-pixel edge, an 18-pixel caption bar and its line.
constexpr int FrameWidth = 8, FrameHeight = 8 + 18 + 1;

struct Button {
    const char* caption;
    Forms::TModalResult result;
    bool isDefault, isCancel;
};

// The low four bits of type choose the button set, so icon flags do not disturb it: MB_YESNO |
// MB_ICONWARNING is 0x34, and masking leaves 4, MB_YESNO. Each set has at least one button, which
// MessageBoxForm relies on when it focuses the first.
std::vector<Button> ButtonsOf(Windows::UINT type) {
    switch (type & 0x0F) {
        case Windows::MB_OKCANCEL: return {{"OK", Forms::mrOk, true, false}, {"Cancel", Forms::mrCancel, false, true}};
        case Windows::MB_YESNOCANCEL:
            return {{"&Yes", Forms::mrYes, true, false}, {"&No", Forms::mrNo, false, false}, {"Cancel", Forms::mrCancel, false, true}};
        case Windows::MB_YESNO: return {{"&Yes", Forms::mrYes, true, false}, {"&No", Forms::mrNo, false, true}};
        // A lone OK is also the cancel button, so dismissing the box yields IDOK.
        default: return {{"OK", Forms::mrOk, true, true}};
    }
}

// Starts with one empty line, so empty text still gives one row. CR LF counts as a single break
// because the CR is skipped: "a\r\nb" gives "a" and "b", while "a\n" gives "a" and an empty line.
std::vector<AnsiString> LinesOf(const AnsiString& text) {
    std::vector<AnsiString> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n') lines.emplace_back();
        else lines.back() += text[i];
    }
    return lines;
}

// The initialiser runs for its side effect, registering the hook. The hook answers 0 without
// building a form when modal input or the Application is absent; 0 is not the ID of any button.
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
    // Application owns the form, but this pointer frees it as soon as the call ends, also when
    // something throws.
    const std::unique_ptr<Forms::TForm> owned(form);
    form->SetName("MessageBox");
    form->SetCaption(caption);
    form->SetBorderStyle(Forms::TFormBorderStyle::bsDialog);
    form->SetPosition(Forms::TPosition::poScreenCenter);
    form->SetColor(Graphics::clBtnFace);
    int textWidth = 0;
    for (const AnsiString& line : lines) textWidth = std::max(textWidth, Controls::MeasureText(line));
    // Gaps lie only between buttons: three take 3 * 83 - 8 = 241 pixels.
    const int row = static_cast<int>(buttons.size()) * (ButtonWidth + ButtonGap) - ButtonGap;
    // The widest of text, button row and 160 decides. With 200-pixel text and two buttons (158)
    // the client width is 200 + 24 = 224, and the row starts at x = 33.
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
    // What the close box means: the result of the button marked isCancel. For Yes/No this becomes
    // mrNo, so closing the window returns IDNO rather than IDCANCEL.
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
    // The focus has to wait for OnShow, because a control cannot take it until its form is shown
    // and SetFocus would raise an exception.
    form->OnShow = [first](TObject*) { first->SetFocus(); };
    Shown = form;
    // Declared after owned and so destroyed first: Shown is null again before the form is freed.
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

// ---------------------------------------------------------------------------
// File dialogs
// ---------------------------------------------------------------------------

namespace Dialogs {

namespace {

namespace fs = std::filesystem;

Forms::TCustomForm* ShownFiles = nullptr;

// Keeps empty parts: "a;;b" gives "a", "" and "b", and an empty string gives one empty part.
std::vector<AnsiString> Split(const AnsiString& s, char by) {
    std::vector<AnsiString> parts(1);
    for (char c : s) {
        if (c == by) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

AnsiString Lower(AnsiString s) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 127 may be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Whether `name` matches one of `masks` ("*.bmp;*.png", "*.*", "*"): by extension, case aside.
bool Matches(const AnsiString& name, const AnsiString& masks) {
    for (AnsiString mask : Split(masks, ';')) {
        while (!mask.empty() && mask.front() == ' ') mask.erase(0, 1);
        if (mask.empty()) continue;
        // Tested apart from the suffix rule, which would take "*.*" as names ending in a literal
        // ".*". Here it also accepts names without a dot.
        if (mask == "*" || mask == "*.*") return true;
        // Only a leading star is a wildcard; the rest must equal the end of the name. For "*.BMP"
        // and "Photo.bmp" the tail ".bmp" is compared from position 9 - 4 = 5. The size check
        // comes first so that the subtraction cannot wrap.
        if (mask.rfind("*", 0) == 0) {
            const AnsiString tail = Lower(mask.substr(1));
            const AnsiString n = Lower(name);
            if (n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0) return true;
        } else if (Lower(mask) == Lower(name)) {
            return true;
        }
    }
    return false;
}

// One run of an open or save dialog. The control pointers are valid only while Run is executing,
// since the form that owns the controls is freed when it returns.
struct FileDialog {
    FileDialog(bool save, TFileDialogOptions& options) : saving(save), o(options) {}
    bool saving;
    // The caller's own options, changed in place: Confirm writes FileName only on acceptance,
    // while Run fills an empty Title and updates FilterIndex even after a cancel.
    TFileDialogOptions& o;
    std::vector<std::pair<AnsiString, AnsiString>> filters;  // text, masks
    fs::path folder;
    Forms::TForm* form = nullptr;
    Stdctrls::TEdit* path = nullptr;
    Stdctrls::TComboBox* filter = nullptr;
    Comctrls::TListView* list = nullptr;
    // True while Fill rebuilds the list, so that the list's OnChange handler ignores changes
    // caused by the rebuild.
    bool filling = false;

    AnsiString Masks() const {
        const int i = filter ? filter->ItemIndex() : -1;
        return i >= 0 && i < static_cast<int>(filters.size()) ? filters[static_cast<std::size_t>(i)].second : "*";
    }

    void Fill() {
        filling = true;
        list->Items()->Clear();
        std::vector<AnsiString> dirs, files;
        std::error_code ec;
        // With the error code, a folder that cannot be opened lists no entries instead of
        // throwing.
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            const AnsiString name = e.path().filename().string();
            std::error_code ec2;
            // Folders are listed whatever the masks say. The trailing slash marks them for the
            // OnChange handler, which keeps them out of the edit.
            if (e.is_directory(ec2)) dirs.push_back(name + "/");
            else if (Matches(name, Masks())) files.push_back(name);
        }
        std::sort(dirs.begin(), dirs.end());
        std::sort(files.begin(), files.end());
        // Added after sorting to stay on top. A root directory is its own parent, so it gets no
        // "../".
        if (folder.has_parent_path() && folder.parent_path() != folder) dirs.insert(dirs.begin(), "../");
        for (const auto* names : {&dirs, &files})
            for (const AnsiString& n : *names) list->Items()->Add()->SetCaption(n);
        filling = false;
    }

    // Resolving the path keeps ".." from piling up: going to "../" from /a/b shows /a. The edit is
    // cleared because its name belonged to the previous folder.
    void Open(const fs::path& to) {
        std::error_code ec;
        folder = fs::weakly_canonical(to, ec);
        if (ec) folder = to;
        form->SetCaption(o.Title + " - " + folder.string());
        path->SetText("");
        Fill();
    }

    // OK: opens a folder, or takes a file (asking before a save names one that exists).
    void Confirm() {
        AnsiString text = path->Text();
        if (text.empty()) {
            if (Comctrls::TListItem* item = list->Selected()) text = item->Caption();
            else return;
        }
        const fs::path typed(text);
        // A relative name is taken from the folder on show, not from the process's current
        // directory.
        const fs::path full = typed.is_absolute() ? typed : folder / typed;
        std::error_code ec;
        // Tested before anything else, so naming a folder browses into it even when saving.
        if (fs::is_directory(full, ec)) {
            Open(full);
            return;
        }
        const bool exists = fs::exists(full, ec);
        if (!saving && !exists) {
            Windows::MessageBoxA(0, (full.string() + "\nFile not found.").c_str(), o.Title.c_str(),
                                 Windows::MB_OK | Windows::MB_ICONWARNING);
            return;
        }
        // Any answer but Yes returns without a modal result, which leaves the dialog open for
        // another name.
        if (saving && exists &&
            Windows::MessageBoxA(0, (full.string() + " already exists.\nDo you want to replace it?").c_str(),
                                 o.Title.c_str(), Windows::MB_YESNO | Windows::MB_ICONWARNING) != Windows::IDYES)
            return;
        o.FileName = full.lexically_normal().string();
        form->SetModalResult(Forms::mrOk);
    }

    bool Run() {
        const std::vector<AnsiString> parts = Split(o.Filter, '|');
        // Text and masks come in pairs: "Images|*.png|All|*.*" gives two filters. A last part
        // without a partner is dropped, and an empty Filter gives none, so the default below
        // applies.
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) filters.emplace_back(parts[i], parts[i + 1]);
        if (filters.empty()) filters.emplace_back("All files (*.*)", "*.*");
        if (o.Title.empty()) o.Title = saving ? "Save As" : "Open";

        form = new Forms::TForm(Forms::Application);
        const std::unique_ptr<Forms::TForm> owned(form);
        form->SetName(saving ? "SaveDialog" : "OpenDialog");
        form->SetBorderStyle(Forms::TFormBorderStyle::bsDialog);
        form->SetPosition(Forms::TPosition::poScreenCenter);
        form->SetColor(Graphics::clBtnFace);
        form->SetBounds(0, 0, 420 + FrameWidth, 296 + FrameHeight);
        list = new Comctrls::TListView(form);
        list->SetName("FileList");
        list->SetParent(form);
        list->SetBounds(8, 8, 404, 200);
        list->ViewStyle = Comctrls::TViewStyle::vsList;
        list->ReadOnly = true;
        auto* nameLabel = new Stdctrls::TLabel(form);
        nameLabel->SetParent(form);
        nameLabel->SetBounds(8, 220, 70, 13);
        nameLabel->SetCaption("File &name:");
        path = new Stdctrls::TEdit(form);
        path->SetName("PathEdit");
        path->SetParent(form);
        path->SetBounds(84, 216, 247, 21);
        nameLabel->SetFocusControl(path);
        auto* typeLabel = new Stdctrls::TLabel(form);
        typeLabel->SetParent(form);
        typeLabel->SetBounds(8, 251, 70, 13);
        typeLabel->SetCaption("Files of &type:");
        filter = new Stdctrls::TComboBox(form);
        filter->SetName("FilterCombo");
        filter->SetParent(form);
        filter->SetBounds(84, 247, 247, 21);
        filter->SetStyle(Stdctrls::TComboBoxStyle::csDropDownList);
        typeLabel->SetFocusControl(filter);
        for (const auto& f : filters) filter->Items()->Add(f.first);
        // FilterIndex counts from 1 and the combo from 0; an index of 0 is clamped to 1 and
        // selects item 0. The clamp needs the list to be non-empty, which the default filter
        // ensures.
        filter->SetItemIndex(std::clamp(o.FilterIndex, 1, static_cast<int>(filters.size())) - 1);
        auto* ok = new Stdctrls::TButton(form);
        ok->SetName("OKButton");
        ok->SetParent(form);
        ok->SetBounds(337, 215, 75, 25);
        ok->SetCaption(saving ? "&Save" : "&Open");
        ok->SetDefault(true);
        auto* cancel = new Stdctrls::TButton(form);
        cancel->SetName("CancelButton");
        cancel->SetParent(form);
        cancel->SetBounds(337, 246, 75, 25);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(Forms::mrCancel);

        // OK has no modal result of its own, unlike Cancel, because Confirm may refuse the name or
        // just change folder.
        ok->OnClick = [this](TObject*) { Confirm(); };
        filter->OnChange = [this](TObject*) { Fill(); };
        list->OnChange = [this](TObject*, Comctrls::TListItem* item, Comctrls::TItemChange change) {
            if (filling || change != Comctrls::TItemChange::ctState || !item || !item->Selected()) return;
            const AnsiString name = item->Caption();
            if (!name.empty() && name.back() != '/') path->SetText(name);
        };
        list->OnDblClick = [this](TObject*) {
            if (Comctrls::TListItem* item = list->Selected()) {
                // Replaces whatever was typed, since Confirm prefers the edit to the selection.
                path->SetText(item->Caption());
                Confirm();
            }
        };

        const fs::path start = o.FileName.empty() ? fs::current_path() : fs::path(o.FileName);
        std::error_code ec;
        const bool startsInFolder = fs::is_directory(start, ec);
        // For /a/b.txt this opens /a, and b.txt goes into the edit afterwards because Open clears
        // it. A bare b.txt has no parent path and starts in the current directory.
        Open(startsInFolder ? start : (start.has_parent_path() ? start.parent_path() : fs::current_path()));
        if (!startsInFolder && !o.FileName.empty()) path->SetText(start.filename().string());
        form->OnShow = [this](TObject*) { path->SetFocus(); };
        ShownFiles = form;
        struct Done {
            ~Done() { ShownFiles = nullptr; }
        } done;
        const bool chosen = form->ShowModal() == Forms::mrOk;
        // Read before returning, while the combo still exists.
        o.FilterIndex = filter->ItemIndex() + 1;
        return chosen;
    }
};

}  // namespace

Forms::TCustomForm* ShownFileDialog() noexcept { return ShownFiles; }

bool OpenFileDialog(TFileDialogOptions& o) { return FileDialog(false, o).Run(); }
bool SaveFileDialog(TFileDialogOptions& o) { return FileDialog(true, o).Run(); }

}  // namespace Dialogs
