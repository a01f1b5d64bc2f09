// formconv: converts form files between the text form and the binary form.
#include <sys/stat.h>
#include <unistd.h>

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
#include "FormCheck.h"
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
    "A file that fails is named with the position of the fault, and nothing is written for it.\n"
    "The exit code is 1 when any file failed, 2 for a wrong command line.\n";

enum class Direction { FromInput, ToText, ToBinary };

struct Options {
    bool check = false;
    bool deferUnknown = false;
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

// An output file that appears whole or not at all: written under a temporary name beside it,
// it takes the name only on Commit; otherwise the temporary file goes and whatever the name held
// before stays. Text forms are written through it as they are made (they can be many times
// larger than the binary form). "-" is standard output.
class TOutputFile : public Classes::TStream {
public:
    explicit TOutputFile(const std::string& name) : FName(name) {
        if (name == "-") {
            FFile = stdout;
            return;
        }
        const fs::path target(name);
        FTemp = (target.parent_path().empty() ? fs::path(".") : target.parent_path()).string() + "/." +
                target.filename().string() + ".XXXXXX";
        const int fd = mkstemp(FTemp.data());
        if (fd < 0) {
            FError = errno;
            return;
        }
        // mkstemp makes the file private; a converted form gets the usual permissions.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        FFile = fdopen(fd, "wb");
        if (!FFile) {
            FError = errno;
            close(fd);
            unlink(FTemp.c_str());
        }
    }
    ~TOutputFile() override {
        if (FFile && FFile != stdout) {
            std::fclose(FFile);
            unlink(FTemp.c_str());
        }
    }
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    [[nodiscard]] bool Opened() const noexcept { return FFile != nullptr; }
    // The reason the file could not be opened or finished.
    [[nodiscard]] std::string Error() const { return std::strerror(FError); }

    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        const std::size_t n = std::fwrite(buffer, 1, static_cast<std::size_t>(count), FFile);
        if (n != static_cast<std::size_t>(count) && !FError) FError = errno ? errno : EIO;
        FWritten += static_cast<std::int64_t>(n);
        return static_cast<std::int64_t>(n);
    }
    std::int64_t Seek(std::int64_t, Classes::TSeekOrigin) override { return FWritten; }
    void SetSize(std::int64_t) override {}

    // Finishes the file: true when every byte reached it under its name.
    bool Commit() {
        if (FFile == stdout) return !FError && std::fflush(stdout) == 0;
        bool ok = !FError;
        if (std::fclose(FFile) != 0 && ok) {
            FError = errno;
            ok = false;
        }
        FFile = nullptr;
        if (ok && std::rename(FTemp.c_str(), FName.c_str()) != 0) {
            FError = errno;
            ok = false;
        }
        if (!ok) unlink(FTemp.c_str());
        return ok;
    }

private:
    std::string FName, FTemp;
    std::FILE* FFile = nullptr;
    std::int64_t FWritten = 0;
    int FError = 0;
};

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
void Convert(const std::string& in, TOutputFile& out, const Options& opt) {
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
bool ConvertFile(const std::string& inName, const std::string& outName, const Options& opt) {
    std::string in;
    if (!ReadAll(inName, in)) {
        std::fprintf(stderr, "formconv: cannot read %s: %s\n", inName.c_str(), std::strerror(errno));
        return false;
    }
    TOutputFile out(outName);
    if (!out.Opened()) {
        std::fprintf(stderr, "formconv: cannot write %s: %s\n", outName.c_str(), out.Error().c_str());
        return false;
    }
    try {
        Convert(in, out, opt);
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "formconv: %s: %s\n", inName.c_str(), Sysutils::AnsiToUtf8(e.Message()).c_str());
        return false;
    }
    if (!out.Commit()) {
        std::fprintf(stderr, "formconv: cannot write %s: %s\n", outName.c_str(), out.Error().c_str());
        return false;
    }
    return true;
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
        else if (a == "--check") opt.check = true;
        else if (a == "--defer-unknown") opt.deferUnknown = true;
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
    else if (opt.check && opt.files.empty()) wrong = "give the forms to check";
    else if (opt.deferUnknown && !opt.check) wrong = "--defer-unknown needs --check";
    else if (opt.check) wrong = nullptr;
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
        // Two inputs of one name would leave only the second; an output over its own input
        // would lose the input.
        const fs::path key = fs::weakly_canonical(out, ec);
        if (written.count(key)) {
            std::fprintf(stderr, "formconv: %s: %s was written already for another input\n", in.c_str(),
                         out.c_str());
            ++failed;
        } else if (fs::exists(out, ec) && fs::equivalent(in, out, ec)) {
            std::fprintf(stderr, "formconv: %s: the output would replace the input\n", in.c_str());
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

// Reads each form against the classes it names; faults as FILE:LINE:COLUMN: MESSAGE. With
// deferUnknown, classes the platform does not know are left to a later check (the package's,
// once it links); otherwise each is a fault at its place.
int CheckForms(const Options& opt) {
    bool ok = true;
    for (const std::string& file : opt.files) {
        std::string data;
        if (!ReadAll(file, data)) {
            std::fprintf(stderr, "formconv: cannot read %s: %s\n", file.c_str(), std::strerror(errno));
            ok = false;
            continue;
        }
        const Classes::TFormCheckResult r = Classes::CheckForm(data.data(), data.size());
        for (const Classes::TFormFault& f : r.Faults) {
            std::fprintf(stderr, "%s\n", Classes::FormFaultLine(file, f).c_str());
            ok = false;
        }
        if (opt.deferUnknown) continue;
        for (const Classes::TFormClassUse& u : r.UnknownClasses) {
            if (u.ClassName == r.RootClass) continue;  // read into an instance code makes
            Classes::TFormFault f{{{}, u.Line, u.Column, -1}, "Class " + u.ClassName + " not found"};
            std::fprintf(stderr, "%s\n", Classes::FormFaultLine(file, f).c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (const int wrong = ParseArgs(argc, argv, opt)) return wrong;
    if (opt.check) return CheckForms(opt);
    if (!opt.outDir.empty()) return ConvertMany(opt);
    return ConvertFile(opt.files[0], opt.files[1], opt) ? 0 : 1;
}
