#include "Forms.h"

#include <unistd.h>

#include <climits>

namespace Forms {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// The handle a headless application answers until its host gives it a real one.
constexpr Windows::HWND HeadlessApplicationHandle = 0x00010001;

struct Globals {
    Globals() {
        Application = new TApplication(nullptr);
        Screen = new TScreen(nullptr);
    }
    ~Globals() {
        FreeAndNil(Screen);
        FreeAndNil(Application);
    }
};
const Globals globals;
}  // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner), FHandle(HeadlessApplicationHandle) {}

AnsiString TApplication::GetExeName() const {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    return n > 0 ? AnsiString(buf, static_cast<std::size_t>(n)) : AnsiString();
}

}  // namespace Forms
