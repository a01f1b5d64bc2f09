// vostel-host: a demo host application. It starts the Vostel package as a design-time host,
// loads design packages into it and prints the palette they registered.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "Check.h"
#include "Classes.h"
#include "Design.h"
#include "EditMenu.h"
#include "FileWrite.h"
#include "Graphics.h"
#include "LibReg.h"
#include "Libintf.h"
#include "Messages.h"
#include "Modules.h"
#include "Options.h"
#include "Paint.h"
#include "Palette.h"
#include "PalettePicture.h"
#include "SysUtils.h"
#include "Windows.h"

// Where an install puts the host package (relative to the program's folder) and the samples
// (relative to the host package's folder).
#ifndef VOSTEL_INSTALLED_LIB_DIR
#define VOSTEL_INSTALLED_LIB_DIR ""
#endif
#ifndef VOSTEL_INSTALLED_SAMPLE_DIR
#define VOSTEL_INSTALLED_SAMPLE_DIR ""
#endif

namespace {

using namespace vostel_host;

// --window: the build may lack the window system.
int RunWindowMode(const Options& opt) {
#ifdef VOSTEL_HAVE_WINDOWS
    return RunEditMenuWindow(opt.editMenuForm, opt.editMenuName, opt.editMenuOut, opt.save, opt.windowPng);
#else
    (void)opt;
    std::fprintf(stderr, "vostel-host: this build has no window system (SDL2 was not found)\n");
    return 1;
#endif
}

// --design: the workspace on screen.
int RunDesignMode(const Options& opt) {
#ifdef VOSTEL_HAVE_WINDOWS
    return RunDesign(opt.designForm, opt.designPictures);
#else
    (void)opt;
    std::fprintf(stderr, "vostel-host: this build has no window system (SDL2 was not found)\n");
    return 1;
#endif
}

std::string ExecutableDir() {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    std::string path(buf.data(), static_cast<std::size_t>(n));
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The folder of the host's own packages: the program's folder in the build tree, the library
// folder the install puts them in (relative to the program's folder) otherwise.
std::string PackageDir() {
    const std::string exe = ExecutableDir();
    const std::string installed = exe + "/" + VOSTEL_INSTALLED_LIB_DIR;
    const auto has = [](const std::string& folder) {
        return access((folder + "/" + VOSTEL_PACKAGE_FILE).c_str(), F_OK) == 0;
    };
    return *VOSTEL_INSTALLED_LIB_DIR && !has(exe) && has(installed) ? installed : exe;
}

// A sample package: beside the host package (the build tree) or in the install's sample folder.
std::string SampleFile(const std::string& dir, const std::string& file) {
    const std::string beside = dir + "/" + file;
    if (access(beside.c_str(), F_OK) == 0 || !*VOSTEL_INSTALLED_SAMPLE_DIR) return beside;
    const std::string installed = dir + "/" + VOSTEL_INSTALLED_SAMPLE_DIR + "/" + file;
    return access(installed.c_str(), F_OK) == 0 ? installed : beside;
}

std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> out;
    while (!list.empty()) {
        const auto semi = list.find(';');
        if (semi != 0) out.emplace_back(list.substr(0, semi));
        if (semi == std::string_view::npos) break;
        list.remove_prefix(semi + 1);
    }
    return out;
}

std::string ClassNameOf(TClass cls) { return Sysutils::AnsiToUtf8(cls ? cls->ClassName() : AnsiString()); }

// The package file a record's module handle belongs to, as AddPackage was given it.
std::string PackageName(HMODULE module) {
    if (module == 0) return {};
    const Classes::TStringList& packages = Libreg::PackageMng->Packages();
    for (int i = packages.Count() - 1; i >= 0; --i)
        if (Libreg::TPackageMng::PackageHandle(packages, i) == module) return packages.Get(i);
    char buf[32];
    std::snprintf(buf, sizeof buf, "module 0x%llx", static_cast<unsigned long long>(module));
    return buf;
}

void TakeSnapshot(Palette& palette) {
    const Libreg::TPackageMng& reg = *Libreg::PackageMng;
    palette.runtime = Libreg::Runtime;
    const Classes::TStringList* pages = reg.GetPages();
    for (int i = 0; i < pages->Count(); ++i) palette.pages.push_back(Sysutils::AnsiToUtf8(pages->Get(i)));
    for (int i = 0; i < reg.GetCount(); ++i) {
        const Libreg::TComponentClassInfo* info = reg.Get(i);
        palette.classes.push_back({ClassNameOf(info->CompClass), Sysutils::AnsiToUtf8(info->Page),
                                   pages->IndexOf(info->Page), PackageName(info->Package), info->Bitmap,
                                   reg.IsNoIcon(info->CompClass)});
    }
    for (void* cls : reg.NoIconClasses()) palette.noIconClasses.push_back(ClassNameOf(static_cast<TClass>(cls)));
    for (void* cls : reg.FieldClasses()) palette.fieldClasses.push_back(ClassNameOf(static_cast<TClass>(cls)));
    const Classes::TStringList& packages = reg.Packages();
    for (int i = 0; i < packages.Count(); ++i) palette.packages.push_back(packages.Get(i));
    for (const Libintf::TServiceGlobalState& g : Libintf::DescribeServiceGlobals())
        palette.services.push_back({g.Name, g.Assigned});
}

// A diagnostic of the platform as the host lists it.
LoadError ErrorOf(const System::TPackageDiagnostic& d) {
    LoadError e;
    e.kind = System::PackageDiagnosticKindName(d.Kind);
    e.package = MessageText(d.Package, std::string(d.Package));
    e.unit = Sysutils::AnsiToUtf8(d.Unit);
    e.exceptionClass = Sysutils::AnsiToUtf8(d.ExceptionClass);
    e.message = MessageText(d.Message, std::string(d.Package));
    if (d.HasPlace) {
        e.form = Sysutils::AnsiToUtf8(d.Place.Source);
        e.line = d.Place.Line;
        e.column = d.Place.Column;
    }
    return e;
}

bool SameFile(const std::string& a, const std::string& b) {
    char ra[PATH_MAX], rb[PATH_MAX];
    return realpath(a.c_str(), ra) && realpath(b.c_str(), rb) && std::strcmp(ra, rb) == 0;
}

// Loads the packages in order into the host. A package that does not load is listed with the
// platform's message (and said on standard error); the others still load. False when any
// package did not load.
bool LoadPackages(const std::vector<std::string>& packages, const std::string& hostFile, Palette& palette) {
    bool all = true;
    for (const std::string& package : packages) {
        if (SameFile(package, hostFile)) continue;  // the host itself is loaded already
        std::string message;
        try {
            Libreg::PackageMng->AddPackage(package);
            continue;
        } catch (const Sysutils::Exception& e) {
            message = MessageText(e.Message(), package);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            message = "unknown exception";
        }
        all = false;
        // The loader's diagnostic of this failure says why; the message is the one the caller got.
        if (!palette.errors.empty() && palette.errors.back().package == package && palette.errors.back().kind != "registration")
            palette.errors.back().message = message;
        else
            palette.errors.push_back({"load", package, {}, {}, message, {}, 0, 0});
        std::fprintf(stderr, "vostel-host: %s\n", message.c_str());
    }
    return all;
}

// Refuses, before anything is read, a picture that would replace a file the run reads.
bool RefuseInputsAsOutputs(const Options& opt, const std::vector<std::string>& inputs) {
    try {
        for (const std::string* output : {&opt.palettePng, &opt.contactSheet})
            if (!output->empty())
                for (const std::string& input : inputs) Filewrite::RefuseSameFile(*output, input);
    } catch (const Filewrite::EFileWriteError& e) {
        std::fprintf(stderr, "vostel-host: %s\n", e.Utf8Message().c_str());
        return false;
    }
    return true;
}

int Run(int argc, char** argv) {
    Options opt;
    if (const int code = ParseOptions(argc, argv, opt); code >= 0) return code;

    const std::string dir = PackageDir();
    // The samples stand in when nothing is named, for showing a palette; an edit or a form
    // check loads only what it is given.
    if (opt.packages.empty() && opt.editMenuForm.empty() && opt.checkForms.empty())
        for (const std::string& file : SplitList(VOSTEL_SAMPLE_PACKAGES))
            opt.packages.push_back(SampleFile(dir, file));
    const std::string vostelFile = dir + "/" + VOSTEL_PACKAGE_FILE;
    std::vector<std::string> inputs = opt.packages;
    inputs.push_back(vostelFile);
    if (!RefuseInputsAsOutputs(opt, inputs)) return 1;

    Palette palette;
    palette.showServices = opt.services;
    // A failed unit registration reaches the user as a message box: shown on the terminal as
    // it happens, and kept for the JSON document.
    Windows::SetMessageBoxHandler([&](Windows::HWND, const AnsiString& text, const AnsiString& caption, Windows::UINT type) {
        MessageBoxEntry box{Sysutils::AnsiToUtf8(caption), Sysutils::AnsiToUtf8(text), type};
        // Only where the palette is shown as text: a check reports the failure as a fault.
        if (!opt.json && !opt.check && opt.checkForms.empty())
            std::printf("[message box] %s: %s\n", box.caption.c_str(), box.text.c_str());
        palette.messageBoxes.push_back(std::move(box));
        return Windows::IDOK;
    });
    // Why a unit failed: a failed registration is said on standard error as it happens (a load
    // error once the load gives up, below); all of them are kept for the listing.
    int failedRegistrations = 0;
    System::SetPackageDiagnosticHandler([&](const System::TPackageDiagnostic& d) {
        palette.errors.push_back(ErrorOf(d));
        if (d.Kind != System::TPackageDiagnosticKind::pdRegistration) return;
        ++failedRegistrations;
        std::fprintf(stderr, "vostel-host: %s\n", ErrorLine(palette.errors.back()).c_str());
    });

    // The host package starts through its own unit table, as any package does.
    HMODULE vostel = 0;
    try {
        vostel = Sysutils::LoadPackage(vostelFile);
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "vostel-host: %s\n", MessageText(e.Message(), vostelFile).c_str());
        return 1;
    }

    int exitCode = LoadPackages(opt.packages, vostelFile, palette) ? 0 : 1;
    if (opt.strict && failedRegistrations > 0) exitCode = 1;
    const auto stop = [&] {
        Sysutils::UnloadPackage(vostel);
        System::SetPackageDiagnosticHandler(nullptr);
        Windows::SetMessageBoxHandler(nullptr);
    };

    // The packages' own components are known to the form from here on.
    if (!opt.editMenuForm.empty()) {
        const int code = opt.window ? RunWindowMode(opt)
                                    : RunEditMenu(opt.editMenuForm, opt.editMenuName, opt.editMenuOut, opt.windowPng);
        stop();
        return code ? code : exitCode;
    }
    if (opt.design) {
        const int code = RunDesignMode(opt);
        stop();
        return code ? code : exitCode;
    }
    if (!opt.checkForms.empty()) {
        if (!CheckFormFiles(opt.checkForms)) exitCode = 1;
        stop();
        return exitCode;
    }
    if (opt.check) {
        const Libreg::TPackageCheckReport report = Libreg::CheckPackages(*Libreg::PackageMng, System::PackageDiagnostics());
        std::fputs((opt.json ? RenderCheckJson(report, palette.errors) : RenderCheckText(report)).c_str(), stdout);
        if (report.HasFaults()) exitCode = 1;
        stop();
        return exitCode;
    }

    TakeSnapshot(palette);
    std::fputs((opt.json ? RenderJson(palette) : RenderText(palette)).c_str(), stdout);

    if (!opt.contactSheet.empty()) {
        try {
            Graphics::TBitmap sheet;
            DrawContactSheet(palette, sheet);
            sheet.SaveToFile(opt.contactSheet);
        } catch (const Sysutils::Exception& e) {
            std::fprintf(stderr, "vostel-host: %s\n", MessageText(e, opt.contactSheet).c_str());
            exitCode = 1;
        }
    }

    if (!opt.palettePng.empty()) {
        try {
            Graphics::TBitmap picture;
            DrawPalettePicture(palette, picture);
            Paint::SavePng(picture, opt.palettePng);
        } catch (const Sysutils::Exception& e) {
            std::fprintf(stderr, "vostel-host: %s\n", MessageText(e, opt.palettePng).c_str());
            exitCode = 1;
        }
    }

    // Shutting the host down frees the registry; the design packages stay loaded.
    palette.classes.clear();
    stop();
    return exitCode;
}

}  // namespace

// What the run printed counts only once it reached standard output: a full disk or a closed
// pipe there fails the run too.
int main(int argc, char** argv) {
    int exitCode = Run(argc, argv);
    try {
        Filewrite::FlushStandardOutput();
    } catch (const Filewrite::EFileWriteError& e) {
        std::fprintf(stderr, "vostel-host: %s\n", e.Utf8Message().c_str());
        if (exitCode == 0) exitCode = 1;
    }
    return exitCode;
}
