// The mkres program: palette icons, building resource files from bitmaps, listing, errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "Classes.h"
#include "Graphics.h"
#include "Resources.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "test_files.h"

namespace fs = std::filesystem;
using namespace Resources;

namespace {

// Fixture that runs the built mkres as a separate process. Each test gets its own fixture object
// and with it its own folder, so files made by one test are not seen by another. Run is for tests
// that need the exit code and stdout; those that check stderr call testrun::RunProgram instead.
class Mkres : public ::testing::Test {
protected:
    // Runs mkres with the arguments; gives its exit code and fills `output` with its stdout.
    int Run(const std::string& args) {
        // The line goes through the shell, so callers must quote arguments that are empty or hold
        // special characters. What mkres writes to stderr is thrown away.
        const std::string cmd = std::string(VOSTEL_BIN_DIR) + "/mkres " + args + " 2>/dev/null";
        // Cleared before each run, so output belongs to the latest one even if the program could
        // not be started.
        output.clear();
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buf[512];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
        // pclose waits for the program to end and gives its wait status, from which the exit code
        // still has to be taken. The pipe was read to its end before this.
        const int status = ::pclose(p);
        // A program ended by a signal has no exit code and gives -1, which matches none of the
        // codes the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    const testrun::TTempFolder folder{"mkres"};
    // Refers into folder, so folder must be declared before it: members are initialised in the
    // order of declaration.
    const fs::path& dir = folder.Dir();
    std::string output;
};

}  // namespace

TEST_F(Mkres, MakesSixteenColourIconsWithATransparentCorner) {
    struct Row {
        const char* color;
        const char* text;
        // The body is the colour of the filled area; transparent is the colour expected in the
        // bottom left corner.
        Graphics::TColor body, transparent;
    };
    // The corner is normally fuchsia. An icon that is fuchsia itself gets another corner colour,
    // since otherwise its body would count as transparent too. Colour names are accepted in small
    // letters and with a capital.
    const Row rows[] = {
        {"navy", "BT", Graphics::RGB(0, 0, 128), Graphics::RGB(255, 0, 255)},
        {"Yellow", "LBL1", Graphics::RGB(255, 255, 0), Graphics::RGB(255, 0, 255)},
        {"fuchsia", "", Graphics::RGB(255, 0, 255), Graphics::RGB(0, 255, 255)},
    };
    for (const Row& r : rows) {
        const std::string bmp = Path(std::string(r.color) + ".bmp");
        // The quotes keep an empty text as an argument of its own.
        ASSERT_EQ(Run("--make-icon " + bmp + " " + r.color + " '" + r.text + "'"), 0) << r.color;
        Graphics::TBitmap b;
        b.LoadFromFile(bmp);
        EXPECT_EQ(b.Width(), 24);
        EXPECT_EQ(b.Height(), 24);
        EXPECT_EQ(b.SourceBitCount(), 4);
        EXPECT_EQ(b.TransparentColor(), r.transparent) << r.color;
        EXPECT_EQ(b.Pixel(3, 3), r.body) << r.color;
        EXPECT_EQ(b.Pixel(2, 10), Graphics::clBlack) << r.color << ": outline";
    }
    // An unknown colour and a text of five letters are mistakes on the command line and give 2,
    // and neither may leave a file behind.
    EXPECT_EQ(Run("--make-icon " + Path("x.bmp") + " mauve AB"), 2);
    EXPECT_EQ(Run("--make-icon " + Path("x.bmp") + " red ABCDE"), 2);
    EXPECT_FALSE(fs::exists(Path("x.bmp")));
}

TEST_F(Mkres, BuildsAResourceFileThatListsAndLoads) {
    const std::string bold = testfiles::Data("bmp/orpheus-bold-24bpp.bmp").string();
    const std::string pal = testfiles::Data("bmp/synedit-tbmain-4bpp.bmp").string();
    const std::string out = Path("pkg.dcr");
    // Two bitmaps and one raw entry in a single call. The last one stores a bitmap file as RCDATA,
    // to show that such data is not converted.
    ASSERT_EQ(Run(out + " --bitmap TMyButton " + bold + " --bitmap tpanel " + pal + " --rcdata TForm1 " + pal), 0);

    const std::vector<std::uint8_t> bytes = testfiles::Read(out);
    const TResourceImage image(bytes.data(), bytes.size());
    ASSERT_EQ(image.Entries().size(), 3u);
    // Names are stored in capitals, and the entries keep the order of the command line.
    EXPECT_EQ(image.Entries()[0].Name.Name(), "TMYBUTTON");
    EXPECT_EQ(image.Entries()[1].Name.Name(), "TPANEL");
    EXPECT_EQ(image.Entries()[2].Type, TResId(RT_RCDATA));
    const std::vector<std::uint8_t> palBytes = testfiles::Read(pal);
    // RCDATA holds the input byte for byte, file header included. With both ends given, std::equal
    // also requires equal lengths.
    EXPECT_TRUE(std::equal(image.Entries()[2].Data.begin(), image.Entries()[2].Data.end(), palBytes.begin(), palBytes.end()));

    constexpr HMODULE kModule = 0x7E570200;
    AttachModuleResources(kModule, bytes.data(), bytes.size());
    Graphics::TBitmap fromRes, fromFile;
    fromRes.LoadFromResourceName(kModule, "TPANEL");
    // Detached as soon as the bitmap is loaded, well before bytes goes out of scope.
    DetachModuleResources(kModule);
    fromFile.LoadFromFile(pal);
    EXPECT_TRUE(fromRes.SameImage(fromFile));
    EXPECT_EQ(fromRes.SourceBitCount(), 4);  // kept as it was, not re-coded

    ASSERT_EQ(Run("--list " + out), 0);
    // The spaces between type and name are part of what is checked, so a change to the column
    // layout of the listing shows up here.
    EXPECT_NE(output.find("BITMAP       TMYBUTTON"), std::string::npos) << output;
    EXPECT_NE(output.find("80 x 16, 4 bits"), std::string::npos) << output;
    EXPECT_NE(output.find("RCDATA       TFORM1"), std::string::npos) << output;
}

TEST_F(Mkres, ErrorsWriteNothing) {
    const std::string broken = Path("broken.bmp");
    {
        std::vector<std::uint8_t> v = testfiles::Read(testfiles::Data("bmp/orpheus-bold-24bpp.bmp"));
        // 400 of 822 bytes keep the headers whole and cut the pixel rows. The block around this
        // closes the stream before mkres opens the file.
        v.resize(400);
        Classes::TFileStream f(broken, Classes::fmCreate);
        f.WriteBuffer(v.data(), static_cast<std::int64_t>(v.size()));
    }
    const std::string good = testfiles::Data("bmp/orpheus-bold-24bpp.bmp").string();
    const std::string out = Path("out.res");
    // The good bitmap comes first, so an output written entry by entry would already exist when
    // the second input fails. Inputs that cannot be used give 1, and a wrong command line gives 2.
    EXPECT_EQ(Run(out + " --bitmap GOOD " + good + " --bitmap BAD " + broken), 1);
    EXPECT_EQ(Run(out + " --bitmap GOOD " + Path("missing.bmp")), 1);
    EXPECT_EQ(Run(out + " --bitmap GOOD"), 2);
    EXPECT_EQ(Run(out + " --icon GOOD " + good), 2);
    // Checked once after all four failing runs, since none of them may create the output.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Run("--list " + broken), 1);
    EXPECT_EQ(Run(""), 2);
}

// A resource file over one of its own inputs is refused before anything is read; a write cut
// short (a file-size limit makes write(2) fail with EFBIG) leaves the old file and no temporary.
TEST_F(Mkres, WritesWholeFilesAndNeverOverItsInputs) {
    const std::string mkres = std::string(VOSTEL_BIN_DIR) + "/mkres";
    const std::string data = Path("data.bin"), link = Path("data-link.bin");
    // Three times the file-size limit set below, so writing the resource file is certain to run
    // into it.
    const std::string dataBytes(3000, 'd');
    std::ofstream(data, std::ios::binary) << dataBytes;
    // The target is relative and is resolved from the folder of the link, not from the current
    // directory.
    fs::create_symlink("data.bin", link);
    for (const std::string& out : {data, link}) {
        // The first input does not exist. The message must still be about the output, which shows
        // that the check comes before any input is read. Going through the link must be recognised
        // as the same file.
        const testrun::TRun r = testrun::RunProgram(mkres, {out, "--rcdata", "OTHER", Path("missing.bin"), "--rcdata", "SELF", data});
        EXPECT_EQ(r.exitCode, 1) << out;
        EXPECT_NE(r.err.find("mkres: Cannot write file " + out + ". It is the input file " + data + "\n"), std::string::npos)
            << r.err;
    }
    EXPECT_EQ(testfiles::Read(data), std::vector<std::uint8_t>(dataBytes.begin(), dataBytes.end()));

    const std::string old = Path("old.res");
    std::ofstream(old, std::ios::binary) << "the file as it was";
    testrun::TRunOptions limited;
    limited.fileSizeLimit = 1000;
    // Unlike the runs above, this one has a proper output and fails while writing it.
    const testrun::TRun r = testrun::RunProgram(mkres, {old, "--rcdata", "DATA", data}, limited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("mkres: Cannot write file " + old + ". File too large\n"), std::string::npos) << r.err;
    const std::vector<std::uint8_t> kept = testfiles::Read(old);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the file as it was");
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    // Counts every entry in the folder, so a temporary file left by the failed write would make it
    // four.
    EXPECT_EQ(files, 3) << "data, its link and the old file only";
}

// The command line names what is wrong: options that do not go together, a missing value, a
// folder given as an input; the help lists every option.
TEST_F(Mkres, RefusesWhatItWouldIgnoreAndNamesWhy) {
    const std::string good = testfiles::Data("bmp/orpheus-bold-24bpp.bmp").string();
    const std::string out = Path("out.res");
    const std::string mkres = std::string(VOSTEL_BIN_DIR) + "/mkres";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Needs to be only a part of stderr. The first four cases are wrong command lines and give
        // 2; in the last the command line is sound but its input is a folder, which gives 1.
        std::string inErr;
    } cases[] = {
        {{"--list", good, out}, 2, "--list excludes OUT"},
        {{out, "--make-icon", Path("i.bmp"), "navy", "AB"}, 2, "--make-icon excludes OUT"},
        {{"--bitmap", "A", good}, 2, "--bitmap requires OUT"},
        {{out, "--bitmap", "A"}, 2, "--bitmap: At least 2 required"},
        {{out, "--bitmap", "A", dir.string()}, 1, "mkres: " + dir.string() + " is a folder, not a file"},
    };
    for (const Case& c : cases) {
        // Adds the first argument to every failure reported in this round of the loop. Each case
        // has at least one argument.
        SCOPED_TRACE(c.args[0]);
        const testrun::TRun r = testrun::RunProgram(mkres, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
    const testrun::TRun help = testrun::RunProgram(mkres, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The line break and two spaces in front require the option to start its own line of the help,
    // so a mention inside another option's text does not count.
    for (const char* option : {"--bitmap", "--rcdata", "--list", "--make-icon"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option << "\n" << help.out;
}
