// formconv: converts form files between the text form and the binary form.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "FileWrite.h"
#include "SysUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: formconv [--to-text | --to-binary] [--resource] IN OUT\n"
    "       formconv [--to-text | --to-binary] [--resource] --out-dir DIR IN...\n"
    "\n"
    "Converts form files. Without a direction, each input is converted the other way: a binary\n"
    "form (with or without the resource header) to text, text to a binary form.\n"
    "IN or OUT may be '-' for standard input or output (not with --out-dir).\n"
    "  --to-binary     text form to a binary form stream ('TPF0')\n"
    "  --to-text       binary form to text; a 16-bit resource header in front is skipped\n"
    "  --resource      to binary: write the resource header of a binary .dfm file;\n"
    "                  to text: require it\n"
    "  --out-dir DIR   convert every IN into DIR, each output with its input's file name;\n"
    "                  a summary line follows\n"
    "\n"
    "A file that fails is named with the position of the fault, and nothing is written for it:\n"
    "an output appears whole or not at all, and a file it would replace stays as it was. An\n"
    "output that is the input's own file (also through a link) is refused.\n"
    "The exit code is 1 when any file failed, 2 for a wrong command line.\n";

enum class Direction { FromInput, ToText, ToBinary };

struct Options {
    Direction direction = Direction::FromInput;
    bool resource = false;
    std::string outDir;
    std::vector<std::string> files;
};

bool ReadAll(const std::string& name, std::string& data) {
    std::FILE* f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    bool ok = !std::ferror(f);
    if (f != stdin) std::fclose(f);
    return ok;
}

// Line and column of a byte offset, for a fault found after the parser finished.
std::string LineColumn(const std::string& text, std::size_t at) {
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

// Converts `in` and writes the result to `out`; raises the platform's errors, which name the
// position. A binary form is made in memory (its writer goes back to fill in sizes), a text form
// goes to the file as it is made.
void Convert(const std::string& in, Classes::TStream& out, const Options& opt) {
    Classes::TReadOnlyMemoryStream input(in.data(), static_cast<std::int64_t>(in.size()));
    Direction direction = opt.direction;
    if (direction == Direction::FromInput)
        direction = Classes::TestStreamFormat(&input) == Classes::TStreamOriginalFormat::sofBinary ? Direction::ToText
                                                                                                   : Direction::ToBinary;
    if (direction == Direction::ToBinary) {
        Classes::TMemoryStream output;
        if (opt.resource) Classes::ObjectTextToResource(&input, &output);
        else Classes::ObjectTextToBinary(&input, &output);
        // One form per file: anything after the root's 'end' would be lost.
        const auto at = static_cast<std::size_t>(input.Position());
        if (at < in.size() && in[at] != '\0')
            throw Classes::EParserError("End of file expected on " + LineColumn(in, at));
        const std::string bytes = output.ToString();
        out.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    } else {
        if (opt.resource) {
            Classes::ReadResHeader(&input);
            input.SetPosition(0);
        }
        Classes::ObjectResourceToText(&input, &out);
    }
}

// One file: true when it was converted and written. Failures are reported on standard error.
// An output that is the input's own file is refused before the input is read.
bool ConvertFile(const std::string& inName, const std::string& outName, const Options& opt) {
    try {
        Filewrite::RefuseSameFile(outName, inName, true);
        std::string in;
        if (!ReadAll(inName, in)) {
            std::fprintf(stderr, "formconv: cannot read %s: %s\n", inName.c_str(), std::strerror(errno));
            return false;
        }
        using Target = Filewrite::TFileWriter::TTarget;
        Filewrite::TFileWriter out(outName, outName == "-" ? Target::StandardOutput : Target::File);
        Convert(in, out, opt);
        out.Commit();
        return true;
    } catch (const Filewrite::EFileWriteError& e) {
        std::fprintf(stderr, "formconv: %s\n", e.Utf8Message().c_str());
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "formconv: %s: %s\n", inName.c_str(), Sysutils::AnsiToUtf8(e.Message()).c_str());
    }
    return false;
}

// Returns 2 for a wrong command line, after saying why; 0 otherwise.
int ParseArgs(int argc, char** argv, Options& opt) {
    bool toBinary = false, toText = false, onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (onlyFiles || a == "-" || a.empty() || a[0] != '-') opt.files.emplace_back(a);
        else if (a == "--") onlyFiles = true;
        else if (a == "--to-binary") toBinary = true;
        else if (a == "--to-text") toText = true;
        else if (a == "--resource") opt.resource = true;
        else if (a == "--out-dir" && i + 1 < argc) opt.outDir = argv[++i];
        else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "formconv: unknown argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    const char* wrong = nullptr;
    if (toBinary && toText) wrong = "--to-binary and --to-text exclude each other";
    else if (opt.outDir.empty() && opt.files.size() != 2) wrong = "give one input and one output file";
    else if (!opt.outDir.empty() && opt.files.empty()) wrong = "give the files to convert";
    else if (!opt.outDir.empty())
        for (const std::string& f : opt.files)
            if (f == "-") wrong = "'-' is not a file for --out-dir";
    if (wrong) {
        std::fprintf(stderr, "formconv: %s\n%s", wrong, kUsage);
        return 2;
    }
    opt.direction = toBinary ? Direction::ToBinary : toText ? Direction::ToText : Direction::FromInput;
    return 0;
}

int ConvertMany(const Options& opt) {
    std::error_code ec;
    if (!fs::is_directory(opt.outDir, ec)) {
        std::fprintf(stderr, "formconv: %s is not a folder\n", opt.outDir.c_str());
        return 1;
    }
    int converted = 0, failed = 0;
    std::set<fs::path> written;
    for (const std::string& in : opt.files) {
        const fs::path out = fs::path(opt.outDir) / fs::path(in).filename();
        // Two inputs of one name would leave only the second (an output over its own input is
        // refused by ConvertFile).
        const fs::path key = fs::weakly_canonical(out, ec);
        if (written.count(key)) {
            std::fprintf(stderr, "formconv: %s: %s was written already for another input\n", in.c_str(),
                         out.c_str());
            ++failed;
        } else if (ConvertFile(in, out.string(), opt)) {
            written.insert(key);
            ++converted;
        } else {
            ++failed;
        }
    }
    std::printf("formconv: %d converted, %d failed\n", converted, failed);
    return failed ? 1 : 0;
}

// The summary and a converted form on standard output count as written only once they are out.
int Finish(int exitCode) {
    try {
        Filewrite::FlushStandardOutput();
    } catch (const Filewrite::EFileWriteError& e) {
        std::fprintf(stderr, "formconv: %s\n", e.Utf8Message().c_str());
        return 1;
    }
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (const int wrong = ParseArgs(argc, argv, opt)) return wrong;
    if (!opt.outDir.empty()) return Finish(ConvertMany(opt));
    return Finish(ConvertFile(opt.files[0], opt.files[1], opt) ? 0 : 1);
}
