// Windows: the Windows-API types and calls the platform and the package use.
#pragma once

#include <cstdint>
#include <functional>

#include "System.h"

namespace Windows {

using HWND = std::uintptr_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using BOOL = bool;

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};
inline TPoint Point(std::int32_t x, std::int32_t y) { return {x, y}; }

struct TSmallPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const TSmallPoint&) const = default;
};

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TRect&) const = default;
};
inline TRect Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { return {l, t, r, b}; }

// The message record of a window message.
struct tagMSG {
    HWND hwnd = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    TPoint pt;
    bool operator==(const tagMSG&) const = default;
};
using TMsg = tagMSG;

// Message box styles and answers.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONHAND = MB_ICONERROR;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a message box. Texts are in the ANSI code page. The box goes to the handler the host
// installed; without one to the box on screen (a modal form, where forms can be shown modally);
// headless, the platform writes "caption: text" in UTF-8 to standard error and answers IDOK
// without waiting for a person.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
using TMessageBoxHandler = std::function<int(HWND owner, const AnsiString& text, const AnsiString& caption, UINT type)>;
// Installs a handler (an empty one restores the default) and gives back the previous one.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);
// The box on screen, which the forms library installs: asked when no handler is installed; it
// answers 0 when it cannot be shown (no window system and no modal driver), and the default
// line on standard error follows. Gives back the previous one.
TMessageBoxHandler SetScreenMessageBox(TMessageBoxHandler box);

// An exported procedure of a module.
using FARPROC = void (*)();
// (GetProcAddress, which looks one up, is the package loader's: Modules.h.)

// Virtual key codes of the keys the controls handle.
inline constexpr std::uint16_t VK_BACK = 0x08;
inline constexpr std::uint16_t VK_TAB = 0x09;
inline constexpr std::uint16_t VK_RETURN = 0x0D;
inline constexpr std::uint16_t VK_SHIFT = 0x10;
inline constexpr std::uint16_t VK_CONTROL = 0x11;
inline constexpr std::uint16_t VK_MENU = 0x12;
inline constexpr std::uint16_t VK_ESCAPE = 0x1B;
inline constexpr std::uint16_t VK_SPACE = 0x20;
inline constexpr std::uint16_t VK_PRIOR = 0x21;
inline constexpr std::uint16_t VK_NEXT = 0x22;
inline constexpr std::uint16_t VK_END = 0x23;
inline constexpr std::uint16_t VK_HOME = 0x24;
inline constexpr std::uint16_t VK_LEFT = 0x25;
inline constexpr std::uint16_t VK_UP = 0x26;
inline constexpr std::uint16_t VK_RIGHT = 0x27;
inline constexpr std::uint16_t VK_DOWN = 0x28;
inline constexpr std::uint16_t VK_INSERT = 0x2D;
inline constexpr std::uint16_t VK_DELETE = 0x2E;
inline constexpr std::uint16_t VK_APPS = 0x5D;
inline constexpr std::uint16_t VK_F10 = 0x79;
inline constexpr std::uint16_t VK_F11 = 0x7A;
inline constexpr std::uint16_t VK_F12 = 0x7B;

}  // namespace Windows
