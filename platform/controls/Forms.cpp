#include "Forms.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "ActnList.h"
#include "Menus.h"
#include "Modules.h"
#include "Resources.h"
#include "WinBridge.h"

namespace Forms {

using Classes::TComponentStateFlag;
using Classes::TOperation;

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// The handle a headless application answers until its host gives it a real one.
constexpr Windows::HWND HeadlessApplicationHandle = 0x00010001;

struct Globals {
    Globals() {
        Screen = new TScreen(nullptr);
        Application = new TApplication(nullptr);
    }
    ~Globals() {
        // The application first: the forms it frees leave the screen's list as they go.
        FreeAndNil(Application);
        FreeAndNil(Screen);
    }
};
const Globals globals;

bool IsLoading(const TComponent* c) { return c->ComponentState().Contains(TComponentStateFlag::csLoading); }
}  // namespace

// ---------------------------------------------------------------------------
// TCustomForm
// ---------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    TControl::SetVisible(false);
    SetColor(Graphics::clBtnFace);
    SetParentFont(false);
    if (Screen) Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // Also reached when a constructor failed: the form must not stay in any list.
    if (Screen) Screen->RemoveForm(this);
    if (Application) Application->CancelRelease(this);
    DestroyNativeWindows();
}

void TCustomForm::BeforeDestruction() {
    // Once, also when the owner's end has marked the form as destroying already.
    if (!FDestroyFired) {
        FDestroyFired = true;
        OnDestroy(this);
    }
    if (Application) Application->CancelRelease(this);
    if (Screen) Screen->RemoveForm(this);
    FActiveControl = nullptr;
    ClosePopupMenu();
    DestroyNativeWindows();
    FCapture = FMouseControl = FPressed = nullptr;
    TWinControl::BeforeDestruction();
}

HMODULE TCustomForm::ModuleOfOwnCode() const noexcept {
    // The complete object starts with the pointer to its class's virtual table, which a class
    // with a virtual member defined out of line has in the module of that definition.
    const void* object = dynamic_cast<const void*>(this);
    return System::FindHInstance(*static_cast<const void* const*>(object));
}

void TCustomForm::ReadFormResource() {
    // The classes from the oldest below TForm (or TCustomForm) to the form's own.
    if (ClassType() == TForm::StaticClass() || ClassType() == TCustomForm::StaticClass()) return;
    const auto find = [this](TClass cls) -> std::optional<HMODULE> {
        if (cls == TForm::StaticClass()) return std::nullopt;
        const AnsiString resName = Sysutils::UpperCase(cls->ClassName());
        HMODULE module = System::FindClassHInstance(cls);
        if (Resources::FindResource(module, Resources::RT_RCDATA, resName)) return module;
        // A program that names a class of a library it links may hold its own copy of the
        // class record; the form's own class is then found by the code of its virtual table
        // instead.
        if (cls != ClassType()) return std::nullopt;
        module = ModuleOfOwnCode();
        if (Resources::FindResource(module, Resources::RT_RCDATA, resName)) return module;
        return std::nullopt;
    };
    // A class already read (by an ancestor's constructor) is not read again.
    bool found = FResourceRead != nullptr;
    FReadingResource = true;
    {
        // A failed read clears FReadingResource before the scope ends global loading on the way
        // out: the Loaded run then does not hold a Show back for an OnCreate that will not come.
        Classes::TGlobalLoadingScope loading;
        try {
            if (Classes::ReadClassChainResources(this, TCustomForm::StaticClass(), FResourceRead, find,
                                                 [this](TClass cls) { FResourceRead = cls; }))
                found = true;
        } catch (...) {
            FReadingResource = false;
            throw;
        }
        try {
            loading.End();
        } catch (...) {
            FReadingResource = false;
            throw;
        }
    }
    FReadingResource = false;
    if (!found) throw Classes::EResNotFound(Sysutils::Format("Resource %s not found", {Sysutils::UpperCase(ClassName())}));
    // Once, at the end of the first read that has bound it (a descendant's resource may
    // bind it when its ancestor's did not).
    if (OnCreate && !FCreateFired) {
        FCreateFired = true;
        OnCreate(this);
    }
    if (FShowWhenRead) {
        FShowWhenRead = false;
        Show();
    }
}

void TCustomForm::Show() {
    const bool wasVisible = Visible();
    TControl::SetVisible(true);
    SyncNativeWindow();
    if (!Screen) return;
    Screen->BringToFront(this);
    if (!wasVisible) OnShow(this);
    if (Screen) Screen->ActiveChanged();
}

void TCustomForm::Hide() {
    if (!Visible()) return;
    TControl::SetVisible(false);
    SyncNativeWindow();
    OnHide(this);
    if (Screen) Screen->ActiveChanged();
}

void TCustomForm::SetVisible(bool value) {
    if (IsLoading(this)) {
        TControl::SetVisible(value);
        return;
    }
    if (value)
        Show();
    else
        Hide();
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }

void TCustomForm::Close() {
    if (FReleasing) return;
    if (!CloseQuery()) return;
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    // A modal form ends its loop (ShowModal hides it, or frees it for caFree).
    if (FModal) {
        if (action == TCloseAction::caNone) return;
        if (FModalResult == mrNone) FModalResult = mrCancel;
        if (action == TCloseAction::caFree) ReleaseForm();
        return;
    }
    switch (action) {
        case TCloseAction::caNone: break;
        case TCloseAction::caHide: Hide(); break;
        case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
        case TCloseAction::caFree: ReleaseForm(); break;
    }
}

void TCustomForm::ReleaseForm() {
    if (FReleasing) return;
    FReleasing = true;
    if (Application) Application->QueueRelease(this);
}

void TCustomForm::SetWindowState(TWindowState value) { FWindowState = value; }

bool TCustomForm::Active() const noexcept { return Screen && Screen->ActiveForm() == this; }

void TCustomForm::SetActiveControl(Controls::TWinControl* control) {
    if (control == FActiveControl) return;
    if (control) {
        if (control == this || Controls::GetParentForm(control) != this)
            throw Sysutils::EInvalidOperation(Controls::SCannotFocus);
        // Read from a form file, or chosen at design time, the reference is only kept: the
        // control takes the focus when the form runs.
        if (IsLoading(this) || ComponentState().Contains(TComponentStateFlag::csDesigning)) {
            FActiveControl = control;
            return;
        }
        if (!control->CanFocus()) throw Sysutils::EInvalidOperation(Controls::SCannotFocus);
    }
    SetFocusedControl(control);
}

bool TCustomForm::SetFocusedControl(Controls::TWinControl* control) {
    if (control == FActiveControl) return true;
    if (control && (control == this || Controls::GetParentForm(control) != this))
        throw Sysutils::EInvalidOperation(Controls::SCannotFocus);
    Controls::TWinControl* old = FActiveControl;
    FActiveControl = control;
    // A focused control draws its selection in other colours.
    if (old) old->Invalidate();
    if (control) control->Invalidate();
    // Synchronously, the old control first; a handler that moves the focus again wins.
    if (old) old->DoExit();
    if (control && FActiveControl == control) control->DoEnter();
    return FActiveControl == control;
}

namespace {
void CollectTabStops(const Controls::TWinControl* parent, std::vector<Controls::TWinControl*>& out) {
    for (Controls::TWinControl* w : parent->TabList()) {
        if (w->TabStop() && w->CanFocus()) out.push_back(w);
        CollectTabStops(w, out);
    }
}
}  // namespace

void TCustomForm::SelectNext(Controls::TWinControl* current, bool forward) {
    std::vector<Controls::TWinControl*> stops;
    CollectTabStops(this, stops);
    if (stops.empty()) return;
    auto it = std::find(stops.begin(), stops.end(), current);
    std::size_t next;
    if (it == stops.end())
        next = forward ? 0 : stops.size() - 1;
    else {
        const auto i = static_cast<std::size_t>(it - stops.begin());
        next = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
    }
    SetFocusedControl(stops[next]);
}

void TCustomForm::SetClientWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
void TCustomForm::SetClientHeight(int value) { SetBounds(Left(), Top(), Width(), value); }

void TCustomForm::SetBounds(int left, int top, int width, int height) {
    // Headless windows have no frame: the client area is the whole window.
    TWinControl::SetBounds(left, top, width, height);
    FClientWidth = width;
    FClientHeight = height;
}

void TCustomForm::SetMenu(Menus::TMainMenu* value) {
    if (value == FMenu) return;
    if (FMenu) FMenu->RemoveFreeNotification(this);
    FMenu = value;
    if (value) value->FreeNotification(this);
}

void TCustomForm::Notification(TComponent* c, TOperation op) {
    TWinControl::Notification(c, op);
    if (op != TOperation::opRemove) return;
    if (c == FMenu) FMenu = nullptr;
    if (c == FActiveControl) FActiveControl = nullptr;
    if (FShownPopup && c == FShownPopup) ClosePopupMenu();
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    // A form whose resource says Visible = True is shown once it is read: after OnCreate
    // when its constructor reads it, at once otherwise.
    if (!Visible()) return;
    TControl::SetVisible(false);
    if (FReadingResource)
        FShowWhenRead = true;
    else
        Show();
}

void TCustomForm::ControlGone(Controls::TControl* control) noexcept {
    if (control == FActiveControl) FActiveControl = nullptr;
    // The mouse's controls: the one going, or one inside it.
    const auto gone = [control](const Controls::TControl* c) {
        if (c == control) return true;
        auto* w = System::DynCast<Controls::TWinControl>(const_cast<Controls::TControl*>(control));
        return c && w && w->ContainsControl(c);
    };
    if (gone(FCapture)) FCapture = nullptr;
    if (gone(FMouseControl)) FMouseControl = nullptr;
    if (gone(FPressed)) FPressed = nullptr;
}

// ---------------------------------------------------------------------------
// TApplication
// ---------------------------------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner), FHandle(HeadlessApplicationHandle) {}

AnsiString TApplication::GetExeName() const {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    return n > 0 ? AnsiString(buf, static_cast<std::size_t>(n)) : AnsiString();
}

void TApplication::QueueRelease(TCustomForm* form) {
    if (std::find(FReleased.begin(), FReleased.end(), form) == FReleased.end()) FReleased.push_back(form);
}

void TApplication::CancelRelease(TCustomForm* form) noexcept {
    auto it = std::find(FReleased.begin(), FReleased.end(), form);
    if (it != FReleased.end()) FReleased.erase(it);
}

void TApplication::ProcessMessages() {
    if (Winbridge::IWindowSystem* ws = Winbridge::WindowSystem()) ws->PumpEvents(false);
    // One at a time from the front: freeing one form may free or release others.
    while (!FReleased.empty()) {
        TCustomForm* form = FReleased.front();
        FReleased.erase(FReleased.begin());
        delete form;
    }
}

void TApplication::Idle() {
    if (!Screen) return;
    // A handler may show, hide or free forms, lists and actions: each one is looked up again
    // (by its address, before it is touched) when its turn comes.
    auto owned = [](TCustomForm* form, const TComponent* c) {
        if (!Screen || Screen->IndexOfForm(form) < 0) return false;
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (form->Components(i) == c) return true;
        return false;
    };
    const std::vector<TCustomForm*> forms = Screen->FForms;
    for (TCustomForm* form : forms) {
        if (!Screen || Screen->IndexOfForm(form) < 0 || !form->Visible()) continue;
        std::vector<Actnlist::TCustomActionList*> lists;
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto* l = System::DynCast<Actnlist::TCustomActionList>(form->Components(i))) lists.push_back(l);
        for (Actnlist::TCustomActionList* list : lists) {
            if (!owned(form, list) || list->State() != Actnlist::TActionListState::asNormal) continue;
            std::vector<Actnlist::TCustomAction*> actions;
            for (int a = 0; a < list->ActionCount(); ++a) actions.push_back(list->Actions(a));
            for (Actnlist::TCustomAction* a : actions) {
                if (!owned(form, list)) break;
                if (list->IndexOf(a) >= 0) a->Update();
            }
        }
    }
}

void TApplication::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    if (op == TOperation::opRemove && c == FMainForm) FMainForm = nullptr;
}

// ---------------------------------------------------------------------------
// TScreen
// ---------------------------------------------------------------------------

TScreen::~TScreen() { FForms.clear(); }

TCustomForm* TScreen::Forms(int index) const {
    if (index < 0 || index >= FormCount()) Classes::ListIndexError(index);
    return FForms[static_cast<std::size_t>(index)];
}

int TScreen::IndexOfForm(const TCustomForm* form) const {
    auto it = std::find(FForms.begin(), FForms.end(), form);
    return it == FForms.end() ? -1 : static_cast<int>(it - FForms.begin());
}

TCustomForm* TScreen::ActiveForm() const {
    for (TCustomForm* f : FForms)
        if (f->Visible() && !f->ComponentState().Contains(TComponentStateFlag::csDestroying)) return f;
    return nullptr;
}

Controls::TWinControl* TScreen::ActiveControl() const {
    TCustomForm* f = ActiveForm();
    return f ? f->ActiveControl() : nullptr;
}

void TScreen::AddForm(TCustomForm* form) {
    if (IndexOfForm(form) < 0) FForms.push_back(form);
    if (Application && form->Owner() == Application && !Application->FMainForm) Application->FMainForm = form;
}

void TScreen::RemoveForm(TCustomForm* form) noexcept {
    auto it = std::find(FForms.begin(), FForms.end(), form);
    if (it == FForms.end()) return;
    FForms.erase(it);
    if (Application && Application->FMainForm == form) Application->FMainForm = nullptr;
    if (FLastActive == form) {
        FLastActive = nullptr;
        try {
            ActiveChanged();
        } catch (...) {
            // RemoveForm runs while a form goes and raises nothing: a handler of the activation
            // change that fails must not end the program, and the list of forms is right either way.
        }
    }
}

void TScreen::BringToFront(TCustomForm* form) {
    auto it = std::find(FForms.begin(), FForms.end(), form);
    if (it == FForms.end()) return;
    FForms.erase(it);
    FForms.insert(FForms.begin(), form);
}

void TScreen::ActiveChanged() {
    TCustomForm* now = ActiveForm();
    if (now == FLastActive) return;
    TCustomForm* old = FLastActive;
    FLastActive = now;
    // A handler may free a form: each one is called only while it is still listed.
    // Selections show in other colours in the active form.
    if (old && IndexOfForm(old) >= 0) old->Invalidate();
    if (now && IndexOfForm(now) >= 0) now->Invalidate();
    if (old && IndexOfForm(old) >= 0) old->Deactivate();
    if (now && IndexOfForm(now) >= 0 && FLastActive == now) now->Activate();
    OnActiveFormChange(this);
}

CCL_PUBLISHED(TCustomForm) {
    Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
             TBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize});
    Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, TFormBorderStyle::bsSizeable);
    Property("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption).Type(Typinfo::Types::TCaption());
    Property("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored(false);
    Property("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored(false);
    Property("Color", &TCustomForm::Color, &TCustomForm::SetColor).Idents(Graphics::ColorIdents());
    Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, TFormStyle::fsNormal);
    Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false);
    Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder);
    Property("ParentFont", &TCustomForm::ParentFont, &TCustomForm::SetParentFont, false);
    Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition, TPosition::poDesigned);
    Property("Visible", &TCustomForm::Visible, &TCustomForm::SetVisible, false);
    Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, TWindowState::wsNormal);
    Property("OnActivate", &TCustomForm::OnActivate);
    Property("OnClose", &TCustomForm::OnClose);
    Property("OnCloseQuery", &TCustomForm::OnCloseQuery);
    Property("OnCreate", &TCustomForm::OnCreate);
    Property("OnDeactivate", &TCustomForm::OnDeactivate);
    Property("OnDestroy", &TCustomForm::OnDestroy);
    Property("OnHide", &TCustomForm::OnHide);
    Property("OnShow", &TCustomForm::OnShow);
    Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    Property("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
}

// Known to streaming by name from the start: form files name these classes.
namespace {
const bool registered = [] {
    Classes::RegisterClasses({TForm::StaticClass()});
    return true;
}();
}  // namespace

}  // namespace Forms

// The records of the classes and enumerations that Forms.h declares: defined here, once for
// every library that uses them.
namespace Forms {
CCL_DEFINE_ENUM(TCloseAction);
CCL_DEFINE_ENUM(TWindowState);
CCL_DEFINE_ENUM(TFormBorderStyle);
CCL_DEFINE_ENUM(TPosition);
CCL_DEFINE_ENUM(TFormStyle);
CCL_DEFINE_ENUM(TBorderIcon);
CCL_DEFINE_CLASS(TCustomForm);
CCL_DEFINE_CLASS(TForm);
CCL_DEFINE_CLASS(TApplication);
CCL_DEFINE_CLASS(TScreen);
}  // namespace Forms
