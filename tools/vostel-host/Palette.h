// What the demo host shows: a snapshot of the palette registry taken after loading, and its
// three renderings (text for people, JSON for scripts, a contact sheet picture).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Graphics.h"

namespace vostel_host {

// Texts are UTF-8 here: everything is converted once, when the snapshot is taken.
struct ClassEntry {
    std::string className;
    std::string page;     // as the registration gave it
    int pageIndex = -1;   // its entry in Palette::pages (the registry's page list)
    std::string package;  // the package file as it was loaded; empty for module 0
    const Graphics::TBitmap* bitmap = nullptr;  // the registry's bitmap; lives while it does
    bool noIcon = false;
};

struct MessageBoxEntry {
    std::string caption;
    std::string text;
    std::uint32_t style = 0;
};

// A package that did not load, or a unit whose start-up or registration failed: the
// platform's diagnostic, in UTF-8.
struct LoadError {
    std::string kind;            // "load", "startup" or "registration"
    std::string package;
    std::string unit;            // empty for a load error
    std::string exceptionClass;  // empty when not known
    std::string message;
    std::string form;            // where a form error lies: the resource (or file), line, column
    int line = 0;
    int column = 0;
};

struct ServiceEntry {
    std::string name;
    bool installed = false;
};

struct Palette {
    bool runtime = false;
    bool showServices = false;         // the services section is part of the output
    std::vector<ServiceEntry> services;  // the design-time service globals and adapter factories
    std::vector<std::string> pages;
    std::vector<ClassEntry> classes;
    std::vector<std::string> noIconClasses;
    std::vector<std::string> fieldClasses;
    std::vector<std::string> packages;
    std::vector<MessageBoxEntry> messageBoxes;
    std::vector<LoadError> errors;
};

// The records of one page, in registry order.
[[nodiscard]] std::vector<const ClassEntry*> ClassesOfPage(const Palette& palette, int pageIndex);

// FNV-1a over the size and pixels: tells two bitmaps apart in a listing.
[[nodiscard]] std::uint32_t BitmapChecksum(const Graphics::TBitmap& bitmap);

[[nodiscard]] std::string RenderText(const Palette& palette);
// One error as the text listing and standard error show it.
[[nodiscard]] std::string ErrorLine(const LoadError& error);
[[nodiscard]] std::string RenderJson(const Palette& palette);

// Contact sheet geometry: one row per page, one cell per class, each cell as large as the
// largest bitmap (at least MinCell), Gap pixels between cells and around the sheet.
inline constexpr int MinCell = 24;
inline constexpr int Gap = 4;
void DrawContactSheet(const Palette& palette, Graphics::TBitmap& sheet);

}  // namespace vostel_host
