// The package loader: loading and its failures, package information, exports, required
// packages and module resources, through the real packages of tests/packages.
#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Classes.h"
#include "Modules.h"
#include "Resources.h"
#include "SysUtils.h"
#include "Windows.h"
#include "packages/TestPackages.h"
#include "support/temp_folder.h"

namespace {

using test_packages::Path;

// RTLD_NOLOAD maps nothing: dlopen then gives a handle only if the library is already in the
// process, and null for a missing file or a folder as well. A handle obtained this way still adds
// a reference, so it is closed again at once; without that the question itself would keep the
// library open.
bool LibraryIsOpen(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

TEST(LoadPackage, FailuresNameTheFileAndTheReasonAndLeaveNothingOpen) {
    const testrun::TTempFolder folder("load-package");
    std::string text = folder.Path("not-a-library.so");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything tries to load it. Its 201 bytes are longer than the 64-byte ELF header,
    // so the content is wrong, not the length.
    std::ofstream(text) << std::string(200, 'x') << "\n";
    struct Case {
        std::string file;
        std::string reason;  // a part of the message after the file name
    } cases[] = {
        {Path("testpkg_missing"), "File not found"},
        {text, "invalid ELF header"},
        {Path("testpkg_notpackage"), "carries no module record"},
        {Path("testpkg_badstartup"), "start-up refused"},
        {testing::TempDir(), "A folder, not a package file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            Sysutils::LoadPackage(c.file);
            ADD_FAILURE() << "no exception";
        } catch (const Sysutils::EPackageError& e) {
            // A search backwards from position 0 can match only at the very start, so the result 0
            // means that the message begins with this text.
            EXPECT_EQ(e.Message().rfind("Can't load package " + c.file + ".\n", 0), 0u) << e.Message();
            EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
        }
        EXPECT_FALSE(LibraryIsOpen(c.file));
    }
}

// The exception of a failed start-up may be of a class the package defines: everything the load
// error says of it is taken before the library is closed, and the exception is gone by then.
TEST(LoadPackage, AStartUpFailureOfThePackagesOwnExceptionClassIsToldAfterTheLibraryIsClosed) {
    const std::string file = Path("testpkg_ownerror");
    // The diagnostics are kept outside this test, so they are emptied first; the count of one
    // below then speaks of this load alone.
    System::ClearPackageDiagnostics();
    try {
        Sysutils::LoadPackage(file);
        ADD_FAILURE() << "no exception";
    } catch (const Sysutils::EPackageError& e) {
        EXPECT_NE(e.Message().find("The start-up of unit Own failed: the package's own error"), std::string::npos)
            << e.Message();
    }
    EXPECT_FALSE(LibraryIsOpen(file));
    // Asserted rather than expected, because the next lines index the first entry.
    ASSERT_EQ(System::PackageDiagnostics().size(), 1u);
    EXPECT_EQ(System::PackageDiagnostics()[0].ExceptionClass, "EOwnError");
    EXPECT_EQ(System::PackageDiagnostics()[0].Unit, "Own");
}

// Reads in binary so that every byte arrives unchanged. A file that can't be opened gives an empty
// string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& data) {
    // Opening for output empties an existing file first, so a shorter text leaves no tail of a
    // longer one. The stream is closed when the statement ends, and the bytes are on hand for the
    // load that follows.
    std::ofstream(path, std::ios::binary) << data;
}

// Loads the file as a package: "" when it loaded (and is unloaded again), else the reason.
std::string TryLoad(const std::string& file) {
    try {
        // Unloaded straight away, because callers rewrite the same path for the next case. A
        // library still open there would be answered from memory instead of being read anew.
        Sysutils::UnloadPackage(Sysutils::LoadPackage(file));
        return "";
    } catch (const Sysutils::EPackageError& e) {
        const std::string prefix = "Can't load package " + file + ".\n";
        EXPECT_EQ(e.Message().rfind(prefix, 0), 0u) << e.Message();
        // substr throws when the start lies beyond the end, so the start is held to the message's
        // length. A message without the prefix has already failed the expectation above.
        // Exceptions of other classes pass through and fail the calling test.
        return e.Message().substr(std::min(prefix.size(), e.Message().size()));
    }
}

TEST(LoadPackage, AFileCutShortAtAnyLengthIsRefusedOrLoadsWhole) {
    const std::string whole = ReadFile(Path("testpkg_base"));
    // Guards the copy of the header below, and also the stride of the spread cuts: with more than
    // 64 bytes, size / 40 is at least 1, so that loop moves forward.
    ASSERT_GT(whole.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr h;
    // Copied out instead of cast, since the string's bytes carry no promise of alignment for the
    // structure.
    std::memcpy(&h, whole.data(), sizeof h);
    // Cut at the headers, at both sides of every loadable segment's end, and spread over the file.
    std::vector<std::size_t> cuts{0, 1, 4, 16, 63, 64, h.e_phoff + 1, h.e_phoff + h.e_phnum * sizeof(Elf64_Phdr) - 1};
    std::uint64_t loadEnd = 0;
    for (int i = 0; i < h.e_phnum; ++i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, whole.data() + h.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_type != PT_LOAD) continue;
        const std::uint64_t end = ph.p_offset + ph.p_filesz;
        // Ends up as the largest file offset needed by a loadable segment. A file shorter than
        // this lacks bytes that would have to be mapped.
        loadEnd = std::max(loadEnd, end);
        // The last value is one byte into the page that holds the segment's last byte: for an end
        // of 5000, 4999 / 4096 * 4096 + 1 = 4097. An end of 0 makes end - 1 wrap to a huge number,
        // which the size check drops.
        for (std::uint64_t c : {end - 1, end, end + 1, (end - 1) / 4096 * 4096 + 1})
            if (c <= whole.size()) cuts.push_back(c);
    }
    // Gives about forty more cuts: a file of 20000 bytes has a stride of 500 and is cut at 97, 597
    // and so on up to 19597.
    for (std::size_t c = 97; c < whole.size(); c += whole.size() / 40) cuts.push_back(c);
    cuts.push_back(whole.size());
    const testrun::TTempFolder folder("cut-package");
    const std::string file = folder.Path("cut-package.so");
    for (std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
        WriteFile(file, whole.substr(0, cut));
        const std::string reason = TryLoad(file);
        // Cuts from loadEnd up to the full size may go either way, since only bytes outside the
        // loadable segments are gone. For those the loop asks just that nothing stays open.
        if (cut < loadEnd) {
            EXPECT_NE(reason, "");
        }
        // From this length on the program header table is complete, so the refusal has to come
        // from comparing segments with the file size. With a table at 64 and 10 entries of 56
        // bytes that starts at 624; a cut at 623 still lacks the table's last byte.
        if (cut >= h.e_phoff + h.e_phnum * sizeof(Elf64_Phdr) && cut < loadEnd) {
            EXPECT_NE(reason.find("runs past the end of the file"), std::string::npos) << reason;
        }
        if (cut == whole.size()) {
            EXPECT_EQ(reason, "");
        }
        EXPECT_FALSE(LibraryIsOpen(file));
    }
}

TEST(LoadPackage, DamagedOrForeignHeadersAreRefusedBeforeLoading) {
    const std::string whole = ReadFile(Path("testpkg_base"));
    Elf64_Ehdr h;
    std::memcpy(&h, whole.data(), sizeof h);
    std::size_t firstLoad = 0;
    // Walking from the last entry to the first leaves the lowest-numbered loadable one in
    // firstLoad. It holds the file offset of that header entry, not of the segment. Offset 0
    // belongs to the ELF header, so 0 can mean none found.
    for (int i = h.e_phnum - 1; i >= 0; --i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, whole.data() + h.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_type == PT_LOAD) firstLoad = h.e_phoff + i * sizeof ph;
    }
    ASSERT_NE(firstLoad, 0u);
    // Overwrites as many bytes as the value's type has, in a fresh copy of the file. The type must
    // therefore match the field's width, which is why the rows below spell out their integer
    // types; a plain int would also overwrite the neighbours of a one-byte field.
    auto patched = [&](std::size_t at, auto value) {
        std::string bytes = whole;
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    // Takes whichever of the two differs from the package's own machine, so the header is foreign
    // on both platforms.
    const std::uint16_t otherMachine = h.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    // The wrapping rows make offset plus length overflow 64 bits to a small number that would seem
    // to fit. An offset of 2^64 - 9 plus one 56-byte entry gives 47, and 2^64 - 4096 plus a
    // segment of 5000 bytes gives 904. The row with 2^62 is merely far too large and doesn't wrap.
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"another machine", patched(offsetof(Elf64_Ehdr, e_machine), otherMachine), "another machine (ELF machine"},
        {"32-bit", patched(EI_CLASS, std::uint8_t{ELFCLASS32}), "32-bit"},
        {"other byte order", patched(EI_DATA, std::uint8_t{ELFDATA2MSB}), "byte order"},
        {"program", patched(offsetof(Elf64_Ehdr, e_type), std::uint16_t{ET_EXEC}), "Not a shared library"},
        {"header table beyond the end", patched(offsetof(Elf64_Ehdr, e_phoff), std::uint64_t{1} << 62), "within the program headers"},
        {"header table offset wraps", patched(offsetof(Elf64_Ehdr, e_phoff), ~std::uint64_t{0} - 8), "within the program headers"},
        {"segment offset wraps", patched(firstLoad + offsetof(Elf64_Phdr, p_offset), ~std::uint64_t{0} - 4095), "runs past the end"},
        {"segment size wraps", patched(firstLoad + offsetof(Elf64_Phdr, p_filesz), ~std::uint64_t{0}), "runs past the end"},
    };
    const testrun::TTempFolder folder("damaged-package");
    const std::string file = folder.Path("damaged-package.so");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(file, c.bytes);
        // A load that succeeds returns an empty reason, in which the text isn't found, so it fails
        // here too. The second TryLoad runs only when the expectation fails.
        EXPECT_NE(TryLoad(file).find(c.reason), std::string::npos) << TryLoad(file);
        EXPECT_FALSE(LibraryIsOpen(file));
    }
}

TEST(LoadPackage, MessagesKeepAUtf8FileNameAsGiven) {
    const std::string missing = testing::TempDir() + "/папка с пробелами/нет такого.so";
    // TryLoad itself checks that the message repeats the name byte for byte, Cyrillic letters and
    // spaces included. Full equality here means that nothing follows the reason.
    EXPECT_EQ(TryLoad(missing), "File not found");
}

TEST(LoadPackage, FailedStartUpUndoesTheUnitsThatStartedAndTheirClasses) {
    EXPECT_THROW(Sysutils::LoadPackage(Path("testpkg_badstartup")), Sysutils::EPackageError);
    // Okay's shut-down ran; Fails registered its class before it raised, and it went with the module.
    EXPECT_EQ(Classes::GetClass("TOkayStart"), nullptr);
    EXPECT_EQ(Classes::GetClass("TFailsStart"), nullptr);
}

// The clean-up procedures are plain functions that get only a module handle, so their calls are
// logged in a variable at namespace level, which each use has to clear first.
std::vector<std::string> cleanups;
// The logged digit tells whether a handle was passed: "A 1" for a module, "A 0" for none.
void CleanupA(HMODULE m) { cleanups.push_back("A " + std::to_string(m != 0)); }
void CleanupB(HMODULE) {
    // Logged before the throw, so the call is on record although the procedure fails.
    cleanups.push_back("B");
    throw Sysutils::Exception("a clean-up that fails");
}

TEST(LoadPackage, AFailedStartUpRunsEveryCleanUpProcedureNewestFirst) {
    cleanups.clear();
    // A is added first and B second, so newest first means B, then A. B throws, which puts the
    // failure ahead of a procedure that still has to run.
    System::AddModuleCleanupProc(&CleanupA);
    System::AddModuleCleanupProc(&CleanupB);
    EXPECT_THROW(Sysutils::LoadPackage(Path("testpkg_badstartup")), Sysutils::EPackageError);
    EXPECT_EQ(cleanups, (std::vector<std::string>{"B", "A 1"})) << "B's exception stops neither A nor the load's own error";
    // The registrations outlive the test and would run in later ones, B with its exception, so
    // both are taken out. The second failed load then shows that removed procedures are no longer
    // called.
    System::RemoveModuleCleanupProc(&CleanupB);
    System::RemoveModuleCleanupProc(&CleanupA);
    cleanups.clear();
    EXPECT_THROW(Sysutils::LoadPackage(Path("testpkg_badstartup")), Sysutils::EPackageError);
    EXPECT_TRUE(cleanups.empty());
}

struct InfoName {
    std::string name;
    Sysutils::TNameType type;
    bool operator==(const InfoName&) const = default;
};

// The untyped parameter is the pointer handed to GetPackageInfo, which must be the address of a
// vector of InfoName; nothing checks the cast. The byte argument is ignored.
void CollectInfo(const AnsiString& name, Sysutils::TNameType type, std::uint8_t, void* param) {
    static_cast<std::vector<InfoName>*>(param)->push_back({name, type});
}

TEST(GetPackageInfo, ListsRequiredPackagesThenUnitsInUnitTableOrder) {
    HMODULE h = Sysutils::LoadPackage(Path("testpkg_regorder"));
    ASSERT_NE(h, 0u);
    std::vector<InfoName> names;
    std::int32_t flags = 0;
    Sysutils::GetPackageInfo(h, &names, flags, &CollectInfo);
    using enum Sysutils::TNameType;
    std::vector<InfoName> expected{
        {"ccl50", ntRequiresPackage}, {"MYUNIT", ntContainsUnit}, {"NoReg", ntContainsUnit},
        {"Tools", ntContainsUnit},    {"X", ntContainsUnit}};
    EXPECT_EQ(names, expected);
    // The module type is a field of several values and is compared under its mask, while
    // pfDesignOnly is tested as a flag.
    EXPECT_EQ(flags & System::pfModuleTypeMask, System::pfPackageModule);
    EXPECT_TRUE(flags & System::pfDesignOnly);
    Sysutils::UnloadPackage(h);
    EXPECT_FALSE(LibraryIsOpen(Path("testpkg_regorder")));
}

TEST(GetPackageInfo, UnknownModuleRaises) {
    std::int32_t flags = 0;
    // CollectInfo would write through the null parameter, so the error must come before a name is
    // reported.
    EXPECT_THROW(Sysutils::GetPackageInfo(12345, nullptr, flags, &CollectInfo), Sysutils::EPackageError);
    EXPECT_THROW(Sysutils::UnloadPackage(12345), Sysutils::EPackageError);
}

TEST(GetProcAddress, FindsRegistrationProceduresByTheirExactNames) {
    HMODULE h = Sysutils::LoadPackage(Path("testpkg_regorder"));
    struct {
        const char* name;
        bool found;
    } cases[] = {
        {"@Myunit@Register$qqrv", true}, {"@Tools@Register$qqrv", true}, {"@x@Register$qqrv", true},
        {"@Noreg@Register$qqrv", false},  // NoReg has no registration procedure
        {"@X@Register$qqrv", false},      {"@MYUNIT@Register$qqrv", false}, {"", false},
    };
    // The comparison is exact in case: "@x@Register$qqrv" is found while "@X@Register$qqrv" is
    // not, although the unit is listed as X.
    for (const auto& c : cases) EXPECT_EQ(Windows::GetProcAddress(h, c.name) != nullptr, c.found) << c.name;
    EXPECT_EQ(Windows::GetProcAddress(h + 1, "@Tools@Register$qqrv"), nullptr);
    Sysutils::UnloadPackage(h);
}

TEST(GetProcAddress, ExportedProcedureIsCallable) {
    HMODULE h = Sysutils::LoadPackage(Path("testpkg_custommod"));
    // The cast has to repeat the exported procedure's true signature, for the compiler can't check
    // it. The pointer is good only until the package is unloaded.
    auto counts = reinterpret_cast<void (*)(int&, int&)>(Windows::GetProcAddress(h, "CustModCounts"));
    ASSERT_NE(counts, nullptr);
    // Starting at -1 shows that the zeros below were written by the procedure.
    int made = -1, freed = -1;
    counts(made, freed);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(freed, 0);
    Sysutils::UnloadPackage(h);
}

TEST(LoadPackage, StartsRequiredPackagesFirstAndStopsThemAfterwards) {
    // ReqUnit's start-up raises unless testpkg_base's unit has started before it.
    HMODULE h = Sysutils::LoadPackage(Path("testpkg_requirer"));
    EXPECT_NE(Classes::GetClass("TBaseThing"), nullptr);
    // A repeated load gives the same handle and counts as one more load, so each needs its own
    // unload. The required package stays while the first load is open and goes with the last
    // unload.
    HMODULE again = Sysutils::LoadPackage(Path("testpkg_requirer"));
    EXPECT_EQ(again, h);
    Sysutils::UnloadPackage(again);
    EXPECT_NE(Classes::GetClass("TBaseThing"), nullptr) << "one load is still open";
    Sysutils::UnloadPackage(h);
    EXPECT_EQ(Classes::GetClass("TBaseThing"), nullptr);
    EXPECT_FALSE(LibraryIsOpen(Path("testpkg_requirer")));
    EXPECT_FALSE(LibraryIsOpen(Path("testpkg_base")));
}

TEST(LoadPackage, ModuleResourcesLiveAsLongAsTheModule) {
    HMODULE h = Sysutils::LoadPackage(Path("testpkg_bitmaps"));
    // Both embedded files are attached; names compare without regard to case.
    EXPECT_TRUE(Resources::FindResource(h, Resources::RT_BITMAP, "tbmpown"));
    EXPECT_TRUE(Resources::FindResource(h, Resources::RT_BITMAP, "TBMPBROKEN"));
    // Handle 0 stands for the program itself, as the FindHInstance test shows, and a search there
    // doesn't reach into the package.
    EXPECT_FALSE(Resources::FindResource(0, Resources::RT_BITMAP, "TBMPOWN"));
    Sysutils::UnloadPackage(h);
    // After the unload h serves only as a number to look up; the module behind it is gone.
    EXPECT_FALSE(Resources::FindResource(h, Resources::RT_BITMAP, "TBMPOWN"));
}

TEST(FindHInstance, GivesTheModuleOfAnAddress) {
    HMODULE h = Sysutils::LoadPackage(Path("testpkg_regorder"));
    auto proc = Windows::GetProcAddress(h, "@Tools@Register$qqrv");
    EXPECT_EQ(System::FindHInstance(reinterpret_cast<const void*>(proc)), h);
    // Static, so that its address lies in the program's own image and not on the stack, which
    // belongs to no module.
    static int inProgram = 0;
    EXPECT_EQ(System::FindHInstance(&inProgram), 0u);
    EXPECT_NE(System::FindClassHInstance(Classes::TComponent::StaticClass()), h);
    Sysutils::UnloadPackage(h);
}

TEST(RegisterProcName, NormalizesTheUnitName) {
    // The first letter becomes upper case and the rest lower, so "zLibIntf" gives "Zlibintf";
    // digits and underscores stay. A name of a single letter goes the other way, to lower case:
    // both "X" and "x" give "x".
    std::pair<const char*, const char*> cases[] = {
        {"MyUnit", "@Myunit@Register$qqrv"}, {"MYUNIT", "@Myunit@Register$qqrv"}, {"Tools", "@Tools@Register$qqrv"},
        {"X", "@x@Register$qqrv"},           {"x", "@x@Register$qqrv"},           {"zLibIntf", "@Zlibintf@Register$qqrv"},
        {"ab_1", "@Ab_1@Register$qqrv"},
    };
    for (auto [unit, name] : cases) EXPECT_EQ(System::RegisterProcName(unit), name) << unit;
    EXPECT_EQ(System::NormalizedUnitName("MYUNIT"), "Myunit");
}

}  // namespace
