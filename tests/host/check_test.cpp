// The package check: what it finds in a package that does most things wrong, and that a package
// with warnings only has no faults.
#include "HostFixture.h"
#include "Modules.h"
#include "PackageCheck.h"

namespace host_test {
namespace {

using Libreg::TCheckFindingKind;
using Libreg::TCheckSeverity;

TEST_F(HostTest, PackageCheckFindsFaultsAndWarningsAndListsEditors) {
    // Diagnostics are collected outside the registry, so this drops whatever was recorded earlier
    // and the report covers only the package added next.
    System::ClearPackageDiagnostics();
    const std::string file = PackagePath("testpkg_lint");
    Registry().AddPackage(file);
    const Libreg::TPackageCheckReport report = Libreg::CheckPackages(Registry(), System::PackageDiagnostics());
    EXPECT_TRUE(report.HasFaults());

    std::vector<std::string> found;
    for (const Libreg::TCheckFinding& f : report.Findings) {
        // Findings carry the path exactly as it was passed to AddPackage.
        EXPECT_EQ(f.Package, file);
        found.push_back(std::string(Libreg::SeverityName(f.Severity)) + " " + Libreg::FindingKindName(f.Kind) + ": " +
                        Libreg::DescribeFinding(f));
    }
    // Compares the whole list, so order and count matter as well: faults come before warnings, and
    // a class registered twice yields one finding. The garbled page name is what UTF-8 bytes look
    // like when read as Windows-1251: the first letter is stored as D0 9F, which shows as two
    // characters.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "fault registration-failed: the registration of unit Oops failed: EReadError: Error reading "
                         "OopsForm.Valu: Property Valu does not exist on line 3, column 3 (form TOOPSFORM, line 3, column 3)",
                         "fault garbled-page: page \"РџСЂРёР±РѕСЂС‹\" is UTF-8 text where Windows-1251 belongs "
                         "(\"Приборы\"): write the literal with _ansi",
                         "fault registered-twice: class TLintKnob is registered 2 times (pages Lint, Lint)",
                         "warning no-own-bitmap: class TLintDial has no bitmap of its own (TLINTDIAL); it shows none",
                         "warning no-own-bitmap: class TLintBigKnob has no bitmap of its own (TLINTBIGKNOB); it shows "
                         "that of TLintKnob",
                         "warning unused-bitmap: bitmap TLINTGHOST is named after no registered class",
                     }));

    // ASSERT, because both elements are indexed below. The property editor is expected first and
    // the component editor second.
    ASSERT_EQ(report.Editors.size(), 2u);
    const Libreg::TEditorCheckInfo& prop = report.Editors[0];
    EXPECT_FALSE(prop.ComponentEditor);
    EXPECT_EQ(prop.PropertyType, "TDialMode");
    EXPECT_EQ(prop.ComponentClass, "TLintDial");
    EXPECT_EQ(prop.PropertyName, "Mode");
    EXPECT_EQ(prop.EditorClass, "TDialModeProperty");
    const Libreg::TEditorCheckInfo& comp = report.Editors[1];
    EXPECT_TRUE(comp.ComponentEditor);
    EXPECT_EQ(comp.ComponentClass, "TLintDial");
    EXPECT_EQ(comp.EditorClass, "TLintDialEditor");
    EXPECT_EQ(comp.Verbs, (std::vector<AnsiString>{"Calibrate...", "Reset"}));
    // An empty VerbsError goes with a verb list that could be read; the verbs themselves are
    // compared in order above.
    EXPECT_EQ(comp.VerbsError, "");
}

TEST_F(HostTest, PackageCheckOfAPackageWithWarningsOnlyHasNoFaults) {
    System::ClearPackageDiagnostics();
    Registry().AddPackage(PackagePath("testpkg_regorder"));
    const Libreg::TPackageCheckReport report = Libreg::CheckPackages(Registry(), System::PackageDiagnostics());
    // Findings alone do not make faults: the report holds three here and HasFaults() must still be
    // false, since it goes by severity.
    EXPECT_FALSE(report.HasFaults());
    ASSERT_EQ(report.Findings.size(), 3u);  // none of its three classes has a bitmap
    for (const Libreg::TCheckFinding& f : report.Findings) EXPECT_EQ(f.Kind, TCheckFindingKind::cfNoOwnBitmap);
    EXPECT_TRUE(report.Editors.empty());
}

TEST(PackageCheck, Utf8PageNamesAreToldFromWindows1251Ones) {
    // The literal is UTF-8 as written in the source, two bytes per Cyrillic letter, 14 in all.
    EXPECT_TRUE(Libreg::LooksLikeUtf8("Приборы"));
    // The same word in Windows-1251 starts with CF F0. CF could begin a two-byte UTF-8 sequence,
    // but F0 cannot continue one, so the text is not UTF-8.
    EXPECT_FALSE(Libreg::LooksLikeUtf8(Sysutils::Utf8ToAnsi("Приборы")));
    EXPECT_FALSE(Libreg::LooksLikeUtf8(Sysutils::Utf8ToAnsi("Дополнительно")));
    // Plain ASCII is valid UTF-8 too, but its bytes are the same in Windows-1251, so there is
    // nothing to report. The empty string is answered the same way.
    EXPECT_FALSE(Libreg::LooksLikeUtf8("Samples"));
    EXPECT_FALSE(Libreg::LooksLikeUtf8(""));
}

}  // namespace
}  // namespace host_test
