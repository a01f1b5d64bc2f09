// formconv: converts form files between the text form and the binary form.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "Classes.h"
#include "SysUtils.h"

namespace {

constexpr const char* kUsage =
    "usage: formconv --to-binary [--resource] IN OUT\n"
    "       formconv --to-text [--resource] IN OUT\n"
    "\n"
    "Converts one form file. IN or OUT may be '-' for standard input or output.\n"
    "  --to-binary  text form to a binary form stream ('TPF0')\n"
    "  --to-text    binary form to text; a 16-bit resource header in front is skipped\n"
    "  --resource   with --to-binary: write the resource header of a binary .dfm file;\n"
    "               with --to-text: require it\n";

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

// The text form can be hundreds of times larger than the binary one: it goes to its file as it
// is made. A file is written under a temporary name next to it and takes its place only when
// the conversion succeeded, so a failure leaves whatever the name held before.
class TOutputFile : public Classes::TStream {
public:
    explicit TOutputFile(const std::string& name) : FName(name) {
        if (name == "-") {
            FFile = stdout;
            return;
        }
        FTemp = name + ".XXXXXX";
        const int fd = mkstemp(FTemp.data());
        if (fd < 0) return;
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        FFile = fdopen(fd, "wb");
        if (!FFile) {
            close(fd);
            std::remove(FTemp.c_str());
        }
    }
    ~TOutputFile() override {
        if (FFile && FFile != stdout) {
            std::fclose(FFile);
            std::remove(FTemp.c_str());
        }
    }
    [[nodiscard]] bool Opened() const noexcept { return FFile != nullptr; }
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        const std::size_t n = std::fwrite(buffer, 1, static_cast<std::size_t>(count), FFile);
        FWritten += static_cast<std::int64_t>(n);
        return static_cast<std::int64_t>(n);
    }
    std::int64_t Seek(std::int64_t, Classes::TSeekOrigin) override { return FWritten; }
    void SetSize(std::int64_t) override {}
    // Finishes the file: true when every byte reached it.
    bool Commit() {
        if (FFile == stdout) return std::fflush(stdout) == 0;
        const bool ok = std::fclose(FFile) == 0 && std::rename(FTemp.c_str(), FName.c_str()) == 0;
        FFile = nullptr;
        if (!ok) std::remove(FTemp.c_str());
        return ok;
    }

private:
    std::string FName, FTemp;
    std::FILE* FFile = nullptr;
    std::int64_t FWritten = 0;
};

bool WriteAll(const std::string& name, const std::string& data) {
    std::FILE* f = name == "-" ? stdout : std::fopen(name.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (f == stdout ? std::fflush(f) == 0 : std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    bool toBinary = false, toText = false, resource = false;
    std::string files[2];
    int nfiles = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--to-binary") toBinary = true;
        else if (a == "--to-text") toText = true;
        else if (a == "--resource") resource = true;
        else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if ((a.size() < 2 || a[0] != '-') && nfiles < 2) files[nfiles++] = std::string(a);
        else if (a == "-" && nfiles < 2) files[nfiles++] = "-";
        else {
            std::fprintf(stderr, "formconv: unknown argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (toBinary == toText || nfiles != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::string in;
    if (!ReadAll(files[0], in)) {
        std::fprintf(stderr, "formconv: cannot read %s: %s\n", files[0].c_str(), std::strerror(errno));
        return 1;
    }
    Classes::TReadOnlyMemoryStream input(in.data(), static_cast<std::int64_t>(in.size()));
    Classes::TMemoryStream output;
    std::unique_ptr<TOutputFile> text;
    if (toText) {
        text = std::make_unique<TOutputFile>(files[1]);
        if (!text->Opened()) {
            std::fprintf(stderr, "formconv: cannot write %s: %s\n", files[1].c_str(), std::strerror(errno));
            return 1;
        }
    }
    try {
        if (toBinary) {
            if (resource) Classes::ObjectTextToResource(&input, &output);
            else Classes::ObjectTextToBinary(&input, &output);
            // One form per file: anything after the root's 'end' would be lost.
            std::size_t at = static_cast<std::size_t>(input.Position());
            if (at < in.size() && in[at] != '\0') {
                std::size_t line = 1, lineStart = 0;
                for (std::size_t i = 0; i < at; ++i)
                    if (in[i] == '\n' || (in[i] == '\r' && (i + 1 >= in.size() || in[i + 1] != '\n'))) {
                        ++line;
                        lineStart = i + 1;
                    }
                throw Classes::EParserError(Sysutils::Format("End of file expected on line %d, column %d",
                                                             {line, at - lineStart + 1}));
            }
        } else {
            if (resource) {
                Classes::ReadResHeader(&input);
                input.SetPosition(0);
            }
            Classes::ObjectResourceToText(&input, text.get());
        }
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "formconv: %s: %s\n", files[0].c_str(), Sysutils::AnsiToUtf8(e.Message()).c_str());
        return 1;
    }
    if (toText ? !text->Commit() : !WriteAll(files[1], output.ToString())) {
        std::fprintf(stderr, "formconv: cannot write %s: %s\n", files[1].c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}
