// WinBridge: the one interface between the platform's forms and a window system.
#pragma once

#include <cstdint>

#include "Controls.h"
#include "Windows.h"

namespace Graphics {
class TBitmap;
}
namespace Forms {
class TCustomForm;
}

namespace Winbridge {

// A native window of the window system, opaque to the platform (0: none).
using TNativeWindow = std::uintptr_t;

// What the platform asks of a window system. The platform never includes a window system's
// header: a backend (its own library) implements this, and turns the window system's events
// into the calls of the other direction, the input functions of TCustomForm
// (HandleMouseDown ... HandleKeyPress, HandleCloseRequest, HandleResize), with points in the
// form's client coordinates. Without a window system installed the forms are headless, as in
// the tests.
//
// Bounds are screen coordinates of the client area (the window system draws its own frame).
// A popup window belongs to the form it was opened from; its input is sent to that form in the
// form's client coordinates too.
struct IWindowSystem {
    virtual ~IWindowSystem() = default;

    // A window for a form being shown (popup false) or for a popup menu opened over `form`
    // (popup true: no frame, above its form). Made hidden.
    virtual TNativeWindow CreateNativeWindow(Forms::TCustomForm* form, bool popup, const Windows::TRect& bounds) = 0;
    virtual void DestroyNativeWindow(TNativeWindow window) noexcept = 0;
    virtual void SetCaption(TNativeWindow window, const AnsiString& caption) = 0;
    virtual void SetBounds(TNativeWindow window, const Windows::TRect& bounds) = 0;
    virtual void SetVisible(TNativeWindow window, bool visible) = 0;
    // Something in the window must be painted again; the backend paints (through the paint
    // library) and presents the buffer when it next runs its loop.
    virtual void Invalidate(TNativeWindow window) = 0;
    // Puts a painted buffer (the window's client area, 32-bit pixels) on screen.
    virtual void Present(TNativeWindow window, const Graphics::TBitmap& pixels) = 0;
    // While a button is held over a control, the window keeps the mouse outside its bounds.
    virtual void SetCapture(TNativeWindow window, bool capture) = 0;
    virtual void SetCursor(TNativeWindow window, Controls::TCursor cursor) = 0;
    // Runs the window system's queue: every waiting event goes into the platform, then the
    // invalid windows are repainted. With `wait`, blocks until at least one event came.
    virtual void PumpEvents(bool wait) = 0;
    // Whether the window system itself types the characters of Enter, Backspace and Esc
    // (HandleKeyPress of '\r', '\b', '\x1b' after their key downs), as a system's message
    // translation does. A window system that gives only text input (SDL's) answers false, the
    // default: the form then types them after a key down its focused control left unhandled.
    [[nodiscard]] virtual bool TypesControlCharacters() const noexcept { return false; }
};

// The window system in use (nullptr: headless). Installing one makes windows for the forms
// shown from then on; a form already shown gets its window when it is shown again. Removing it
// (nullptr) first destroys every native window it made through the forms.
void SetWindowSystem(IWindowSystem* system);
[[nodiscard]] IWindowSystem* WindowSystem() noexcept;

}  // namespace Winbridge
