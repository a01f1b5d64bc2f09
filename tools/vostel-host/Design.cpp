// vostel-host --design [FORM] [PACKAGE...]: the design workspace on screen (cclsdl).
#include "Design.h"

#include <cstdio>
#include <memory>

#include "ControlPaint.h"
#include "Forms.h"
#include "Messages.h"
#include "Paint.h"
#include "Frame.h"
#include "SdlWindows.h"
#include "SysUtils.h"
#include "WinBridge.h"
#include "Windows.h"

namespace vostel_host {

int RunDesign(const std::string& formFile, const std::string& pictures) {
    std::unique_ptr<Winbridge::IWindowSystem> screen;
    try {
        screen = Sdlwin::CreateWindowSystem();
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "vostel-host: %s\n", Sysutils::AnsiToUtf8(e.Message()).c_str());
        return 1;
    }
    // The workspace asks the person (unsaved changes, errors) in the platform's message box.
    Windows::SetMessageBoxHandler(nullptr);
    // Locals are destroyed in reverse order, and the declarations here rely on it: on any return
    // the workspace goes first, then Uninstall takes the window system out, and only then is the
    // screen itself freed.
    Winbridge::SetWindowSystem(screen.get());
    struct Uninstall {
        ~Uninstall() { Winbridge::SetWindowSystem(nullptr); }
    } uninstall;
    // A person must be able to put a menu on the form even when no package brings one.
    Workspace::RegisterMenuComponents();
    std::unique_ptr<Workspace::TDesignWorkspace> workspace;
    try {
        workspace = std::make_unique<Workspace::TDesignWorkspace>(formFile);
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "vostel-host: %s: %s\n", formFile.c_str(), Sysutils::AnsiToUtf8(e.Message()).c_str());
        return 1;
    }
    int exitCode = 0;
    if (!pictures.empty()) {
        Forms::TForm* main = workspace->MainWindow();
        // The handler already set is kept, because the assignment below replaces it and the new
        // one still has to call it.
        Forms::TCloseQueryEvent asking = main->OnCloseQuery;
        // main and asking are captured by value since they end with this block, while the handler
        // runs later, inside Run. The references to workspace, pictures and exitCode hold because
        // those outlive the event loop.
        main->OnCloseQuery = [&, main, asking](TObject* sender, bool& canClose) {
            const std::pair<Forms::TCustomForm*, const char*> windows[] = {
                {main, "palette.png"}, {workspace->FormWindow(), "form.png"}, {workspace->Inspector(), "inspector.png"}};
            for (const auto& [form, name] : windows) {
                const std::string file = pictures + "/" + name;
                try {
                    Graphics::TBitmap picture;
                    Paint::PaintClient(*form, picture);
                    Paint::SavePng(picture, file);
                } catch (const Sysutils::Exception& e) {
                    std::fprintf(stderr, "vostel-host: %s\n", MessageText(e, file).c_str());
                    // A failed picture only changes the exit code; the other windows are still
                    // drawn and the close goes on.
                    exitCode = 1;
                }
            }
            // The earlier handler decides last, so pictures are written even if the close is then
            // refused, and the next attempt writes them again.
            asking(sender, canClose);
        };
    }
    workspace->Show();
    std::printf("design: %s\n", workspace->Session().Title().c_str());
    // Run blocks until the workspace is closed, so without the flush a program reading this
    // through a pipe could wait that long for the title.
    std::fflush(stdout);
    Forms::Application->Run();
    // The workspace is destroyed while the window system is still installed, and the messages
    // still pending are then handled before Uninstall removes it.
    workspace.reset();
    Forms::Application->ProcessMessages();
    return exitCode;
}

}  // namespace vostel_host
