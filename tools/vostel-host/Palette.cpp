/*
 * Turns a palette snapshot into three outputs: a text listing, a JSON document and a contact sheet
 * bitmap. The text and the sheet go page by page and pick the classes of each page through
 * ClassesOfPage, while the JSON writes the class list straight through, with a checksum standing
 * for each bitmap's pixels. Nothing here changes the snapshot or reads the registry's lists again,
 * but the bitmaps are reached through pointers, so their owner must still be alive.
 */
#include "Palette.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>


namespace vostel_host {

// The pointers lead into palette.classes and hold only while that vector is unchanged. A class
// whose index is -1 matches no page: the text counts it in the heading but shows it under no page,
// while the JSON still lists it.
std::vector<const ClassEntry*> ClassesOfPage(const Palette& palette, int pageIndex) {
    std::vector<const ClassEntry*> result;
    for (const ClassEntry& c : palette.classes)
        if (c.pageIndex == pageIndex) result.push_back(&c);
    return result;
}

std::uint32_t BitmapChecksum(const Graphics::TBitmap& bitmap) {
    std::uint32_t h = 2166136261u;
    auto mix = [&h](std::uint32_t v) {
        // Each value goes in as four bytes, lowest first, whatever the machine's byte order, so a
        // checksum can be compared between machines. A width of 24 is mixed as 24, 0, 0, 0. The
        // multiplication wraps modulo 2^32 by design.
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 16777619u;
        }
    };
    // The size goes in before the pixels, so a 2x8 and an 8x2 bitmap with the same pixel sequence
    // do not feed the hash the same input.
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
    // In UTF-8 every byte after the first of a character has the form 10xxxxxx; these are not
    // counted. A Cyrillic name of five letters takes ten bytes but counts as 5, so width 16 adds
    // 11 spaces.
    std::size_t chars = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++chars;
    // A text as wide as its column or wider is not cut; it still gets one space, so that the next
    // column stays apart.
    return chars >= width ? s + " " : s + std::string(width - chars, ' ');
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out.empty() ? "(none)" : out;
}

}  // namespace

std::string ErrorLine(const LoadError& e) {
    if (e.kind != "registration") return "Not loaded: " + e.message;
    std::string line = "Registration failed: unit " + e.unit + " of " + BaseName(e.package) + ": " +
                       (e.exceptionClass.empty() ? std::string() : e.exceptionClass + ": ") + e.message;
    if (!e.form.empty() && e.line > 0)
        line += " (form " + e.form + ", line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ")";
    return line;
}

std::string RenderText(const Palette& palette) {
    std::string out;
    out += "Palette: " + std::to_string(palette.pages.size()) + " page" + (palette.pages.size() == 1 ? "" : "s") +
           ", " + std::to_string(palette.classes.size()) + " class" + (palette.classes.size() == 1 ? "" : "es") +
           ", " + std::to_string(palette.packages.size()) + " package" + (palette.packages.size() == 1 ? "" : "s") +
           (palette.runtime ? "" : " (inside an IDE: nothing is registered here)") + "\n";
    for (std::size_t p = 0; p < palette.pages.size(); ++p) {
        out += "\n" + palette.pages[p] + "\n";
        for (const ClassEntry* c : ClassesOfPage(palette, static_cast<int>(p))) {
            // The bitmap size comes last and is not padded, since only the no-icon mark can follow
            // it.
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
    for (const auto& e : palette.errors) out += ErrorLine(e) + "\n";
    return out;
}

std::string RenderJson(const Palette& palette) {
    // Keys in the order written; bytes that do not form UTF-8 (a file name from the command
    // line) become U+FFFD, so that the document stays valid.
    using Json = nlohmann::ordered_json;
    Json doc;
    doc["runtime"] = palette.runtime;
    doc["pages"] = palette.pages;
    doc["classes"] = Json::array();
    for (const ClassEntry& c : palette.classes) {
        // Eight hexadecimal digits and the final zero fit easily. A class without a bitmap gets
        // 00000000 and the size 0 by 0.
        char checksum[16];
        std::snprintf(checksum, sizeof checksum, "%08x", c.bitmap ? BitmapChecksum(*c.bitmap) : 0u);
        Json entry;
        entry["class"] = c.className;
        entry["page"] = c.page;
        // An unknown value is written as null and not as an empty string; unit and class of an
        // error below do the same.
        entry["package"] = c.package.empty() ? Json() : Json(c.package);
        // The JSON library reads a braced list of pairs that each begin with a string as an
        // object, not as an array of arrays.
        entry["bitmap"] = {{"width", c.bitmap ? c.bitmap->Width() : 0},
                           {"height", c.bitmap ? c.bitmap->Height() : 0},
                           {"checksum", checksum}};
        entry["noIcon"] = c.noIcon;
        doc["classes"].push_back(std::move(entry));
    }
    doc["noIconClasses"] = palette.noIconClasses;
    doc["fieldClasses"] = palette.fieldClasses;
    doc["packages"] = palette.packages;
    // The message boxes appear only in the JSON; the text listing leaves them out.
    doc["messageBoxes"] = Json::array();
    for (const MessageBoxEntry& m : palette.messageBoxes)
        doc["messageBoxes"].push_back({{"caption", m.caption}, {"text", m.text}, {"style", m.style}});
    // When services were not asked for, the key is missing altogether, so an empty array means
    // that none were listed.
    if (palette.showServices) {
        doc["services"] = Json::array();
        for (const ServiceEntry& e : palette.services)
            doc["services"].push_back({{"name", e.name}, {"installed", e.installed}});
    }
    doc["errors"] = Json::array();
    for (const LoadError& e : palette.errors) {
        Json entry;
        entry["kind"] = e.kind;
        entry["package"] = e.package;
        entry["unit"] = e.unit.empty() ? Json() : Json(e.unit);
        entry["class"] = e.exceptionClass.empty() ? Json() : Json(e.exceptionClass);
        entry["message"] = e.message;
        if (e.line > 0 || !e.form.empty())
            entry["place"] = {{"form", e.form}, {"line", e.line}, {"column", e.column}};
        doc["errors"].push_back(std::move(entry));
    }
    // Indented by two spaces, with non-ASCII letters written as they are. The replace handler
    // matters: the default one throws on bytes that are not UTF-8.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Measures everything first, because the sheet's size must be set before a pixel is drawn. The
// cell side is the largest width or height of any bitmap, so cells are square and equal in all
// rows.
void DrawContactSheet(const Palette& palette, Graphics::TBitmap& sheet) {
    int cell = MinCell;
    // Starting at one column, and at least one row below, gives an empty palette a sheet with room
    // for one cell: 4 + (24 + 4) = 32 pixels each way.
    std::size_t columns = 1;
    for (const ClassEntry& c : palette.classes)
        if (c.bitmap) cell = std::max({cell, c.bitmap->Width(), c.bitmap->Height()});
    for (std::size_t p = 0; p < palette.pages.size(); ++p)
        columns = std::max(columns, ClassesOfPage(palette, static_cast<int>(p)).size());
    const int rows = std::max<int>(1, static_cast<int>(palette.pages.size()));
    // One gap leads and one follows each cell: three columns of 24 pixels give 4 + 3 * 28 = 88.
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
                // The cell is at least as large as any bitmap, so these writes stay inside it;
                // what a smaller bitmap does not cover keeps the background colour.
                for (int y = 0; y < c->bitmap->Height(); ++y)
                    for (int x = 0; x < c->bitmap->Width(); ++x) sheet.SetPixel(left + x, top + y, c->bitmap->Pixel(x, y));
            }
            left += cell + Gap;
        }
    }
}

}  // namespace vostel_host
