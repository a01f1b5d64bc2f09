#include "SdlWindows.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ControlPaint.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "Paint.h"
#include "StdCtrls.h"
#include "StdPaint.h"
#include "SysUtils.h"

// X's headers come last: their macros (KeyPress, ...) would rename the platform's functions.
#if defined(VOSTEL_SDL_X11)
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <poll.h>
#define VOSTEL_X11 1
#endif
#endif

namespace Sdlwin {

namespace {

using Controls::TShiftState;
using Controls::TShiftStateFlag;
using Winbridge::TNativeWindow;

struct Window {
    SDL_Window* native = nullptr;
    unsigned long xwindow = 0;  // the X window behind it, when SDL runs on X
    Forms::TCustomForm* form = nullptr;
    bool popup = false;
    bool dirty = true;
    Graphics::TBitmap picture;  // what the window shows, kept between paints
};

std::uint16_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint16_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<std::uint16_t>(0x70 + (key - SDLK_F1));
    switch (key) {
        case SDLK_BACKSPACE: return Windows::VK_BACK;
        case SDLK_TAB: return Windows::VK_TAB;
        case SDLK_RETURN: case SDLK_KP_ENTER: return Windows::VK_RETURN;
        case SDLK_ESCAPE: return Windows::VK_ESCAPE;
        case SDLK_SPACE: return Windows::VK_SPACE;
        case SDLK_PAGEUP: return Windows::VK_PRIOR;
        case SDLK_PAGEDOWN: return Windows::VK_NEXT;
        case SDLK_END: return Windows::VK_END;
        case SDLK_HOME: return Windows::VK_HOME;
        case SDLK_LEFT: return Windows::VK_LEFT;
        case SDLK_UP: return Windows::VK_UP;
        case SDLK_RIGHT: return Windows::VK_RIGHT;
        case SDLK_DOWN: return Windows::VK_DOWN;
        case SDLK_INSERT: return Windows::VK_INSERT;
        case SDLK_DELETE: return Windows::VK_DELETE;
        case SDLK_APPLICATION: case SDLK_MENU: return Windows::VK_APPS;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return Windows::VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return Windows::VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return Windows::VK_MENU;
        default: return 0;
    }
}

TShiftState ShiftState(Uint16 mod, Uint32 buttons) {
    TShiftState s;
    if (mod & KMOD_SHIFT) s.Include(TShiftStateFlag::ssShift);
    if (mod & KMOD_CTRL) s.Include(TShiftStateFlag::ssCtrl);
    if (mod & KMOD_ALT) s.Include(TShiftStateFlag::ssAlt);
    if (buttons & SDL_BUTTON_LMASK) s.Include(TShiftStateFlag::ssLeft);
    if (buttons & SDL_BUTTON_RMASK) s.Include(TShiftStateFlag::ssRight);
    if (buttons & SDL_BUTTON_MMASK) s.Include(TShiftStateFlag::ssMiddle);
    return s;
}

bool MouseButton(Uint8 sdl, Controls::TMouseButton& button) {
    switch (sdl) {
        case SDL_BUTTON_LEFT: button = Controls::TMouseButton::mbLeft; return true;
        case SDL_BUTTON_RIGHT: button = Controls::TMouseButton::mbRight; return true;
        case SDL_BUTTON_MIDDLE: button = Controls::TMouseButton::mbMiddle; return true;
        default: return false;
    }
}

SDL_SystemCursor SystemCursor(Controls::TCursor cursor) {
    switch (cursor) {
        case Controls::crHSplit: case Controls::crSizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
        case Controls::crVSplit: case Controls::crSizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
        case Controls::crSizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case Controls::crSizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
        case Controls::crSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
        case Controls::crIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case Controls::crCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case Controls::crHandPoint: return SDL_SYSTEM_CURSOR_HAND;
        case Controls::crHourGlass: return SDL_SYSTEM_CURSOR_WAIT;
        case Controls::crAppStart: return SDL_SYSTEM_CURSOR_WAITARROW;
        case Controls::crNo: case Controls::crNoDrop: return SDL_SYSTEM_CURSOR_NO;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

#if VOSTEL_X11
// Errors of the X protocol. Xlib's own handler prints the error and ends the program: one late
// request for a window that is already gone would end a person's session with the edit unsaved.
// While the window system is installed this handler takes them instead. A request that named one
// of our windows after it was destroyed is dropped without a word (the window went on purpose);
// any other error is told on stderr, once for each kind, and the program goes on.
struct XErrorState {
    std::mutex lock;
    XErrorHandler previous = nullptr;
    std::deque<unsigned long> gone;               // our X windows destroyed lately
    std::set<std::tuple<int, int, int>> told;     // error code, request, minor request
};

XErrorState& XErrors() {
    static XErrorState state;
    return state;
}

int OnXError(Display* display, XErrorEvent* error) {
    XErrorState& s = XErrors();
    std::lock_guard<std::mutex> guard(s.lock);
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
        std::find(s.gone.begin(), s.gone.end(), error->resourceid) != s.gone.end())
        return 0;
    if (!s.told.insert({error->error_code, error->request_code, error->minor_code}).second) return 0;
    char what[128] = "", request[64] = "";
    XGetErrorText(display, error->error_code, what, sizeof what);
    const std::string number = std::to_string(error->request_code);
    XGetErrorDatabaseText(display, "XRequest", number.c_str(), number.c_str(), request, sizeof request);
    std::fprintf(stderr, "window system: X error %s in request %s (minor %d) on resource 0x%lx; the program goes on\n",
                 what, request, error->minor_code, error->resourceid);
    std::fflush(stderr);
    return 0;
}

void InstallXErrorHandler() {
    XErrorState& s = XErrors();
    std::lock_guard<std::mutex> guard(s.lock);
    s.previous = XSetErrorHandler(OnXError);
}

void UninstallXErrorHandler() {
    XErrorState& s = XErrors();
    std::lock_guard<std::mutex> guard(s.lock);
    XSetErrorHandler(s.previous);
    s.previous = nullptr;
    s.gone.clear();
    s.told.clear();
}

void WindowGone(unsigned long xwindow) {
    if (!xwindow) return;
    XErrorState& s = XErrors();
    std::lock_guard<std::mutex> guard(s.lock);
    s.gone.push_back(xwindow);
    if (s.gone.size() > 64) s.gone.pop_front();
}
#endif

class TSdlWindowSystem final : public Winbridge::IWindowSystem {
public:
    TSdlWindowSystem() {
        // The painted buffer is copied as it is: a plain framebuffer, no GL behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // A click that activates a window acts too, as a press does in every other window; SDL
        // would drop a press it reads within a few milliseconds of the focus change otherwise,
        // which on a busy machine is any press queued behind it.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
#if VOSTEL_X11
        // Before SDL opens the display: SDL's own handler passes the errors on to this one.
        InstallXErrorHandler();
#endif
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            const AnsiString why = AnsiString("Cannot open the display: ") + SDL_GetError();
#if VOSTEL_X11
            UninstallXErrorHandler();
#endif
            throw Sysutils::Exception(why);
        }
        FX11 = std::strcmp(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "", "x11") == 0;
        SDL_StartTextInput();
    }
    ~TSdlWindowSystem() override {
        for (auto& [id, w] : FWindows) {
#if VOSTEL_X11
            WindowGone(w->xwindow);
#endif
            SDL_DestroyWindow(w->native);
        }
        FWindows.clear();
        for (auto& [kind, cursor] : FCursors) SDL_FreeCursor(cursor);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);  // closing the display may still report errors
#if VOSTEL_X11
        UninstallXErrorHandler();
#endif
    }

    TNativeWindow CreateNativeWindow(Forms::TCustomForm* form, bool popup, const Windows::TRect& bounds) override {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (popup) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP;
        // A form's window is as large as the client area the paint routines draw inside their
        // frame; the window system draws its own frame around it.
        const Paint::TPoint size = popup ? Paint::TPoint{bounds.Right - bounds.Left, bounds.Bottom - bounds.Top}
                                         : Paint::FormClientSize(*form);
        SDL_Window* native = SDL_CreateWindow("", bounds.Left, bounds.Top, size.X, size.Y, flags);
        if (!native) throw Sysutils::Exception(AnsiString("Cannot make a window: ") + SDL_GetError());
        auto w = std::make_unique<Window>();
        w->native = native;
        w->form = form;
        w->popup = popup;
#if VOSTEL_X11
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(native, &info) && info.subsystem == SDL_SYSWM_X11) {
            w->xwindow = info.info.x11.window;
            FXConnection = ConnectionNumber(info.info.x11.display);
        }
#endif
        const TNativeWindow id = SDL_GetWindowID(native);
        FWindows[id] = std::move(w);
        return id;
    }
    void DestroyNativeWindow(TNativeWindow window) noexcept override {
        auto it = FWindows.find(window);
        if (it == FWindows.end()) return;
        const bool popup = it->second->popup;
        Forms::TCustomForm* form = it->second->form;
#if VOSTEL_X11
        WindowGone(it->second->xwindow);
#endif
        SDL_DestroyWindow(it->second->native);
        FWindows.erase(it);
        // The keyboard goes back to the form the popup was open over.
        if (popup)
            if (Window* owner = Find(form->NativeWindow())) SDL_SetWindowInputFocus(owner->native);
    }
    void SetCaption(TNativeWindow window, const AnsiString& caption) override {
        if (Window* w = Find(window)) SDL_SetWindowTitle(w->native, Sysutils::AnsiToUtf8(caption).c_str());
    }
    void SetBounds(TNativeWindow window, const Windows::TRect& bounds) override {
        if (Window* w = Find(window)) {
            SDL_SetWindowPosition(w->native, bounds.Left, bounds.Top);
            SDL_SetWindowSize(w->native, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
            w->dirty = true;
        }
    }
    void SetVisible(TNativeWindow window, bool visible) override {
        if (Window* w = Find(window)) {
            if (visible) {
                SDL_ShowWindow(w->native);
                if (!w->popup) {
                    SDL_RaiseWindow(w->native);
                    SDL_SetWindowInputFocus(w->native);  // the keyboard too, with no window manager to give it
                }
            } else {
                SDL_HideWindow(w->native);
                // The keyboard goes to the form that is active now (a dialog a message box was
                // shown over), once the platform has chosen it.
                if (!w->popup) FRefocus = true;
            }
            w->dirty = true;
        }
    }
    void Invalidate(TNativeWindow window) override {
        if (Window* w = Find(window)) w->dirty = true;
    }
    void Present(TNativeWindow window, const Graphics::TBitmap& pixels) override {
        Window* w = Find(window);
        if (!w) return;
        SDL_Surface* surface = SDL_GetWindowSurface(w->native);
        if (!surface) return;
        SDL_LockSurface(surface);
        const int width = std::min(surface->w, pixels.Width()), height = std::min(surface->h, pixels.Height());
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<Uint8*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
            for (int x = 0; x < width; ++x) {
                const Graphics::TColor c = pixels.Pixel(x, y);  // 0x00BBGGRR
                const Uint32 value = SDL_MapRGB(surface->format, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
                std::memcpy(row + x * surface->format->BytesPerPixel, &value, surface->format->BytesPerPixel);
            }
        }
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(w->native);
    }
    void SetCapture(TNativeWindow, bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }
    void SetCursor(TNativeWindow, Controls::TCursor cursor) override {
        const SDL_SystemCursor kind = SystemCursor(cursor);
        SDL_Cursor*& c = FCursors[kind];
        if (!c) c = SDL_CreateSystemCursor(kind);
        if (c) SDL_SetCursor(c);
    }

    void PumpEvents(bool wait) override {
        // Waiting wakes up now and then: released forms and idle updates run in between.
        if (wait && !AnyDirty()) WaitForInput(100);
        SDL_Event e;
        while (SDL_PollEvent(&e)) Dispatch(e);
        if (FRefocus) Refocus();
        PaintDirty();
    }

private:
    // Blocks until the window system has input or `ms` have passed. On X this never goes
    // through SDL_WaitEventTimeout: SDL ends its wait by sending a message to one of the windows
    // over a second connection to the X server, which the server may take after a request of
    // the first connection that destroyed the window (a popup closed by the click that ended
    // the wait): an X error for a window that is gone.
    void WaitForInput(int ms) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
#if VOSTEL_X11
        // SDL_PumpEvents read everything the connection had: what comes next makes it readable.
        if (FXConnection >= 0) {
            pollfd p{FXConnection, POLLIN, 0};
            poll(&p, 1, ms);
            return;
        }
#endif
        if (!FX11) {
            SDL_WaitEventTimeout(nullptr, ms);
            return;
        }
        for (const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms); !SDL_TICKS_PASSED(SDL_GetTicks(), end);) {
            SDL_Delay(5);
            SDL_PumpEvents();
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
        }
    }

    // Without a window manager nobody gives the keyboard back when a window goes.
    void Refocus() {
        FRefocus = false;
        Forms::TCustomForm* active = Forms::Screen ? Forms::Screen->ActiveForm() : nullptr;
        if (!active || !active->Visible()) return;
        if (Window* w = Find(active->NativeWindow()); w && !w->popup) {
            SDL_RaiseWindow(w->native);
            SDL_SetWindowInputFocus(w->native);
        }
    }

    Window* Find(TNativeWindow id) {
        auto it = FWindows.find(id);
        return it == FWindows.end() ? nullptr : it->second.get();
    }
    bool AnyDirty() const {
        for (const auto& [id, w] : FWindows)
            if (w->dirty || (!w->popup && w->form->InvalidRegion().Right > w->form->InvalidRegion().Left)) return true;
        return false;
    }
    // The form a window's input goes to, and where the window's (0, 0) is in its client area.
    Forms::TCustomForm* Target(Uint32 windowID, int& dx, int& dy) {
        Window* w = Find(windowID);
        dx = dy = 0;
        if (!w) return nullptr;
        if (Stdctrls::TComboBox* combo = Stdctrls::ComboBoxOfListWindow(windowID)) {
            // A combo box's dropped list: (0, 0) is the list's corner below the box.
            const Windows::TPoint o = combo->FormOrigin();
            dx = o.X + combo->ListBounds().Left;
            dy = o.Y + combo->ListBounds().Top;
        } else if (w->popup) {
            dx = w->form->PopupOrigin().X;
            dy = w->form->PopupOrigin().Y;
        }
        return w->form;
    }

    void Dispatch(const SDL_Event& e) {
        int dx = 0, dy = 0;
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.type == SDL_MOUSEBUTTONDOWN) FButtons |= SDL_BUTTON(e.button.button);
                else FButtons &= ~SDL_BUTTON(e.button.button);
                Forms::TCustomForm* form = Target(e.button.windowID, dx, dy);
                Controls::TMouseButton button;
                if (!form || !MouseButton(e.button.button, button)) return;
                TShiftState shift = Shift();
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    if (e.button.clicks >= 2 && e.button.clicks % 2 == 0) shift.Include(TShiftStateFlag::ssDouble);
                    form->HandleMouseDown(button, shift, e.button.x + dx, e.button.y + dy);
                } else {
                    form->HandleMouseUp(button, shift, e.button.x + dx, e.button.y + dy);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                FButtons = e.motion.state;
                if (Forms::TCustomForm* form = Target(e.motion.windowID, dx, dy))
                    form->HandleMouseMove(Shift(), e.motion.x + dx, e.motion.y + dy);
                break;
            case SDL_MOUSEWHEEL:
                if (Forms::TCustomForm* form = Target(e.wheel.windowID, dx, dy)) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
                    const int x = e.wheel.mouseX, y = e.wheel.mouseY;
#else
                    int x = 0, y = 0;
                    SDL_GetMouseState(&x, &y);
#endif
                    form->HandleMouseWheel(Shift(), e.wheel.y * Controls::WHEEL_DELTA, x + dx, y + dy);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                FModifiers = e.key.keysym.mod;
                if (Forms::TCustomForm* form = KeyTarget(e.key.windowID)) {
                    const std::uint16_t key = VirtualKey(e.key.keysym.sym);
                    if (!key) return;
                    if (e.type == SDL_KEYDOWN) form->HandleKeyDown(key, Shift());
                    else form->HandleKeyUp(key, Shift());
                }
                break;
            case SDL_TEXTINPUT:
                if (Forms::TCustomForm* form = KeyTarget(e.text.windowID))
                    for (char c : Sysutils::Utf8ToAnsi(e.text.text)) form->HandleKeyPress(c);
                break;
            case SDL_QUIT:
                // SIGTERM or SIGINT: the program is asked to end, as if every window was closed.
                if (Forms::Application) Forms::Application->Terminate();
                break;
            case SDL_WINDOWEVENT:
                if (Window* w = Find(e.window.windowID)) {
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_CLOSE:
                            if (!w->popup) w->form->HandleCloseRequest();
                            else if (Stdctrls::TComboBox* combo = Stdctrls::ComboBoxOfListWindow(e.window.windowID))
                                combo->SetDroppedDown(false);
                            else w->form->ClosePopupMenu();
                            break;
                        case SDL_WINDOWEVENT_LEAVE:
                            if (!w->popup) w->form->HandleMouseLeave();
                            break;
                        case SDL_WINDOWEVENT_EXPOSED:
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            w->dirty = true;
                            w->picture.SetSize(0, 0);  // painted whole again
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            // Only while the window still has the keyboard: a gain read after the
                            // keyboard moved on (another window shown meanwhile) would take it
                            // back, and the two windows would pass it to and fro.
                            if (!w->popup && !w->form->Active() && w->form->Visible() && SDL_GetKeyboardFocus() == w->native)
                                w->form->Show();
                            break;
                        default:
                            break;
                    }
                }
                break;
            default:
                break;
        }
    }
    // Keys typed while a popup window has the keyboard go to its form. Without a window
    // manager SDL may know no keyboard window: the keys go to the active form then.
    Forms::TCustomForm* KeyTarget(Uint32 windowID) {
        int dx, dy;
        if (Forms::TCustomForm* form = Target(windowID, dx, dy)) return form;
        Forms::TCustomForm* active = Forms::Screen ? Forms::Screen->ActiveForm() : nullptr;
        for (const auto& [id, w] : FWindows)
            if (w->form == active) return active;
        return nullptr;
    }

    void PaintDirty() {
        // A handler may close windows while they are painted: walk a copy of the ids.
        std::vector<TNativeWindow> ids;
        for (const auto& [id, w] : FWindows) ids.push_back(id);
        for (TNativeWindow id : ids) {
            Window* w = Find(id);
            if (!w) continue;
            // A combo box's list whose form went out of sight closes with it.
            if (Stdctrls::TComboBox* combo = w->popup ? Stdctrls::ComboBoxOfListWindow(id) : nullptr;
                combo && !w->form->Visible()) {
                combo->SetDroppedDown(false);
                continue;
            }
            const bool formChanged = !w->popup && (w->form->InvalidRegion().Right > w->form->InvalidRegion().Left);
            if (!w->dirty && !formChanged) continue;
            w->dirty = false;
            if (Stdctrls::TComboBox* combo = Stdctrls::ComboBoxOfListWindow(id)) {
                Paint::PaintComboListWindow(*combo, w->picture);
                if (w->picture.Width() == 0) continue;
            } else if (w->popup) {
                Menus::TPopupMenu* menu = w->form->ShownPopup();
                if (!menu) continue;
                const Menus::TPopupSize size = Menus::PopupMenuSize(*menu);
                w->picture.SetSize(size.Width, size.Height);
                Paint::TCanvas canvas(w->picture);
                Paint::PaintPopupMenu(canvas, *menu, 0, 0, w->form->PopupIndex());
            } else {
                Paint::PaintInvalid(*w->form, w->picture);
            }
            Present(id, w->picture);
        }
    }

    // The modifier keys and mouse buttons as of the event being dispatched. SDL's own state
    // (SDL_GetModState, SDL_GetMouseState) is that after the last event it has read, and a busy
    // program reads several at once: the Ctrl of Ctrl+C is already up when the C is handled.
    TShiftState Shift() const { return ShiftState(FModifiers, FButtons); }

    std::unordered_map<TNativeWindow, std::unique_ptr<Window>> FWindows;
    std::unordered_map<int, SDL_Cursor*> FCursors;
    Uint16 FModifiers = KMOD_NONE;
    Uint32 FButtons = 0;
    bool FX11 = false;      // SDL's video driver is X11
    bool FRefocus = false;  // a form's window was hidden: the keyboard goes to the active form
    int FXConnection = -1;  // its display connection, once a window told it
};

}  // namespace

std::unique_ptr<Winbridge::IWindowSystem> CreateWindowSystem() { return std::make_unique<TSdlWindowSystem>(); }

}  // namespace Sdlwin
