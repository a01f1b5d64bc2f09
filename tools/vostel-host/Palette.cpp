#include "Palette.h"

#include <algorithm>
#include <cstdio>

#include "SysUtils.h"

namespace vostel_host {

std::vector<const ClassEntry*> ClassesOfPage(const Palette& palette, int pageIndex) {
    std::vector<const ClassEntry*> result;
    for (const ClassEntry& c : palette.classes)
        if (c.pageIndex == pageIndex) result.push_back(&c);
    return result;
}

std::uint32_t BitmapChecksum(const Graphics::TBitmap& bitmap) {
    std::uint32_t h = 2166136261u;
    auto mix = [&h](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 16777619u;
        }
    };
    mix(static_cast<std::uint32_t>(bitmap.Width()));
    mix(static_cast<std::uint32_t>(bitmap.Height()));
    for (Graphics::TColor c : bitmap.Pixels()) mix(c);
    return h;
}

namespace {

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SizeText(const Graphics::TBitmap* b) {
    if (!b || b->Empty()) return "no bitmap";
    return std::to_string(b->Width()) + "x" + std::to_string(b->Height());
}

// Pads by characters, not bytes, so that Cyrillic names line up too.
std::string Pad(const std::string& s, std::size_t width) {
    std::size_t chars = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++chars;
    return chars >= width ? s + " " : s + std::string(width - chars, ' ');
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? "(none)" : out;
}

// ---------------------------------------------------------------------------
// JSON
// ---------------------------------------------------------------------------

// Length of the valid UTF-8 sequence at s[i], 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(const std::string& s, std::size_t i) {
    std::size_t next = i;
    char32_t cp;
    return Sysutils::DecodeUtf8(s, next, cp) ? next - i : 0;
}

// A JSON string. File names come from the command line as they are and need not be UTF-8:
// bytes that do not form UTF-8 become U+FFFD so that the document stays valid.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(s, i, n);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
        i += n;
    }
    return out + "\"";
}

std::string QuoteList(const std::vector<std::string>& items, const char* indent) {
    if (items.empty()) return "[]";
    std::string out = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += std::string(indent) + "  " + Quote(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
    return out + indent + "]";
}

}  // namespace

std::string RenderText(const Palette& palette) {
    std::string out;
    out += "Palette: " + std::to_string(palette.pages.size()) + " page" + (palette.pages.size() == 1 ? "" : "s") +
           ", " + std::to_string(palette.classes.size()) + " class" + (palette.classes.size() == 1 ? "" : "es") +
           ", " + std::to_string(palette.packages.size()) + " package" + (palette.packages.size() == 1 ? "" : "s") +
           (palette.runtime ? "" : " (inside an IDE: nothing is registered here)") + "\n";
    for (std::size_t p = 0; p < palette.pages.size(); ++p) {
        out += "\n" + palette.pages[p] + "\n";
        for (const ClassEntry* c : ClassesOfPage(palette, static_cast<int>(p))) {
            out += "  " + Pad(c->className, 16) + Pad(c->page, 16) + Pad(c->package.empty() ? "(module 0)" : BaseName(c->package), 24) +
                   SizeText(c->bitmap) + (c->noIcon ? "  no icon" : "") + "\n";
        }
    }
    out += "\nNo-icon classes: " + Join(palette.noIconClasses) + "\n";
    out += "Field classes: " + Join(palette.fieldClasses) + "\n";
    out += "Packages:";
    if (palette.packages.empty()) out += " (none)";
    out += "\n";
    for (const auto& p : palette.packages) out += "  " + p + "\n";
    if (palette.showServices) {
        out += "Services:\n";
        for (const ServiceEntry& e : palette.services)
            out += "  " + Pad(e.name, 32) + (e.installed ? "installed" : "not installed") + "\n";
    }
    for (const auto& e : palette.errors) out += "Not loaded: " + e.message + "\n";
    return out;
}

std::string RenderJson(const Palette& palette) {
    std::string out = "{\n";
    out += "  \"runtime\": " + std::string(palette.runtime ? "true" : "false") + ",\n";
    out += "  \"pages\": " + QuoteList(palette.pages, "  ") + ",\n";
    out += "  \"classes\": [";
    for (std::size_t i = 0; i < palette.classes.size(); ++i) {
        const ClassEntry& c = palette.classes[i];
        char checksum[16];
        std::snprintf(checksum, sizeof checksum, "%08x", c.bitmap ? BitmapChecksum(*c.bitmap) : 0u);
        out += i ? ",\n" : "\n";
        out += "    {\"class\": " + Quote(c.className) + ", \"page\": " + Quote(c.page) +
               ", \"package\": " + (c.package.empty() ? std::string("null") : Quote(c.package)) +
               ", \"bitmap\": {\"width\": " + std::to_string(c.bitmap ? c.bitmap->Width() : 0) +
               ", \"height\": " + std::to_string(c.bitmap ? c.bitmap->Height() : 0) + ", \"checksum\": \"" + checksum +
               "\"}, \"noIcon\": " + (c.noIcon ? "true" : "false") + "}";
    }
    out += palette.classes.empty() ? "],\n" : "\n  ],\n";
    out += "  \"noIconClasses\": " + QuoteList(palette.noIconClasses, "  ") + ",\n";
    out += "  \"fieldClasses\": " + QuoteList(palette.fieldClasses, "  ") + ",\n";
    out += "  \"packages\": " + QuoteList(palette.packages, "  ") + ",\n";
    out += "  \"messageBoxes\": [";
    for (std::size_t i = 0; i < palette.messageBoxes.size(); ++i) {
        const MessageBoxEntry& m = palette.messageBoxes[i];
        out += i ? ",\n" : "\n";
        out += "    {\"caption\": " + Quote(m.caption) + ", \"text\": " + Quote(m.text) +
               ", \"style\": " + std::to_string(m.style) + "}";
    }
    out += palette.messageBoxes.empty() ? "],\n" : "\n  ],\n";
    if (palette.showServices) {
        out += "  \"services\": [";
        for (std::size_t i = 0; i < palette.services.size(); ++i) {
            out += i ? ",\n" : "\n";
            out += "    {\"name\": " + Quote(palette.services[i].name) +
                   ", \"installed\": " + (palette.services[i].installed ? "true" : "false") + "}";
        }
        out += palette.services.empty() ? "],\n" : "\n  ],\n";
    }
    out += "  \"errors\": [";
    for (std::size_t i = 0; i < palette.errors.size(); ++i) {
        out += i ? ",\n" : "\n";
        out += "    {\"package\": " + Quote(palette.errors[i].package) + ", \"message\": " + Quote(palette.errors[i].message) + "}";
    }
    out += palette.errors.empty() ? "]\n" : "\n  ]\n";
    return out + "}\n";
}

void DrawContactSheet(const Palette& palette, Graphics::TBitmap& sheet) {
    int cell = MinCell;
    std::size_t columns = 1;
    for (const ClassEntry& c : palette.classes)
        if (c.bitmap) cell = std::max({cell, c.bitmap->Width(), c.bitmap->Height()});
    for (std::size_t p = 0; p < palette.pages.size(); ++p)
        columns = std::max(columns, ClassesOfPage(palette, static_cast<int>(p)).size());
    const int rows = std::max<int>(1, static_cast<int>(palette.pages.size()));
    const int width = Gap + static_cast<int>(columns) * (cell + Gap);
    const int height = Gap + rows * (cell + Gap);

    constexpr Graphics::TColor background = Graphics::RGB(128, 128, 128);
    constexpr Graphics::TColor emptyCell = Graphics::RGB(255, 255, 255);
    sheet.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sheet.SetPixel(x, y, background);

    for (std::size_t p = 0; p < palette.pages.size(); ++p) {
        const int top = Gap + static_cast<int>(p) * (cell + Gap);
        int left = Gap;
        for (const ClassEntry* c : ClassesOfPage(palette, static_cast<int>(p))) {
            // A class without a bitmap shows as a blank cell; a bitmap sits at its cell's top left.
            if (!c->bitmap || c->bitmap->Empty()) {
                for (int y = 0; y < cell; ++y)
                    for (int x = 0; x < cell; ++x) sheet.SetPixel(left + x, top + y, emptyCell);
            } else {
                for (int y = 0; y < c->bitmap->Height(); ++y)
                    for (int x = 0; x < c->bitmap->Width(); ++x) sheet.SetPixel(left + x, top + y, c->bitmap->Pixel(x, y));
            }
            left += cell + Gap;
        }
    }
}

}  // namespace vostel_host
