// mkres: makes and lists 32-bit resource files (.res, .dcr) and draws simple palette icons.
//
//   mkres OUT.res [--bitmap NAME file.bmp]... [--rcdata NAME file]...
//   mkres --list FILE.res
//   mkres --make-icon OUT.bmp COLOR TEXT
//
// Resource names are stored upper case. Errors go to standard error; the exit code is 1
// then and nothing is written: a file appears whole or not at all, and an output that is one
// of the inputs' own files is refused.
#include <array>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "CommandLine.h"
#include "FileWrite.h"
#include "Graphics.h"
#include "Resources.h"

namespace {

using Resources::TResId;

// A folder is refused here, before ReadFileBytes sees the name. The error_code form of
// is_directory does not throw and gives false for a missing name, which therefore goes on to
// ReadFileBytes.
std::vector<std::uint8_t> ReadBytes(const std::string& fileName) {
    std::error_code ec;
    if (std::filesystem::is_directory(fileName, ec)) throw Sysutils::Exception(fileName + " is a folder, not a file");
    std::string s = Classes::ReadFileBytes(fileName);
    return {s.begin(), s.end()};
}

// The length goes with the pointer, so zero bytes inside the data do not end it early.
void WriteBytes(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    Filewrite::WriteFile(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---------------------------------------------------------------------------
// Building a resource file
// ---------------------------------------------------------------------------

// One entry to add: a bitmap (from a .bmp file) or raw data, under a name.
struct TEntry {
    // Decides both the resource type and the treatment of the file: true sends its bytes through
    // BitmapFileToDIB, false stores them as they are.
    bool bitmap = false;
    std::string name;
    std::string file;
};

// Works in three steps whose order matters: compare `out` with every input, build the whole image
// in memory, write it. An exception from any entry leaves before WriteBytes, so `out` is not
// touched. An empty list still writes the image the writer gives for no entries.
int Build(const std::string& out, const std::vector<TEntry>& entries) {
    for (const TEntry& e : entries) Filewrite::RefuseSameFile(out, e.file);
    Resources::TResourceWriter writer;
    for (const TEntry& e : entries) {
        const TResId name{std::string_view(e.name)};
        std::vector<std::uint8_t> data = ReadBytes(e.file);
        if (e.bitmap) {
            try {
                data = Graphics::BitmapFileToDIB(data.data(), data.size());
            } catch (const Graphics::EInvalidGraphic& x) {
                // The converter is handed bytes alone and cannot know the file, so its name is put
                // in front of the message here.
                throw Graphics::EInvalidGraphic(e.file + ": " + x.Message());
            }
        }
        writer.Add(e.bitmap ? Resources::RT_BITMAP : Resources::RT_RCDATA, name, data);
    }
    WriteBytes(out, writer.Image());
    return 0;
}

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

std::string TypeText(const TResId& type) {
    // A type is either a number or a name. Names are converted for output; numbers without a label
    // below fall through to ToString.
    if (!type.IsOrdinal()) return Sysutils::AnsiToUtf8(type.Name());
    switch (type.Ordinal()) {
        case Resources::RT_BITMAP: return "BITMAP";
        case Resources::RT_ICON: return "ICON";
        case Resources::RT_STRING: return "STRING";
        case Resources::RT_RCDATA: return "RCDATA";
        case Resources::RT_GROUP_ICON: return "GROUP_ICON";
        case Resources::RT_VERSION: return "VERSION";
        default: return type.ToString();
    }
}

// Prints one line for each entry, in the order Entries() gives them. The column widths are
// minimums: a longer name pushes the rest of its line to the right and is not cut.
int List(const std::string& fileName) {
    const std::vector<std::uint8_t> bytes = ReadBytes(fileName);
    const Resources::TResourceImage image(bytes.data(), bytes.size());
    std::printf("%-12s %-28s %8s %8s  %s\n", "TYPE", "NAME", "LANGUAGE", "BYTES", "IMAGE");
    const Classes::TReadPixelScope read;  // the file's bitmaps are one read
    for (const Resources::TResourceEntry& e : image.Entries()) {
        std::string detail;
        if (e.Type == TResId(Resources::RT_BITMAP)) {
            Graphics::TBitmap bmp;
            // Caught for each entry, so a bitmap that cannot be decoded is shown as broken in its
            // own line, the entries after it are still listed and the exit code stays 0.
            try {
                bmp.LoadFromDIB(e.Data.data(), e.Data.size());
                detail = std::to_string(bmp.Width()) + " x " + std::to_string(bmp.Height()) + ", " +
                         std::to_string(bmp.SourceBitCount()) + " bits";
            } catch (const Graphics::EInvalidGraphic& err) {
                detail = "broken: " + Sysutils::AnsiToUtf8(err.Message());
            }
        }
        const std::string name = e.Name.IsOrdinal() ? e.Name.ToString() : Sysutils::AnsiToUtf8(e.Name.Name());
        std::printf("%-12s %-28s %8u %8zu  %s\n", TypeText(e.Type).c_str(), name.c_str(),
                    static_cast<unsigned>(e.LanguageId), e.Data.size(), detail.c_str());
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Palette icons: 24 x 24, 16 colours, the bottom-left pixel transparent
// ---------------------------------------------------------------------------

struct NamedColor {
    const char* name;
    // Held as red, green, blue; MakeIcon writes them to the colour table in the reverse order.
    std::uint8_t r, g, b;
};
// The standard 16-colour palette in its usual order.
constexpr std::array<NamedColor, 16> kColors{{{"black", 0, 0, 0},         {"maroon", 128, 0, 0},
                                              {"green", 0, 128, 0},       {"olive", 128, 128, 0},
                                              {"navy", 0, 0, 128},        {"purple", 128, 0, 128},
                                              {"teal", 0, 128, 128},      {"silver", 192, 192, 192},
                                              {"gray", 128, 128, 128},    {"red", 255, 0, 0},
                                              {"lime", 0, 255, 0},        {"yellow", 255, 255, 0},
                                              {"blue", 0, 0, 255},        {"fuchsia", 255, 0, 255},
                                              {"aqua", 0, 255, 255},      {"white", 255, 255, 255}}};
// Positions in kColors, which are also the pixel values in the icon file. Reordering the table
// means changing these too: kSilver is 7 because silver is the eighth entry.
constexpr int kBlack = 0, kSilver = 7, kLime = 10, kYellow = 11, kFuchsia = 13, kAqua = 14, kWhite = 15;

// A 3 x 5 font: five rows of three pixels for each character.
const char* Glyph(char c) {
    // Row r, column c of a character is at r * 3 + c. T, "###.#..#..#..#.", reads as ### and then
    // four rows of .#. below it.
    static const char* const letters[26] = {
        ".#.#.#####.##.#", "##.#.###.#.###.", ".###..#..#...##", "##.#.##.##.###.", "####..##.#..###",
        "####..##.#..#..", ".###..#.##.#.##", "#.##.#####.##.#", "###.#..#..#.###", "..#..#..##.#.#.",
        "#.##.###.#.##.#", "#..#..#..#..###", "#.########.##.#", "##.#.##.##.##.#", ".#.#.##.##.#.#.",
        "##.#.###.#..#..", ".#.#.##.###..##", "##.#.###.#.##.#", ".###...#...###.", "###.#..#..#..#.",
        "#.##.##.##.####", "#.##.##.##.#.#.", "#.##.########.#", "#.##.#.#.#.##.#", "#.##.#.#..#..#.",
        "###..#.#.#..###"};
    static const char* const digits[10] = {
        "####.##.##.####", ".#.##..#..#.###", "##...#.#.#..###", "##...#.#...###.", "#.##.####..#..#",
        "####..##...###.", ".###..####.####", "###..#.#..#..#.", "####.#####.####", "####.####..###."};
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= 'a' && c <= 'z') return letters[c - 'a'];
    if (c >= '0' && c <= '9') return digits[c - '0'];
    // Other characters, a space for one, are blank but still take up their place in the text.
    return "...............";
}

// Draws into a grid of kColors positions, then writes the grid as a .bmp file. The caller must
// pass a color from 0 to 15 and a short text: there is no check here, and from 7 characters on
// `left` would be negative and the pixels would land outside the grid.
std::vector<std::uint8_t> MakeIcon(int color, std::string_view text) {
    constexpr int N = 24;
    // The bottom-left pixel has this colour and marks what is transparent, so it must differ from
    // the body: a fuchsia body on fuchsia would vanish with its background.
    const int background = color == kFuchsia ? kAqua : kFuchsia;
    const bool light = color == kSilver || color == kLime || color == kYellow || color == kAqua || color == kWhite;
    const int ink = light ? kBlack : kWhite;
    std::array<std::array<std::uint8_t, N>, N> px{};  // [y][x], top row first
    // Filled first: the two-pixel margin and the cut corners are never drawn over and keep this
    // colour.
    for (auto& row : px) row.fill(static_cast<std::uint8_t>(background));
    // A body with cut corners and a black outline.
    for (int y = 2; y <= 21; ++y)
        for (int x = 2; x <= 21; ++x) {
            const bool corner = (x == 2 || x == 21) && (y == 2 || y == 21);
            if (corner) continue;
            const bool edge = x == 2 || x == 21 || y == 2 || y == 21;
            px[y][x] = static_cast<std::uint8_t>(edge ? kBlack : color);
        }
    // One or two characters are drawn at double size, three or four at single size so that they
    // fit inside the outline.
    const int scale = text.size() <= 2 ? 2 : 1;
    const int advance = 4 * scale;
    // Each character takes three columns and a gap; the gap after the last is taken off. Two
    // characters: scale 2, advance 8, width 14, left 5, top 7. Four: scale 1, advance 4, width 15,
    // left 4, top 9. An empty text gives width -2, but then the loop does not run and the body
    // stays plain.
    const int width = static_cast<int>(text.size()) * advance - scale;
    const int left = (N - width) / 2, top = (N - 5 * scale) / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* g = Glyph(text[i]);
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx) {
                if (g[gy * 3 + gx] != '#') continue;
                // Each dot of the font becomes a square of scale x scale pixels.
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        px[top + gy * scale + sy][left + static_cast<int>(i) * advance + gx * scale + sx] =
                            static_cast<std::uint8_t>(ink);
            }
    }
    // A 4-bit .bmp file: 14 + 40 header bytes, 16 table entries, rows of 12 bytes bottom-up.
    std::vector<std::uint8_t> out;
    // Appends the low byte first, as the .bmp format wants: put(406, 4), the size of the whole
    // file, gives the bytes 150, 1, 0, 0.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // 24 pixels of 4 bits are 12 bytes, already a multiple of four, so rows need no padding. The
    // 12 does not follow N: another size needs it changed, and perhaps padding. Here offBits is
    // 118 and imageSize 288.
    const std::uint32_t offBits = 14 + 40 + 16 * 4, imageSize = 12 * N;
    out.push_back('B');
    out.push_back('M');
    put(offBits + imageSize, 4);
    put(0, 4);
    put(offBits, 4);
    put(40, 4);
    put(N, 4);
    // A positive height means that the rows are stored from the bottom up, which the loop over y
    // below must match.
    put(N, 4);
    put(1, 2);
    put(4, 2);
    put(0, 4);  // no compression
    put(imageSize, 4);
    put(0, 4);
    put(0, 4);
    put(16, 4);
    put(0, 4);
    for (const NamedColor& c : kColors) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    // Two pixels share a byte, the left one in the high half; positions below 16 fit. Two
    // background pixels of 13 give 13 * 16 + 13 = 221.
    for (int y = N - 1; y >= 0; --y)
        for (int x = 0; x < N; x += 2) out.push_back(static_cast<std::uint8_t>(px[y][x] << 4 | px[y][x + 1]));
    return out;
}

// Checks colour and text before drawing, so a wrong argument returns 2 with no file written. These
// checks also keep MakeIcon within its limits.
int MakeIconCommand(const std::string& fileName, std::string_view colorName, std::string_view text) {
    int color = -1;
    for (std::size_t i = 0; i < kColors.size(); ++i)
        if (Sysutils::SameText(colorName, kColors[i].name)) color = static_cast<int>(i);
    if (color < 0) {
        // A string_view need not end in a zero byte, hence the explicit length.
        std::fprintf(stderr, "mkres: unknown colour '%.*s'\n", static_cast<int>(colorName.size()), colorName.data());
        return 2;
    }
    // Counts bytes, not letters: a character of several bytes uses up several of the four places.
    // An empty text is accepted.
    if (text.size() > 4) {
        std::fputs("mkres: the icon text has more than 4 characters\n", stderr);
        return 2;
    }
    WriteBytes(fileName, MakeIcon(color, text));
    return 0;
}

// Describes the options, parses them and hands over to one of three commands. Returns the exit
// code; exceptions from the commands are left to main.
int Run(int argc, char** argv) {
    CLI::App app("Makes and lists 32-bit resource files (.res, .dcr) and draws simple palette icons.\n"
                 "Resource names are stored upper case.\n"
                 "\n"
                 "usage: mkres OUT.res [--bitmap NAME file.bmp]... [--rcdata NAME file]...\n"
                 "       mkres --list FILE.res\n"
                 "       mkres --make-icon OUT.bmp COLOR TEXT",
                 "mkres");
    app.footer("COLOR is one of the 16 standard colours (black maroon green olive navy purple teal silver\n"
               "gray red lime yellow blue fuchsia aqua white); TEXT is up to 4 letters or digits.\n"
               "Errors go to standard error; the exit code is 1 then and nothing is written, 2 for a wrong\n"
               "command line.");
    vostel_tools::UseFormatter(app, 24);
    std::vector<TEntry> entries;  // in the order given: the order of the file's entries
    std::string out, list;
    std::vector<std::string> icon;
    // Makes the callback for one of the two options. `bitmap` is captured by value because the
    // callback outlives this call; `entries` by reference, as it lives until Run returns. v[0] and
    // v[1] exist because both options expect two values.
    const auto entry = [&entries](bool bitmap) {
        return [&entries, bitmap](const std::vector<std::string>& v) { entries.push_back({bitmap, v[0], v[1]}); };
    };
    // trigger_on_parse runs the callback at each occurrence, so the two options share one order:
    // --bitmap A a.bmp --rcdata B b.bin --bitmap C c.bmp gives A, B, C. Run only after parsing,
    // they would be grouped by option. The callback just collects; files are read later, in Build.
    auto* bitmap = app.add_option_function<std::vector<std::string>>("--bitmap", entry(true), "add a bitmap resource NAME from a .bmp file")
                       ->expected(2)
                       ->trigger_on_parse()
                       ->type_name("NAME FILE");
    auto* rcdata = app.add_option_function<std::vector<std::string>>("--rcdata", entry(false), "add the bytes of FILE as the RCDATA resource NAME")
                       ->expected(2)
                       ->trigger_on_parse()
                       ->type_name("NAME FILE");
    auto* listing = app.add_option("--list", list, "list the entries of a resource file: type, name, language, size")->type_name("FILE");
    auto* makeIcon = app.add_option("--make-icon", icon, "draw a 24 x 24, 16-colour icon; its bottom-left pixel is transparent")
                         ->expected(3)
                         ->type_name("OUT COLOR TEXT");
    // Not marked as required, because --list and --make-icon go without it; the test for an empty
    // `out` below covers a command line with none of the three.
    auto* output = app.add_option("OUT", out, "the resource file to make (.res, .dcr)")->type_name("");
    for (CLI::Option* o : {bitmap, rcdata, output, makeIcon}) o->excludes(listing);
    // makeIcon is left out of this list, as an option cannot exclude itself; the loop above has
    // already set it against --list.
    for (CLI::Option* o : {bitmap, rcdata, output}) o->excludes(makeIcon);
    bitmap->needs(output);
    rcdata->needs(output);
    if (const int code = vostel_tools::ParseCommandLine(app, argc, argv, "mkres"); code >= 0) return code;
    // An option tests true when it was given on the command line, whatever its value.
    if (*listing) return List(list);
    if (*makeIcon) return MakeIconCommand(icon[0], icon[1], icon[2]);
    if (out.empty()) {
        std::fprintf(stderr, "mkres: give the resource file to make, --list or --make-icon\nRun mkres --help for the options.\n");
        return 2;
    }
    return Build(out, entries);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const int code = Run(argc, argv);
        // Inside the try, so that a listing which cannot be written out ends with 1 and not with
        // 0.
        if (code == 0) Filewrite::FlushStandardOutput();  // the listing
        return code;
    } catch (const Filewrite::EFileWriteError& e) {
        std::fprintf(stderr, "mkres: %s\n", e.Utf8Message().c_str());
        return 1;
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "mkres: %s\n", Sysutils::AnsiToUtf8(e.Message()).c_str());
        return 1;
    }
}
