// vostel-host --design on a real X screen, used as a person would: two controls and a menu put
// on a new form from the palette, three menu items added in the menu designer, a caption typed
// in the object inspector, Ctrl+S; then the file is read back and each window's screenshot is
// compared with the paint routines' picture of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Graphics.h"
#include "Paint.h"

// After the platform's headers: X's macros (KeyPress, ...) would rename its functions.
#include <X11/Xlib.h>

#include "XServer.h"

namespace {

namespace fs = std::filesystem;
using xtest::Child;
using xtest::Screen;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(DesignWorkspaceOnScreen, APersonLaysOutAFormAndSavesIt) {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!xtest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    xtest::TolerateXErrors();
    Child server;
    std::string why;
    const std::string display = xtest::StartXvfb(server, why);
    if (display.empty()) GTEST_SKIP() << "no X server could start: " << why;
    Screen screen(display);
    ASSERT_NE(screen.X(), nullptr) << "cannot talk to the X server on " << display;

    const fs::path dir = fs::temp_directory_path() / ("vostel-design-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "painted");
    const fs::path form = dir / "Layout.dfm", log = dir / "host.log";
    Child host;
    host.pid = fork();
    if (host.pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        const std::string exe = std::string(VOSTEL_BIN_DIR) + "/vostel-host";
        execl(exe.c_str(), exe.c_str(), "--design", form.c_str(), "--pictures", (dir / "painted").c_str(), nullptr);
        _exit(127);
    }
    const Window main = screen.WaitForWindow("Vostel - Layout.dfm", 60);
    ASSERT_NE(main, 0u) << "the workspace did not appear; the host's output is in " << log;
    const Window designed = screen.WaitForWindow("Layout.dfm", 10);
    const Window inspector = screen.WaitForWindow("Object Inspector", 10);
    ASSERT_NE(designed, 0u);
    ASSERT_NE(inspector, 0u);
    ASSERT_TRUE(screen.CaughtUp(main)) << "the host does not answer; its output is in " << log;

    // Each step is real X input; the next one starts when the host has handled it.
    const auto run = [&](const std::string& args) {
        ASSERT_EQ(std::system(("DISPLAY=" + display + " xdotool " + args).c_str()), 0) << args;
        ASSERT_TRUE(screen.CaughtUp(main)) << "the host stopped answering after " << args << "; its output is in " << log;
    };
    const auto click = [&](Window w, int x, int y, const char* what = "click 1") {
        run("mousemove --window " + std::to_string(w) + " " + std::to_string(x) + " " + std::to_string(y) + " " + what);
    };
    // Keys go where the X server has the keyboard. There is no window manager to give it to
    // the window clicked: the test gives it, as a window manager would.
    const auto key = [&](Window w, const std::string& keys) {
        if (screen.Focus() != w) run("windowfocus --sync " + std::to_string(w));
        ASSERT_TRUE(xtest::WaitUntil([&] { return screen.Focus() == w; }, 10)) << "the window has no keyboard";
        run(keys);
    };
    // The Standard page's buttons: 28 pixels apart from x 4 on the row at y 46, the arrow first
    // (then TLabel, TEdit, TMaskEdit, TButton, TCheckBox, TMainMenu, TPopupMenu).
    const auto paletteButton = [&](int index) { click(main, 4 + 28 * index + 14, 60); };
    // The designed form starts 8 pixels inside its window.
    const auto onForm = [&](int x, int y, const char* what = "click 1") { click(designed, 8 + x, 8 + y, what); };

    paletteButton(4);  // TButton
    onForm(64, 48);
    paletteButton(2);  // TEdit
    onForm(64, 120);
    paletteButton(6);  // TMainMenu
    onForm(300, 24);
    // A double click on the menu's icon opens the menu designer (a click far away first, so
    // that the click that made the menu is not taken as the first of the two); Ins adds items.
    onForm(200, 250);
    onForm(310, 34, "click --repeat 2 --delay 80 1");
    const Window menus = screen.WaitForWindow("Editing MainMenu1", 20);
    ASSERT_NE(menus, 0u) << "the menu designer did not open; the host's output is in " << log;
    for (int i = 0; i < 3; ++i) key(menus, "key Insert");
    screen.AskToClose(menus);
    ASSERT_TRUE(xtest::WaitUntil([&] { return xtest::ShownWindows(screen.X(), "Editing MainMenu1").empty(); }, 20));
    // Button1 selected; the inspector's Caption row (TButton's 21st row, 16 pixels each from
    // y 43) takes a new text.
    onForm(70, 52);
    click(inspector, 140, 43 + 16 * 20 + 8);
    key(inspector, "key End");
    run("key --repeat 12 BackSpace");
    run("type OK");
    run("key Return");
    key(inspector, "key ctrl+s");
    if (!xtest::WaitUntil([&] { return !xtest::ShownWindows(screen.X(), "Vostel - Layout.dfm").empty(); }, 10)) {
        Graphics::TBitmap all;
        if (xtest::TakePicture(screen.X(), DefaultRootWindow(screen.X()), all)) Paint::SavePng(all, (dir / "screen.png").string());
        FAIL() << "the title still shows the mark after the save; the screen is in " << dir / "screen.png";
    }

    // The mouse rests outside every window; the screenshots are taken, then the workspace closed.
    run("mousemove 798 598");
    struct Shot {
        Window window;
        const char* name;
        Graphics::TBitmap picture;
    } shots[] = {{main, "palette"}, {designed, "form"}, {inspector, "inspector"}};
    for (Shot& s : shots) ASSERT_TRUE(xtest::TakePicture(screen.X(), s.window, s.picture)) << s.name;
    screen.AskToClose(main);
    ASSERT_EQ(host.Wait(60), 0) << "vostel-host ended badly; its output is in " << log;
    const std::string logText = ReadAll(log);
    EXPECT_EQ(logText.find("X error"), std::string::npos) << logText;

    const fs::path pictures = fs::path(VOSTEL_PICTURES_DIR) / "workspace";
    fs::create_directories(pictures);
    for (Shot& s : shots) {
        Graphics::TBitmap expected;
        const fs::path painted = dir / "painted" / (std::string(s.name) + ".png");
        Paint::LoadPng(expected, painted.string());
        const fs::path shot = pictures / (std::string(s.name) + "-window.png");
        Paint::SavePng(s.picture, shot.string());
        EXPECT_EQ(Paint::FirstDifference(expected, s.picture), "")
            << "the screen (" << shot << ") differs from the paint routines' picture (" << painted << ")";
    }

    const std::string text = ReadAll(form);
    EXPECT_NE(text.find("object Form1: TForm1"), std::string::npos) << text;
    EXPECT_NE(text.find("object Button1: TButton"), std::string::npos) << text;
    EXPECT_NE(text.find("Caption = 'OK'"), std::string::npos) << "the caption typed in the inspector\n" << text;
    EXPECT_NE(text.find("object Edit1: TEdit"), std::string::npos) << text;
    EXPECT_NE(text.find("object MainMenu1: TMainMenu"), std::string::npos) << text;
    EXPECT_EQ(Count(text, ": TMenuItem"), 3u) << text;
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
