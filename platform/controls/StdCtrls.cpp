/*
 * Implements the label, button, check box, edit, memo, combo box and scroll box, and the dialog
 * keys of a form. The edit controls treat their content as one string from EditText, with FCaret
 * and FAnchor as offsets into it; typing, deleting and pasting meet in ReplaceRange, which stores
 * the text and then calls Change. The memo and combo box build on this with their own lists of
 * strings. Key handlers set the key to 0 once they have taken it, and the static initialiser at
 * the end hands DialogKey to the forms unit.
 */
#include "StdCtrls.h"

#include <algorithm>
#include <cctype>

#include "Clipbrd.h"
#include "PageCtrl.h"
#include "SysUtils.h"

namespace Stdctrls {

using Controls::TMouseButton;
using Controls::TShiftStateFlag;

namespace {

bool Has(TShiftState s, TShiftStateFlag f) { return s.Contains(f); }

// The cast comes first because a plain char above 127 may be negative, which std::toupper does not
// accept. For example 0xE4 becomes 0xC4; bytes from 0x80 to 0xDF other than 0xB8 stay as they are.
char UpperAnsi(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 128) return static_cast<char>(std::toupper(u));
    // Windows-1251: а..я (0xE0..0xFF) -> А..Я (0xC0..0xDF); ё -> Ё.
    if (u >= 0xE0) return static_cast<char>(u - 0x20);
    if (u == 0xB8) return static_cast<char>(0xA8);
    return c;
}

// While this holds, property values may arrive in an order that is not yet consistent, so setters
// hold back events and corrections.
bool IsLoading(const TComponent* c) {
    return c->ComponentState().Contains(Classes::TComponentStateFlag::csLoading) ||
           c->ComponentState().Contains(Classes::TComponentStateFlag::csReading);
}

constexpr std::uint16_t VK_F4 = 0x73;

}  // namespace

// The upper-cased character after the first single ampersand, or 0 when there is none. A doubled
// one stands for itself and is skipped as a pair, so "Save && E&xit" gives X. The loop ends one
// short of the last character, so an ampersand at the very end names nothing.
char AcceleratorOf(const AnsiString& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i)
        if (caption[i] == '&') {
            if (caption[i + 1] != '&') return UpperAnsi(caption[i + 1]);
            ++i;
        }
    return 0;
}

// Drops each marking ampersand and keeps the character after it, whatever it is: "Save && E&xit"
// becomes "Save & Exit". An ampersand at the very end is kept.
AnsiString StripAccelerator(const AnsiString& caption) {
    AnsiString shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

// ---------------------------------------------------------------------------
// TLabel
// ---------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 65, 17);
    SetColor(Graphics::clBtnFace);
}

void TLabel::SetAlignment(TAlignment value) {
    FAlignment = value;
    Invalidate();
}

// Switching it on fits the label at once; switching it off leaves the present size.
void TLabel::SetAutoSize(bool value) {
    FAutoSize = value;
    AdjustBounds();
}

// Fits the label to one line of its caption, measured without the accelerator marks when those are
// not shown. During loading the bounds read from the form stand.
void TLabel::AdjustBounds() {
    if (!FAutoSize || IsLoading(this)) return;
    const AnsiString shown = FShowAccelChar ? StripAccelerator(Caption()) : Caption();
    // Invalidated before and after the change, so that both the area given up and the area gained
    // are painted again.
    Invalidate();
    // At least one pixel wide, even with an empty caption.
    SetBounds(Left(), Top(), std::max(1, Controls::MeasureText(shown)), Controls::TextLineHeight());
    Invalidate();
}

void TLabel::TextChanged() {
    TControl::TextChanged();
    AdjustBounds();
}

// Asks the target to report its freeing, so that Notification can clear the pointer. The old
// target is released from this first, or it would go on reporting to a label that no longer refers
// to it.
void TLabel::SetFocusControl(TWinControl* value) {
    if (value == FFocusControl) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value) value->FreeNotification(this);
}

// Without this DialogKey could hand the focus to a control that is already freed.
void TLabel::Notification(TComponent* c, Classes::TOperation op) {
    TControl::Notification(c, op);
    if (op == Classes::TOperation::opRemove && c == FFocusControl) FFocusControl = nullptr;
}

// ---------------------------------------------------------------------------
// TButton
// ---------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
    SetColor(Graphics::clBtnFace);
}

void TButton::SetDown(bool value) {
    if (value == FDown) return;
    FDown = value;
    Invalidate();
}

void TButton::Click() {
    if (!Enabled()) return;
    // The form may be closed (and the button freed) by the handler: take what is needed first.
    const Forms::TModalResult result = FModalResult;
    Forms::TCustomForm* form = Controls::GetParentForm(this);
    TWinControl::Click();
    // Set after the handler ran, so the button's own result replaces one the handler gave the
    // form. mrNone leaves the form's result alone; any other value is what ends the loop of
    // ShowModal.
    if (form && result != Forms::mrNone) form->SetModalResult(result);
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    FPressed = true;
    SetDown(true);
}

// FPressed lasts as long as the left button is held, while the sunken look follows the pointer:
// dragging off raises the button and coming back sinks it again. At a width of 75, x = 74 is
// inside and 75 is outside.
void TButton::MouseMove(TShiftState shift, int x, int y) {
    TWinControl::MouseMove(shift, x, y);
    if (FPressed) SetDown(x >= 0 && y >= 0 && x < Width() && y < Height());
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseUp(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    FPressed = false;
    SetDown(false);
}

// Space just sinks the button here and the click waits for the release in KeyUpped; Return clicks
// at once. The key is marked as taken before Click, since the handler may close the form.
void TButton::KeyDowned(std::uint16_t& key, TShiftState shift) {
    if (key == Windows::VK_SPACE && shift.Empty()) {
        SetDown(true);
        key = 0;
    } else if (key == Windows::VK_RETURN && shift.Empty()) {
        key = 0;
        Click();
    }
}

void TButton::KeyUpped(std::uint16_t& key, TShiftState) {
    // FDown shows that the press was taken by this button. A space pressed elsewhere and released
    // here does not click.
    if (key == Windows::VK_SPACE && FDown) {
        SetDown(false);
        key = 0;
        Click();
    }
}

// ---------------------------------------------------------------------------
// TCheckBox
// ---------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
    SetColor(Graphics::clBtnFace);
}

// Taking the gray state away turns a grayed box into an unchecked one, which fires a click through
// SetState. During loading the state is left alone, as the value may still be on its way.
void TCheckBox::SetAllowGrayed(bool value) {
    FAllowGrayed = value;
    if (!value && FState == TCheckBoxState::cbGrayed && !IsLoading(this)) SetState(TCheckBoxState::cbUnchecked);
}

// Refuses gray unless AllowGrayed is set, except while loading, when State may be read before
// AllowGrayed.
void TCheckBox::SetState(TCheckBoxState value) {
    if (value == TCheckBoxState::cbGrayed && !FAllowGrayed && !IsLoading(this))
        throw Sysutils::EInvalidOperation("A check box can only be grayed when AllowGrayed is set");
    if (value == FState) return;
    FState = value;
    Invalidate();
    // Calls the inherited Click, not the box's own: that one toggles and would come back here. A
    // change of state made by code therefore fires the click event too.
    if (!IsLoading(this) && !FClicking) TWinControl::Click();
}

// The round is unchecked, checked, grayed, unchecked; without AllowGrayed the gray step is left
// out.
void TCheckBox::Toggle() {
    switch (FState) {
        case TCheckBoxState::cbUnchecked: SetState(TCheckBoxState::cbChecked); break;
        case TCheckBoxState::cbChecked:
            SetState(FAllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked);
            break;
        case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbUnchecked); break;
    }
}

// Does not fire the event itself. SetState does so after the change, so a handler sees the new
// state.
void TCheckBox::Click() {
    if (Enabled()) Toggle();
}

void TCheckBox::KeyPressed(char key) {
    if (key == ' ') Click();
}

// ---------------------------------------------------------------------------
// TCustomEdit
// ---------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetCursor(Controls::crIBeam);
}

namespace {
// The I-beam is what the constructor sets, so it need not be written to the form.
bool CursorStored(TObject* self) {
    return static_cast<TControl*>(self)->Cursor() != Controls::crIBeam;
}
}  // namespace

// Replaces the whole text, cut to MaxLength when that is above 0. Unlike ReplaceRange it does not
// look at ReadOnly or mark the text as modified.
void TCustomEdit::SetEditText(const AnsiString& value) {
    AnsiString text = FMaxLength > 0 && static_cast<int>(value.size()) > FMaxLength ? value.substr(0, FMaxLength) : value;
    // Reset before the new text is stored, so that the offsets never point past a shorter text.
    FCaret = FAnchor = 0;
    FScrollX = FScrollY = 0;
    // The same text again just repaints, since Change is for real changes.
    if (text == EditText()) {
        Invalidate();
        return;
    }
    StoreText(text);
    Invalidate();
    if (!IsLoading(this)) Change();
}

// Text set by another path may be shorter; the caret and the anchor are pulled back inside it.
void TCustomEdit::TextChanged() {
    TWinControl::TextChanged();
    const int length = static_cast<int>(EditText().size());
    FCaret = std::clamp(FCaret, 0, length);
    FAnchor = std::clamp(FAnchor, 0, length);
}

void TCustomEdit::SetMaxLength(int value) {
    // 0 means no limit, and a negative value counts as 0.
    FMaxLength = value < 0 ? 0 : value;
    const AnsiString text = EditText();
    // SetEditText does the cutting, which also moves the caret to the start and calls Change.
    if (FMaxLength > 0 && static_cast<int>(text.size()) > FMaxLength && !IsLoading(this)) SetEditText(text);
}

void TCustomEdit::SetSelStart(int value) {
    const int length = static_cast<int>(EditText().size());
    FCaret = FAnchor = std::clamp(value, 0, length);
    ScrollToCaret();
    Invalidate();
}

// Keeps the start of the selection and puts the caret at its end. In "hello" with the start at 1,
// a length of 3 puts the caret at 4 and a length of 99 at 5; a negative length selects nothing.
void TCustomEdit::SetSelLength(int value) {
    const int length = static_cast<int>(EditText().size());
    FAnchor = SelStart();
    FCaret = std::clamp(FAnchor + std::max(0, value), 0, length);
    ScrollToCaret();
    Invalidate();
}

AnsiString TCustomEdit::SelText() const {
    return EditText().substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength()));
}

void TCustomEdit::SelectAll() {
    FAnchor = 0;
    FCaret = static_cast<int>(EditText().size());
    ScrollToCaret();
    Invalidate();
}

// The common path of typing, deleting and pasting. It needs 0 <= from <= to <= the text's length,
// and replaces that range by as much of the new text as fits.
void TCustomEdit::ReplaceRange(int from, int to, const AnsiString& inserted) {
    AnsiString text = EditText();
    AnsiString add = inserted;
    // A one-line box loses line breaks instead of refusing them: pasting "a\r\nb" inserts "ab".
    if (!MultiLine()) add.erase(std::remove_if(add.begin(), add.end(), [](char c) { return c == '\r' || c == '\n'; }),
                                add.end());
    if (FMaxLength > 0) {
        // The replaced range makes room: with a limit of 10 and 8 characters, replacing 3 leaves
        // 10 - (8 - 3) = 5. The result is negative when the text is already over the limit, hence
        // the max below.
        const int room = FMaxLength - (static_cast<int>(text.size()) - (to - from));
        if (room < static_cast<int>(add.size())) add.resize(static_cast<std::size_t>(std::max(0, room)));
        // A line break is never cut in two.
        if (!add.empty() && add.back() == '\r') add.pop_back();
    }
    // Nothing removed and nothing inserted, as when typing into a full box: no Change and no
    // modified mark. A range that was selected is still removed even if nothing of the new text
    // fits.
    if (from == to && add.empty()) return;
    text.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), add);
    FCaret = FAnchor = from + static_cast<int>(add.size());
    StoreText(text);
    FModified = true;
    ScrollToCaret();
    Invalidate();
    // Last, so that a handler finds the text, the caret and the modified mark already up to date.
    Change();
}

void TCustomEdit::SetSelText(const AnsiString& value) {
    if (FReadOnly) return;
    ReplaceRange(SelStart(), SelStart() + SelLength(), value);
}

void TCustomEdit::CopyToClipboard() {
    // Without a selection the clipboard keeps what it has.
    if (SelLength() > 0) Clipbrd::Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
    // A read-only box does not even copy here; CopyToClipboard is the way for that.
    if (SelLength() == 0 || FReadOnly) return;
    CopyToClipboard();
    ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
    if (FReadOnly || !Clipbrd::Clipboard()->HasFormat(Clipbrd::CF_TEXT)) return;
    // Goes through SetSelText, so the selection is replaced and the length limit and the line
    // break rule apply.
    SetSelText(Clipbrd::Clipboard()->AsText());
}

// Moves an offset by delta within the text, taking a CR LF pair as one character. In "ab\r\ncd"
// one step right from 2 lands on 3, inside the pair, and goes on to 4; one step left from 4 ends
// at 2.
int TCustomEdit::Step(int pos, int delta) const {
    const AnsiString text = EditText();
    const int length = static_cast<int>(text.size());
    pos = std::clamp(pos + delta, 0, length);
    // Never between the CR and the LF of a line break.
    if (pos > 0 && pos < length && text[static_cast<std::size_t>(pos - 1)] == '\r' &&
        text[static_cast<std::size_t>(pos)] == '\n')
        pos += delta < 0 ? -1 : 1;
    return pos;
}

// With `extend` the anchor stays and the selection grows or shrinks to the new caret; otherwise
// both move together and nothing is selected.
void TCustomEdit::MoveCaret(int pos, bool extend) {
    const int length = static_cast<int>(EditText().size());
    FCaret = std::clamp(pos, 0, length);
    if (!extend) FAnchor = FCaret;
    ScrollToCaret();
    Invalidate();
}

// A caret left of the view is brought back a third of the way in, so some text before it shows;
// one to the right is put on the last pixel. With a view of 90 scrolled to 100, a caret at 60
// scrolls to 30 and one at 250 to 161.
void TCustomEdit::ScrollToCaret() {
    const int viewWidth = std::max(1, Width() - 2 * EditMargin);
    const int x = Controls::MeasureText(EditText().substr(0, static_cast<std::size_t>(FCaret)));
    if (x < FScrollX) FScrollX = std::max(0, x - viewWidth / 3);
    if (x > FScrollX + viewWidth - 1) FScrollX = x - viewWidth + 1;
}

void TCustomEdit::KeyPressed(char key) {
    const auto u = static_cast<unsigned char>(key);
    if (key == '\b') {
        if (FReadOnly) return;
        // Backspace removes the selection if there is one, otherwise the character before the
        // caret. Step makes that a whole line break at the start of a memo line.
        if (SelLength() > 0)
            ClearSelection();
        else if (FCaret > 0)
            ReplaceRange(Step(FCaret, -1), FCaret, AnsiString());
        return;
    }
    // Control characters are keys; Ctrl+letters come as key downs.
    if (u < 32 || u == 127) return;
    SetSelText(AnsiString(1, key));
}

void TCustomEdit::KeyDowned(std::uint16_t& key, TShiftState shift) {
    const bool extend = Has(shift, TShiftStateFlag::ssShift);
    const bool ctrl = Has(shift, TShiftStateFlag::ssCtrl);
    const int length = static_cast<int>(EditText().size());
    switch (key) {
        case Windows::VK_LEFT:
            // An arrow without Shift closes a selection at its edge on that side and does not step
            // any further.
            if (!extend && SelLength() > 0)
                MoveCaret(SelStart(), false);
            else
                MoveCaret(Step(FCaret, -1), extend);
            break;
        case Windows::VK_RIGHT:
            if (!extend && SelLength() > 0)
                MoveCaret(SelStart() + SelLength(), false);
            else
                MoveCaret(Step(FCaret, 1), extend);
            break;
        case Windows::VK_HOME: {
            int start = 0;
            if (MultiLine() && !ctrl) {
                const AnsiString text = EditText();
                // The search starts just before the caret, so a caret at a line's start stays
                // there. In "ab\r\ncd" from 5 the LF is found at 3 and the line starts at 4. The
                // test for 0 keeps the subtraction from going below zero.
                const std::size_t nl = FCaret > 0 ? text.rfind('\n', static_cast<std::size_t>(FCaret - 1)) : AnsiString::npos;
                start = nl == AnsiString::npos ? 0 : static_cast<int>(nl) + 1;
            }
            MoveCaret(start, extend);
            break;
        }
        case Windows::VK_END: {
            int end = length;
            if (MultiLine() && !ctrl) {
                const AnsiString text = EditText();
                // Stops in front of the CR, so that End stays on its line.
                const std::size_t cr = text.find('\r', static_cast<std::size_t>(FCaret));
                end = cr == AnsiString::npos ? length : static_cast<int>(cr);
            }
            MoveCaret(end, extend);
            break;
        }
        case Windows::VK_DELETE:
            // Leaves the switch rather than the method: the key still counts as taken though
            // nothing is deleted.
            if (FReadOnly) break;
            if (extend && SelLength() > 0) {
                CutToClipboard();
            } else if (SelLength() > 0) {
                ClearSelection();
            } else if (FCaret < length) {
                ReplaceRange(FCaret, Step(FCaret, 1), AnsiString());
            }
            break;
        case Windows::VK_INSERT:
            // Ctrl+Insert copies and Shift+Insert pastes; Insert alone is left to others.
            if (ctrl) CopyToClipboard();
            else if (extend) PasteFromClipboard();
            else return;
            break;
        default:
            // Ctrl together with Alt is what AltGr sends on Windows to type characters, so it is
            // not read as a command.
            if (!ctrl || Has(shift, TShiftStateFlag::ssAlt)) return;
            switch (key) {
                case 'A': SelectAll(); break;
                case 'C': CopyToClipboard(); break;
                case 'X': CutToClipboard(); break;
                case 'V': PasteFromClipboard(); break;
                default: return;
            }
    }
    // Reached by the branches that break, also when the caret could not move, so an arrow at the
    // end of the text goes no further.
    key = 0;
}

void TCustomEdit::DoEnter() {
    // Tabbing into a one-line box selects its text.
    if (FAutoSelect && !MultiLine() && !FSelecting) SelectAll();
    TWinControl::DoEnter();
}

// A click left of a character's middle puts the caret before it, otherwise after it. With
// characters 10 wide, 14 gives offset 1 and 15 gives 2. Past the end of the text the answer is its
// length.
int TCustomEdit::PosAt(int x, int) const {
    const AnsiString text = EditText();
    const int tx = x - EditMargin + FScrollX;
    int best = 0;
    for (int i = 1; i <= static_cast<int>(text.size()); ++i) {
        const int left = Controls::MeasureText(text.substr(0, static_cast<std::size_t>(i - 1)));
        const int right = Controls::MeasureText(text.substr(0, static_cast<std::size_t>(i)));
        if (tx >= (left + right) / 2) best = i;
        else break;
    }
    return best;
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    FSelecting = true;  // the focus the click gives does not select everything
    TWinControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) {
        FSelecting = false;
        return;
    }
    // A double click selects the whole text and ends the drag, so that a small movement afterwards
    // does not undo the selection.
    if (Has(shift, TShiftStateFlag::ssDouble)) {
        SelectAll();
        FSelecting = false;
        return;
    }
    MoveCaret(PosAt(x, y), Has(shift, TShiftStateFlag::ssShift));
}

void TCustomEdit::MouseMove(TShiftState shift, int x, int y) {
    TWinControl::MouseMove(shift, x, y);
    // Requires a press that began in this box and the left button still down, and keeps the anchor
    // where the press put it.
    if (FSelecting && Has(shift, TShiftStateFlag::ssLeft)) MoveCaret(PosAt(x, y), true);
}

void TCustomEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseUp(button, shift, x, y);
    if (button == TMouseButton::mbLeft) FSelecting = false;
}

Controls::TCursor TCustomEdit::CursorAt(int, int) const { return Cursor(); }

// One mask character for each byte of the text, so the shown text has the same length; a password
// character of 0 shows the text itself.
AnsiString TEdit::DisplayText() const {
    return FPasswordChar ? AnsiString(Text().size(), FPasswordChar) : Text();
}

// ---------------------------------------------------------------------------
// TMemo
// ---------------------------------------------------------------------------

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), FLines(std::make_unique<Classes::TStringList>()) {
    SetBounds(0, 0, 185, 89);
    SetAutoSelect(false);
    // Also called for the changes StoreText makes itself; FStoring tells those apart from changes
    // made by outside code.
    FLines->OnChange = [this](TObject* sender) { LinesChanged(sender); };
}

TMemo::~TMemo() = default;

void TMemo::SetLines(Classes::TStrings* value) { FLines->Assign(value); }

// Joins the lines with CR LF and puts none after the last: "ab" and "c" give "ab\r\nc". Offsets
// such as the caret count in this text, so each break takes two places.
AnsiString TMemo::EditText() const {
    AnsiString text;
    for (int i = 0; i < FLines->Count(); ++i) {
        if (i) text += "\r\n";
        text += FLines->Get(i);
    }
    return text;
}

void TMemo::StoreText(const AnsiString& value) {
    // Without this LinesChanged would send the caret back to the start after each key typed and
    // call Change an extra time.
    FStoring = true;
    FLines->BeginUpdate();
    FLines->Clear();
    std::size_t start = 0;
    // An empty text leaves no lines at all, while "ab\r\n" gives two, "ab" and an empty one.
    if (!value.empty())
        for (;;) {
            const std::size_t cr = value.find("\r\n", start);
            FLines->Add(value.substr(start, cr == AnsiString::npos ? AnsiString::npos : cr - start));
            if (cr == AnsiString::npos) break;
            start = cr + 2;
        }
    // The list may report its change here, so the flag is cleared only afterwards.
    FLines->EndUpdate();
    FStoring = false;
}

void TMemo::LinesChanged(TObject*) {
    if (FStoring) return;
    // Lines changed from outside: the caret goes back to the start.
    SetSelStart(0);
    Invalidate();
    if (!IsLoading(this)) Change();
}

Windows::TPoint TMemo::CaretXY() const {
    const AnsiString text = EditText();
    int line = 0, start = 0;
    for (int i = 0; i < CaretPos(); ++i)
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            start = i + 1;
        }
    return {CaretPos() - start, line};
}

int TMemo::PosOf(int line, int column) const {
    line = std::clamp(line, 0, std::max(0, FLines->Count() - 1));
    int pos = 0;
    for (int i = 0; i < line; ++i) pos += static_cast<int>(FLines->Get(i).size()) + 2;
    const int length = FLines->Count() ? static_cast<int>(FLines->Get(line).size()) : 0;
    return pos + std::clamp(column, 0, length);
}

int TMemo::VisibleRows() const {
    const int inside = Height() - 2 * 2 - 2 - (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth ? 16 : 0);
    return std::max(1, inside / Controls::TextLineHeight());
}

// Finds the line from the scroll position and y, then the column as the one-line box does. Above
// the first row the top visible line counts; below the last line the answer is the end of the
// text.
int TMemo::PosAt(int x, int y) const {
    const int line = FScrollY + std::max(0, (y - 3)) / Controls::TextLineHeight();
    if (FLines->Count() == 0) return 0;
    if (line >= FLines->Count()) return static_cast<int>(EditText().size());
    const AnsiString s = FLines->Get(line);
    const int tx = x - EditMargin + FScrollX;
    int best = 0;
    for (int i = 1; i <= static_cast<int>(s.size()); ++i) {
        const int left = Controls::MeasureText(s.substr(0, static_cast<std::size_t>(i - 1)));
        const int right = Controls::MeasureText(s.substr(0, static_cast<std::size_t>(i)));
        if (tx >= (left + right) / 2) best = i;
        else break;
    }
    return PosOf(line, best);
}

void TMemo::ScrollToCaret() {
    const Windows::TPoint xy = CaretXY();
    const int rows = VisibleRows();
    if (xy.Y < FScrollY) FScrollY = xy.Y;
    if (xy.Y >= FScrollY + rows) FScrollY = xy.Y - rows + 1;
    const int vbar = FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth ? 16 : 0;
    const int viewWidth = std::max(1, Width() - 2 * EditMargin - vbar);
    const AnsiString line = FLines->Count() ? FLines->Get(xy.Y) : AnsiString();
    const int x = Controls::MeasureText(line.substr(0, static_cast<std::size_t>(xy.X)));
    if (x < FScrollX) FScrollX = std::max(0, x - viewWidth / 3);
    if (x > FScrollX + viewWidth - 1) FScrollX = x - viewWidth + 1;
}

void TMemo::KeyPressed(char key) {
    if (key == '\r') {
        // Handled here because the inherited method drops control characters. A Return or Tab the
        // memo does not want is swallowed without effect.
        if (FWantReturns) SetSelText("\r\n");
        return;
    }
    if (key == '\t') {
        if (FWantTabs) SetSelText("\t");
        return;
    }
    TCustomEdit::KeyPressed(key);
}

void TMemo::KeyDowned(std::uint16_t& key, TShiftState shift) {
    const bool extend = Has(shift, TShiftStateFlag::ssShift);
    if (key == Windows::VK_UP || key == Windows::VK_DOWN || key == Windows::VK_PRIOR || key == Windows::VK_NEXT) {
        const Windows::TPoint xy = CaretXY();
        // One row less than the view holds, so a line of the old page stays in sight.
        const int page = std::max(1, VisibleRows() - 1);
        const int delta = key == Windows::VK_UP ? -1 : key == Windows::VK_DOWN ? 1 : key == Windows::VK_PRIOR ? -page : page;
        // The column is kept in pixels, as far as the other line reaches.
        const AnsiString line = FLines->Count() ? FLines->Get(xy.Y) : AnsiString();
        const int px = Controls::MeasureText(line.substr(0, static_cast<std::size_t>(xy.X)));
        // On the first or last line the target is that same line, so the caret does not jump to
        // the text's end.
        const int target = std::clamp(xy.Y + delta, 0, std::max(0, FLines->Count() - 1));
        const AnsiString other = FLines->Count() ? FLines->Get(target) : AnsiString();
        int column = 0;
        // Takes characters as long as they end at or before the old caret's x. With characters 10
        // wide and the caret at 30 that is column 3, or the end of a shorter line.
        while (column < static_cast<int>(other.size()) &&
               Controls::MeasureText(other.substr(0, static_cast<std::size_t>(column) + 1)) <= px)
            ++column;
        MoveCaret(PosOf(target, column), extend);
        key = 0;
        return;
    }
    TCustomEdit::KeyDowned(key, shift);
}

// One notch moves three lines, a positive delta towards the top. The caret stays where it is, and
// false tells that the view did not move.
bool TMemo::MouseWheel(TShiftState shift, int delta, int x, int y) {
    TCustomEdit::MouseWheel(shift, delta, x, y);
    const int rows = 3 * delta / Controls::WHEEL_DELTA;
    const int top = std::clamp(FScrollY - rows, 0, std::max(0, FLines->Count() - VisibleRows()));
    if (top == FScrollY) return false;
    FScrollY = top;
    Invalidate();
    return true;
}

// ---------------------------------------------------------------------------
// TComboBox
// ---------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* owner) : TCustomEdit(owner), FItems(std::make_unique<Classes::TStringList>()) {
    SetBounds(0, 0, 145, 21);
    SetColor(Graphics::clWindow);
    FItems->OnChange = [this](TObject*) {
        // Removing items can leave the index past the end; it is dropped then, while the text in
        // the box stays.
        if (FItemIndex >= FItems->Count()) FItemIndex = -1;
        Invalidate();
    };
}

TComboBox::~TComboBox() = default;

void TComboBox::SetStyle(TComboBoxStyle value) {
    FStyle = value;
    // A box that takes no typing shows the plain pointer. ComboCursorStored follows the same rule,
    // and the two have to agree.
    SetCursor(value == TComboBoxStyle::csDropDownList ? Controls::crDefault : Controls::crIBeam);
    Invalidate();
}

void TComboBox::SetItems(Classes::TStrings* value) { FItems->Assign(value); }

// An index outside -1..Count-1 is ignored. -1 empties the text; any other index copies the item's
// text into the box and selects it.
void TComboBox::SetItemIndex(int value) {
    if (value < -1 || value >= FItems->Count()) return;
    // While being read the items may come later: the index is kept as it is.
    if (IsLoading(this) && value >= 0) {
        FItemIndex = value;
        return;
    }
    const bool changed = value != FItemIndex;
    FItemIndex = value;
    // Keeps Change from looking the text up again: with two equal items, choosing the second would
    // otherwise turn into the first.
    FSettingIndex = true;
    SetEditText(value >= 0 ? FItems->Get(value) : AnsiString());
    FSettingIndex = false;
    (void)changed;
    if (value >= 0) SelectAll();
}

void TComboBox::Change() {
    // Text typed into the box picks the item it names (or none).
    if (!FSettingIndex) FItemIndex = FItems->IndexOf(Text());
    // Holds the index to an item that reads exactly like the box. With a MaxLength of 3 the item
    // "abcdef" shows as "abc", which is no longer that item, so the index becomes -1.
    if (FItemIndex >= 0 && FItems->Get(FItemIndex) != Text()) FItemIndex = -1;
    TCustomEdit::Change();
}

// In the box's own coordinates, starting right below it. There is one row per item up to
// DropDownCount, at least one for an empty list, and two pixels more for the frame.
Windows::TRect TComboBox::ListBounds() const {
    const int rows = std::max(1, std::min(FDropDownCount, FItems->Count()));
    return Windows::Rect(0, Height(), Width(), Height() + rows * ComboItemHeight + 2);
}

// Moves the highlight in the list, not the chosen item, and scrolls just enough to show it: with 8
// rows from item 0, index 10 makes item 3 the top one. An index of -1 highlights nothing and
// leaves the scroll position.
void TComboBox::SetListIndex(int index) {
    FListIndex = std::clamp(index, -1, FItems->Count() - 1);
    const int rows = std::max(1, std::min(FDropDownCount, FItems->Count()));
    if (FListIndex >= 0) {
        if (FListIndex < FListTop) FListTop = FListIndex;
        if (FListIndex >= FListTop + rows) FListTop = FListIndex - rows + 1;
    }
    Invalidate();
}

void TComboBox::SetDroppedDown(bool value) {
    if (value == FDroppedDown) return;
    Forms::TCustomForm* form = Controls::GetParentForm(this);
    // The list reaches below the box: its part of the form is painted again either way.
    const Windows::TPoint o = FormOrigin();
    const Windows::TRect list = ListBounds();
    if (form) form->InvalidateRect(Windows::Rect(o.X, o.Y, o.X + list.Right, o.Y + list.Bottom));
    // Set before the events fire, so that a handler sees the new state and a repeated call with
    // the same value returns at once.
    FDroppedDown = value;
    if (value) {
        FListTop = 0;
        SetListIndex(FItemIndex);
        // With the mouse captured, a click anywhere on the form arrives here and can close the
        // list.
        if (form) form->SetMouseCapture(this);
        OnDropDown(this);
    } else {
        // Gives up the mouse only if it is still this box's, as another control may have taken it
        // meanwhile.
        if (form && form->MouseCapture() == this) form->SetMouseCapture(nullptr);
        OnCloseUp(this);
    }
    Invalidate();
}

// Closes the list first, so OnCloseUp comes before the Change of the new item. An index of -1 just
// closes, and the item already chosen has its text selected without a Change.
void TComboBox::TakeListItem(int index) {
    SetDroppedDown(false);
    if (index >= 0 && index != FItemIndex) SetItemIndex(index);
    else if (index >= 0) SelectAll();
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (FDroppedDown) {
        const Windows::TRect list = ListBounds();
        if (x >= list.Left && x < list.Right && y >= list.Top && y < list.Bottom) {
            // The plain control's handler, not the edit's, which would move the caret and start a
            // text selection.
            TControl::MouseDown(button, shift, x, y);
            return;  // the release takes the item
        }
        const bool onButton = x >= Width() - ButtonWidth() && x < Width() && y >= 0 && y < Height();
        SetDroppedDown(false);
        // A click on the button of an open list ends here; going on would open the list again at
        // once. A click outside the box just closes it too.
        if (onButton || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    }
    const bool onButton = x >= Width() - ButtonWidth();
    // Without a text to edit, the whole box works as the button.
    if (button == TMouseButton::mbLeft && (onButton || FStyle == TComboBoxStyle::csDropDownList)) {
        TControl::MouseDown(button, shift, x, y);
        SetDroppedDown(true);
        return;
    }
    TCustomEdit::MouseDown(button, shift, x, y);
}

void TComboBox::MouseMove(TShiftState shift, int x, int y) {
    if (FDroppedDown) {
        const Windows::TRect list = ListBounds();
        if (x >= list.Left && x < list.Right && y >= list.Top + 1 && y < list.Bottom - 1) {
            // The frame's top pixel is taken off first: with the list's top at 21 and item 2 as
            // the top row, y = 22 is the first pixel of item 2.
            const int index = FListTop + (y - list.Top - 1) / ComboItemHeight;
            if (index < FItems->Count() && index != FListIndex) SetListIndex(index);
        }
        TControl::MouseMove(shift, x, y);
        return;
    }
    TCustomEdit::MouseMove(shift, x, y);
}

void TComboBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomEdit::MouseUp(button, shift, x, y);
    if (!FDroppedDown) return;
    const Windows::TRect list = ListBounds();
    // A release on a row takes that item. This serves both a press on the button dragged into the
    // list and a separate click on a row, since a release on the box itself leaves the list open.
    if (x >= list.Left && x < list.Right && y >= list.Top + 1 && y < list.Bottom - 1) {
        const int index = FListTop + (y - list.Top - 1) / ComboItemHeight;
        if (index < FItems->Count()) {
            TakeListItem(index);
            return;
        }
    }
    // The list stays down: the box keeps the mouse for the next click.
    if (Forms::TCustomForm* form = Controls::GetParentForm(this)) form->SetMouseCapture(this);
}

// An open list scrolls by one row and keeps its highlight; a closed box moves to the neighbouring
// item. The wheel counts as taken even at either end, unless there are no items.
bool TComboBox::MouseWheel(TShiftState shift, int delta, int x, int y) {
    TCustomEdit::MouseWheel(shift, delta, x, y);
    if (FItems->Count() == 0) return false;
    const int step = delta > 0 ? -1 : 1;
    if (FDroppedDown) {
        const int rows = std::max(1, std::min(FDropDownCount, FItems->Count()));
        FListTop = std::clamp(FListTop + step, 0, std::max(0, FItems->Count() - rows));
        Invalidate();
        return true;
    }
    SetItemIndex(std::clamp(FItemIndex + step, 0, FItems->Count() - 1));
    return true;
}

// A click or drag over the button counts as its left edge, where the text stops.
int TComboBox::PosAt(int x, int y) const { return TCustomEdit::PosAt(std::min(x, Width() - ButtonWidth()), y); }

Controls::TCursor TComboBox::CursorAt(int x, int y) const {
    // Over the button and the open list, which lies below the box, the pointer is an arrow, not
    // the text cursor.
    if (FDroppedDown || x >= Width() - ButtonWidth() || y < 0 || y >= Height()) return Controls::crDefault;
    return Cursor();
}

void TComboBox::ScrollToCaret() {
    // The button's width is taken off the view, so the caret is not scrolled underneath it.
    const int viewWidth = std::max(1, Width() - ButtonWidth() - 2 * EditMargin);
    const int x = Controls::MeasureText(Text().substr(0, static_cast<std::size_t>(CaretPos())));
    if (x < FScrollX) FScrollX = std::max(0, x - viewWidth / 3);
    if (x > FScrollX + viewWidth - 1) FScrollX = x - viewWidth + 1;
}

void TComboBox::KeyPressed(char key) {
    if (FStyle != TComboBoxStyle::csDropDownList) {
        if (key == '\r' && FDroppedDown) {
            TakeListItem(FListIndex);
            return;
        }
        TCustomEdit::KeyPressed(key);
        return;
    }
    const auto u = static_cast<unsigned char>(key);
    if (u < 32 || FItems->Count() == 0) {
        if (key == '\r' && FDroppedDown) TakeListItem(FListIndex);
        return;
    }
    // The next item (after the current one, round) whose text starts with the letter.
    const char c = UpperAnsi(key);
    // An open list searches from its highlight, a closed one from the chosen item.
    const int from = FDroppedDown ? FListIndex : FItemIndex;
    for (int k = 1; k <= FItems->Count(); ++k) {
        // Adding Count keeps the sum from going negative when nothing is chosen: from -1 the first
        // try is item 0. From item 2 of 3 it wraps to 0, and the last try is the starting item
        // itself, so repeating a letter goes round its items.
        const int i = (from + k + FItems->Count()) % FItems->Count();
        const AnsiString s = FItems->Get(i);
        if (!s.empty() && UpperAnsi(s[0]) == c) {
            if (FDroppedDown) SetListIndex(i);
            else SetItemIndex(i);
            return;
        }
    }
}

void TComboBox::KeyDowned(std::uint16_t& key, TShiftState shift) {
    const bool alt = Has(shift, TShiftStateFlag::ssAlt);
    if (key == VK_F4 || (alt && (key == Windows::VK_DOWN || key == Windows::VK_UP))) {
        // Closing with F4 or Alt+arrow takes the highlighted item, unlike Esc, which closes the
        // list and keeps the old choice.
        if (FDroppedDown) TakeListItem(FListIndex);
        else SetDroppedDown(true);
        key = 0;
        return;
    }
    if (FDroppedDown) {
        switch (key) {
            case Windows::VK_ESCAPE: SetDroppedDown(false); break;
            case Windows::VK_RETURN: TakeListItem(FListIndex); break;
            case Windows::VK_UP: SetListIndex(std::max(0, FListIndex - 1)); break;
            case Windows::VK_DOWN: SetListIndex(std::min(FItems->Count() - 1, FListIndex + 1)); break;
            case Windows::VK_HOME: SetListIndex(0); break;
            case Windows::VK_END: SetListIndex(FItems->Count() - 1); break;
            // Other keys are neither used nor marked as taken, and they do not reach the text
            // while the list is open.
            default: return;
        }
        key = 0;
        return;
    }
    if ((key == Windows::VK_UP || key == Windows::VK_DOWN) && FItems->Count() > 0) {
        const int step = key == Windows::VK_UP ? -1 : 1;
        // With nothing chosen either arrow picks the first item; at the ends the choice stays.
        SetItemIndex(std::clamp(FItemIndex < 0 ? 0 : FItemIndex + step, 0, FItems->Count() - 1));
        key = 0;
        return;
    }
    if (FStyle == TComboBoxStyle::csDropDownList) {
        // No text to edit: only copying.
        if (Has(shift, TShiftStateFlag::ssCtrl) && key == 'C') {
            if (!Text().empty()) Clipbrd::Clipboard()->SetAsText(Text());
            key = 0;
        }
        return;
    }
    TCustomEdit::KeyDowned(key, shift);
}

void TComboBox::DoExit() {
    // Closed before the focus goes, which also gives back the captured mouse.
    SetDroppedDown(false);
    TCustomEdit::DoExit();
}

// ---------------------------------------------------------------------------
// TScrollBox
// ---------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 185, 41);
    SetColor(Graphics::clBtnFace);
}

// How far the visible children reach to the right and down from 0, in unscrolled positions: a
// child at Left 10 with Width 50 gives an X of 60. Hidden children do not make the box scroll.
Windows::TPoint TScrollBox::Range() const {
    Windows::TPoint r{0, 0};
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (!c->Visible()) continue;
        r.X = std::max(r.X, c->Left() + c->Width());
        r.Y = std::max(r.Y, c->Top() + c->Height());
    }
    return r;
}

bool TScrollBox::VertBarShown() const {
    if (!FAutoScroll) return false;
    const Windows::TPoint r = Range();
    const int h = Height() - 2 * BorderWidth();
    const int w = Width() - 2 * BorderWidth();
    // Each bar takes 16 pixels from the other direction. Content 90 high fits a height of 100, but
    // if it is also too wide, the horizontal bar leaves 84 and a vertical one is needed too. This
    // is worked out here without calling HorzBarShown, which calls this method.
    return r.Y > h || (r.X > w && r.Y > h - 16);
}

bool TScrollBox::HorzBarShown() const {
    if (!FAutoScroll) return false;
    const Windows::TPoint r = Range();
    const int w = Width() - 2 * BorderWidth();
    return r.X > w || (VertBarShown() && r.X > w - 16);
}

Windows::TPoint TScrollBox::ViewSize() const {
    return {std::max(0, Width() - 2 * BorderWidth() - (VertBarShown() ? 16 : 0)),
            std::max(0, Height() - 2 * BorderWidth() - (HorzBarShown() ? 16 : 0))};
}

// Limits each direction to the part of the content that does not fit in the view; when it all
// fits, the position is 0.
void TScrollBox::SetScrollPos(int x, int y) {
    const Windows::TPoint r = Range(), v = ViewSize();
    x = std::clamp(x, 0, std::max(0, r.X - v.X));
    y = std::clamp(y, 0, std::max(0, r.Y - v.Y));
    if (x == FScrollX && y == FScrollY) return;
    FScrollX = x;
    FScrollY = y;
    Invalidate();
}

// Scrolling moves this origin and not the children, whose Left and Top keep their values.
Windows::TPoint TScrollBox::ChildOrigin() const { return {BorderWidth() - FScrollX, BorderWidth() - FScrollY}; }

bool TScrollBox::MouseWheel(TShiftState shift, int delta, int x, int y) {
    if (TWinControl::MouseWheel(shift, delta, x, y)) return true;
    const Windows::TPoint before = ScrollPos();
    // Three text lines per notch. A positive delta goes towards the top, hence the minus signs
    // below; Shift turns the movement sideways.
    const int step = 3 * Controls::TextLineHeight() * delta / Controls::WHEEL_DELTA;
    if (Has(shift, TShiftStateFlag::ssShift))
        ScrollBy(-step, 0);
    else
        ScrollBy(0, -step);
    // At the end of its range the box answers false, as nothing moved.
    return !(ScrollPos() == before);
}

// ---------------------------------------------------------------------------
// The dialog keys of a form
// ---------------------------------------------------------------------------

namespace {

// Every control of the form, depth first.
void Walk(TWinControl* parent, const std::function<bool(TControl*)>& visit) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        // A hidden control is passed over with everything in it, so controls on sheets that are
        // not active do not answer dialog keys.
        if (!c->Visible()) continue;
        if (visit(c)) return;
        if (auto* w = System::DynCast<TWinControl>(c)) Walk(w, visit);
    }
}

// Looks at the whole chain of parents: a button that is enabled itself but stands in a disabled
// container does not count.
bool Usable(TControl* c) {
    for (TControl* p = c; p; p = p->Parent())
        if (!p->Visible() || !p->Enabled()) return false;
    return true;
}

}  // namespace

// Gives the form's own keys a chance before the focused control, and answers true when one was
// used. The order matters: an open list comes first, then Ctrl+Tab, then Return and Esc, then the
// accelerators.
bool DialogKey(Forms::TCustomForm& form, std::uint16_t key, TShiftState shift) {
    TWinControl* focused = form.ActiveControl();
    const bool ctrl = Has(shift, TShiftStateFlag::ssCtrl);
    const bool alt = Has(shift, TShiftStateFlag::ssAlt);
    // A dropped list takes Enter and Esc itself.
    if (auto* combo = System::DynCast<TComboBox>(focused); combo && combo->DroppedDown()) return false;
    if (key == Windows::VK_TAB && ctrl) {
        // Climbs from the focused control, so among nested page controls the innermost one changes
        // its sheet.
        for (TControl* c = focused; c; c = c->Parent())
            if (auto* pages = System::DynCast<Comctrls::TPageControl>(c)) {
                pages->SelectNextPage(!Has(shift, TShiftStateFlag::ssShift));
                return true;
            }
        Comctrls::TPageControl* first = nullptr;
        Walk(&form, [&](TControl* c) {
            first = System::DynCast<Comctrls::TPageControl>(c);
            return first != nullptr;
        });
        if (!first) return false;
        first->SelectNextPage(!Has(shift, TShiftStateFlag::ssShift));
        return true;
    }
    if ((key == Windows::VK_RETURN || key == Windows::VK_ESCAPE) && !ctrl && !alt) {
        if (key == Windows::VK_RETURN) {
            if (System::DynCast<TButton>(focused)) return false;  // the focused button takes it
            // A memo that wants returns gets a new line; otherwise Return goes to the default
            // button.
            if (auto* memo = System::DynCast<TMemo>(focused); memo && memo->WantReturns()) return false;
        }
        TButton* found = nullptr;
        Walk(&form, [&](TControl* c) {
            auto* b = System::DynCast<TButton>(c);
            if (b && Usable(b) && (key == Windows::VK_RETURN ? b->Default() : b->Cancel())) found = b;
            return found != nullptr;
        });
        if (!found) return false;
        found->Click();
        return true;
    }
    // Alt+letter, or the letter alone when the focused control types no text.
    const bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    if (!letter || ctrl) return false;
    // A letter without Alt acts only if no edit, memo or combo box has the focus and no modifier
    // is held, as it would be typing otherwise.
    if (!alt && (System::DynCast<TCustomEdit>(focused) || !shift.Empty())) return false;
    TControl* hit = nullptr;
    Walk(&form, [&](TControl* c) {
        auto* label = System::DynCast<TLabel>(c);
        // Such a label shows its ampersands as plain text, so they name no key.
        if (label && !label->ShowAccelChar()) return false;
        const bool named = System::DynCast<TButton>(c) || System::DynCast<TCheckBox>(c) || label;
        // The key codes of letters and digits equal their capital ASCII codes, so they compare
        // directly with the upper-cased accelerator: "&Save" answers to S.
        if (named && Usable(c) && AcceleratorOf(c->Caption()) == static_cast<char>(key)) hit = c;
        return hit != nullptr;
    });
    if (!hit) return false;
    if (auto* label = System::DynCast<TLabel>(hit)) {
        // A label takes no focus and passes it to its FocusControl. The key counts as used even if
        // that control cannot take the focus.
        if (TWinControl* target = label->FocusControl(); target && target->CanFocus()) form.SetFocusedControl(target);
        return true;
    }
    // What is not a label here is a button or a check box, both windowed controls, so the cast
    // holds.
    auto* w = static_cast<TWinControl*>(hit);
    if (w->CanFocus()) form.SetFocusedControl(w);
    w->Click();
    return true;
}

// ---------------------------------------------------------------------------
// Published properties
// ---------------------------------------------------------------------------

namespace {
bool CaptionStored(TObject* self) { return Controls::IsCaptionStored(self); }
}  // namespace

namespace {
bool ComboCursorStored(TObject* self) {
    auto* combo = static_cast<TComboBox*>(self);
    // The usual cursor depends on the style, as in SetStyle, so a constant default would not do.
    return combo->Cursor() != (combo->Style() == TComboBoxStyle::csDropDownList ? Controls::crDefault : Controls::crIBeam);
}
}  // namespace

CCL_PUBLISHED(TLabel) {
    Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment, TAlignment::taLeftJustify);
    Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true);
    Property("Caption", &TLabel::Caption, &TLabel::SetCaption).Stored(&CaptionStored);
    Property("Color", &TLabel::Color, &TLabel::SetColor, Graphics::clBtnFace).Idents(Graphics::ColorIdents());
    Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
    Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, true);
    Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false);
}

CCL_PUBLISHED(TButton) {
    Property("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
    Property("Caption", &TButton::Caption, &TButton::SetCaption).Stored(&CaptionStored);
    Property("Color", &TButton::Color, &TButton::SetColor, Graphics::clBtnFace).Idents(Graphics::ColorIdents());
    Property("Default", &TButton::Default, &TButton::SetDefault, false);
    Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, Forms::mrNone)
        .Type(Typinfo::Types::TModalResult());
    Property("TabStop", &TButton::TabStop, &TButton::SetTabStop, true);
}

CCL_PUBLISHED(TCheckBox) {
    Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment, TAlignment::taRightJustify);
    Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed, false);
    Property("Caption", &TCheckBox::Caption, &TCheckBox::SetCaption).Stored(&CaptionStored);
    Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked, false).Stored(false);
    Property("Color", &TCheckBox::Color, &TCheckBox::SetColor, Graphics::clBtnFace).Idents(Graphics::ColorIdents());
    Property("State", &TCheckBox::State, &TCheckBox::SetState, TCheckBoxState::cbUnchecked);
    Property("TabStop", &TCheckBox::TabStop, &TCheckBox::SetTabStop, true);
}

CCL_PUBLISHED(TCustomEdit) {
    Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true);
    Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, TBorderStyle::bsSingle);
    Property("Cursor", &TCustomEdit::Cursor, &TCustomEdit::SetCursor).Idents(Controls::CursorIdents()).Stored(&CursorStored);
    Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection, true);
    Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0);
    Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false);
    Property("TabStop", &TCustomEdit::TabStop, &TCustomEdit::SetTabStop, true);
    Property("OnChange", &TCustomEdit::OnChange);
    Property("OnKeyDown", &TCustomEdit::OnKeyDown);
    Property("OnKeyUp", &TCustomEdit::OnKeyUp);
}

CCL_PUBLISHED(TEdit) {
    Property("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar, char{0});
    Property("Text", &TEdit::Text, &TEdit::SetTextValue);
}

CCL_PUBLISHED(TMemo) {
    // Declared again because the memo's constructor switches AutoSelect off; the default given
    // here has to agree with it.
    Property("AutoSelect", &TMemo::AutoSelect, &TMemo::SetAutoSelect, false);
    Property("Lines", &TMemo::Lines, &TMemo::SetLines);
    Property("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars, TScrollStyle::ssNone);
    Property("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns, true);
    Property("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs, false);
    Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true);
}

CCL_PUBLISHED(TComboBox) {
    Property("Cursor", &TComboBox::Cursor, &TComboBox::SetCursor).Idents(Controls::CursorIdents()).Stored(&ComboCursorStored);
    Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount, 8);
    Property("Items", &TComboBox::Items, &TComboBox::SetItems);
    Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1);
    Property("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted, false);
    Property("Style", &TComboBox::Style, &TComboBox::SetStyle, TComboBoxStyle::csDropDown);
    Property("Text", &TComboBox::Text, &TComboBox::SetEditText);
    Property("OnCloseUp", &TComboBox::OnCloseUp);
    Property("OnDropDown", &TComboBox::OnDropDown);
}

CCL_PUBLISHED(TScrollBox) {
    Property("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll, true);
    Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle, TBorderStyle::bsSingle);
    Property("Color", &TScrollBox::Color, &TScrollBox::SetColor, Graphics::clBtnFace).Idents(Graphics::ColorIdents());
}

namespace {
const bool registered = [] {
    Classes::RegisterClasses({TLabel::StaticClass(), TButton::StaticClass(), TCheckBox::StaticClass(),
                              TEdit::StaticClass(), TMemo::StaticClass(), TComboBox::StaticClass(),
                              TScrollBox::StaticClass()});
    // DialogKeyHook is nullptr until this runs. Through it a form can use the dialog keys without
    // the forms unit naming the controls here.
    Forms::DialogKeyHook = &DialogKey;
    return true;
}();
}  // namespace

}  // namespace Stdctrls

// The records of the classes and enumerations that StdCtrls.h declares: defined here, once for
// every library that uses them.
namespace Stdctrls {
CCL_DEFINE_ENUM(TAlignment);
CCL_DEFINE_ENUM(TCheckBoxState);
CCL_DEFINE_ENUM(TComboBoxStyle);
CCL_DEFINE_ENUM(TScrollStyle);
CCL_DEFINE_ENUM(TBorderStyle);
CCL_DEFINE_CLASS(TLabel);
CCL_DEFINE_CLASS(TButton);
CCL_DEFINE_CLASS(TCheckBox);
CCL_DEFINE_CLASS(TCustomEdit);
CCL_DEFINE_CLASS(TEdit);
CCL_DEFINE_CLASS(TMemo);
CCL_DEFINE_CLASS(TComboBox);
CCL_DEFINE_CLASS(TScrollBox);
}  // namespace Stdctrls
