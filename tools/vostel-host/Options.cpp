/*
 * Declares the command line with CLI11, binds the options to the fields of an Options object, and
 * parses it. Which options go together is stated as needs and excludes relations, so a wrong
 * combination is refused during the parse and not by later code. After a successful parse two
 * things remain: the pair of values of --edit-menu is split into its fields, and with --design the
 * leading form file is taken out of the package list.
 */
#include "Options.h"


#include "CommandLine.h"

namespace vostel_host {

namespace {

constexpr const char* kDescription =
    "Starts the Vostel design-time host package, loads the design packages named (or, when none\n"
    "is named, the sample packages next to this program) and prints the palette they registered:\n"
    "its pages in order and each class with its page, package and bitmap size. Why a package,\n"
    "a unit's start-up or a registration failed is written to standard error.";

constexpr const char* kFooter =
    "Files are written whole or not at all (a failed write leaves the old file as it was); a\n"
    "file to write that is one the run reads (the form, a package; also through a link) is\n"
    "refused before anything is read.\n"
    "\n"
    "The exit code is 1 when a package could not be loaded (what did load is still printed), a\n"
    "file or standard output could not be written, a check found a fault, or with --strict a\n"
    "registration failed; 2 for a wrong command line.";

}  // namespace

// The options hold references into `opt`, which is filled while ParseCommandLine runs. The return
// value -1 means go on, since 0 is already the exit code after the help text.
int ParseOptions(int argc, char** argv, Options& opt) {
    CLI::App app(kDescription, "vostel-host");
    app.footer(kFooter);
    // New options copy these defaults when they are added, so this has to come before the first
    // one.
    app.option_defaults()->always_capture_default(false);
    vostel_tools::UseFormatter(app, 26);

    // Takes FORM and MENU together, since one option fills one variable; they are moved to their
    // own fields after the parse.
    std::vector<std::string> editMenu;
    auto* json = app.add_flag("--json", opt.json, "print the palette (with --check: the findings) as one JSON document");
    auto* services = app.add_flag("--services",
                                  opt.services, "also list the design-time service globals and adapter factories and whether each is installed");
    auto* palettePng = app.add_option("--palette-png", opt.palettePng,
                                      "also draw the palette as a PNG picture: one row per page, each class's bitmap with its name under it")
                           ->type_name("FILE");
    auto* contactSheet = app.add_option("--contact-sheet", opt.contactSheet,
                                        "also write the palette bitmaps as a picture (.bmp), one row per page")
                             ->type_name("FILE");
    auto* check = app.add_flag("--check", opt.check,
                               "check the packages: failed registrations, garbled page names, classes registered twice, "
                               "classes without a bitmap of their own, bitmaps that match no class; list their editors. "
                               "Exit code 1 for a fault, 0 for warnings only");
    // Without allow_extra_args(false) an option bound to a vector would go on taking the arguments
    // after it. With it, `--check-form a.dfm b.so` puts a.dfm into checkForms and leaves b.so to
    // the packages; a second form needs the option again.
    auto* checkForm = app.add_option("--check-form", opt.checkForms,
                                     "read the form file against the classes known once the packages are loaded; "
                                     "faults as FILE:LINE:COLUMN: MESSAGE (may be given more than once)")
                          ->type_name("FORM")
                          ->allow_extra_args(false);
    // The option is not kept in a variable because no relation below involves it: --strict goes
    // with every mode.
    app.add_flag("--strict", opt.strict, "exit code 1 also when a unit's registration failed");
    // Exactly two values are taken, so in `--edit-menu a.dfm MainMenu1 b.so` the third argument is
    // a package.
    auto* edit = app.add_option("--edit-menu", editMenu,
                                "load the packages named, open the menu designer on menu MENU of the text form FORM, "
                                "make a short scripted edit, print both views and write the edited form as text "
                                "(to --out FILE, else after the views)")
                     ->type_name("FORM MENU")
                     ->expected(2)
                     ->allow_extra_args(false);
    auto* out = app.add_option("--out", opt.editMenuOut, "with --edit-menu: write the edited form to FILE")->type_name("FILE");
    auto* windowPng = app.add_option("--window-png", opt.windowPng,
                                     "with --edit-menu: also draw the menu designer window, as the edit leaves it, as a PNG picture")
                          ->type_name("FILE");
    auto* window = app.add_flag("--window", opt.window,
                                "with --edit-menu: open the menu designer on screen instead of the scripted edit; "
                                "closing it writes the edited form (to --out FILE, back to FORM with --save, "
                                "else to standard output)");
    auto* save = app.add_flag("--save", opt.save, "with --window: write the edited form back to FORM");
    auto* design = app.add_flag("--design", opt.design,
                                "open the design workspace on screen: the palette of the packages, the form "
                                "(the first argument when it is not a package: a form file to open, or a new "
                                "form that Save writes there), the object inspector; File and Edit commands");
    auto* pictures = app.add_option("--pictures", opt.designPictures,
                                    "with --design: when the workspace is closed, also draw each of its windows "
                                    "(palette.png, form.png, inspector.png) as the paint routines draw it into DIR")
                         ->type_name("DIR");
    pictures->needs(design);
    // Positional: it collects the arguments no option took, in the order given, and that order is
    // the load order. The empty type name keeps a type out of the help line.
    app.add_option("PACKAGE", opt.packages, "design packages to load, in this order")->type_name("");

    out->needs(edit);
    windowPng->needs(edit);
    window->needs(edit);
    // The needs form a chain: --save asks for --window, which asks for --edit-menu. So `--save
    // --window` alone is refused through --window.
    save->needs(window);
    // Both name the place the edited form goes to, so only one may be given.
    save->excludes(out);
    // In CLI11 an exclusion works in both directions, so each pair is declared once and the order
    // on the command line does not matter.
    for (CLI::Option* o : {json, services, palettePng, contactSheet, check, checkForm}) o->excludes(edit);
    for (CLI::Option* o : {services, palettePng, contactSheet, check}) o->excludes(checkForm);
    // --json is left out of this list on purpose: together with --check it prints the findings as
    // JSON. With --check-form it is excluded on the next line.
    for (CLI::Option* o : {palettePng, contactSheet, services}) o->excludes(check);
    json->excludes(checkForm);
    // --out, --window, --window-png and --save are not listed: they need --edit-menu, directly or
    // through --window, and that is excluded here.
    for (CLI::Option* o : {json, services, palettePng, contactSheet, check, checkForm, edit}) o->excludes(design);

    // Zero or more is an exit code, after help or a wrong command line; the steps below are for a
    // successful parse only.
    if (const int code = vostel_tools::ParseCommandLine(app, argc, argv, "vostel-host"); code >= 0) return code;
    if (editMenu.size() == 2) {
        opt.editMenuForm = editMenu[0];
        opt.editMenuName = editMenu[1];
    }
    // The form comes first: any argument that does not name a shared library.
    if (opt.design && !opt.packages.empty() && opt.packages.front().find(".so") == std::string::npos) {
        // With `--design main.dfm pack.so` designForm becomes main.dfm and only pack.so stays a
        // package. With pack.so first, both stay in the list and designForm is empty. The test
        // looks for ".so" anywhere in the argument, so pack.so.1 counts as a library too.
        opt.designForm = opt.packages.front();
        opt.packages.erase(opt.packages.begin());
    }
    return -1;
}

}  // namespace vostel_host
