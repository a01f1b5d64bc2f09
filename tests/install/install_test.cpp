// The installed CMake package, used as a package author uses it: install the build into a fresh
// prefix, build the example package of examples/ with nothing but find_package(Vostel), and load
// it with the installed host.
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Classes.h"
#include "Graphics.h"
#include "Paint.h"
#include "Palette.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct CommandRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

CommandRun Shell(const std::string& command) {
    CommandRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return r;
}

const std::string CMake = Quote(VOSTEL_CMAKE_COMMAND);

// Configures a project against the prefix, with the compiler and generator of this build.
CommandRun Configure(const fs::path& source, const fs::path& build, const fs::path& prefix) {
    return Shell(CMake + " -S " + Quote(source) + " -B " + Quote(build) + " -G " + Quote(VOSTEL_CMAKE_GENERATOR) +
                 " -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=" + Quote(VOSTEL_CXX_COMPILER) +
                 " -DCMAKE_PREFIX_PATH=" + Quote(prefix) + " -DCMAKE_CXX_FLAGS=" + Quote(VOSTEL_USER_FLAGS) +
                 " -DCMAKE_EXE_LINKER_FLAGS=" + Quote(VOSTEL_USER_FLAGS) +
                 " -DCMAKE_SHARED_LINKER_FLAGS=" + Quote(VOSTEL_USER_FLAGS));
}

CommandRun Build(const fs::path& build, const std::string& target = "") {
    return Shell(CMake + " --build " + Quote(build) + (target.empty() ? "" : " --target " + target));
}

class InstalledPackage : public testing::Test {
protected:
    // A failure here is kept and failed in every test's SetUp: an assertion of the suite's own
    // set-up would have ctest report the suite's tests as skipped, and a broken install pass.
    static void SetUpTestSuite() {
        try {
            folder = std::make_unique<testrun::TTempFolder>("vostel-install");
        } catch (const std::exception& e) {
            setupError = e.what();
            return;
        }
        root = folder->Dir();
        prefix = root / "prefix";
        const CommandRun install = Shell(CMake + " --install " + Quote(VOSTEL_BUILD_DIR) + " --prefix " + Quote(prefix));
        if (install.exitCode != 0) {
            setupError = "install failed:\n" + install.output;
            return;
        }
        example = root / "example";
        const CommandRun configure = Configure(fs::path(VOSTEL_SOURCE_DIR) / "examples/mybuttons", example, prefix);
        if (configure.exitCode != 0) {
            setupError = "configuring the example failed:\n" + configure.output;
            return;
        }
        const CommandRun build = Build(example);
        if (build.exitCode != 0) setupError = "building the example failed:\n" + build.output;
    }
    void SetUp() override {
        if (!setupError.empty()) FAIL() << setupError;
    }
    static void TearDownTestSuite() {
        folder.reset();
    }

    static json HostJson(const std::string& args) {
        const CommandRun r = Shell("(" + Quote(prefix / "bin/vostel-host") + " --json " + args + " 2>/dev/null)");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return json::parse(r.output);
    }

    static inline std::unique_ptr<testrun::TTempFolder> folder;
    static inline fs::path root, prefix, example;
    static inline std::string setupError;
};

TEST_F(InstalledPackage, LibrariesCarrySonamesAndHeadersOfEveryPlatformUnitAreInstalled) {
    for (const char* lib : {"libccl50.so", "libVostel.so"}) {
        const CommandRun r = Shell("readelf -d " + Quote(prefix / "lib" / lib));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(std::string("Library soname: [") + lib + "]"), std::string::npos) << r.output;
    }
    for (const char* tool : {"vostel-host", "formconv", "mkres"})
        EXPECT_TRUE(fs::exists(prefix / "bin" / tool)) << tool;
    EXPECT_TRUE(fs::exists(prefix / "lib/cmake/Vostel/VostelConfigVersion.cmake"));
    // Every header of the source tree's platform, by layer, and of the package's folders.
    int headers = 0;
    for (const char* folder : {"platform", "host", "designer", "adapters", "services", "menudesigner"}) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(VOSTEL_SOURCE_DIR) / folder)) {
            if (e.path().extension() != ".h") continue;
            const fs::path rel = fs::relative(e.path(), VOSTEL_SOURCE_DIR);
            EXPECT_TRUE(fs::exists(prefix / "include/vostel" / rel)) << rel;
            ++headers;
        }
    }
    EXPECT_GT(headers, 20);
}

TEST_F(InstalledPackage, ExampleLoadsIntoTheInstalledHostWithItsPagesAndBitmaps) {
    const json doc = HostJson(Quote(example / "libmybuttons.so"));
    EXPECT_EQ(doc["pages"], json::parse(R"(["Samples", "Панели"])"));
    ASSERT_EQ(doc["classes"].size(), 2u);
    const struct {
        const char* cls;
        const char* page;
        const char* icon;
    } expected[] = {{"TMyButton", "Samples", "tmybutton.bmp"}, {"TMyPanel", "Панели", "tmypanel.bmp"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const json& c = doc["classes"][i];
        EXPECT_EQ(c["class"], expected[i].cls);
        EXPECT_EQ(c["page"], expected[i].page);
        EXPECT_EQ(c["package"], (example / "libmybuttons.so").string());
        // The bitmap in the registry is the one the build drew for the class.
        Graphics::TBitmap icon;
        icon.LoadFromFile((example / expected[i].icon).string());
        char checksum[16];
        std::snprintf(checksum, sizeof checksum, "%08x", vostel_host::BitmapChecksum(icon));
        EXPECT_EQ(c["bitmap"]["width"], 24);
        EXPECT_EQ(c["bitmap"]["height"], 24);
        EXPECT_EQ(c["bitmap"]["checksum"], checksum) << expected[i].cls;
    }
    EXPECT_TRUE(doc["errors"].empty());
    EXPECT_TRUE(doc["messageBoxes"].empty());

    // The installed host draws the palette too: two rows, wide enough for both classes.
    const fs::path png = root / "example-palette.png";
    const CommandRun drawn = Shell(Quote(prefix / "bin/vostel-host") + " --palette-png " + Quote(png) + " " +
                                   Quote(example / "libmybuttons.so") + " >/dev/null");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
    Graphics::TBitmap picture;
    Paint::LoadPng(picture, png.string());
    EXPECT_GT(picture.Width(), 48);
    EXPECT_GT(picture.Height(), 2 * 24);
}

TEST_F(InstalledPackage, InstalledHostFindsItsPackageAndSamplesWithoutArguments) {
    const json doc = HostJson("");
    EXPECT_EQ(doc["packages"].size(), 3u);
    ASSERT_EQ(doc["errors"].size(), 1u);  // the extras' unit that fails on purpose
    EXPECT_EQ(doc["errors"][0]["unit"], "GaugeCompat");
}

// The helpers as the README shows them work from the install: a package requiring the host
// package, and a program with a form compiled into its own resources. A unit macro that names
// another unit, and a text the code page cannot hold, stop the build with a message that says
// what is wrong.
TEST_F(InstalledPackage, AuthorsHelpersWorkAndMistakesFailToCompile) {
    const fs::path build = root / "authoring";
    const CommandRun configure = Configure(VOSTEL_AUTHORING_DIR, build, prefix);
    ASSERT_EQ(configure.exitCode, 0) << configure.output;
    const CommandRun good = Build(build, "good");
    EXPECT_EQ(good.exitCode, 0) << good.output;
    const CommandRun formprog = Build(build, "formprog");
    ASSERT_EQ(formprog.exitCode, 0) << formprog.output;
    const CommandRun printed = Shell(Quote(build / "formprog"));
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.output, Classes::ReadFileBytes((fs::path(VOSTEL_AUTHORING_DIR) / "Greeting.dfm").string()));
    const CommandRun mismatch = Build(build, "mismatch");
    EXPECT_NE(mismatch.exitCode, 0);
    EXPECT_NE(mismatch.output.find("CCL_INITIALIZATION(Wrong) names another unit than this source, unit Mismatch"),
              std::string::npos)
        << mismatch.output;
    const CommandRun unmappable = Build(build, "unmappable");
    EXPECT_NE(unmappable.exitCode, 0);
    EXPECT_NE(unmappable.output.find("CharacterNotInWindows1251<'U', '+', '6', '5', 'E', '5'>"), std::string::npos)
        << unmappable.output;
}

// Forms are read at build time against the classes they name: a program's form at once, a
// package's form of its own classes after the package links. A fault stops the build in the
// compiler's format, FILE:LINE:COLUMN: MESSAGE.
TEST_F(InstalledPackage, FormsAreReadAtBuildTimeAgainstTheirClasses) {
    const fs::path build = root / "authoring";
    if (!fs::exists(build / "CMakeCache.txt")) {
        const CommandRun configure = Configure(VOSTEL_AUTHORING_DIR, build, prefix);
        ASSERT_EQ(configure.exitCode, 0) << configure.output;
    }
    const std::string authoring = VOSTEL_AUTHORING_DIR;
    const CommandRun badform = Build(build, "badform");
    EXPECT_NE(badform.exitCode, 0);
    EXPECT_NE(badform.output.find(authoring + "/BadForm.dfm:2:3: Error reading Form1.Captoin: Property Captoin does not exist\n"),
              std::string::npos)
        << badform.output;
    const CommandRun dials = Build(build, "dials_forms");
    EXPECT_EQ(dials.exitCode, 0) << dials.output;
    const CommandRun baddials = Build(build, "baddials_forms");
    EXPECT_NE(baddials.exitCode, 0);
    EXPECT_NE(baddials.output.find(authoring + "/BadDialForm.dfm:4:5: Error reading Dial1.Needel: Property Needel does not exist\n"),
              std::string::npos)
        << baddials.output;
}

// The package source that the README shows compiles as shown, and the check finds its editors
// and the component editor's verbs.
TEST_F(InstalledPackage, ReadmePackageSnippetBuildsAndItsEditorsAreFound) {
    const std::string readme = Classes::ReadFileBytes((fs::path(VOSTEL_SOURCE_DIR) / "README.md").string());
    const std::string open = "```cpp\n// MyButtons.cpp: unit MyButtons\n";
    const auto start = readme.find(open);
    ASSERT_NE(start, std::string::npos) << "the README shows no unit MyButtons";
    const auto end = readme.find("```\n", start + open.size());
    ASSERT_NE(end, std::string::npos);
    const fs::path source = root / "readme-package";
    fs::create_directories(source);
    std::ofstream(source / "MyButtons.cpp") << readme.substr(start + 7, end - start - 7);
    std::ofstream(source / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\nproject(ReadmePackage LANGUAGES CXX)\n"
                                                "find_package(Vostel 0.1 CONFIG REQUIRED)\n"
                                                "add_design_package(mybuttons UNITS MyButtons.cpp)\n";
    const fs::path build = root / "readme-package-build";
    const CommandRun configure = Configure(source, build, prefix);
    ASSERT_EQ(configure.exitCode, 0) << configure.output;
    const CommandRun built = Build(build);
    ASSERT_EQ(built.exitCode, 0) << built.output;

    const json palette = HostJson(Quote(build / "libmybuttons.so"));
    EXPECT_EQ(palette["pages"], json::parse(R"(["Samples", "Панели"])"));
    const json check = HostJson("--check " + Quote(build / "libmybuttons.so"));
    EXPECT_EQ(check["faults"], 0);
    EXPECT_EQ(check["warnings"], 2) << check.dump(2);  // neither class has a bitmap of its own
    ASSERT_EQ(check["editors"].size(), 2u) << check.dump(2);
    EXPECT_EQ(check["editors"][0]["kind"], "property");
    EXPECT_EQ(check["editors"][0]["type"], "TMyKind");
    EXPECT_EQ(check["editors"][0]["editor"], "TMyKindProperty");
    EXPECT_EQ(check["editors"][1]["kind"], "component");
    EXPECT_EQ(check["editors"][1]["class"], "TMyButton");
    EXPECT_EQ(check["editors"][1]["editor"], "TMyButtonEditor");
    EXPECT_EQ(check["editors"][1]["verbs"], json::parse(R"(["Make a toggle", "Make a push button"])"));
}

}  // namespace
