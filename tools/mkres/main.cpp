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
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "FileWrite.h"
#include "Graphics.h"
#include "Resources.h"

namespace {

using Resources::TResId;

int Usage() {
    std::fputs(
        "usage: mkres OUT.res [--bitmap NAME file.bmp]... [--rcdata NAME file]...\n"
        "       mkres --list FILE.res\n"
        "       mkres --make-icon OUT.bmp COLOR TEXT\n"
        "COLOR is one of the 16 standard colours (black maroon green olive navy purple teal\n"
        "silver gray red lime yellow blue fuchsia aqua white); TEXT is up to 4 letters or digits.\n",
        stderr);
    return 2;
}

std::vector<std::uint8_t> ReadBytes(const std::string& fileName) {
    std::string s = Classes::ReadFileBytes(fileName);
    return {s.begin(), s.end()};
}

void WriteBytes(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    Filewrite::WriteFile(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---------------------------------------------------------------------------
// Building a resource file
// ---------------------------------------------------------------------------

int Build(int argc, char** argv) {
    const std::string out = argv[1];
    for (int i = 2; i < argc; i += 3) {
        const std::string_view opt = argv[i];
        if ((opt != "--bitmap" && opt != "--rcdata") || i + 2 >= argc) return Usage();
        Filewrite::RefuseSameFile(out, argv[i + 2]);
    }
    Resources::TResourceWriter writer;
    for (int i = 2; i < argc; i += 3) {
        const std::string_view opt = argv[i];
        const TResId name(std::string_view(argv[i + 1]));
        std::vector<std::uint8_t> data = ReadBytes(argv[i + 2]);
        if (opt == "--bitmap") {
            try {
                data = Graphics::BitmapFileToDIB(data.data(), data.size());
            } catch (const Graphics::EInvalidGraphic& e) {
                throw Graphics::EInvalidGraphic(std::string(argv[i + 2]) + ": " + e.Message());
            }
        }
        writer.Add(opt == "--bitmap" ? Resources::RT_BITMAP : Resources::RT_RCDATA, name, data);
    }
    WriteBytes(out, writer.Image());
    return 0;
}

// ---------------------------------------------------------------------------
// Listing
// ---------------------------------------------------------------------------

std::string TypeText(const TResId& type) {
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

int List(const std::string& fileName) {
    const std::vector<std::uint8_t> bytes = ReadBytes(fileName);
    const Resources::TResourceImage image(bytes.data(), bytes.size());
    std::printf("%-12s %-28s %8s %8s  %s\n", "TYPE", "NAME", "LANGUAGE", "BYTES", "IMAGE");
    const Classes::TReadPixelScope read;  // the file's bitmaps are one read
    for (const Resources::TResourceEntry& e : image.Entries()) {
        std::string detail;
        if (e.Type == TResId(Resources::RT_BITMAP)) {
            Graphics::TBitmap bmp;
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
constexpr int kBlack = 0, kSilver = 7, kLime = 10, kYellow = 11, kFuchsia = 13, kAqua = 14, kWhite = 15;

// A 3 x 5 font: five rows of three pixels for each character.
const char* Glyph(char c) {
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
    return "...............";
}

std::vector<std::uint8_t> MakeIcon(int color, std::string_view text) {
    constexpr int N = 24;
    const int background = color == kFuchsia ? kAqua : kFuchsia;
    const bool light = color == kSilver || color == kLime || color == kYellow || color == kAqua || color == kWhite;
    const int ink = light ? kBlack : kWhite;
    std::array<std::array<std::uint8_t, N>, N> px{};  // [y][x], top row first
    for (auto& row : px) row.fill(static_cast<std::uint8_t>(background));
    // A body with cut corners and a black outline.
    for (int y = 2; y <= 21; ++y)
        for (int x = 2; x <= 21; ++x) {
            const bool corner = (x == 2 || x == 21) && (y == 2 || y == 21);
            if (corner) continue;
            const bool edge = x == 2 || x == 21 || y == 2 || y == 21;
            px[y][x] = static_cast<std::uint8_t>(edge ? kBlack : color);
        }
    const int scale = text.size() <= 2 ? 2 : 1;
    const int advance = 4 * scale;
    const int width = static_cast<int>(text.size()) * advance - scale;
    const int left = (N - width) / 2, top = (N - 5 * scale) / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* g = Glyph(text[i]);
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx) {
                if (g[gy * 3 + gx] != '#') continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        px[top + gy * scale + sy][left + static_cast<int>(i) * advance + gx * scale + sx] =
                            static_cast<std::uint8_t>(ink);
            }
    }
    // A 4-bit .bmp file: 14 + 40 header bytes, 16 table entries, rows of 12 bytes bottom-up.
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t offBits = 14 + 40 + 16 * 4, imageSize = 12 * N;
    out.push_back('B');
    out.push_back('M');
    put(offBits + imageSize, 4);
    put(0, 4);
    put(offBits, 4);
    put(40, 4);
    put(N, 4);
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
    for (int y = N - 1; y >= 0; --y)
        for (int x = 0; x < N; x += 2) out.push_back(static_cast<std::uint8_t>(px[y][x] << 4 | px[y][x + 1]));
    return out;
}

int MakeIconCommand(const std::string& fileName, std::string_view colorName, std::string_view text) {
    int color = -1;
    for (std::size_t i = 0; i < kColors.size(); ++i)
        if (Sysutils::SameText(colorName, kColors[i].name)) color = static_cast<int>(i);
    if (color < 0) {
        std::fprintf(stderr, "mkres: unknown colour '%.*s'\n", static_cast<int>(colorName.size()), colorName.data());
        return Usage();
    }
    if (text.size() > 4) {
        std::fputs("mkres: the icon text has more than 4 characters\n", stderr);
        return Usage();
    }
    WriteBytes(fileName, MakeIcon(color, text));
    return 0;
}

int Run(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string_view first = argv[1];
    if (first == "--list") return argc == 3 ? List(argv[2]) : Usage();
    if (first == "--make-icon") return argc == 5 ? MakeIconCommand(argv[2], argv[3], argv[4]) : Usage();
    if (first.starts_with("--") || (argc - 2) % 3 != 0) return Usage();
    return Build(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const int code = Run(argc, argv);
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
