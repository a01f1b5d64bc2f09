/*
 * Message boxes go through two process-wide callback slots, then fall back to standard error. Each
 * setter swaps its slot and returns the old callback, so a caller can restore it.
 */
#include "Windows.h"

#include <cstdio>
#include <utility>

#include "SysUtils.h"

namespace Windows {

namespace {
// Built on first call, so other files' static initializers can already install a handler.
TMessageBoxHandler& Handler() {
    static TMessageBoxHandler handler;
    return handler;
}
TMessageBoxHandler& ScreenBox() {
    static TMessageBoxHandler box;
    return box;
}
}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    AnsiString t = text ? text : "";
    AnsiString c = caption ? caption : "";
    // The handler's answer is final, even 0; only the screen box can decline.
    if (const TMessageBoxHandler& h = Handler()) return h(owner, t, c, type);
    if (const TMessageBoxHandler& box = ScreenBox())
        if (const int answer = box(owner, t, c, type)) return answer;
    std::string line = Sysutils::AnsiToUtf8(c) + ": " + Sysutils::AnsiToUtf8(t) + "\n";
    std::fputs(line.c_str(), stderr);
    return IDOK;
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

TMessageBoxHandler SetScreenMessageBox(TMessageBoxHandler box) { return std::exchange(ScreenBox(), std::move(box)); }

}  // namespace Windows
