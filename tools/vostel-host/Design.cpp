// vostel-host --design [FORM] [PACKAGE...]: the design workspace on screen (cclsdl).
#include "Design.h"

#include <cstdio>
#include <memory>

#include "Forms.h"
#include "Frame.h"
#include "SdlWindows.h"
#include "SysUtils.h"
#include "WinBridge.h"
#include "Windows.h"

namespace vostel_host {

int RunDesign(const std::string& formFile) {
    std::unique_ptr<Winbridge::IWindowSystem> screen;
    try {
        screen = Sdlwin::CreateWindowSystem();
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "vostel-host: %s\n", Sysutils::AnsiToUtf8(e.Message()).c_str());
        return 1;
    }
    // The workspace asks the person (unsaved changes, errors) in the platform's message box.
    Windows::SetMessageBoxHandler(nullptr);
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
    workspace->Show();
    std::printf("design: %s\n", workspace->Session().Title().c_str());
    std::fflush(stdout);
    Forms::Application->Run();
    workspace.reset();
    Forms::Application->ProcessMessages();
    return 0;
}

}  // namespace vostel_host
