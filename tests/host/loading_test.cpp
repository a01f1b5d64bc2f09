// Loading design packages with AddPackage: registration procedures, failures, the package list,
// palette notifications and palette bitmaps.
#include <stdexcept>

#include "HostFixture.h"
#include "Modules.h"

namespace host_test {
namespace {

using Strings = std::vector<std::string>;

AnsiString Ansi(const char* utf8) { return Sysutils::Utf8ToAnsi(utf8); }

TEST_F(HostTest, RunsTheRegistrationProceduresInPackageOrder) {
    std::string file = PackagePath("testpkg_regorder");
    Registry().AddPackage(file);
    // MYUNIT, NoReg (no procedure, passed by silently), Tools, X.
    EXPECT_EQ(RecordedClasses(), (Strings{"TOrderMYUNIT", "TOrderTools", "TOrderX"}));
    EXPECT_TRUE(Boxes.empty());
    ASSERT_EQ(Registry().Packages().Count(), 1);
    EXPECT_EQ(Registry().Packages().Get(0), file);
    HMODULE h = Libreg::TPackageMng::PackageHandle(Registry().Packages(), 0);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(Libreg::CurrentPackage, h);
    for (int i = 0; i < Registry().GetCount(); ++i) EXPECT_EQ(Registry().Get(i)->Package, h);
    EXPECT_EQ(Palette->Changes, 1);
    EXPECT_EQ(Classes::GetClass("TOrderTools"), Record("TOrderTools")->CompClass);
}

TEST_F(HostTest, AFailedRegistrationIsReportedAndLoadingGoesOn) {
    struct Case {
        const char* package;
        const char* unit;
        Strings recorded;
    } cases[] = {
        // Broken raises an Exception after registering its class.
        {"testpkg_regfail", "Broken", {"TFailFirst", "TFailBroken", "TFailThird"}},
        // Foreign throws an int.
        {"testpkg_regforeign", "Foreign", {"TForeignLast"}},
    };
    int packages = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        Boxes.clear();
        int before = Registry().GetCount();
        EXPECT_NO_THROW(Registry().AddPackage(PackagePath(c.package)));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].owner, 0u);
        EXPECT_EQ(Boxes[0].text, Ansi("Ошибка при регистрации модуля ") + c.unit);
        EXPECT_EQ(Boxes[0].caption, Ansi("Ошибка"));
        EXPECT_EQ(Boxes[0].type, 16u);
        EXPECT_EQ(static_cast<unsigned char>(Boxes[0].caption[0]), 0xCEu) << "Windows-1251 bytes";
        Strings recorded = RecordedClasses();
        EXPECT_EQ(Strings(recorded.begin() + before, recorded.end()), c.recorded);
        EXPECT_EQ(Registry().Packages().Count(), ++packages);
        EXPECT_EQ(Palette->Changes, packages);
    }
}

// The message box says which unit failed; the diagnostics say why: the package, the unit, the
// exception's class and message, and for a form resource read at registration the resource's
// line and column. Start-up failures name their unit, load errors the loader's reason, an
// undefined symbol in C++ terms. Each reaches the handler as it happens and stays in the list.
TEST_F(HostTest, DiagnosticsSayWhyARegistrationStartUpOrLoadFailed) {
    System::ClearPackageDiagnostics();
    std::vector<System::TPackageDiagnostic> heard;
    System::SetPackageDiagnosticHandler([&](const System::TPackageDiagnostic& d) { heard.push_back(d); });
    struct Restore {
        ~Restore() { System::SetPackageDiagnosticHandler(nullptr); }
    } restore;
    using Kind = System::TPackageDiagnosticKind;
    struct Case {
        const char* package;
        bool loads;
        Kind kind;
        const char* unit;
        const char* cls;
        const char* message;  // the start of the message
    } cases[] = {
        {"testpkg_regfail", true, Kind::pdRegistration, "Broken", "Exception", "registration refused"},
        {"testpkg_regforeign", true, Kind::pdRegistration, "Foreign", "int", "An exception that is not a std::exception"},
        {"testpkg_lint", true, Kind::pdRegistration, "Oops", "EReadError",
         "Error reading OopsForm.Valu: Property Valu does not exist on line 3, column 3"},
        {"testpkg_startfail", false, Kind::pdStartup, "Greedy", "Exception", "greedy start-up refused"},
        {"testpkg_undefsym", false, Kind::pdLoad, "", "EPackageError", ""},
        {"testpkg_missing", false, Kind::pdLoad, "", "EPackageError", "File not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        const std::string file = PackagePath(c.package);
        const std::size_t before = System::PackageDiagnostics().size();
        std::string raised;
        try {
            Registry().AddPackage(file);
        } catch (const Sysutils::EPackageError& e) {
            raised = e.Message();
        }
        EXPECT_EQ(raised.empty(), c.loads) << raised;
        ASSERT_EQ(System::PackageDiagnostics().size(), before + 1);
        const System::TPackageDiagnostic& d = System::PackageDiagnostics().back();
        EXPECT_EQ(d.Kind, c.kind);
        EXPECT_EQ(d.Package, file);
        EXPECT_EQ(d.Unit, c.unit);
        EXPECT_EQ(d.ExceptionClass, c.cls);
        EXPECT_EQ(d.Message.rfind(c.message, 0), 0u) << d.Message;
        if (c.kind == Kind::pdStartup) {
            EXPECT_NE(raised.find("The start-up of unit Greedy failed: greedy start-up refused"), std::string::npos) << raised;
        }
    }
    EXPECT_EQ(heard.size(), System::PackageDiagnostics().size());

    // The form error names the resource and the place in its text.
    const System::TPackageDiagnostic& form = System::PackageDiagnostics()[2];
    ASSERT_TRUE(form.HasPlace);
    EXPECT_EQ(form.Place.Source, "TOOPSFORM");
    EXPECT_EQ(form.Place.Line, 3);
    EXPECT_EQ(form.Place.Column, 3);
    // The symbol the package lacks, as the source spells it.
    const AnsiString& undefined = System::PackageDiagnostics()[4].Message;
    EXPECT_NE(undefined.find("undefined symbol: Undef::MissingHelper("), std::string::npos) << undefined;
    EXPECT_NE(undefined.find("(_ZN5Undef13MissingHelper"), std::string::npos) << undefined;
    // The box of each failed registration is still the one the user always saw.
    ASSERT_EQ(Boxes.size(), 3u);
    EXPECT_EQ(Boxes[2].text, Ansi("Ошибка при регистрации модуля ") + "Oops");
}

TEST_F(HostTest, AMissingPackageChangesNothing) {
    Registry().AddPackage(PackagePath("testpkg_regorder"));
    HMODULE current = Libreg::CurrentPackage;
    std::string missing = PackagePath("testpkg_missing");
    try {
        Registry().AddPackage(missing);
        ADD_FAILURE() << "no exception";
    } catch (const Sysutils::EPackageError& e) {
        EXPECT_NE(e.Message().find(missing), std::string::npos);
    }
    EXPECT_EQ(Libreg::CurrentPackage, current);
    EXPECT_EQ(Registry().Packages().Count(), 1);
    EXPECT_EQ(Palette->Changes, 1);
    EXPECT_EQ(Registry().GetCount(), 3);
}

// What the host shows of its registry, read out as names.
Strings HostState() {
    const Libreg::TPackageMng& r = *Libreg::PackageMng;
    Strings state;
    for (int i = 0; i < r.GetCount(); ++i) state.push_back("class " + r.Get(i)->CompClass->ClassName() + " " + r.Get(i)->Page);
    for (int i = 0; i < r.GetPages()->Count(); ++i) state.push_back("page " + r.GetPages()->Get(i));
    for (void* p : r.NoIconClasses()) state.push_back("noicon " + static_cast<TClass>(p)->ClassName());
    for (void* p : r.FieldClasses()) state.push_back("field " + static_cast<TClass>(p)->ClassName());
    for (void* p : r.CustomModules())
        state.push_back("module " + static_cast<Libreg::TCustomModuleInfo*>(p)->CustomModuleClass->ClassName());
    for (int i = 0; i < r.Packages().Count(); ++i) state.push_back("package " + r.Packages().Get(i));
    return state;
}

TEST_F(HostTest, AFailedStartUpTakesEverythingThePackageRegisteredWithIt) {
    Registry().AddPackage(PackagePath("testpkg_regorder"));
    Classes::RegisterNoIcon({Classes::TComponent::StaticClass()});  // the host's own, which stays
    Strings before = HostState();
    HMODULE current = Libreg::CurrentPackage;
    std::string file = PackagePath("testpkg_startfail");
    try {
        Registry().AddPackage(file);
        ADD_FAILURE() << "no exception";
    } catch (const Sysutils::EPackageError& e) {
        EXPECT_NE(e.Message().find("greedy start-up refused"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(HostState(), before);
    EXPECT_EQ(Classes::GetClass("TGreedyStreamed"), nullptr);
    EXPECT_EQ(Classes::GetClass("TGreedyWidget"), nullptr);
    EXPECT_EQ(Libreg::CurrentPackage, current);
    EXPECT_EQ(Palette->Changes, 1);
    // The registry still answers through what is left.
    Classes::TComponent c(nullptr);
    EXPECT_EQ(Registry().GetCustomModule(&c), nullptr);
    EXPECT_EQ(Registry().FindClass(Registry().Get(0)->CompClass), Registry().Get(0));
    EXPECT_TRUE(Registry().IsNoIcon(Registry().Get(0)->CompClass));
}

TEST_F(HostTest, LoadingAPackageAgainRegistersEverythingAgain) {
    std::string file = PackagePath("testpkg_regorder");
    Registry().AddPackage(file);
    Registry().AddPackage(file);
    EXPECT_EQ(Registry().GetCount(), 6);
    ASSERT_EQ(Registry().Packages().Count(), 2);
    EXPECT_EQ(Libreg::TPackageMng::PackageHandle(Registry().Packages(), 0),
              Libreg::TPackageMng::PackageHandle(Registry().Packages(), 1));
    EXPECT_EQ(Registry().FindClass(Registry().Get(3)->CompClass), Registry().Get(0));
    EXPECT_EQ(Palette->Changes, 2);
}

TEST_F(HostTest, StartUpRegistrationsCarryThePreviousPackageAndLaterOnesTheLast) {
    Registry().AddPackage(PackagePath("testpkg_regorder"));
    HMODULE previous = Libreg::CurrentPackage;
    Registry().AddPackage(PackagePath("testpkg_startup"));
    HMODULE last = Libreg::CurrentPackage;
    ASSERT_NE(previous, last);
    ASSERT_NE(Record("TBootEarly"), nullptr);
    EXPECT_EQ(Record("TBootEarly")->Package, previous);  // registered inside LoadPackage
    EXPECT_EQ(Record("TBootLate")->Package, last);       // by the registration procedure
    // A registration by the host itself after AddPackage returned.
    Classes::RegisterComponents("Host", {Classes::TComponent::StaticClass()});
    EXPECT_EQ(Registry().Get(Registry().GetCount() - 1)->Package, last);
}

TEST_F(HostTest, AFailureWhileReadingThePackageInformationStillRecordsThePackage) {
    // The host's message box raises: that exception leaves the package information walk.
    OnBox = [] { throw std::runtime_error("box failed"); };
    std::string file = PackagePath("testpkg_regfail");
    EXPECT_THROW(Registry().AddPackage(file), std::runtime_error);
    EXPECT_EQ(RecordedClasses(), (Strings{"TFailFirst", "TFailBroken"}));
    ASSERT_EQ(Registry().Packages().Count(), 1);
    EXPECT_EQ(Registry().Packages().Get(0), file);
    EXPECT_EQ(Palette->Changes, 1);
}

TEST_F(HostTest, PaletteBitmapsByClassNameByAncestorOrNone) {
    Registry().AddPackage(PackagePath("testpkg_bitmaps"));
    HMODULE h = Libreg::CurrentPackage;
    Graphics::TBitmap own, second;
    own.LoadFromResourceName(h, "TBMPOWN");
    second.LoadFromResourceName(h, "TBMPSECOND");
    ASSERT_FALSE(own.Empty());
    ASSERT_FALSE(own.SameImage(second));
    struct {
        const char* cls;
        const Graphics::TBitmap* expected;  // nullptr: empty
    } cases[] = {
        {"TBmpOwn", &own},       {"TBmpSecond", &second}, {"TBmpSameCall", &own}, {"TBmpBroken", &own},
        {"TBmpNone", nullptr},   {"TBmpLater", &own},     {"TBmpDeep", &own},
    };
    for (const auto& c : cases) {
        Libreg::TComponentClassInfo* info = Record(c.cls);
        ASSERT_NE(info, nullptr) << c.cls;
        if (c.expected)
            EXPECT_TRUE(info->Bitmap->SameImage(*c.expected)) << c.cls;
        else
            EXPECT_TRUE(info->Bitmap->Empty()) << c.cls;
    }
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(HostTest, PaletteBitmapsOfARealResourceFileAreFoundByClassName) {
    // The package embeds tests/data/res/vtv-virtualtrees.dcr, written by another resource compiler.
    Registry().AddPackage(PackagePath("testpkg_corpusdcr"));
    Libreg::TComponentClassInfo* strings = Record("TVirtualStringTree");
    Libreg::TComponentClassInfo* draw = Record("TVirtualDrawTree");
    ASSERT_NE(strings, nullptr);
    ASSERT_NE(draw, nullptr);
    for (auto* info : {strings, draw}) {
        EXPECT_EQ(info->Bitmap->Width(), 24);
        EXPECT_EQ(info->Bitmap->Height(), 24);
    }
    EXPECT_FALSE(strings->Bitmap->SameImage(*draw->Bitmap));
}

// The palette bitmaps of one package are one read: under a limit of one 24 x 24 image, the
// second class finds its bitmap refused and goes without.
TEST_F(HostTest, APackagesPaletteBitmapsShareOneReadPixelLimit) {
    struct Limit {
        Limit() { Classes::SetReadPixelLimit(24 * 24); }
        ~Limit() { Classes::SetReadPixelLimit(Classes::DefaultReadPixelLimit); }
    };
    {
        const Limit limit;
        Registry().AddPackage(PackagePath("testpkg_corpusdcr"));
    }
    Libreg::TComponentClassInfo* strings = Record("TVirtualStringTree");
    Libreg::TComponentClassInfo* draw = Record("TVirtualDrawTree");
    ASSERT_NE(strings, nullptr);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(strings->Bitmap->Width(), 24);
    EXPECT_TRUE(draw->Bitmap->Empty());
}

}  // namespace
}  // namespace host_test
