// The files vostel-host writes (--out, --window-png, --palette-png, --contact-sheet) and its
// standard output: a file is written whole or not at all, a failure names the file and the
// reason, and an output that is a file the run reads is refused before anything is read.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string Host = std::string(VOSTEL_BIN_DIR) + "/vostel-host";
const std::string DemoForm = std::string(VOSTEL_SOURCE_DIR) + "/tools/vostel-host/demo/MenuForm.dfm";
const std::string Extras = std::string(VOSTEL_BIN_DIR) + "/libSampleExtras.so";
// A form small enough that its edited text (some 640 bytes) fits in a stream's buffer, where a
// write that is only checked before the flush seems to succeed.
const std::string SmallForm = "object Small: TSmall\n  object MainMenu1: TMainMenu\n  end\nend\n";
const std::string OldContents = "the file as it was\n";

class HostOutput : public ::testing::Test {
protected:
    void SetUp() override {
        form = Path("form.dfm");
        fs::copy_file(DemoForm, form);
        formBytes = Classes::ReadFileBytes(form);
    }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }

    const testrun::TTempFolder folder{"vostel-host-output"};
    const fs::path& dir = folder.Dir();
    std::string form, formBytes;
};

// Every spelling of the input's own file is refused with exit code 1, before the form or a
// package is read (nothing is printed), and the input stays as it was.
TEST_F(HostOutput, AnOutputThatIsAnInputIsRefusedBeforeReading) {
    fs::create_symlink("form.dfm", dir / "link.dfm");
    fs::create_hard_link(form, dir / "hard.dfm");
    fs::create_directories(dir / "sub");
    fs::copy_file(Extras, dir / "package.so");
    fs::create_symlink("package.so", dir / "package-link.so");
    const std::string package = Path("package.so");
    const std::string packageBytes = Classes::ReadFileBytes(package);

    struct Case {
        std::vector<std::string> args;
        std::string output;  // as named on the command line
        std::string input;   // as the message names it
    };
    const std::vector<Case> cases = {
        {{"--edit-menu", form, "MainMenu1", "--out", form}, form, form},
        {{"--edit-menu", form, "MainMenu1", "--out", Path("link.dfm")}, Path("link.dfm"), form},
        {{"--edit-menu", form, "MainMenu1", "--out", Path("hard.dfm")}, Path("hard.dfm"), form},
        {{"--edit-menu", form, "MainMenu1", "--out", Path("sub/../form.dfm")}, Path("sub/../form.dfm"), form},
        {{"--edit-menu", form, "MainMenu1", "--window-png", form}, form, form},
        {{"--edit-menu", form, "MainMenu1", "--out", Path("new.dfm"), "--window-png", Path("link.dfm")},
         Path("link.dfm"), form},
        {{"--palette-png", package, package}, package, package},
        {{"--contact-sheet", Path("package-link.so"), package}, Path("package-link.so"), package},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const testrun::TRun r = testrun::RunProgram(Host, c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("vostel-host: Cannot write file " + c.output + ". It is the input file " + c.input + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(Classes::ReadFileBytes(form), formBytes);
        EXPECT_EQ(Classes::ReadFileBytes(package), packageBytes);
        EXPECT_TRUE(fs::is_symlink(dir / "link.dfm"));
        EXPECT_FALSE(fs::exists(dir / "new.dfm")) << "nothing is written either";
    }
}

// A write that fails part-way (a file-size limit: write(2) fails with EFBIG, as it fails with
// ENOSPC on a full disk) leaves the file the name held before, and no temporary file.
TEST_F(HostOutput, AWriteCutShortLeavesTheOldFile) {
    Put("small.dfm", SmallForm);
    struct Case {
        std::vector<std::string> args;
        std::string output;
        long long limit;
        bool existed;  // the name held a file before
    };
    const std::vector<Case> cases = {
        {{"--edit-menu", form, "MainMenu1", "--out", Path("old.dfm")}, Path("old.dfm"), 600, true},
        {{"--edit-menu", form, "MainMenu1", "--window-png", Path("old.png")}, Path("old.png"), 600, true},
        {{"--palette-png", Path("old.png")}, Path("old.png"), 600, true},
        {{"--contact-sheet", Path("old.bmp")}, Path("old.bmp"), 600, true},
        // Nothing at all can be written: the small form's text would sit in a buffer until the end.
        {{"--edit-menu", Path("small.dfm"), "MainMenu1", "--out", Path("new.dfm")}, Path("new.dfm"), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        if (c.existed) Put(fs::path(c.output).filename().string(), OldContents);
        const std::set<std::string> before = Names();
        testrun::TRunOptions opt;
        opt.fileSizeLimit = c.limit;
        const testrun::TRun r = testrun::RunProgram(Host, c.args, opt);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("vostel-host: Cannot write file " + c.output + ". File too large\n"), std::string::npos)
            << r.err;
        if (c.existed) EXPECT_EQ(Classes::ReadFileBytes(c.output), OldContents);
        else EXPECT_FALSE(fs::exists(c.output));
        EXPECT_EQ(Names(), before) << "no temporary file is left";
    }
}

// A full device, a missing folder, a folder as file and a full standard output: exit code 1
// and a message with the file (or "standard output") and the system's reason.
TEST_F(HostOutput, FailuresNameTheFileAndTheReason) {
    ASSERT_TRUE(testrun::FullDeviceIntact()) << testrun::FullDeviceReplaced;
    struct Case {
        std::vector<std::string> args;
        std::string stdoutFile;
        std::string message;
    };
    const std::string missing = Path("нет/такой папки.dfm");
    const std::vector<Case> cases = {
        {{"--edit-menu", form, "MainMenu1", "--out", "/dev/full"}, "",
         "Cannot write file /dev/full. No space left on device"},
        {{"--edit-menu", form, "MainMenu1", "--window-png", "/dev/full"}, "",
         "Cannot write file /dev/full. No space left on device"},
        {{"--palette-png", "/dev/full", Extras}, "", "Cannot write file /dev/full. No space left on device"},
        {{"--contact-sheet", "/dev/full", Extras}, "", "Cannot write file /dev/full. No space left on device"},
        {{"--edit-menu", form, "MainMenu1", "--out", missing}, "",
         "Cannot create file " + missing + ". No such file or directory"},
        {{"--edit-menu", form, "MainMenu1", "--out", dir.string()}, "",
         "Cannot create file " + dir.string() + ". Is a directory"},
        // The edited form, the palette and the help all go to standard output.
        {{"--edit-menu", form, "MainMenu1"}, "/dev/full", "Cannot write standard output. No space left on device"},
        {{Extras}, "/dev/full", "Cannot write standard output. No space left on device"},
        {{"--help"}, "/dev/full", "Cannot write standard output. No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testrun::TRunOptions opt;
        opt.stdoutFile = c.stdoutFile;
        const testrun::TRun r = testrun::RunProgram(Host, c.args, opt);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("vostel-host: " + c.message + "\n"), std::string::npos) << r.err;
        ASSERT_TRUE(testrun::FullDeviceIntact()) << testrun::FullDeviceReplaced;
    }
    EXPECT_EQ(Classes::ReadFileBytes(form), formBytes);
}

// A good run writes through a link into the file it names, keeps that file's permissions, and
// leaves nothing else in the folder.
TEST_F(HostOutput, AWriteThroughALinkReplacesTheFileItNames) {
    Put("edited.dfm", OldContents);
    ASSERT_EQ(::chmod(Path("edited.dfm").c_str(), 0640), 0);
    fs::create_symlink("edited.dfm", dir / "edited-link.dfm");
    const std::set<std::string> before = Names();
    const testrun::TRun r =
        testrun::RunProgram(Host, {"--edit-menu", form, "MainMenu1", "--out", Path("edited-link.dfm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "edited-link.dfm"));
    EXPECT_NE(Classes::ReadFileBytes(Path("edited.dfm")).find("Caption = '&About'"), std::string::npos);
    EXPECT_EQ(fs::status(dir / "edited.dfm").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(), before);
}

}  // namespace
