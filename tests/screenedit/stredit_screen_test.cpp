// The string-list editor on a real X screen, used as a person would: the dialog opened on a
// memo's Lines, three lines typed with the keyboard, OK clicked with the mouse. Each step waits
// for what it needs (the window mapped, the screen settled, a file written), never a fixed time.
#include <gtest/gtest.h>

#include <string>

#include "Graphics.h"
#include "Paint.h"
#include "ScreenHost.h"

namespace {

using namespace screenedit;
namespace fs = std::filesystem;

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
