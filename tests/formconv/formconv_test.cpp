// formconv as people use it: the direction taken from the input, many files into one folder,
// a summary, and nothing written for a file that fails.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "streaming/conversion_support.h"

namespace {

using namespace formtest;

TEST(FormConverterTool, DirectionFromTheInput) {
    namespace fs = std::filesystem;
    const fs::path tool = fs::path(VOSTEL_BIN_DIR) / "formconv";
    const fs::path dir = fs::temp_directory_path() / ("formconv-auto-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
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
    fs::remove_all(dir);
}

// Many files into one folder: every good file is converted, each failure is named with its
// position, nothing is written for it, a summary ends the run and the exit code is 1.
TEST(FormConverterTool, ManyFilesIntoAFolder) {
    namespace fs = std::filesystem;
    const fs::path tool = fs::path(VOSTEL_BIN_DIR) / "formconv";
    const fs::path dir = fs::temp_directory_path() / ("formconv-many-" + std::to_string(::getpid()));
    fs::remove_all(dir);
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
    EXPECT_NE(err.find("would replace the input"), std::string::npos) << err;
    EXPECT_EQ(ReadBytes(dir / "in/two.dfm"), TextToBinary(two));

    EXPECT_EQ(run("--out-dir " + (dir / "out").string() + " " + in + "/two.dfm", out, err), 0);
    EXPECT_EQ(out, "formconv: 1 converted, 0 failed\n");
    fs::remove_all(dir);
}

}  // namespace
