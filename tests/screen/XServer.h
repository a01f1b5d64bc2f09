// A virtual X server for the screen tests, and what a test needs to watch the windows on it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>
#include <string>
#include <thread>

#include "Graphics.h"

namespace xtest {

inline bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process of the test, ended (and waited for) when it goes.
struct Child {
    pid_t pid = -1;
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The exit code (128 + the signal that ended it), or -1 when it has not ended within `seconds`.
    int Wait(double seconds) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
             std::chrono::steady_clock::now() < end;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

// Starts a virtual X server (no window manager) on a free display; gives its name (":N"), empty
// when it could not. The server writes the number and then a line end, in two writes: the pipe
// stays open until the line end came, or the second write fails and the server ends. It does
// not reset when its last client goes (while it resets it refuses new ones).
inline std::string StartXvfb(Child& server, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) return why = "no pipe", "";
    server.pid = fork();
    if (server.pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
               nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;  // the server ended
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        why = "Xvfb did not start";
        return "";
    }
    number.erase(number.find('\n'));
    return ":" + number;
}

// X errors of the test's own connections (a window that went between two requests) are no
// reason to end the test: they are counted.
inline int& XErrorsSeen() {
    static int count = 0;
    return count;
}
inline void TolerateXErrors() {
    XSetErrorHandler([](Display*, XErrorEvent*) {
        ++XErrorsSeen();
        return 0;
    });
}

// Waits until `done` holds, checking every 20 ms; false when `seconds` passed first.
inline bool WaitUntil(const std::function<bool()>& done, double seconds) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The top-level windows that are on screen (mapped and viewable); with `name`, those of that name.
inline std::vector<Window> ShownWindows(Display* d, const char* name = nullptr) {
    std::vector<Window> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        if (name) {
            char* title = nullptr;
            const bool same = XFetchName(d, children[i], &title) && title && std::string(title) == name;
            if (title) XFree(title);
            if (!same) continue;
        }
        shown.push_back(children[i]);
    }
    if (children) XFree(children);
    return shown;
}

// What the window shows (its client area as the server has it).
inline bool TakePicture(Display* d, Window w, Graphics::TBitmap& bitmap) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return false;
    XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return false;
    bitmap.SetSize(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);  // 24-bit TrueColor: 0xRRGGBB
            bitmap.SetPixel(x, y, Graphics::TColor(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16)));
        }
    XDestroyImage(image);
    return true;
}

// The test's own connection to the server: it finds the host's windows, waits for the host to
// have handled what was sent to it, takes the screenshot and asks the window to close.
class Screen {
public:
    explicit Screen(const std::string& display) : FDisplay(XOpenDisplay(display.c_str())) {
        if (!FDisplay) return;
        FProtocols = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
        FPing = XInternAtom(FDisplay, "_NET_WM_PING", False);
        // A window's answer to a ping goes to the root window, to whoever listens there.
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
        XSync(FDisplay, False);
    }
    ~Screen() {
        if (FDisplay) XCloseDisplay(FDisplay);
    }
    [[nodiscard]] Display* X() const { return FDisplay; }

    // The window of that name, once it is on screen (0 when it did not come within `seconds`).
    Window WaitForWindow(const char* name, double seconds) {
        Window found = 0;
        xtest::WaitUntil([&] {
            const std::vector<Window> shown = xtest::ShownWindows(FDisplay, name);
            if (!shown.empty()) found = shown.front();
            return found != 0;
        }, seconds);
        return found;
    }
    // Whether the host has handled everything sent to `window` so far and painted what it
    // changed. Its window system answers a ping when it reads it from the queue; in one turn of
    // its loop it reads the queue at most twice before it handles and paints what it read, so the
    // third answer comes from a later turn than the one that read what came before the first.
    bool CaughtUp(Window window, double seconds = 60) {
        for (int i = 0; i < 3; ++i)
            if (!Ping(window, seconds)) return false;
        return true;
    }
    // What a window manager does when the user clicks a window's close box.
    void AskToClose(Window window) { Send(window, XInternAtom(FDisplay, "WM_DELETE_WINDOW", False), 0); }
    [[nodiscard]] Window Focus() const {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(FDisplay, &focus, &revert);
        return focus;
    }

private:
    void Send(Window window, Atom protocol, long token) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = FProtocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(protocol);
        e.xclient.data.l[1] = token;
        e.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(FDisplay, window, False, NoEventMask, &e);
        XFlush(FDisplay);
    }
    bool Ping(Window window, double seconds) {
        const long token = ++FToken;
        Send(window, FPing, token);
        bool answered = false;
        xtest::WaitUntil([&] {
            while (!answered && XPending(FDisplay)) {
                XEvent e;
                XNextEvent(FDisplay, &e);
                answered = e.type == ClientMessage && e.xclient.message_type == FProtocols &&
                           e.xclient.data.l[0] == static_cast<long>(FPing) && e.xclient.data.l[1] == token;
            }
            return answered;
        }, seconds);
        return answered;
    }

    Display* FDisplay;
    Atom FProtocols = 0, FPing = 0;
    long FToken = 0;
};

}  // namespace xtest
