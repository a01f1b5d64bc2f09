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
#include "CommandLine.h"
#include "FileWrite.h"
#include "FormCheck.h"
#include "StdClasses.h"
#include "SysUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDescription =
    "Converts form files. Without a direction, each input is converted the other way: a binary\n"
    "form (with or without the resource header) to text, text to a binary form. IN or OUT may\n"
    "be '-' for standard input or output (not with --out-dir). Text is written with the line\n"
    "ends of the platform's form files, CRLF (--lf: LF).\n"
    "\n"
    "usage: formconv [--to-text | --to-binary] [--resource] [--lf] IN OUT\n"
    "       formconv [--to-text | --to-binary] [--resource] [--lf] --out-dir DIR IN...\n"
    "       formconv --check [--defer-unknown] FORM...";

constexpr const char* kFooter =
    "A file that fails is named with the position of the fault, and nothing is written for it:\n"
    "an output appears whole or not at all, and a file it would replace stays as it was. An\n"
    "output that is the input's own file (also through a link) is refused.\n"
    "The exit code is 1 when any file failed, 2 for a wrong command line.";

enum class Direction { FromInput, ToText, ToBinary };

struct Options {
    Direction direction = Direction::FromInput;
    bool resource = false;
    bool lf = false;
    bool check = false;
    bool deferUnknown = false;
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

// Text on its way to a file with LF line ends: the CR of each CRLF the platform writes is
// dropped (characters below 32 inside strings are written as #13, never as bytes).
class TLfStream : public Classes::TStream {
public:
    explicit TLfStream(Classes::TStream& out) : FOut(out) {}
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        const char* p = static_cast<const char*>(buffer);
        std::string kept;
        kept.reserve(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i)
            if (p[i] != '\r') kept += p[i];
        FOut.WriteBuffer(kept.data(), static_cast<std::int64_t>(kept.size()));
        FWritten += count;
        return count;
    }
    std::int64_t Seek(std::int64_t, Classes::TSeekOrigin) override { return FWritten; }
    void SetSize(std::int64_t) override {}

private:
    Classes::TStream& FOut;
    std::int64_t FWritten = 0;
};

// Converts `in` and writes the result to `out`; raises the platform's errors, which name the
// position. A binary form is made in memory (its writer goes back to fill in sizes), a text form
// goes to the file as it is made.
void Convert(const std::string& in, Classes::TStream& out, const Options& opt) {
    Classes::TReadOnlyMemoryStream input(in.data(), static_cast<std::int64_t>(in.size()));
    const Classes::TStreamOriginalFormat format = Classes::TestStreamFormat(&input);
    const bool binary = format == Classes::TStreamOriginalFormat::sofBinary;
    const bool text = format == Classes::TStreamOriginalFormat::sofText || format == Classes::TStreamOriginalFormat::sofUTF8Text;
    Direction direction = opt.direction;
    if (direction == Direction::FromInput) direction = binary ? Direction::ToText : Direction::ToBinary;
    // A form of the other kind is named as such, not as broken data at its first byte.
    if (direction == Direction::ToBinary && binary)
        throw Classes::EParserError("This is a binary form, where --to-binary reads a text one");
    if (direction == Direction::ToText && text)
        throw Classes::EReadError("This is a text form, where --to-text reads a binary one");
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
        if (opt.lf) {
            TLfStream lf(out);
            Classes::ObjectResourceToText(&input, &lf);
        } else {
            Classes::ObjectResourceToText(&input, &out);
        }
    }
}

// One file: true when it was converted and written. Failures are reported on standard error.
// An output that is the input's own file is refused before the input is read.
bool ConvertFile(const std::string& inName, const std::string& outName, const Options& opt) {
    try {
        std::error_code ec;
        if (inName != "-" && fs::is_directory(inName, ec)) {
            std::fprintf(stderr, "formconv: %s is a folder, not a form file\n", inName.c_str());
            return false;
        }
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

// Returns -1 to go on; otherwise the exit code after the help text (0) or after naming what is
// wrong with the command line (2).
int ParseArgs(int argc, char** argv, Options& opt) {
    CLI::App app(kDescription, "formconv");
    app.footer(kFooter);
    vostel_tools::UseFormatter(app, 22);
    bool binary = false, text = false;
    auto* toBinary = app.add_flag("--to-binary", binary, "text form to a binary form stream ('TPF0')");
    auto* toText = app.add_flag("--to-text", text, "binary form to text; a 16-bit resource header in front is skipped");
    auto* resource = app.add_flag("--resource", opt.resource,
                                  "to binary: write the resource header of a binary .dfm file; to text: require it");
    auto* lf = app.add_flag("--lf", opt.lf, "text with LF line ends instead of CRLF");
    auto* outDir = app.add_option("--out-dir", opt.outDir,
                                  "convert every IN into DIR (made when missing), each output with its input's "
                                  "file name; a summary line follows")
                       ->type_name("DIR");
    auto* check = app.add_flag("--check", opt.check,
                               "read each FORM against the classes it names; faults as FILE:LINE:COLUMN: MESSAGE");
    auto* defer = app.add_flag("--defer-unknown", opt.deferUnknown,
                               "with --check: classes the platform does not know are not faults (a package's, "
                               "checked once it links)");
    app.add_option("FILE", opt.files, "IN OUT, the INs of --out-dir, or the FORMs of --check")->type_name("");
    toBinary->excludes(toText);
    lf->excludes(toBinary);
    defer->needs(check);
    for (CLI::Option* o : {toBinary, toText, resource, lf, outDir}) o->excludes(check);
    if (const int code = vostel_tools::ParseCommandLine(app, argc, argv, "formconv"); code >= 0) return code;
    const char* wrong = nullptr;
    if (opt.check) {
        if (opt.files.empty()) wrong = "give the forms to check";
    } else if (opt.outDir.empty() && opt.files.size() != 2) {
        wrong = "give one input and one output file";
    } else if (!opt.outDir.empty() && opt.files.empty()) {
        wrong = "give the files to convert";
    } else if (!opt.outDir.empty()) {
        for (const std::string& f : opt.files)
            if (f == "-") wrong = "'-' is not a file for --out-dir";
    }
    if (wrong) {
        std::fprintf(stderr, "formconv: %s\nRun formconv --help for the options.\n", wrong);
        return 2;
    }
    opt.direction = binary ? Direction::ToBinary : text ? Direction::ToText : Direction::FromInput;
    return -1;
}

int ConvertMany(const Options& opt) {
    std::error_code ec;
    fs::create_directories(opt.outDir, ec);
    if (!fs::is_directory(opt.outDir, ec)) {
        std::fprintf(stderr, "formconv: %s is not a folder and cannot be made one%s%s\n", opt.outDir.c_str(),
                     ec ? ": " : "", ec ? ec.message().c_str() : "");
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

// Reads each form against the classes it names; faults as FILE:LINE:COLUMN: MESSAGE. With
// deferUnknown, classes the platform does not know are left to a later check (the package's,
// once it links); otherwise each is a fault at its place, but for the root's (read into an
// instance that code makes).
int CheckForms(const Options& opt) {
    // The tool takes only the platform units it calls: the classes forms name come with this.
    Stdclasses::RegisterStandardClasses();
    bool ok = true;
    for (const std::string& file : opt.files) {
        std::string data;
        std::error_code ec;
        if (fs::is_directory(file, ec)) {
            std::fprintf(stderr, "formconv: %s is a folder, not a form file\n", file.c_str());
            ok = false;
            continue;
        }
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
            if (u.ClassName == r.RootClass) continue;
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
    if (const int code = ParseArgs(argc, argv, opt); code >= 0) return code;
    if (opt.check) return CheckForms(opt);
    if (!opt.outDir.empty()) return Finish(ConvertMany(opt));
    return Finish(ConvertFile(opt.files[0], opt.files[1], opt) ? 0 : 1);
}
