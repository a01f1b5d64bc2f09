// The SDL2 window system on a real X server (Xvfb, no window manager), in this process: what a
// form hears of input that arrived all at once, a click on a window that is just being
// activated, waiting for input, and X errors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Forms.h"
#include "SdlWindows.h"
#include "StdCtrls.h"
#include "WinBridge.h"

// After the platform's headers: X's macros (KeyPress, ...) would rename its functions.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "XServer.h"

namespace {

using Controls::TMouseButton;
using Controls::TShiftState;
using Controls::TShiftStateFlag;

xtest::Child& Server() {
    static xtest::Child server;
    return server;
}
std::string& ServerName() {
    static std::string name;
    return name;
}

class SdlWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!xtest::OnPath("Xvfb") || !xtest::OnPath("xdotool")) return;
        std::string why;
        ServerName() = xtest::StartXvfb(Server(), why);
        if (!ServerName().empty()) setenv("DISPLAY", ServerName().c_str(), 1);
    }

    void SetUp() override {
        if (ServerName().empty()) GTEST_SKIP() << "no Xvfb and xdotool, or the server did not start";
        FScreen = std::shared_ptr<Display>(XOpenDisplay(ServerName().c_str()), [](Display* d) {
            if (d) XCloseDisplay(d);
        });
        ASSERT_TRUE(FScreen);
        FSystem = Sdlwin::CreateWindowSystem();
        Winbridge::SetWindowSystem(FSystem.get());
        FForm = Show("SDL window test", 40);
        FWindow = OnScreen("SDL window test");
        ASSERT_NE(FWindow, 0u);
        ASSERT_TRUE(PumpUntil([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(X(), &focus, &revert);
            return focus == FWindow;
        }));
        PumpFor(100);  // the focus change is handled and old
    }
    void TearDown() override {
        if (!FSystem) return;
        Forms::Application->OnShortCut = nullptr;
        delete FForm;
        for (Forms::TForm* f : FMore) delete f;
        Winbridge::SetWindowSystem(nullptr);
        FSystem.reset();
        FScreen.reset();
    }

    Display* X() const { return FScreen.get(); }
    Forms::TForm* Show(const char* caption, int left) {
        auto* form = new Forms::TForm(Forms::Application);
        form->SetBounds(left, 40, 200, 120);
        form->SetCaption(caption);
        form->OnMouseDown = [this](TObject*, TMouseButton, TShiftState shift, int, int) { FPresses.push_back(shift); };
        form->Show();
        return form;
    }
    Window OnScreen(const char* caption) {
        Window w = 0;
        xtest::WaitUntil([&] {
            const std::vector<Window> shown = xtest::ShownWindows(X(), caption);
            w = shown.empty() ? 0 : shown.front();
            return w != 0;
        }, 20);
        return w;
    }
    void PumpFor(int ms) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
             std::chrono::steady_clock::now() < end;) {
            FSystem->PumpEvents(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool PumpUntil(const std::function<bool()>& done) {
        return xtest::WaitUntil([&] {
            FSystem->PumpEvents(false);
            return done();
        }, 20);
    }
    // Real input through the X server, all of it queued before the window system reads any.
    void InputAtOnce(const std::string& xdotool) {
        ASSERT_EQ(std::system(("xdotool " + xdotool).c_str()), 0) << xdotool;
        XSync(X(), False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        FSystem->PumpEvents(false);
    }

    std::shared_ptr<Display> FScreen;
    std::unique_ptr<Winbridge::IWindowSystem> FSystem;
    Forms::TForm* FForm = nullptr;
    std::vector<Forms::TForm*> FMore;
    Window FWindow = 0;
    std::vector<TShiftState> FPresses;
};

// A busy program reads several events at once: each is handled with the keys and buttons held
// when it happened, not those held after the last one read.
TEST_F(SdlWindows, EachEventIsHandledWithTheKeysAndButtonsHeldForIt) {
    std::vector<std::pair<std::uint16_t, TShiftState>> keys;
    Forms::Application->OnShortCut = [&](TObject*, std::uint16_t key, TShiftState shift, bool&) {
        keys.emplace_back(key, shift);
    };
    InputAtOnce("key ctrl+c");
    bool ctrlC = false;
    for (const auto& [key, shift] : keys) ctrlC = ctrlC || (key == 'C' && shift.Contains(TShiftStateFlag::ssCtrl));
    EXPECT_TRUE(ctrlC) << "C came without the Ctrl held for it (" << keys.size() << " keys)";

    const std::string at = "mousemove --window " + std::to_string(FWindow) + " ";
    struct Case {
        std::string input;
        bool shift;
    } cases[] = {{at + "20 20 click 1", false}, {"keydown shift " + at + "60 60 click 1 keyup shift", true}};
    for (const Case& c : cases) {
        FPresses.clear();
        InputAtOnce(c.input);
        ASSERT_EQ(FPresses.size(), 1u) << c.input;
        EXPECT_TRUE(FPresses[0].Contains(TShiftStateFlag::ssLeft)) << c.input << ": the button pressed is held";
        EXPECT_EQ(FPresses[0].Contains(TShiftStateFlag::ssShift), c.shift) << c.input;
    }
}

// Without a window manager the window system gives a shown form the keyboard itself; a press read
// together with that focus change is a press like any other.
TEST_F(SdlWindows, AClickOnAWindowJustActivatedActs) {
    FMore.push_back(Show("SDL second window", 300));
    const Window second = OnScreen("SDL second window");
    ASSERT_NE(second, 0u);
    FPresses.clear();
    InputAtOnce("mousemove --window " + std::to_string(second) + " 30 30 click 1");
    EXPECT_EQ(FPresses.size(), 1u);
}

// SDL ends a wait of SDL_WaitEventTimeout by sending a message to one of the windows over a
// second connection; the server may take it after the first connection destroyed that window (a
// popup closed by the click that ended the wait), and the error ended the program. The window
// system waits on its connection itself: its windows get no such messages while it waits.
TEST_F(SdlWindows, WaitingForInputSendsNoMessagesToItsOwnWindows) {
    struct Seen {
        Atom wakeUp;
        std::atomic<int> wakeUps{0}, motions{0};
    } seen{XInternAtom(X(), "_SDL_WAKEUP", False)};
    const SDL_EventFilter watch = [](void* data, SDL_Event* e) {
        auto* s = static_cast<Seen*>(data);
        if (e->type == SDL_MOUSEMOTION) ++s->motions;
        if (e->type == SDL_SYSWMEVENT && e->syswm.msg->subsystem == SDL_SYSWM_X11) {
            const XEvent& x = e->syswm.msg->msg.x11.event;
            if (x.type == ClientMessage && x.xclient.message_type == s->wakeUp) ++s->wakeUps;
        }
        return 1;
    };
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(watch, &seen);
    // The pointer moves over the window now and then while the window system waits.
    std::thread mover([name = ServerName(), window = FWindow] {
        Display* d = XOpenDisplay(name.c_str());
        for (int i = 0; d && i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            XWarpPointer(d, None, window, 0, 0, 0, 0, 10 + i * 5, 20);
            XFlush(d);
        }
        if (d) XCloseDisplay(d);
    });
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
         std::chrono::steady_clock::now() < end;)
        FSystem->PumpEvents(true);
    mover.join();
    PumpFor(300);
    SDL_DelEventWatch(watch, &seen);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    EXPECT_GT(seen.motions.load(), 0) << "the pointer moves came while it waited";
    EXPECT_EQ(seen.wakeUps.load(), 0);
}

// An X error does not end the program: one for a window that is not there is told on stderr; a
// late one for a window of the window system's that it destroyed is expected and not told.
TEST_F(SdlWindows, XErrorsAreSurvivedAndToldUnlessTheirWindowWasOurs) {
    Forms::TForm* gone = Show("SDL window to go", 300);
    const Window goneWindow = OnScreen("SDL window to go");
    ASSERT_NE(goneWindow, 0u);
    delete gone;
    struct Case {
        Window window;
        bool told;
    } cases[] = {{0x1fffff1, true}, {goneWindow, false}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        XMapWindow(X(), c.window);
        XSync(X(), False);
        const std::string said = testing::internal::GetCapturedStderr();
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", c.window);
        if (c.told) {
            EXPECT_NE(said.find("X error BadWindow"), std::string::npos) << said;
            EXPECT_NE(said.find(id), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
    PumpFor(50);  // still running, and its windows too
    EXPECT_NE(OnScreen("SDL window test"), 0u);
}

// A combo box's dropped list is a window of its own; it goes when the list
// closes, and when its form is hidden while the list is down.
TEST_F(SdlWindows, AComboBoxListIsAWindowOfItsOwnThatGoesWithItsForm) {
    auto* combo = new Stdctrls::TComboBox(FForm);
    combo->SetParent(FForm);
    combo->SetBounds(10, 20, 120, 21);
    for (const char* s : {"one", "two", "three"}) combo->Items()->Add(s);
    const std::size_t before = xtest::ShownWindows(X()).size();
    for (bool hideForm : {false, true}) {
        if (hideForm) {
            FForm->Show();
            ASSERT_TRUE(PumpUntil([&] { return !xtest::ShownWindows(X(), "SDL window test").empty(); }));
        }
        combo->SetDroppedDown(true);
        ASSERT_NE(combo->ListWindow(), 0u);
        ASSERT_TRUE(PumpUntil([&] { return xtest::ShownWindows(X()).size() == before + 1; })) << "no list window";
        if (hideForm) FForm->Hide();
        else combo->SetDroppedDown(false);
        EXPECT_TRUE(PumpUntil([&] { return xtest::ShownWindows(X()).size() == before - (hideForm ? 1 : 0); }))
            << (hideForm ? "the form hidden" : "the list closed") << ": the list's window stayed";
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_EQ(combo->ListWindow(), 0u);
    }
}

}  // namespace
