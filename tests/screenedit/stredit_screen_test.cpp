// The string-list editor on a real X screen, used as a person would: the dialog opened on a
// memo's Lines, three lines typed with the keyboard, OK clicked with the mouse. Each step waits
// for what it needs (the window mapped, the screen settled, a file written), never a fixed time.
#include <gtest/gtest.h>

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
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "Graphics.h"
#include "Paint.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Polls `done` every 50 ms for at most `seconds`; answers whether it became true.
bool WaitFor(double seconds, const std::function<bool()>& done) {
    for (auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// A child process of the test, ended (and waited for) when it goes.
struct Child {
    pid_t pid = -1;
    int status = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    [[nodiscard]] bool Ended() {
        int s = 0;
        if (pid > 0 && waitpid(pid, &s, WNOHANG) == pid) {
            pid = -1;
            status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        }
        return pid < 0;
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

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An X window dump (xwd, 24-bit TrueColor ZPixmap) as a bitmap.
bool ReadXwd(const std::string& d, Graphics::TBitmap& bitmap) {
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

TEST(StringListEditorOnScreen, APersonTypesThreeLinesAndClicksOK) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    Child server;
    std::string why;
    const std::string display = StartXvfb(server, why);
    if (display.empty()) GTEST_SKIP() << "no X server could start: " << why;

    const fs::path dir = fs::temp_directory_path() / ("vostel-stredit-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "lines.txt", painted = dir / "painted.png", shot = dir / "screen.xwd";
    Child host;
    host.pid = fork();
    if (host.pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        const int log = open((dir / "host.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        execl(STREDIT_HOST, STREDIT_HOST, out.c_str(), painted.c_str(), nullptr);
        _exit(127);
    }
    const std::string log = (dir / "host.log").string();
    const std::string x = "DISPLAY=" + display + " ";
    const std::string wid =
        Capture(x + "timeout 15 xdotool search --sync --onlyvisible --name 'String list editor - Memo1.Lines' | head -1");
    ASSERT_FALSE(wid.empty()) << "the dialog did not appear; the host's output is in " << log;
    const auto xdotool = [&](const std::string& args) {
        ASSERT_EQ(std::system((x + "xdotool " + args).c_str()), 0) << args;
    };
    // The window's dump once two in a row are the same: everything sent so far is painted.
    std::string last;
    const auto settled = [&] {
        std::system((x + "xwd -silent -id " + wid + " > " + shot.string() + " 2>/dev/null").c_str());
        std::string now = ReadAll(shot);
        const bool same = now.size() > 100 && now == last;
        last = std::move(now);
        return same;
    };
    ASSERT_TRUE(WaitFor(10, settled)) << "the dialog never settled";

    // Into the memo (the pointer gives the keyboard its window), three lines typed.
    xdotool("mousemove --window " + wid + " 200 120 click 1");
    xdotool("type --delay 20 one");
    xdotool("key Return");
    xdotool("type --delay 20 two");
    xdotool("key Return");
    xdotool("type --delay 20 three");
    // The pointer rests where nothing reacts to it; F12 asks the host for its picture.
    xdotool("mousemove --window " + wid + " 150 250");
    last.clear();
    ASSERT_TRUE(WaitFor(10, settled)) << "the dialog never settled after typing";
    xdotool("key F12");
    ASSERT_TRUE(WaitFor(10, [&] { return fs::exists(painted); })) << "no picture from the host; see " << log;
    Graphics::TBitmap screen, expected;
    ASSERT_TRUE(ReadXwd(last, screen));
    Paint::LoadPng(expected, painted.string());
    EXPECT_EQ(screen.Width(), 420);  // the dialog's client area: nothing cut off at the edges
    EXPECT_EQ(screen.Height(), 269);
    const fs::path pictures = fs::path(VOSTEL_PICTURES_DIR) / "screen";
    fs::create_directories(pictures);
    Paint::SavePng(screen, (pictures / "string-list-editor-window.png").string());
    EXPECT_EQ(Paint::FirstDifference(expected, screen), "")
        << "the screen (" << (pictures / "string-list-editor-window.png") << ") differs from the paint routines' picture ("
        << painted << ")";

    // OK (the button at 256, 236, 75 by 25) confirms: the host ends and the property holds the lines.
    xdotool("mousemove --window " + wid + " 293 248 click 1");
    ASSERT_TRUE(WaitFor(15, [&] { return host.Ended(); })) << "the host did not end after OK; see " << log;
    EXPECT_EQ(host.status, 0) << ReadAll(log);
    EXPECT_EQ(ReadAll(out), "one\ntwo\nthree\n");
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
