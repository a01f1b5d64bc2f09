// vostel-host: a demo host application. It starts the Vostel package as a design-time host,
// loads design packages into it and prints the palette they registered.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "Classes.h"
#include "EditMenu.h"
#include "FileWrite.h"
#include "Graphics.h"
#include "LibReg.h"
#include "Libintf.h"
#include "Messages.h"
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

constexpr const char* Usage =
    "usage: vostel-host [--json] [--services] [--contact-sheet FILE.bmp] [PACKAGE...]\n"
    "       vostel-host --edit-menu FORM.dfm MENUNAME [--out EDITED.dfm] [--window-png FILE.png]\n"
    "       vostel-host --edit-menu FORM.dfm MENUNAME --window [--out EDITED.dfm | --save]\n"
    "\n"
    "Starts the Vostel design-time host package, loads the design packages named (or, when\n"
    "none is named, the sample packages next to this program) and prints the palette they\n"
    "registered: its pages in order and each class with its page, package and bitmap size.\n"
    "\n"
    "  --json                  print the palette as one JSON document\n"
    "  --services              also list the design-time service globals and adapter factories\n"
    "                          and whether each is installed\n"
    "  --palette-png FILE      also draw the palette as a PNG picture: one row per page, each\n"
    "                          class's bitmap with its name under it\n"
    "  --contact-sheet FILE    also write the palette bitmaps as a picture (.bmp), one row per page\n"
    "  --edit-menu FORM MENU   open the menu designer on menu MENU of the text form FORM, make a\n"
    "                          short scripted edit, print both views and write the edited form\n"
    "                          as text (to --out FILE, else after the views)\n"
    "  --window                with --edit-menu: open the menu designer on screen instead of\n"
    "                          the scripted edit; closing it writes the edited form (to --out\n"
    "                          FILE, back to FORM with --save, else to standard output)\n"
    "  --save                  with --window: write the edited form back to FORM\n"
    "  --window-png FILE       with --edit-menu: also draw the menu designer window as the\n"
    "                          edit leaves it as a PNG picture (with --window: its client\n"
    "                          area, as the paint routines draw it when it is closed)\n"
    "                          edit leaves it as a PNG picture\n"
    "  --help                  show this text\n"
    "\n"
    "Files are written whole or not at all (a failed write leaves the old file as it was); a\n"
    "file to write that is one the run reads (the form, a package; also through a link) is\n"
    "refused before anything is read.\n"
    "\n"
    "The exit code is 1 when a package could not be loaded (what did load is still printed) or\n"
    "a file or standard output could not be written, 2 for a wrong command line.\n";

struct Options {
    bool json = false;
    bool help = false;
    bool services = false;
    std::string palettePng;
    std::string contactSheet;
    std::string editMenuForm;
    std::string editMenuName;
    std::string editMenuOut;
    std::string windowPng;
    bool window = false;
    bool save = false;
    std::vector<std::string> packages;
};

// Returns false with a message for a wrong command line.
bool ParseArgs(int argc, char** argv, Options& opt, std::string& error) {
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (onlyFiles || a.empty() || a[0] != '-') {
            opt.packages.emplace_back(a);
        } else if (a == "--") {
            onlyFiles = true;
        } else if (a == "--json") {
            opt.json = true;
        } else if (a == "--services") {
            opt.services = true;
        } else if (a == "--help" || a == "-h") {
            opt.help = true;
        } else if (a == "--palette-png") {
            if (i + 1 >= argc) {
                error = "--palette-png needs a file name";
                return false;
            }
            opt.palettePng = argv[++i];
        } else if (a == "--contact-sheet") {
            if (i + 1 >= argc) {
                error = "--contact-sheet needs a file name";
                return false;
            }
            opt.contactSheet = argv[++i];
        } else if (a == "--edit-menu") {
            if (i + 2 >= argc) {
                error = "--edit-menu needs a form file and a menu name";
                return false;
            }
            opt.editMenuForm = argv[++i];
            opt.editMenuName = argv[++i];
        } else if (a == "--out") {
            if (i + 1 >= argc) {
                error = "--out needs a file name";
                return false;
            }
            opt.editMenuOut = argv[++i];
        } else if (a == "--window") {
            opt.window = true;
        } else if (a == "--save") {
            opt.save = true;
        } else if (a == "--window-png") {
            if (i + 1 >= argc) {
                error = "--window-png needs a file name";
                return false;
            }
            opt.windowPng = argv[++i];
        } else {
            error = "unknown option " + std::string(a);
            return false;
        }
    }
    // The window picture is of the menu designer: without an edit there is no window to draw.
    if (!opt.windowPng.empty() && opt.editMenuForm.empty()) {
        error = "--window-png needs --edit-menu";
        return false;
    }
    if (opt.window && opt.editMenuForm.empty()) {
        error = "--window needs --edit-menu";
        return false;
    }
    if (opt.save && !opt.window) {
        error = "--save needs --window";
        return false;
    }
    if (opt.save && !opt.editMenuOut.empty()) {
        error = "--save and --out cannot be given together";
        return false;
    }

    return true;
}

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
    std::string error;
    if (!ParseArgs(argc, argv, opt, error)) {
        std::fprintf(stderr, "vostel-host: %s\n%s", error.c_str(), Usage);
        return 2;
    }
    if (opt.help) {
        std::fputs(Usage, stdout);
        return 0;
    }

    const std::string dir = PackageDir();
    if (opt.packages.empty())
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
        if (!opt.json) std::printf("[message box] %s: %s\n", box.caption.c_str(), box.text.c_str());
        palette.messageBoxes.push_back(std::move(box));
        return Windows::IDOK;
    });

    // The host package starts through its own unit table, as any package does.
    HMODULE vostel = 0;
    try {
        vostel = Sysutils::LoadPackage(vostelFile);
    } catch (const Sysutils::Exception& e) {
        std::fprintf(stderr, "vostel-host: %s\n", MessageText(e.Message(), vostelFile).c_str());
        return 1;
    }

    if (!opt.editMenuForm.empty()) {
        const int code = opt.window ? RunWindowMode(opt) : RunEditMenu(opt.editMenuForm, opt.editMenuName, opt.editMenuOut, opt.windowPng);
        Sysutils::UnloadPackage(vostel);
        Windows::SetMessageBoxHandler(nullptr);
        return code;
    }

    int exitCode = 0;
    for (const std::string& package : opt.packages) {
        try {
            Libreg::PackageMng->AddPackage(package);
        } catch (const Sysutils::Exception& e) {
            palette.errors.push_back({package, MessageText(e.Message(), package)});
            exitCode = 1;
        } catch (const std::exception& e) {
            palette.errors.push_back({package, e.what()});
            exitCode = 1;
        } catch (...) {
            palette.errors.push_back({package, "unknown exception"});
            exitCode = 1;
        }
        if (!palette.errors.empty() && palette.errors.back().package == package)
            std::fprintf(stderr, "vostel-host: %s\n", palette.errors.back().message.c_str());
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
    Sysutils::UnloadPackage(vostel);
    Windows::SetMessageBoxHandler(nullptr);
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
