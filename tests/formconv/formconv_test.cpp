// formconv as people use it: the direction taken from the input, many files into one folder,
// a summary, and nothing written for a file that fails.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streaming/conversion_support.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using namespace formtest;

TEST(FormConverterTool, DirectionFromTheInput) {
    namespace fs = std::filesystem;
    const fs::path tool = fs::path(VOSTEL_BIN_DIR) / "formconv";
    const testrun::TTempFolder folder("formconv");
    const fs::path& dir = folder.Dir();
    auto write = [&](const char* name, const std::string& data) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    };
    auto run = [&](const std::string& args) {
        std::string cmd = tool.string() + " " + args + " 2>" + (dir / "err").string();
        return WEXITSTATUS(std::system(cmd.c_str()));
    };
    const std::string text = "object Main: TMain\r\n  Caption = 'Hi'\r\nend\r\n";
    write("a.txt", text);
    write("a.dfm", TextToResource(text));
    EXPECT_EQ(run("--to-text --to-binary a b"), 2);
    EXPECT_EQ(run("--out-dir " + dir.string() + " -"), 2);

    // Without a direction the input decides: binary (with or without the header) to text,
    // text to binary.
    write("plain.bin", TextToBinary(text));
    const std::pair<const char*, std::string> automatic[] = {
        {"a.txt", TextToBinary(text)}, {"a.dfm", text}, {"plain.bin", text}};
    for (const auto& [in, expected] : automatic) {
        EXPECT_EQ(run((dir / in).string() + " " + (dir / "auto.out").string()), 0) << in;
        EXPECT_EQ(ReadBytes(dir / "auto.out"), expected) << in;
    }
    EXPECT_EQ(run("--resource " + (dir / "a.txt").string() + " " + (dir / "auto.out").string()), 0);
    EXPECT_EQ(ReadBytes(dir / "auto.out"), TextToResource(text));
}

// Many files into one folder: every good file is converted, each failure is named with its
// position, nothing is written for it, a summary ends the run and the exit code is 1.
TEST(FormConverterTool, ManyFilesIntoAFolder) {
    namespace fs = std::filesystem;
    const fs::path tool = fs::path(VOSTEL_BIN_DIR) / "formconv";
    const testrun::TTempFolder folder("formconv");
    const fs::path& dir = folder.Dir();
    fs::create_directories(dir / "in" / "sub");
    fs::create_directories(dir / "out");
    auto write = [&](const fs::path& name, const std::string& data) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    };
    const std::string one = "object A: TA\r\n  Tag = 1\r\nend\r\n";
    const std::string two = "object B: TB\r\n  Tag = 2\r\nend\r\n";
    write("in/one.dfm", TextToResource(one));
    write("in/two.dfm", TextToBinary(two));
    write("in/broken.dfm", TextToBinary(one).substr(0, 12));
    write("in/sub/one.dfm", TextToBinary(two));  // the same name again
    auto run = [&](const std::string& args, std::string& out, std::string& err) {
        const std::string cmd = tool.string() + " " + args + " >" + (dir / "stdout").string() + " 2>" +
                                (dir / "stderr").string();
        const int status = WEXITSTATUS(std::system(cmd.c_str()));
        out = ReadBytes(dir / "stdout");
        err = ReadBytes(dir / "stderr");
        return status;
    };
    std::string out, err;
    const std::string in = (dir / "in").string();
    EXPECT_EQ(run("--to-text --out-dir " + (dir / "out").string() + " " + in + "/one.dfm " + in + "/broken.dfm " +
                      in + "/two.dfm " + in + "/sub/one.dfm " + in + "/missing.dfm",
                  out, err),
              1);
    EXPECT_EQ(out, "formconv: 2 converted, 3 failed\n");
    EXPECT_EQ(ReadBytes(dir / "out/one.dfm"), one);
    EXPECT_EQ(ReadBytes(dir / "out/two.dfm"), two);
    EXPECT_FALSE(fs::exists(dir / "out/broken.dfm"));
    EXPECT_NE(err.find(in + "/broken.dfm: Unexpected end of data at offset 12"), std::string::npos) << err;
    EXPECT_NE(err.find(in + "/sub/one.dfm: "), std::string::npos) << err;
    EXPECT_NE(err.find("cannot read " + in + "/missing.dfm"), std::string::npos) << err;
    // Only the outputs: no temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "out")) ++files;
    EXPECT_EQ(files, 2);

    // The input's own folder as output folder would overwrite the input.
    EXPECT_EQ(run("--out-dir " + in + " " + in + "/two.dfm", out, err), 1);
    EXPECT_NE(err.find("Cannot write file " + in + "/two.dfm. It is the input file " + in + "/two.dfm"),
              std::string::npos)
        << err;
    EXPECT_EQ(ReadBytes(dir / "in/two.dfm"), TextToBinary(two));

    EXPECT_EQ(run("--out-dir " + (dir / "out").string() + " " + in + "/two.dfm", out, err), 0);
    EXPECT_EQ(out, "formconv: 1 converted, 0 failed\n");
}

const std::string Tool = std::string(VOSTEL_BIN_DIR) + "/formconv";

void Put(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// `formconv X X` and every other way of naming the input as output (a link, another spelling,
// standard input or output that is the input's file) is refused before the input is read, with
// exit code 1, and the input stays as it was.
TEST(FormConverterTool, AnOutputThatIsTheInputIsRefused) {
    namespace fs = std::filesystem;
    const testrun::TTempFolder folder("formconv");
    const fs::path& dir = folder.Dir();
    const std::string text = "object Main: TMain\r\n  Caption = 'Hi'\r\nend\r\n";
    const std::string x = (dir / "x.dfm").string();
    Put(x, text);
    fs::create_symlink("x.dfm", dir / "link.dfm");
    fs::create_hard_link(x, dir / "hard.dfm");
    struct Case {
        std::vector<std::string> args;
        std::string stdinFile, stdoutFile;  // stdout appended to, as `>>` does
        std::string message;
    };
    const std::string link = (dir / "link.dfm").string(), hard = (dir / "hard.dfm").string();
    const std::string dotted = (dir / "." / "x.dfm").string();
    const std::vector<Case> cases = {
        {{x, x}, "", "", "Cannot write file " + x + ". It is the input file " + x},
        {{x, link}, "", "", "Cannot write file " + link + ". It is the input file " + x},
        {{link, x}, "", "", "Cannot write file " + x + ". It is the input file " + link},
        {{x, hard}, "", "", "Cannot write file " + hard + ". It is the input file " + x},
        {{x, dotted}, "", "", "Cannot write file " + dotted + ". It is the input file " + x},
        {{"-", x}, x, "", "Cannot write file " + x + ". It is the input file standard input"},
        {{x, "-"}, "", x, "Cannot write standard output. It is the input file " + x},
        {{"--to-binary", "--out-dir", dir.string(), x}, "", "", "Cannot write file " + x + ". It is the input file " + x},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testrun::TRunOptions opt;
        opt.stdinFile = c.stdinFile;
        opt.stdoutFile = c.stdoutFile;
        opt.appendStdout = true;
        const testrun::TRun r = testrun::RunProgram(Tool, c.args, opt);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("formconv: " + c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(x), text);
    }
    // Standard input and output that are not the same file still convert.
    testrun::TRunOptions piped;
    piped.stdinFile = x;
    const testrun::TRun r = testrun::RunProgram(Tool, {"-", "-"}, piped);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, TextToBinary(text));
}

// A write that fails part-way (write(2) fails with EFBIG past a file-size limit, as it fails
// with ENOSPC on a full disk) leaves the file the name held before and no temporary file, in
// one-file and folder mode; a full standard output fails the run.
TEST(FormConverterTool, AFailedWriteLeavesTheOldFile) {
    namespace fs = std::filesystem;
    const testrun::TTempFolder folder("formconv");
    const fs::path& dir = folder.Dir();
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    const std::string small = "object A: TA\r\n  Tag = 1\r\nend\r\n";
    std::string big = "object B: TB\r\n";
    for (int i = 0; i < 200; ++i) big += "  object C" + std::to_string(i) + ": TC\r\n    Tag = 7\r\n  end\r\n";
    big += "end\r\n";
    Put(dir / "in/small.dfm", TextToBinary(small));
    Put(dir / "in/big.dfm", TextToBinary(big));
    const std::string old = "the file as it was\n";
    Put(dir / "out/big.dfm", old);
    auto names = [&] {
        std::set<std::string> n;
        for (const auto& e : fs::directory_iterator(dir / "out")) n.insert(e.path().filename().string());
        return n;
    };
    testrun::TRunOptions limited;
    limited.fileSizeLimit = 1000;  // the small form's text fits, the big one's does not

    const std::string outBig = (dir / "out/big.dfm").string();
    testrun::TRun r = testrun::RunProgram(Tool, {(dir / "in/big.dfm").string(), outBig}, limited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("formconv: Cannot write file " + outBig + ". File too large\n"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(outBig), old);
    EXPECT_EQ(names(), (std::set<std::string>{"big.dfm"}));

    r = testrun::RunProgram(Tool, {"--out-dir", (dir / "out").string(), (dir / "in/small.dfm").string(),
                                   (dir / "in/big.dfm").string()},
                            limited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "formconv: 1 converted, 1 failed\n");
    EXPECT_NE(r.err.find("formconv: Cannot write file " + outBig + ". File too large\n"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(outBig), old);
    EXPECT_EQ(ReadBytes(dir / "out/small.dfm"), small);
    EXPECT_EQ(names(), (std::set<std::string>{"big.dfm", "small.dfm"}));

    // Standard output on a full device: the converted form, and the summary of folder mode.
    testrun::TRunOptions full;
    full.stdoutFile = "/dev/full";
    r = testrun::RunProgram(Tool, {(dir / "in/small.dfm").string(), "-"}, full);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("formconv: Cannot write standard output. No space left on device\n"), std::string::npos)
        << r.err;
    r = testrun::RunProgram(Tool, {"--out-dir", (dir / "out").string(), (dir / "in/small.dfm").string()}, full);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("formconv: Cannot write standard output. No space left on device\n"), std::string::npos)
        << r.err;
    // A device is written in place: a new file renamed over it would replace the device.
    ASSERT_TRUE(testrun::FullDeviceIntact()) << testrun::FullDeviceReplaced;
    r = testrun::RunProgram(Tool, {(dir / "in/small.dfm").string(), "/dev/full"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("formconv: Cannot write file /dev/full. No space left on device\n"), std::string::npos)
        << r.err;
    ASSERT_TRUE(testrun::FullDeviceIntact()) << testrun::FullDeviceReplaced;
}

}  // namespace

namespace {

namespace fs = std::filesystem;

using Scratch = testrun::TTempFolder;

testrun::TRun Formconv(const std::vector<std::string>& args) {
    return testrun::RunProgram(std::string(VOSTEL_BIN_DIR) + "/formconv", args);
}

// What formconv would otherwise take in and do wrong is refused, and named: options that do not
// go together, a folder given as a form, a form of the other kind than the direction reads.
TEST(FormConverterTool, RefusesWhatItWouldIgnoreAndNamesWhy) {
    const Scratch s;
    const std::string text = s.Write("a.txt", "object Main: TMain\r\n  Caption = 'Hi'\r\nend\r\n");
    const std::string binary = s.Write("a.dfm", TextToResource("object Main: TMain\r\n  Caption = 'Hi'\r\nend\r\n"));
    const std::string out = (s.Dir() / "out").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string inErr;
    } cases[] = {
        {{"--lf", "--to-binary", text, out}, 2, "--to-binary excludes --lf"},
        {{"--defer-unknown", text}, 2, "--defer-unknown requires --check"},
        {{"--check", "--out-dir", out, text}, 2, "--out-dir excludes --check"},
        {{"--frobnicate", text, out}, 2, "--frobnicate"},
        {{s.Dir().string(), out}, 1, "formconv: " + s.Dir().string() + " is a folder, not a form file"},
        {{"--to-binary", binary, out}, 1, "formconv: " + binary + ": This is a binary form, where --to-binary reads a text one"},
        {{"--to-text", text, out}, 1, "formconv: " + text + ": This is a text form, where --to-text reads a binary one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const testrun::TRun r = Formconv(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));
    const testrun::TRun help = Formconv({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--to-binary", "--to-text", "--resource", "--lf", "--out-dir", "--check", "--defer-unknown"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option << "\n" << help.out;
}

// Text has the platform's CRLF line ends unless --lf asks for LF; --out-dir makes its folder.
TEST(FormConverterTool, LineEndsAndAFolderThatIsMade) {
    const Scratch s;
    const std::string crlf = "object Main: TMain\r\n  Caption = 'Hi'\r\n  Tag = 3\r\nend\r\n";
    const std::string binary = s.Write("a.dfm", TextToResource(crlf));
    const fs::path made = s.Dir() / "new" / "folder";
    const testrun::TRun r = Formconv({"--out-dir", made.string(), binary});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadBytes(made / "a.dfm"), crlf);
    const testrun::TRun lf = Formconv({"--lf", binary, "-"});
    ASSERT_EQ(lf.exitCode, 0) << lf.err;
    EXPECT_EQ(lf.out, "object Main: TMain\n  Caption = 'Hi'\n  Tag = 3\nend\n");
    // A file in the folder's place is no folder to write into.
    const std::string file = s.Write("plain", "x");
    const testrun::TRun blocked = Formconv({"--out-dir", file, binary});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.err.find(file + " is not a folder"), std::string::npos) << blocked.err;
}

// --check reads each form against the classes it names, and names what fails in the
// compiler's format; classes the platform does not know are faults unless left to a package.
TEST(FormConverterTool, CheckNamesFaultsInTheCompilersFormat) {
    const Scratch s;
    const std::string good = s.Write("good.dfm", "object F: TForm\r\n  Caption = 'Hi'\r\nend\r\n");
    const std::string bad = s.Write("bad.dfm", "object F: TForm\r\n  Valu = 42\r\nend\r\n");
    const std::string knob = s.Write("knob.dfm", "object F: TForm\r\n  object K: TKnob\r\n  end\r\nend\r\n");
    EXPECT_EQ(Formconv({"--check", good}).exitCode, 0);
    const testrun::TRun r = Formconv({"--check", good, bad, knob});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, bad + ":2:3: Error reading F.Valu: Property Valu does not exist\n" + knob +
                         ":2:13: Class TKnob not found\n");
    const testrun::TRun deferred = Formconv({"--check", "--defer-unknown", knob});
    EXPECT_EQ(deferred.exitCode, 0) << deferred.err;
    EXPECT_EQ(deferred.err, "");
    const testrun::TRun folder = Formconv({"--check", s.Dir().string()});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_NE(folder.err.find("is a folder, not a form file"), std::string::npos) << folder.err;
}

}  // namespace
