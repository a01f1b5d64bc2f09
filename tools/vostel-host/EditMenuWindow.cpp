// vostel-host --edit-menu FORM MENU --window: the menu designer on screen (cclsdl).
#include <cstdio>
#include <memory>

#include "Classes.h"
#include "ControlPaint.h"
#include "Messages.h"
#include "Paint.h"
#include "Dsgnintf.h"
#include "EditMenu.h"
#include "FileWrite.h"
#include "FormDsgn.h"
#include "Forms.h"
#include "MenuDsn.h"
#include "Menus.h"
#include "SdlWindows.h"
#include "SysUtils.h"
#include "WinBridge.h"

namespace vostel_host {

namespace {

using Controls::TShiftState;
using Controls::TShiftStateFlag;
using Menudsn::TMenuDsnWnd;

// Ends the event loop when the menu designer window goes.
class TWindowWatch : public Classes::TComponent {
public:
    // No owner is passed, because the watch lives on the stack of Run and must not be deleted by
    // another component. FreeNotification is what makes the window's destruction reach
    // Notification below.
    explicit TWindowWatch(TComponent* window) : TComponent(nullptr), FWindow(window) { window->FreeNotification(this); }
    // FWindow is null once the window has gone, so the registration is withdrawn only from a
    // window that still exists.
    ~TWindowWatch() override {
        if (FWindow) FWindow->RemoveFreeNotification(this);
    }
    [[nodiscard]] bool Gone() const noexcept { return FWindow == nullptr; }

protected:
    void Notification(TComponent* c, Classes::TOperation op) override {
        TComponent::Notification(c, op);
        // Removals of other components can arrive here too, so the pointer is compared. FWindow is
        // cleared before Terminate, so Gone() already answers true when the event loop returns.
        if (op == Classes::TOperation::opRemove && c == FWindow) {
            FWindow = nullptr;
            Forms::Application->Terminate();
        }
    }

private:
    TComponent* FWindow;
};

int Run(const std::string& formFile, const std::string& menuName, const std::string& outFile, bool save,
        const std::string& windowPng) {
    // Both outputs are compared with the form file before it is read. Writing back with `save`
    // takes its target from `formFile` itself and so does not pass through this check.
    for (const std::string* output : {&outFile, &windowPng})
        if (!output->empty()) Filewrite::RefuseSameFile(*output, formFile);
    const std::string text = ReadFile(formFile);
    Classes::TMemoryStream textStream;
    textStream.Write(text.data(), static_cast<std::int64_t>(text.size()));
    // Writing left the position at the end of the stream; the converter reads from the current
    // position. The same holds for each rewind below.
    textStream.SetPosition(0);
    Classes::TMemoryStream binary;
    Classes::ObjectTextToBinary(&textStream, &binary);
    binary.SetPosition(0);

    TClass formClass = System::TMetaClass::CreateRuntimeClass(RootClassName(text), Forms::TForm::StaticClass());
    // Application is the owner, but the unique_ptr ends the form earlier, also on the early
    // returns and when an exception passes through.
    std::unique_ptr<Forms::TForm> form(System::As<Forms::TForm>(formClass->Create(Forms::Application)));
    binary.ReadComponent(form.get());
    // The cast gives null both for an unknown name and for a component that is not a menu, so one
    // message serves both.
    auto* menu = System::DynCast<Menus::TMenu>(form->FindComponent(menuName));
    if (!menu) {
        std::fprintf(stderr, "vostel-host: the form has no menu %s\n", menuName.c_str());
        return 1;
    }
    // Declared after `form`, so on an early exit the designer is released before the form it
    // designs, the same order as at the end of this function.
    IntfPtr<Dsgnintf::IFormDesigner> designer = Formdsgn::TFormDesigner::Create(form.get());
    // The designed form is shown before the window system comes: only the menu designer is on
    // screen.
    form->Show();

    std::unique_ptr<Winbridge::IWindowSystem> screen;
    try {
        screen = Sdlwin::CreateWindowSystem();
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "vostel-host: %s\n", Sysutils::AnsiToUtf8(e.Message()).c_str());
        designer = nullptr;
        return 1;
    }
    Winbridge::SetWindowSystem(screen.get());
    // Declared after `screen`, so its destructor runs first: the window system is uninstalled
    // before the object behind it is destroyed, on exceptions too.
    struct Uninstall {
        ~Uninstall() { Winbridge::SetWindowSystem(nullptr); }
    } uninstall;

    {
        // The component editor is needed only to open the window and ends with this block. The
        // window is then looked up among the screen's forms by its root item, which passes over a
        // designer open on another menu.
        std::unique_ptr<Dsgnintf::TComponentEditor> editor(Dsgnintf::GetComponentEditor(menu, designer));
        editor->Edit();
    }
    TMenuDsnWnd* w = nullptr;
    for (int i = 0; i < Forms::Screen->FormCount() && !w; ++i)
        if (auto* f = System::DynCast<TMenuDsnWnd>(Forms::Screen->Forms(i)); f && f->FRootItem == menu->Items()) w = f;
    if (!w) throw Sysutils::Exception("the menu designer did not open");
    std::printf("window: %s\n", Sysutils::AnsiToUtf8(w->Caption()).c_str());
    // Run blocks until the window goes; without the flush a reader on a pipe would see the caption
    // only afterwards.
    std::fflush(stdout);

    TWindowWatch watch(w);
    int exitCode = 0;
    if (!windowPng.empty()) {
        // The picture of what the window shows, drawn when the person closes it.
        Forms::TCloseEvent closing = w->OnClose;
        // The assignment replaces the window's own close handler, so a copy is kept in the closure
        // and called last, after the picture is taken. The reference captures are locals of Run.
        w->OnClose = [&, closing](TObject* sender, Forms::TCloseAction& action) {
            try {
                Graphics::TBitmap picture;
                Paint::PaintClient(*w, picture);
                Paint::SavePng(picture, windowPng);
                std::printf("== window picture written to %s\n", windowPng.c_str());
            } catch (const Sysutils::Exception& e) {
                std::fprintf(stderr, "vostel-host: %s\n", MessageText(e, windowPng).c_str());
                // A failed picture does not stop the close or lose the edit: the form is still
                // written, and only the exit code tells.
                exitCode = 1;
            }
            closing(sender, action);
        };
    }
    Forms::Application->OnShortCut = [&](TObject*, std::uint16_t key, TShiftState shift, bool& handled) {
        // Gone() is asked first, because `w` dangles once the window is destroyed. Keys meant for
        // another form are left unhandled.
        if (!watch.Gone() && Forms::Screen->ActiveForm() == w) handled = Menudsn::HostEditKey(w, key, shift);
    };
    Forms::Application->Run();
    // The handler refers to locals of this function while Application outlives them, so it is
    // taken off before they go.
    Forms::Application->OnShortCut = nullptr;
    // A window closed with caHide is still there: it goes with the designed form.
    if (!watch.Gone()) w->Close();
    Forms::Application->ProcessMessages();

    Classes::TMemoryStream written;
    written.WriteComponent(form.get());
    written.SetPosition(0);
    Classes::TMemoryStream edited;
    Classes::ObjectBinaryToText(&written, &edited);
    // The text is copied out of the stream before the designer and the form are released, and the
    // target file is touched only after both are gone.
    const std::string out(reinterpret_cast<const char*>(edited.Memory()), static_cast<std::size_t>(edited.Size()));
    designer = nullptr;
    form.reset();
    // `save` wins over `outFile`; standard output is used only when the chosen name is empty.
    const std::string& target = save ? formFile : outFile;
    if (target.empty()) {
        std::printf("== edited form\n%s", out.c_str());
    } else {
        Filewrite::WriteFile(target, out);
        std::printf("== edited form written to %s\n", target.c_str());
    }
    return exitCode;
}

}  // namespace

// EFileWriteError is caught ahead of the general case because its message is UTF-8 already; other
// messages are converted first.
int RunEditMenuWindow(const std::string& formFile, const std::string& menuName, const std::string& outFile, bool save,
                      const std::string& windowPng) {
    try {
        return Run(formFile, menuName, outFile, save, windowPng);
    } catch (const Filewrite::EFileWriteError& e) {
        std::fprintf(stderr, "vostel-host: %s\n", e.Utf8Message().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vostel-host: %s\n", Sysutils::AnsiToUtf8(e.what()).c_str());
        return 1;
    }
}

}  // namespace vostel_host
