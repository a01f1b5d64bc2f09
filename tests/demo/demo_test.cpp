// The demo host, run as a user runs it: on the sample packages, on named packages, with its
// options; its JSON document, exit codes and contact sheet.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Graphics.h"
#include "support/temp_folder.h"

// POSIX leaves this declaration to the program. RunHost passes it on, so the host runs with the
// environment of the test.
extern char** environ;

namespace {

using nlohmann::json;

const std::string BinDir = VOSTEL_BIN_DIR;
// Built from BinDir, which must stay above it: globals of one source file are initialized from top
// to bottom.
const std::string Host = BinDir + "/vostel-host";
const std::string Extras = BinDir + "/libSampleExtras.so";

struct HostRun {
    // Stays -1 when the host could not be started, a value that no test expects as an exit code.
    int exitCode = -1;
    std::string out;
    std::string err;
};

HostRun RunHost(const std::vector<std::string>& args) {
    // posix_spawn takes pointers to non-const char, hence the casts. The pointers borrow from Host
    // and args, which both outlive the call, and the list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(Host.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return {};
    // Standard error goes to a file of its own: tests run side by side.
    std::string errFile = testing::TempDir() + "vostel-host-stderr-XXXXXX";
    // mkstemp replaces the X's in the string itself, so errFile holds the real name afterwards.
    // The file then exists, and the descriptor can go because the child opens it by name.
    const int errFd = mkstemp(errFile.data());
    if (errFd < 0) return {};
    close(errFd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child, in the order added: its standard output becomes the pipe's
    // write end, the read end is closed, and standard error is opened on the file.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // Returns an error number instead of setting errno; 0 means that a child was started.
    const int spawned = posix_spawn(&pid, Host.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before the loop below. While it is open, read
    // never reports the end of the output and the loop would hang.
    close(out[1]);
    HostRun r;
    char buf[4096];
    // The pipe is emptied before waitpid: a host that prints more than the pipe can hold would
    // otherwise block on its write while the test waits for its exit.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    // Without a child there is nothing to wait for, and exitCode keeps its -1.
    if (spawned != 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    // A host killed by a signal gives 128 plus the signal's number, as shells do: signal 11
    // becomes 139, which cannot pass for one of the expected codes.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the child has ended, so the file holds all that it wrote.
    if (FILE* f = std::fopen(errFile.c_str(), "rb")) {
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) r.err.append(buf, n);
        std::fclose(f);
    }
    std::remove(errFile.c_str());
    return r;
}

// Runs the host with --json put before the given arguments. A wrong exit code is recorded with the
// host's standard error but does not stop the test, so the document can still be checked.
json RunJson(const std::vector<std::string>& args, int expectedExit) {
    std::vector<std::string> all{"--json"};
    all.insert(all.end(), args.begin(), args.end());
    const HostRun r = RunHost(all);
    EXPECT_EQ(r.exitCode, expectedExit) << r.err;
    return json::parse(r.out);  // throws on a document that is not valid JSON
}

// Package paths in the document hold the build folder, so tests that compare names take the last
// part only.
std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Returns a reference into doc, so doc has to be a variable that outlives the result, not a
// temporary.
const json& ClassRecord(const json& doc, const std::string& name) {
    for (const json& c : doc["classes"])
        if (c["class"] == name) return c;
    // Static, so that the returned reference stays valid. Looking up a key in this const null
    // value throws, which ends the calling test after the failure has been recorded.
    static const json none;
    ADD_FAILURE() << "no record of " << name;
    return none;
}

TEST(DemoHost, SamplePackagesGiveTheirPaletteInRegistrationOrder) {
    const json doc = RunJson({}, 0);
    EXPECT_TRUE(doc["runtime"]);
    EXPECT_EQ(doc["pages"], json({"Standard", "System", "Data Access", "Data Controls", "Дополнительно"}));

    struct Row {
        const char* cls;
        const char* page;
        const char* package;
    };
    // Compared by position, so the order of the rows is part of what is tested, both across
    // packages and within a page.
    const Row expected[] = {
        {"TLabel", "Standard", "libSampleControls.so"},   {"TEdit", "Standard", "libSampleControls.so"},
        {"TMaskEdit", "Standard", "libSampleControls.so"}, {"TButton", "Standard", "libSampleControls.so"},
        {"TCheckBox", "Standard", "libSampleControls.so"}, {"TTimer", "System", "libSampleControls.so"},
        {"TDataSource", "Data Access", "libSampleData.so"}, {"TMemTable", "Data Access", "libSampleData.so"},
        {"TDBText", "Data Controls", "libSampleData.so"},   {"TGauge", "Дополнительно", "libSampleExtras.so"},
        {"TPageControl", "Дополнительно", "libSampleExtras.so"},
    };
    // Has to stop the test on a difference: the loop below indexes doc["classes"] by the rows of
    // expected.
    ASSERT_EQ(doc["classes"].size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const json& c = doc["classes"][i];
        SCOPED_TRACE(expected[i].cls);
        EXPECT_EQ(c["class"], expected[i].cls);
        EXPECT_EQ(c["page"], expected[i].page);
        EXPECT_EQ(BaseName(c["package"]), expected[i].package);
        EXPECT_EQ(c["bitmap"]["width"], 24);
        EXPECT_EQ(c["bitmap"]["height"], 24);
        EXPECT_FALSE(c["noIcon"]);
    }

    std::vector<std::string> packages;
    for (const json& p : doc["packages"]) packages.push_back(BaseName(p));
    EXPECT_EQ(packages, (std::vector<std::string>{"libSampleControls.so", "libSampleData.so", "libSampleExtras.so"}));
    // The one failed registration, with why.
    ASSERT_EQ(doc["errors"].size(), 1u);
    // The failed unit names TGauge, yet the table above still finds a TGauge record from the same
    // package: the failure does not take the registered class away.
    const json& error = doc["errors"][0];
    EXPECT_EQ(error["kind"], "registration");
    EXPECT_EQ(BaseName(error["package"]), "libSampleExtras.so");
    EXPECT_EQ(error["unit"], "GaugeCompat");
    EXPECT_EQ(error["class"], "EFilerError");
    EXPECT_EQ(error["message"], "A class named TGauge already exists");
}

TEST(DemoHost, ClassWithoutOwnBitmapShowsItsRegisteredAncestors) {
    const json doc = RunJson({}, 0);
    const json& mask = ClassRecord(doc, "TMaskEdit");
    EXPECT_EQ(mask["bitmap"], ClassRecord(doc, "TEdit")["bitmap"]);
    // ... and not just any bitmap: the classes with bitmaps of their own all differ.
    std::set<std::string> checksums;
    for (const json& c : doc["classes"])
        if (c["class"] != "TMaskEdit") checksums.insert(c["bitmap"]["checksum"]);
    // A set drops duplicates, so two classes sharing a checksum would make it smaller. With eleven
    // classes and TMaskEdit left out, ten checksums must remain.
    EXPECT_EQ(checksums.size(), doc["classes"].size() - 1);
}

TEST(DemoHost, FailedUnitRegistrationShowsOneMessageBoxAndLoadingGoesOn) {
    // The exit code is 0 although a unit failed: without --strict a failed registration does not
    // fail the run.
    const json doc = RunJson({Extras}, 0);
    ASSERT_EQ(doc["messageBoxes"].size(), 1u);
    const json& box = doc["messageBoxes"][0];
    EXPECT_EQ(box["caption"], "Ошибка");
    // The message box spells the unit Gaugecompat, while the errors array has GaugeCompat; each
    // spelling is checked as the host gives it.
    EXPECT_EQ(box["text"], "Ошибка при регистрации модуля Gaugecompat");
    EXPECT_EQ(box["style"], 16);
    // The unit after the failing one registered its classes.
    EXPECT_EQ(ClassRecord(doc, "TPageControl")["page"], "Дополнительно");
    // back() on an empty array is undefined, so emptiness has to stop the test first.
    ASSERT_FALSE(doc["noIconClasses"].empty());
    EXPECT_EQ(doc["noIconClasses"].back(), "TTabSheet");
}

TEST(DemoHost, NoIconAndFieldClassesAreListed) {
    const json doc = RunJson({}, 0);
    // The host's own no-icon registrations come first; the package's last.
    ASSERT_FALSE(doc["noIconClasses"].empty());
    EXPECT_EQ(doc["noIconClasses"].back(), "TTabSheet");
    for (const json& c : doc["classes"]) EXPECT_NE(c["class"], "TTabSheet") << "a no-icon class is no palette record";
    EXPECT_EQ(doc["fieldClasses"], json({"TStringField", "TIntegerField", "TSmallintField", "TFloatField",
                                         "TCurrencyField", "TBooleanField", "TDateField", "TTimeField",
                                         "TDateTimeField"}));
}

TEST(DemoHost, PackageThatCannotBeLoadedFailsTheRunButTheOthersLoad) {
    const std::string missing = BinDir + "/libNoSuchPackage.so";
    const json doc = RunJson({missing, Extras}, 1);
    ASSERT_EQ(doc["errors"].size(), 2u);  // and the failed registration of the extras
    // The load failure comes first because the missing package is named first; the failed
    // registration of the extras follows it.
    EXPECT_EQ(doc["errors"][0]["kind"], "load");
    EXPECT_EQ(doc["errors"][0]["package"], missing);
    // No unit is to blame when the package itself does not load, so the field is present but null.
    EXPECT_EQ(doc["errors"][0]["unit"], nullptr);
    EXPECT_EQ(doc["errors"][0]["class"], "EPackageError");
    // rfind with position 0 can match only at the start, so this is a test for a prefix; the
    // reason that follows the name is left open here.
    EXPECT_EQ(doc["errors"][0]["message"].get<std::string>().rfind("Can't load package " + missing, 0), 0u)
        << doc["errors"][0]["message"];
    EXPECT_EQ(doc["packages"], json({Extras}));
    EXPECT_EQ(doc["pages"], json({"Дополнительно"}));

    // A UTF-8 name stays as the user gave it, in the document and on standard error.
    const std::string utf8 = testing::TempDir() + "папка с пробелами/нет такого.so";
    // Runs the host directly because standard error is checked too, and RunJson returns only the
    // document.
    const HostRun r = RunHost({"--json", utf8});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(json::parse(r.out)["errors"][0]["message"], "Can't load package " + utf8 + ".\nFile not found");
    EXPECT_NE(r.err.find("Can't load package " + utf8 + ".\nFile not found"), std::string::npos) << r.err;
}

// Package names come from the command line unchanged; the document stays valid JSON whatever
// bytes they hold.
TEST(DemoHost, JsonStaysValidWhateverBytesAPackageNameHolds) {
    struct Case {
        std::string name;
        std::string inJson;  // as the parsed document gives it back
    };
    // Quotes, backslashes, control characters and valid UTF-8 come back as given. Each byte that
    // cannot be part of valid UTF-8 becomes one U+FFFD, written EF BF BD, so the two bad bytes FF
    // FE give two of them.
    const Case cases[] = {
        {"/tmp/quote\"back\\slash\nline\ttab.so", "/tmp/quote\"back\\slash\nline\ttab.so"},
        {"/tmp/\x01control.so", "/tmp/\x01control.so"},
        {"/tmp/пакет.so", "/tmp/пакет.so"},
        {"/tmp/\xff\xfe-not-utf8.so", "/tmp/\xEF\xBF\xBD\xEF\xBF\xBD-not-utf8.so"},
        {"/tmp/\xC0\xAF-overlong.so", "/tmp/\xEF\xBF\xBD\xEF\xBF\xBD-overlong.so"},
    };
    for (const Case& c : cases) {
        const json doc = RunJson({c.name}, 1);
        ASSERT_EQ(doc["errors"].size(), 1u);
        EXPECT_EQ(doc["errors"][0]["package"], c.inJson);
    }
}

TEST(DemoHost, TextOutputNamesPagesClassesAndTheMessageBoxInUtf8) {
    const HostRun r = RunHost({Extras});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("[message box] Ошибка: Ошибка при регистрации модуля Gaugecompat\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nДополнительно\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TGauge"), std::string::npos);
    // The match begins at the newline before the heading, so the search for the end of the line
    // starts one character later. The class must stand on this line, not just anywhere in the
    // output.
    const auto noIcon = r.out.find("\nNo-icon classes: ");
    ASSERT_NE(noIcon, std::string::npos) << r.out;
    EXPECT_NE(r.out.substr(noIcon, r.out.find('\n', noIcon + 1) - noIcon).find("TTabSheet"), std::string::npos) << r.out;
}

TEST(DemoHost, ServicesListsEveryServiceGlobalAndFactoryInstalledAsHost) {
    EXPECT_FALSE(RunJson({Extras}, 0).contains("services")) << "only on request";
    const json doc = RunJson({"--services", Extras}, 0);
    ASSERT_TRUE(doc.contains("services"));
    std::vector<std::string> names;
    for (const json& s : doc["services"]) {
        names.push_back(s["name"]);
        EXPECT_TRUE(s["installed"]) << s["name"];
    }
    // Compared as a whole, so a service added, dropped or moved in the host has to be changed here
    // too.
    EXPECT_EQ(names, (std::vector<std::string>{"Dsgnintf.MakeIPersistentProc", "Dsgnintf.MakeIComponentProc",
                                               "Exptintf.ToolServices", "Toolsapi.HostIDEServices",
                                               "Libintf.HostIDE", "Libintf.CompLib"}));
}

TEST(DemoHost, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inOut;
        const char* inErr;
    };
    // Wrong usage exits with 2, apart from the 1 of a run that failed. An empty inOut or inErr is
    // found in any text, so such a column checks nothing.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vostel-host", ""},
        {{"--frobnicate"}, 2, "", "--frobnicate"},
        {{"--contact-sheet"}, 2, "", "--contact-sheet"},
        // Options that do not go together are named, both of them.
        {{"--out", "x.dfm"}, 2, "", "--out requires --edit-menu"},
        {{"--json", "--edit-menu", "f.dfm", "MainMenu1"}, 2, "", "--json excludes --edit-menu"},
        {{"--palette-png", "p.png", "--edit-menu", "f.dfm", "MainMenu1"}, 2, "", "--palette-png excludes --edit-menu"},
        {{"--check", "--palette-png", "p.png"}, 2, "", "--palette-png excludes --check"},
        {{"--pictures", "dir"}, 2, "", "--pictures requires --design"},
        {{"--design", "--json"}, 2, "", "--json excludes --design"},
        {{"--design", "--edit-menu", "f.dfm", "MainMenu1"}, 2, "", "--edit-menu excludes --design"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const HostRun r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
    // The help lists every option.
    const HostRun help = RunHost({"--help"});
    // The line start and two spaces before the name, and the space after it, make the match exact:
    // without the last one, --check would be satisfied by --check-form.
    for (const char* option : {"--json", "--services", "--palette-png", "--contact-sheet", "--check", "--check-form",
                               "--strict", "--edit-menu", "--out", "--window-png", "--design", "--pictures"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option << "\n" << help.out;
    EXPECT_NE(help.out.find("-h,--help "), std::string::npos) << help.out;
}

std::unique_ptr<Graphics::TBitmap> LoadBmp(const std::string& file) {
    auto b = std::make_unique<Graphics::TBitmap>();
    b->LoadFromFile(file);
    return b;
}

// The cell at (column, row) of the sheet holds exactly this bitmap.
void ExpectCell(const Graphics::TBitmap& sheet, int column, int row, const std::string& icon) {
    // Names the icon in each failure below, since the pixel position alone would not tell which
    // cell differs.
    SCOPED_TRACE(icon);
    const auto icon_ = LoadBmp(std::string(VOSTEL_SOURCE_DIR) + "/samples/icons/" + icon);
    const Graphics::TBitmap& b = *icon_;
    // A cell is 24 pixels plus a gap of 4, after a margin of 4: column 2 starts at 60, row 1 at
    // 32.
    const int left = 4 + column * 28, top = 4 + row * 28;
    // ASSERT_EQ returns from this helper at the first differing pixel, which avoids a failure for
    // each one; the calling test goes on to its next cell.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            ASSERT_EQ(sheet.Pixel(left + x, top + y), b.Pixel(x, y)) << "at " << x << "," << y;
}

TEST(DemoHost, ContactSheetIsABitmapWithOneRowPerPage) {
    const testrun::TTempFolder folder("vostel-host-sheet");
    const std::string file = folder.Path("sheet.bmp");
    const HostRun r = RunHost({"--contact-sheet", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto sheetBitmap = LoadBmp(file);
    const Graphics::TBitmap& sheet = *sheetBitmap;
    // Five pages; the Standard page is the longest with five classes; 24-pixel cells, 4 apart.
    EXPECT_EQ(sheet.Width(), 4 + 5 * (24 + 4));
    EXPECT_EQ(sheet.Height(), 4 + 5 * (24 + 4));
    ExpectCell(sheet, 0, 0, "tlabel.bmp");
    ExpectCell(sheet, 2, 0, "tedit.bmp");  // TMaskEdit shows TEdit's bitmap
    ExpectCell(sheet, 0, 1, "ttimer.bmp");
    // The second class of the fifth page: rows and columns count from 0, in the order of the
    // palette.
    ExpectCell(sheet, 1, 4, "tpagecontrol.bmp");
}

TEST(DemoHost, ContactSheetThatCannotBeWrittenFailsTheRun) {
    const HostRun r = RunHost({"--contact-sheet", "/nonexistent-dir/sheet.bmp", Extras});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("TGauge"), std::string::npos) << "the palette is printed all the same";
    EXPECT_NE(r.err.find("/nonexistent-dir/sheet.bmp"), std::string::npos) << r.err;
}

}  // namespace

namespace {

const std::string DemoForm = std::string(VOSTEL_SOURCE_DIR) + "/tools/vostel-host/demo/MenuForm.dfm";
std::string TestPackage(const std::string& name) { return BinDir + "/lib" + name + ".so"; }

// The files the tests below write, in a folder of their own that goes when the tests are over.
std::string WriteTemp(const std::string& name, const std::string& data) {
    // Static, so the calls share one folder, made at the first call and destroyed when the program
    // ends. The name must differ between tests that should not overwrite each other's file.
    static const testrun::TTempFolder folder("vostel-host");
    return folder.Write(name, data);
}

// Reads bytes unchanged, so line ends count in comparisons. A file that cannot be opened gives an
// empty string, just like an empty file.
std::string ReadAll(const std::string& file) {
    std::string data;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data.append(buf, n);
        std::fclose(f);
    }
    return data;
}

// Why a registration failed is said on standard error and kept in the document; --strict makes
// it fail the run.
TEST(DemoHost, FailedRegistrationsAreExplainedAndStrictFailsTheRun) {
    const HostRun plain = RunHost({Extras});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_NE(plain.err.find("vostel-host: Registration failed: unit GaugeCompat of libSampleExtras.so: EFilerError: "
                             "A class named TGauge already exists\n"),
              std::string::npos)
        << plain.err;
    EXPECT_NE(plain.out.find("Registration failed: unit GaugeCompat"), std::string::npos) << plain.out;
    // The same package as in the plain run above, so the changed exit code comes from --strict
    // alone.
    EXPECT_EQ(RunHost({"--strict", Extras}).exitCode, 1);
    EXPECT_EQ(RunHost({"--strict", BinDir + "/libSampleControls.so"}).exitCode, 0);

    // A form read at registration names the resource, line and column.
    const json doc = RunJson({TestPackage("testpkg_lint")}, 0);
    ASSERT_EQ(doc["errors"].size(), 1u);
    EXPECT_EQ(doc["errors"][0]["unit"], "Oops");
    EXPECT_EQ(doc["errors"][0]["class"], "EReadError");
    // The place is an object of its own, compared whole: a missing or extra field fails as well as
    // a wrong line.
    EXPECT_EQ(doc["errors"][0]["place"], json::parse(R"({"form": "TOOPSFORM", "line": 3, "column": 3})"));
}

// The package check: faults fail the run, warnings do not; text and JSON.
TEST(DemoHost, CheckReportsFaultsWarningsAndEditors) {
    const HostRun lint = RunHost({"--check", TestPackage("testpkg_lint")});
    EXPECT_EQ(lint.exitCode, 1);
    const std::string pkg = TestPackage("testpkg_lint") + ": ";
    // Each text is searched with its line end, so a finding must stop exactly there, but the order
    // of findings is free. Two faults and two warnings are spelled out, while the last line counts
    // three of each.
    for (const std::string& line :
         {pkg + "fault: page \"РџСЂРёР±РѕСЂС‹\" is UTF-8 text where Windows-1251 belongs (\"Приборы\"): write the literal with _ansi",
          pkg + "fault: class TLintKnob is registered 2 times (pages Lint, Lint)",
          pkg + "warning: class TLintBigKnob has no bitmap of its own (TLINTBIGKNOB); it shows that of TLintKnob",
          pkg + "warning: bitmap TLINTGHOST is named after no registered class",
          pkg + "component editor TLintDialEditor for TLintDial, verbs: \"Calibrate...\", \"Reset\"",
          pkg + "property editor TDialModeProperty for type TDialMode, class TLintDial, property Mode",
          std::string("Check: 3 faults, 3 warnings")})
        EXPECT_NE(lint.out.find(line + "\n"), std::string::npos) << line << "\n" << lint.out;

    // A finding alone does not fail the check: the borrowed bitmap of TMaskEdit is reported, yet
    // faults stays 0 and so does the exit code.
    const json controls = RunJson({"--check", BinDir + "/libSampleControls.so"}, 0);
    EXPECT_EQ(controls["faults"], 0);
    ASSERT_EQ(controls["findings"].size(), 1u);
    EXPECT_EQ(controls["findings"][0]["kind"], "no-own-bitmap");
    EXPECT_EQ(controls["findings"][0]["class"], "TMaskEdit");
    EXPECT_EQ(controls["findings"][0]["shows"], "TEdit");
    // A package that did not load is a fault too.
    const json missing = RunJson({"--check", BinDir + "/libNoSuchPackage.so"}, 1);
    EXPECT_EQ(missing["faults"], 1);
    EXPECT_EQ(missing["findings"][0]["kind"], "load-failed");
}

// --edit-menu loads the packages named first, so that a form with their components opens;
// reader errors give file, line and column; a binary form or a folder is named as such.
TEST(DemoHost, EditMenuLoadsPackagesAndNamesWhatItCannotRead) {
    // The MaskEdit1 line is the fourth and its object keyword starts in column 3, which gives the
    // 4:3 expected below.
    const std::string withMaskEdit = WriteTemp("maskedit.dfm",
                                             "object F: TForm\n  object MainMenu1: TMainMenu\n  end\n"
                                             "  object MaskEdit1: TMaskEdit\n  end\nend\n");
    const HostRun without = RunHost({"--edit-menu", withMaskEdit, "MainMenu1"});
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_NE(without.err.find("vostel-host: " + withMaskEdit + ":4:3: Class TMaskEdit not found\n"), std::string::npos)
        << without.err;
    // Packages follow the form and the menu name. Without --out the form is printed, so its text
    // is looked for in standard output.
    const HostRun with = RunHost({"--edit-menu", withMaskEdit, "MainMenu1", BinDir + "/libSampleControls.so"});
    EXPECT_EQ(with.exitCode, 0) << with.err;
    EXPECT_NE(with.out.find("object MaskEdit1: TMaskEdit"), std::string::npos) << with.out;

    const std::string misspelt = WriteTemp("misspelt.dfm", "object F: TForm\n  Captoin = 'x'\n  object MainMenu1: TMainMenu\n  end\nend\n");
    const HostRun r = RunHost({"--edit-menu", misspelt, "MainMenu1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("vostel-host: " + misspelt + ":2:3: Error reading F.Captoin: Property Captoin does not exist\n"),
              std::string::npos)
        << r.err;

    // The length is given because the third byte is zero; without it the string would end before
    // that byte.
    const std::string binary = WriteTemp("binary.dfm", std::string("\xFF\x0A\x00", 3) + "F\0\x30\x10\x04\0\0\0TPF0");
    const HostRun b = RunHost({"--edit-menu", binary, "MainMenu1"});
    EXPECT_EQ(b.exitCode, 1);
    EXPECT_NE(b.err.find(binary + " is a binary form; --edit-menu reads the text form"), std::string::npos) << b.err;
    const HostRun folder = RunHost({"--edit-menu", testing::TempDir(), "MainMenu1"});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_NE(folder.err.find(" is a folder, not a form file"), std::string::npos) << folder.err;
}

// The edited form keeps what its file had: only the edit's new items differ from the bundled
// form (nothing the writer would add of its own: no Font, Color, Visible, OldCreateOrder).
TEST(DemoHost, EditMenuWritesBackOnlyWhatTheEditChanged) {
    const testrun::TTempFolder folder("vostel-host-edited");
    const std::string out = folder.Path("edited.dfm");
    const HostRun r = RunHost({"--edit-menu", DemoForm, "MainMenu1", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string input = ReadAll(DemoForm);
    const std::string edited = ReadAll(out);
    std::remove(out.c_str());
    const std::string added =
        "    object MenuItem1: TMenuItem\n      Caption = '&Tools'\n      object MenuItem2: TMenuItem\n"
        "        Caption = '&Options...'\n      end\n      object MenuItem3: TMenuItem\n        Caption = '-'\n"
        "      end\n    end\n    object MenuItem4: TMenuItem\n      Caption = '&About'\n    end\n";
    // The new items close the menu bar: before the menu's own end, the form's last lines.
    const std::string tail = "  end\nend\n";
    // The form must end with these lines, or cutting off the tail below would remove something
    // else. For an input that could not be read, substr throws and the test fails.
    ASSERT_EQ(input.substr(input.size() - tail.size()), tail);
    // The whole file is compared, so a changed order, indent or line end anywhere in the form
    // fails too, not just an added property.
    EXPECT_EQ(edited, input.substr(0, input.size() - tail.size()) + added + tail);
}

// The build's step for a package's forms: read against the classes once the package is loaded.
TEST(DemoHost, CheckFormReadsFormsWithThePackagesLoaded) {
    const std::string form = WriteTemp("dial.dfm", "object F: TForm\n  object G1: TGauge\n    Percent = 5\n  end\nend\n");
    const HostRun without = RunHost({"--check-form", form});
    EXPECT_EQ(without.exitCode, 1);
    // Equality, not a search: this line is all that may be on standard error, without the
    // vostel-host prefix that --edit-menu puts first. Column 14 is where the class name starts,
    // not the object keyword.
    EXPECT_EQ(without.err, form + ":2:14: Class TGauge not found\n");
    const HostRun with = RunHost({"--check-form", form, Extras});
    EXPECT_EQ(with.exitCode, 1);
    // With the package loaded the class is found and reading gets one line further, to the
    // property in column 5. The text is searched, as this package's failed registration is also
    // written to standard error in a plain run.
    EXPECT_NE(with.err.find(form + ":3:5: Error reading G1.Percent: Property Percent does not exist\n"), std::string::npos)
        << with.err;
    EXPECT_EQ(with.out, "");
}

}  // namespace
