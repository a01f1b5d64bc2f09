// The menu designer window on a real X screen, used as a person would: clicks, a right click
// on the tree and its popup menu, a splitter drag, Ctrl+C and Ctrl+V, then closing the window.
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

TEST(MenuDesignerOnScreen, APersonEditsAMenuWithMouseAndKeys) {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!xtest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    xtest::TolerateXErrors();
    Child server;
    std::string why;
    const std::string display = xtest::StartXvfb(server, why);
    if (display.empty()) GTEST_SKIP() << "no X server could start: " << why;
    Screen screen(display);
    ASSERT_NE(screen.X(), nullptr) << "cannot talk to the X server on " << display;

    const fs::path dir = fs::temp_directory_path() / ("vostel-screen-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path form = dir / "MenuForm.dfm", out = dir / "edited.dfm", painted = dir / "painted.png",
                   log = dir / "host.log";
    fs::copy_file(fs::path(VOSTEL_SOURCE_DIR) / "tools/vostel-host/demo/MenuForm.dfm", form,
                  fs::copy_options::overwrite_existing);
    Child host;
    host.pid = fork();
    if (host.pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        const std::string exe = std::string(VOSTEL_BIN_DIR) + "/vostel-host";
        execl(exe.c_str(), exe.c_str(), "--edit-menu", form.c_str(), "MainMenu1", "--window", "--out", out.c_str(),
              "--window-png", painted.c_str(), nullptr);
        _exit(127);
    }
    const Window window = screen.WaitForWindow("Editing MainMenu1", 60);
    ASSERT_NE(window, 0u) << "the window did not appear; the host's output is in " << log;
    ASSERT_TRUE(screen.CaughtUp(window)) << "the host does not answer; its output is in " << log;
    const std::string wid = std::to_string(window);
    // Each step is real X input; the next one starts when the host has handled it.
    const auto run = [&](const std::string& args) {
        ASSERT_EQ(std::system(("DISPLAY=" + display + " xdotool " + args).c_str()), 0) << args;
        ASSERT_TRUE(screen.CaughtUp(window)) << "the host stopped answering after " << args << "; its output is in " << log;
    };
    const auto click = [&](int px, int py, int button = 1) {
        run("mousemove --window " + wid + " " + std::to_string(px) + " " + std::to_string(py) + " click " +
            std::to_string(button));
    };
    const auto key = [&](const std::string& keys) {
        // Keys go where the X server has the keyboard: the host gives it to its window.
        ASSERT_TRUE(xtest::WaitUntil([&] { return screen.Focus() == window; }, 10)) << "the window has no keyboard";
        run("key " + keys);
    };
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
    ASSERT_EQ(xtest::ShownWindows(screen.X()).size(), 2u) << "the popup menu is not on screen";
    run("mousemove_relative 30 " + std::to_string(2 + 3 * 20 + 10) + " click 1");
    ASSERT_EQ(xtest::ShownWindows(screen.X()).size(), 1u) << "the popup menu stayed";
    // Drag the splitter 40 pixels to the right.
    run("mousemove --window " + wid + " 194 150 mousedown 1");
    run("mousemove --window " + wid + " 214 150");
    run("mousemove --window " + wid + " 234 150 mouseup 1");
    // Copy &File from the list and paste it at the end: Ctrl+C, the append entry, Ctrl+V.
    click(20, treeRow(0));
    click(260, listEntry(0));
    key("ctrl+c");
    click(260, listEntry(2));
    key("ctrl+v");
    // The mouse rests where nothing reacts to it, then the screen is taken and the window closed.
    run("mousemove --window " + wid + " 300 230");
    Graphics::TBitmap shot, expected;
    ASSERT_TRUE(xtest::TakePicture(screen.X(), window, shot));
    screen.AskToClose(window);
    ASSERT_EQ(host.Wait(60), 0) << "vostel-host ended badly; its output is in " << log;
    std::ifstream logIn(log);
    const std::string logText((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logText.find("X error"), std::string::npos) << logText;

    Paint::LoadPng(expected, painted.string());
    const fs::path pictures = fs::path(VOSTEL_PICTURES_DIR) / "screen";
    fs::create_directories(pictures);
    Paint::SavePng(shot, (pictures / "menu-designer-window.png").string());
    fs::copy_file(painted, pictures / "menu-designer-window-painted.png", fs::copy_options::overwrite_existing);
    EXPECT_EQ(Paint::FirstDifference(expected, shot), "")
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

// Moving items as a person does: Ctrl+Down on a selected entry, then the entry dragged onto a
// node of the tree, into that item's submenu.
TEST(MenuDesignerOnScreen, APersonMovesItemsWithCtrlArrowsAndByDragging) {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!xtest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    xtest::TolerateXErrors();
    Child server;
    std::string why;
    const std::string display = xtest::StartXvfb(server, why);
    if (display.empty()) GTEST_SKIP() << "no X server could start: " << why;
    Screen screen(display);
    ASSERT_NE(screen.X(), nullptr) << "cannot talk to the X server on " << display;

    const fs::path dir = fs::temp_directory_path() / ("vostel-screen-moves-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path form = dir / "MenuForm.dfm", out = dir / "moved.dfm", painted = dir / "painted.png",
                   log = dir / "host.log";
    fs::copy_file(fs::path(VOSTEL_SOURCE_DIR) / "tools/vostel-host/demo/MenuForm.dfm", form,
                  fs::copy_options::overwrite_existing);
    Child host;
    host.pid = fork();
    if (host.pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        const std::string exe = std::string(VOSTEL_BIN_DIR) + "/vostel-host";
        execl(exe.c_str(), exe.c_str(), "--edit-menu", form.c_str(), "MainMenu1", "--window", "--out", out.c_str(),
              "--window-png", painted.c_str(), nullptr);
        _exit(127);
    }
    const Window window = screen.WaitForWindow("Editing MainMenu1", 60);
    ASSERT_NE(window, 0u) << "the window did not appear; the host's output is in " << log;
    ASSERT_TRUE(screen.CaughtUp(window)) << "the host does not answer; its output is in " << log;
    const std::string wid = std::to_string(window);
    const auto run = [&](const std::string& args) {
        ASSERT_EQ(std::system(("DISPLAY=" + display + " xdotool " + args).c_str()), 0) << args;
        ASSERT_TRUE(screen.CaughtUp(window)) << "the host stopped answering after " << args << "; its output is in " << log;
    };
    const auto at = [&](int px, int py) { return "mousemove --window " + wid + " " + std::to_string(px) + " " + std::to_string(py); };
    const auto treeRow = [](int row) { return 27 + 17 * row + 8; };
    const auto listEntry = [](int entry) { return 28 + 18 * entry + 9; };
    // (Root), then &File in the list, then Ctrl+Down: &Edit, &File.
    run(at(20, treeRow(0)) + " click 1");
    // The list's column is as wide as its widest caption: the entries are near its left edge.
    run(at(215, listEntry(0)) + " click 1");
    ASSERT_TRUE(xtest::WaitUntil([&] { return screen.Focus() == window; }, 10)) << "the window has no keyboard";
    run("key ctrl+Down");
    // &File (now the second entry) dragged onto &Edit's node, the tree's second row.
    run(at(215, listEntry(1)) + " mousedown 1");
    for (const auto& [px, py] : {std::pair{205, listEntry(1)}, {160, treeRow(1) + 10}, {60, treeRow(1)}})
        run(at(px, py));
    run(at(40, treeRow(1)) + " mouseup 1");
    run(at(300, 230));
    Graphics::TBitmap shot, expected;
    ASSERT_TRUE(xtest::TakePicture(screen.X(), window, shot));
    screen.AskToClose(window);
    ASSERT_EQ(host.Wait(60), 0) << "vostel-host ended badly; its output is in " << log;

    Paint::LoadPng(expected, painted.string());
    const fs::path pictures = fs::path(VOSTEL_PICTURES_DIR) / "screen";
    fs::create_directories(pictures);
    Paint::SavePng(shot, (pictures / "menu-designer-moves.png").string());
    EXPECT_EQ(Paint::FirstDifference(expected, shot), "")
        << "the screen (" << (pictures / "menu-designer-moves.png") << ") differs from the paint routines' picture ("
        << painted << ")";

    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const std::string edited = text.str();
    // &File is now the last item of &Edit's submenu, one level deeper, with its own items.
    const std::size_t edit = edited.find("    object Edit1: TMenuItem"), paste = edited.find("      object Paste1: TMenuItem"),
                      file = edited.find("      object File1: TMenuItem"), exit = edited.find("        object Exit1: TMenuItem");
    ASSERT_NE(edit, std::string::npos) << edited;
    EXPECT_TRUE(paste != std::string::npos && file != std::string::npos && edit < paste && paste < file && file < exit)
        << edited;
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
