// The message box, the open and save dialogs and the collection editor on a real X screen, used
// as a person would: keys typed and buttons, list entries and a drop-down clicked with real X
// input (xdotool), each window's dump compared pixel for pixel with what the paint routines draw
// for it. Each step waits for what it needs (a window mapped, the screen settled, a file
// written), never a fixed time.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Graphics.h"
#include "Paint.h"
#include "ScreenHost.h"

namespace {

using namespace screenedit;
namespace fs = std::filesystem;

struct Place {
    int x = 0, y = 0, w = 0, h = 0;
};

// A run of dialogs_host on its own virtual X server.
class DialogsOnScreen : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xwd"})
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
        std::string why;
        display = StartXvfb(server, why);
        if (display.empty()) GTEST_SKIP() << "no X server could start: " << why;
        dir = fs::temp_directory_path() /
              ("vostel-dialogs-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        x = "DISPLAY=" + display + " ";
    }
    void TearDown() override {
        if (!HasFailure() && !dir.empty()) fs::remove_all(dir);
    }

    void Start(const std::vector<std::string>& args) {
        host.pid = fork();
        if (host.pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            const int log = open((dir / "host.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, 1);
            dup2(log, 2);
            std::vector<char*> argv{const_cast<char*>(DIALOGS_HOST)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(DIALOGS_HOST, argv.data());
            _exit(127);
        }
    }
    std::string Log() { return ReadAll(dir / "host.log"); }
    // The visible window whose name matches `pattern` (a regular expression), once it is there.
    std::string Find(const std::string& pattern) {
        return Capture(x + "timeout 15 xdotool search --sync --onlyvisible --name '" + pattern + "' | head -1");
    }
    std::set<std::string> Visible() {
        std::set<std::string> ids;
        std::istringstream in(Capture(x + "xdotool search --onlyvisible --name '.*'"));
        for (std::string id; in >> id;) ids.insert(id);
        return ids;
    }
    void Do(const std::string& args) { ASSERT_EQ(std::system((x + "xdotool " + args).c_str()), 0) << args; }
    // The window's dump once two in a row are the same: everything sent so far is painted.
    bool Settle(const std::string& wid, Graphics::TBitmap& shown) {
        const fs::path shot = dir / "screen.xwd";
        std::string last;
        const bool settled = WaitFor(10, [&] {
            std::system((x + "xwd -silent -id " + wid + " > " + shot.string() + " 2>/dev/null").c_str());
            std::string now = ReadAll(shot);
            const bool same = now.size() > 100 && now == last;
            last = std::move(now);
            return same;
        });
        return settled && ReadXwd(last, shown);
    }
    // F12 to the host: its picture of the window in front, and the places of its controls.
    bool Painted(Graphics::TBitmap& expected) {
        const fs::path png = dir / "painted.png", layout = dir / "painted.png.layout";
        fs::remove(png);
        fs::remove(layout);
        fs::remove(dir / "painted.png.list.png");
        if (std::system((x + "xdotool key F12").c_str()) != 0) return false;
        if (!WaitFor(10, [&] { return fs::exists(layout); })) return false;
        Paint::LoadPng(expected, png.string());
        places.clear();
        std::istringstream in(ReadAll(layout));
        for (std::string line; std::getline(in, line);) {
            const std::size_t end = line.find_last_of(' ');
            if (line.rfind("item:", 0) == 0) {
                const std::size_t mid = line.find_last_of(' ', end - 1);
                places[line.substr(0, mid)] = {std::stoi(line.substr(mid + 1)), std::stoi(line.substr(end + 1)), 1, 1};
                continue;
            }
            // A caption may hold spaces: the numbers are the last four words.
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            if (w.size() < 5) continue;
            std::string name;
            for (std::size_t i = 0; i + 4 < w.size(); ++i) name += (i ? " " : "") + w[i];
            places[name] = {std::stoi(w[w.size() - 4]), std::stoi(w[w.size() - 3]), std::stoi(w[w.size() - 2]),
                            std::stoi(w[w.size() - 1])};
        }
        return true;
    }
    // The window settled, compared with the host's picture of it; the dump kept as `name`.
    void Compare(const std::string& wid, const std::string& name) {
        Graphics::TBitmap shown, expected;
        ASSERT_TRUE(Settle(wid, shown)) << "the window never settled; see " << Log();
        ASSERT_TRUE(Painted(expected)) << "no picture from the host: " << Log();
        Save(shown, name);
        EXPECT_EQ(Paint::FirstDifference(expected, shown), "")
            << "the screen (" << name << ") differs from the paint routines' picture";
    }
    void Save(const Graphics::TBitmap& shown, const std::string& name) {
        const fs::path pictures = fs::path(VOSTEL_PICTURES_DIR) / "screen";
        fs::create_directories(pictures);
        Paint::SavePng(shown, (pictures / name).string());
    }
    // Clicks the middle of a control (or a point in a list entry) the layout named.
    void Click(const std::string& wid, const std::string& name, int repeat = 1) {
        ASSERT_TRUE(places.count(name)) << name << " is not in the window";
        const Place& p = places[name];
        Do("mousemove --window " + wid + " " + std::to_string(p.x + p.w / 2) + " " + std::to_string(p.y + p.h / 2) +
           " click --repeat " + std::to_string(repeat) + " --delay 80 1");
    }
    int Ended() {
        int code = -1;
        WaitFor(15, [&] { return host.Ended() && (code = host.status, true); });
        return code;
    }
    std::string Out() {
        std::string s = ReadAll(dir / "out.txt");
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }

    Child server, host;
    std::string display, x;
    fs::path dir;
    std::map<std::string, Place> places;
};

TEST_F(DialogsOnScreen, TheMessageBoxGivesTheButtonAPersonClicks) {
    Start({"msgbox", (dir / "out.txt").string(), (dir / "painted.png").string()});
    const std::string wid = Find("^Vostel$");
    ASSERT_FALSE(wid.empty()) << "the message box did not appear: " << Log();
    Compare(wid, "message-box-window.png");
    Do("mousemove --window " + wid + " 1 1");
    Click(wid, "&No");
    ASSERT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(Out(), "no");
}

// A folder with two bitmaps, a text file (not shown under the bitmap filter) and a subfolder.
void MakeFolder(const fs::path& d) {
    fs::create_directories(d / "files" / "sub");
    for (const char* name : {"files/alpha.bmp", "files/beta.bmp", "files/notes.txt", "files/sub/gamma.bmp"})
        std::ofstream(d / name) << "x";
}

TEST_F(DialogsOnScreen, TheOpenDialogTakesAFileNameTyped) {
    MakeFolder(dir);
    Start({"open", (dir / "files").string(), (dir / "out.txt").string(), (dir / "painted.png").string()});
    const std::string wid = Find("^Open - ");
    ASSERT_FALSE(wid.empty()) << "the open dialog did not appear: " << Log();
    Do("mousemove --window " + wid + " 1 1");
    Compare(wid, "open-dialog-window.png");
    EXPECT_TRUE(places.count("item:alpha.bmp") && places.count("item:sub/") && places.count("item:../"));
    EXPECT_FALSE(places.count("item:notes.txt")) << "not a bitmap";
    Do("type --delay 20 beta.bmp");
    Do("key Return");
    ASSERT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(Out(), (dir / "files" / "beta.bmp").string());
}

// Into the subfolder by a double click, the file by a click and Open; on the way the filter's
// drop-down list, a popup window of its own, shows every file once "All files" is clicked in it.
TEST_F(DialogsOnScreen, TheOpenDialogTakesAFileClickedInASubfolder) {
    MakeFolder(dir);
    Start({"open", (dir / "files").string(), (dir / "out.txt").string(), (dir / "painted.png").string()});
    const std::string wid = Find("^Open - ");
    ASSERT_FALSE(wid.empty()) << "the open dialog did not appear: " << Log();
    Do("mousemove --window " + wid + " 1 1");
    Compare(wid, "open-dialog-window.png");

    const std::set<std::string> before = Visible();
    const Place combo = places["FilterCombo"];
    Do("mousemove --window " + wid + " " + std::to_string(combo.x + combo.w - 8) + " " + std::to_string(combo.y + 10) +
       " click 1");
    std::string popup;
    ASSERT_TRUE(WaitFor(10, [&] {
        for (const std::string& id : Visible())
            if (!before.count(id)) popup = id;
        return !popup.empty();
    })) << "no window for the dropped list";
    // Right below the box on the screen.
    const auto origin = [&](const std::string& id) {
        std::istringstream in(Capture(x + "xdotool getwindowgeometry --shell " + id));
        std::map<std::string, int> v;
        for (std::string line; std::getline(in, line);)
            if (const std::size_t eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        return std::make_pair(v["X"], v["Y"]);
    };
    EXPECT_EQ(origin(popup), std::make_pair(origin(wid).first + combo.x, origin(wid).second + combo.y + combo.h));
    Graphics::TBitmap list, drawn;
    ASSERT_TRUE(Settle(popup, list));
    ASSERT_TRUE(Painted(drawn));
    Paint::LoadPng(drawn, (dir / "painted.png.list.png").string());
    Save(list, "combo-list-window.png");
    EXPECT_EQ(Paint::FirstDifference(drawn, list), "") << "the list's window differs from the paint routines' list";
    // The second row: All files.
    Do("mousemove --window " + popup + " 30 " + std::to_string(1 + 16 + 8) + " click 1");
    ASSERT_TRUE(WaitFor(10, [&] { return !Visible().count(popup); })) << "the list's window stayed";
    Graphics::TBitmap shown;
    ASSERT_TRUE(Settle(wid, shown));
    ASSERT_TRUE(Painted(drawn));
    EXPECT_TRUE(places.count("item:notes.txt")) << "all files shown";

    Click(wid, "item:sub/", 2);
    ASSERT_TRUE(WaitFor(10, [&] { return Painted(drawn) && places.count("item:gamma.bmp"); }))
        << "the subfolder did not open";
    Click(wid, "item:gamma.bmp");
    Click(wid, "OKButton");
    ASSERT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(Out(), (dir / "files" / "sub" / "gamma.bmp").string());
}

// Saving over a file asks first: No keeps the dialog open, Yes takes the file.
TEST_F(DialogsOnScreen, TheSaveDialogAsksBeforeReplacingAFile) {
    MakeFolder(dir);
    Start({"save", (dir / "files").string(), (dir / "out.txt").string(), (dir / "painted.png").string()});
    const std::string wid = Find("^Save As - ");
    ASSERT_FALSE(wid.empty()) << "the save dialog did not appear: " << Log();
    Do("mousemove --window " + wid + " 1 1");
    Compare(wid, "save-dialog-window.png");
    Do("type --delay 20 alpha.bmp");
    Do("key Return");
    std::string ask = Find("^Save As$");
    ASSERT_FALSE(ask.empty()) << "no question before replacing: " << Log();
    Compare(ask, "replace-question-window.png");
    Click(ask, "&No");
    ASSERT_TRUE(WaitFor(10, [&] { return Capture(x + "xdotool search --onlyvisible --name '^Save As$'").empty(); }));
    EXPECT_FALSE(host.Ended()) << "No: the dialog stays";
    Do("mousemove --window " + wid + " 1 1");
    Do("key Return");
    ask = Find("^Save As$");
    ASSERT_FALSE(ask.empty());
    Graphics::TBitmap shown, drawn;
    ASSERT_TRUE(Settle(ask, shown));
    ASSERT_TRUE(Painted(drawn));
    Click(ask, "&Yes");
    ASSERT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(Out(), (dir / "files" / "alpha.bmp").string());
}

// The collection editor beside its form: an item added and moved up twice with the buttons, the
// first one clicked in the list and moved down; Close ends it.
TEST_F(DialogsOnScreen, TheCollectionEditorAddsAndMovesItems) {
    Start({"collection", (dir / "out.txt").string(), (dir / "painted.png").string()});
    const std::string wid = Find("^Editing Holder1.Items$");
    ASSERT_FALSE(wid.empty()) << "the collection editor did not appear: " << Log();
    Do("mousemove --window " + wid + " 1 1");
    Compare(wid, "collection-editor-window.png");
    Click(wid, "AddButton");
    Click(wid, "UpButton");
    Click(wid, "UpButton");
    Do("mousemove --window " + wid + " 1 1");
    Compare(wid, "collection-editor-moved-window.png");
    EXPECT_TRUE(places.count("item:1 - Item4")) << "added and moved up twice";
    Click(wid, "item:0 - Item1");
    Click(wid, "DownButton");
    Click(wid, "CloseButton");
    ASSERT_EQ(Ended(), 0) << Log();
    EXPECT_EQ(Out(), "Item4 Item1 Item2 Item3");
}

}  // namespace
