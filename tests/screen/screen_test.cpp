// The menu designer window on a real X screen, used as a person would: clicks, a right click
// on the tree and its popup menu, a splitter drag, Ctrl+C and Ctrl+V, then closing the window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Graphics.h"
#include "Paint.h"

namespace {

namespace fs = std::filesystem;

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process of the test, ended (and waited for) when it goes.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The exit code, or -1 when it has not ended within `seconds`.
    int Wait(double seconds) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
             std::chrono::steady_clock::now() < end;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
};

// Starts a virtual X server on a free display; gives its name (":N"), empty when it could not.
std::string StartXvfb(Child& server, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) return why = "no pipe", "";
    server.pid = fork();
    if (server.pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    if (poll(&p, 1, 10000) > 0) {
        char buf[32] = {};
        const ssize_t n = read(fds[0], buf, sizeof buf - 1);
        if (n > 0) number.assign(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) why = "Xvfb did not start";
    return number.empty() ? "" : ":" + number;
}

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// An X window dump (xwd, 24-bit TrueColor ZPixmap) as a bitmap.
bool ReadXwd(const std::string& file, Graphics::TBitmap& bitmap) {
    std::ifstream in(file, std::ios::binary);
    const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 100) return false;
    const auto u32 = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(d[at])) << 24) | (std::uint32_t(std::uint8_t(d[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(d[at + 2])) << 8) | std::uint32_t(std::uint8_t(d[at + 3]));
    };
    const std::uint32_t header = u32(0), width = u32(16), height = u32(20), byteOrder = u32(28), bpp = u32(44),
                        perLine = u32(48), colors = u32(76);
    const std::size_t start = header + colors * 12;
    if (bpp != 32 || byteOrder != 0 || d.size() < start + std::size_t(perLine) * height) return false;
    bitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t(y) * perLine + x * 4;
            const std::uint8_t b = std::uint8_t(d[at]), g = std::uint8_t(d[at + 1]), r = std::uint8_t(d[at + 2]);
            bitmap.SetPixel(static_cast<int>(x), static_cast<int>(y), Graphics::TColor(r | (g << 8) | (b << 16)));
        }
    return true;
}

// What a window manager does when the user clicks a window's close box.
void AskToClose(const std::string& display, unsigned long window) {
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
}

TEST(MenuDesignerOnScreen, APersonEditsAMenuWithMouseAndKeys) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    Child server;
    std::string why;
    const std::string display = StartXvfb(server, why);
    if (display.empty()) GTEST_SKIP() << "no X server could start: " << why;

    const fs::path dir = fs::temp_directory_path() / ("vostel-screen-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path form = dir / "MenuForm.dfm", out = dir / "edited.dfm", painted = dir / "painted.png";
    fs::copy_file(fs::path(VOSTEL_SOURCE_DIR) / "tools/vostel-host/demo/MenuForm.dfm", form,
                  fs::copy_options::overwrite_existing);
    Child host;
    host.pid = fork();
    if (host.pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        const int log = open((dir / "host.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        const std::string exe = std::string(VOSTEL_BIN_DIR) + "/vostel-host";
        execl(exe.c_str(), exe.c_str(), "--edit-menu", form.c_str(), "MainMenu1", "--window", "--out", out.c_str(),
              "--window-png", painted.c_str(), nullptr);
        _exit(127);
    }
    const std::string x = "DISPLAY=" + display + " ";
    const std::string wid = Capture(x + "timeout 15 xdotool search --sync --onlyvisible --name 'Editing MainMenu1' | head -1");
    ASSERT_FALSE(wid.empty()) << "the window did not appear";
    const auto run = [&](const std::string& args) {
        ASSERT_EQ(std::system((x + "xdotool " + args).c_str()), 0) << args;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    const auto click = [&](int px, int py, int button = 1) {
        run("mousemove --window " + wid + " " + std::to_string(px) + " " + std::to_string(py) + " click " +
            std::to_string(button));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The tree's rows are 17 pixels high from y 27; the list's entries 18 from y 28.
    const auto treeRow = [](int row) { return 27 + 17 * row + 8; };
    const auto listEntry = [](int entry) { return 28 + 18 * entry + 9; };
    // New Item at the end of the menu bar: (Root), then the list's append entry, then the button.
    click(20, treeRow(0));
    click(260, listEntry(2));
    click(11, 11);
    // Right-click &Edit in the tree and pick Delete (the popup's fourth entry).
    click(40, treeRow(6));
    click(40, treeRow(6), 3);
    run("mousemove_relative 30 " + std::to_string(2 + 3 * 20 + 10) + " click 1");
    // Drag the splitter 40 pixels to the right.
    run("mousemove --window " + wid + " 194 150 mousedown 1");
    run("mousemove --window " + wid + " 214 150");
    run("mousemove --window " + wid + " 234 150 mouseup 1");
    // Copy &File from the list and paste it at the end: Ctrl+C, the append entry, Ctrl+V.
    click(20, treeRow(0));
    click(260, listEntry(0));
    run("key ctrl+c");
    click(260, listEntry(2));
    run("key ctrl+v");
    // The mouse rests where nothing reacts to it, then the screen is taken and the window closed.
    run("mousemove --window " + wid + " 300 230");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const fs::path shot = dir / "screen.xwd";
    ASSERT_EQ(std::system((x + "xwd -silent -id " + wid + " > " + shot.string()).c_str()), 0);
    AskToClose(display, std::stoul(wid));
    ASSERT_EQ(host.Wait(15), 0) << "vostel-host ended badly; its output is in " << (dir / "host.log");

    Graphics::TBitmap screen, expected;
    ASSERT_TRUE(ReadXwd(shot.string(), screen));
    Paint::LoadPng(expected, painted.string());
    const fs::path pictures = fs::path(VOSTEL_PICTURES_DIR) / "screen";
    fs::create_directories(pictures);
    Paint::SavePng(screen, (pictures / "menu-designer-window.png").string());
    fs::copy_file(painted, pictures / "menu-designer-window-painted.png", fs::copy_options::overwrite_existing);
    EXPECT_EQ(Paint::FirstDifference(expected, screen), "")
        << "the screen (" << (pictures / "menu-designer-window.png") << ") differs from the paint routines' picture ("
        << painted << ")";

    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const std::string edited = text.str();
    EXPECT_EQ(edited.find("Caption = '&Edit'"), std::string::npos) << "&Edit was deleted\n" << edited;
    EXPECT_EQ(edited.find("&Copy"), std::string::npos) << "with its items";
    std::size_t files = 0;
    for (std::size_t at = edited.find("Caption = '&File'"); at != std::string::npos; at = edited.find("Caption = '&File'", at + 1))
        ++files;
    EXPECT_EQ(files, 2u) << "&File and its pasted copy\n" << edited;
    EXPECT_NE(edited.find("object MenuItem"), std::string::npos) << "the new item (named by the designer)\n" << edited;
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
