// The package check: faults and warnings about loaded design packages, and their editors.
#include "PackageCheck.h"

#include <algorithm>
#include <map>
#include <memory>

#include "Dsgnintf.h"
#include "Resources.h"

namespace Libreg {

namespace {

// Turns load diagnostics and the registry's contents into one report of findings and editors, and
// words those findings for people and scripts. CheckPackages drives the work: the failures go in
// first, then each recorded package adds its palette findings and its editor list to the same
// report. Packages are told apart by module handle, which is compared with the handle kept in each
// record or editor registration. Listing component editors runs package code, because a component
// and an editor are made for each registration. The wording functions need only a finished
// finding, not the registry.
std::string Utf8(const AnsiString& s) { return Sysutils::AnsiToUtf8(s); }

// Names the class's registered ancestor whose bitmap it shows, as the registry chose it.
TClass BitmapAncestor(const TPackageMng& registry, TClass cls) {
    // The walk starts at the parent, so the class never finds itself, and the nearest registered
    // ancestor wins. TComponent ends it without being looked up, the same bounds ResolveBitmap
    // uses.
    for (TClass a = cls->ClassParent(); a && a != Classes::TComponent::StaticClass(); a = a->ClassParent())
        if (registry.FindClass(a)) return a;
    return nullptr;
}

// Asks only whether a bitmap resource with the class's name exists in the module; nothing is
// decoded here.
bool HasOwnBitmap(HMODULE module, TClass cls) {
    return Resources::FindResource(module, Resources::RT_BITMAP, cls->ClassName()).has_value();
}

void AddFailures(TPackageCheckReport& report, const std::vector<System::TPackageDiagnostic>& diagnostics) {
    for (const System::TPackageDiagnostic& d : diagnostics) {
        TCheckFinding f;
        // Every kind other than pdRegistration is reported as a load failure.
        f.Kind = d.Kind == System::TPackageDiagnosticKind::pdRegistration ? TCheckFindingKind::cfRegistrationFailed
                                                                         : TCheckFindingKind::cfLoadFailed;
        f.Severity = TCheckSeverity::csFault;
        f.Package = d.Package;
        f.Unit = d.Unit;
        f.ClassName = d.ExceptionClass;
        f.Detail = d.Message;
        f.HasPlace = d.HasPlace;
        f.Place = d.Place;
        report.Findings.push_back(std::move(f));
    }
}

// One pass over the registry collects this package's pages and records; the findings are then
// added kind by kind from what was collected.
void CheckPalette(TPackageCheckReport& report, const TPackageMng& registry, HMODULE module, const AnsiString& package) {
    // Pages: each garbled one once.
    std::vector<AnsiString> pages;
    // Classes: records per class, in the order of their first record.
    std::vector<TClass> order;
    // The map is keyed by class pointer, so iterating it would give address order. The separate
    // order list keeps the findings in registry order, the same from run to run.
    std::map<TClass, std::vector<const TComponentClassInfo*>> records;
    for (int i = 0; i < registry.GetCount(); ++i) {
        const TComponentClassInfo* info = registry.Get(i);
        // Package is the CurrentPackage value at registration, the same handle AddPackage stored
        // beside the package's name.
        if (info->Package != module) continue;
        if (LooksLikeUtf8(info->Page) && std::find(pages.begin(), pages.end(), info->Page) == pages.end())
            pages.push_back(info->Page);
        auto& list = records[info->CompClass];
        // An empty list means the class is met for the first time, so each class enters the order
        // once however many records it has.
        if (list.empty()) order.push_back(info->CompClass);
        list.push_back(info);
    }
    for (const AnsiString& page : pages) {
        TCheckFinding f;
        // Severity is left at its default, csFault; only the warnings below set it.
        f.Kind = TCheckFindingKind::cfGarbledPage;
        f.Package = package;
        f.Page = page;
        report.Findings.push_back(std::move(f));
    }
    for (TClass cls : order) {
        const auto& list = records[cls];
        if (list.size() < 2) continue;
        TCheckFinding f;
        f.Kind = TCheckFindingKind::cfRegisteredTwice;
        f.Package = package;
        f.ClassName = cls->ClassName();
        f.Count = static_cast<int>(list.size());
        // The separator is added only once Page holds text: records on pages Data and Extra give
        // "Data, Extra" with a Count of 2.
        for (const TComponentClassInfo* info : list) f.Page += (f.Page.empty() ? "" : ", ") + info->Page;
        report.Findings.push_back(std::move(f));
    }
    for (TClass cls : order) {
        if (HasOwnBitmap(module, cls)) continue;
        TCheckFinding f;
        f.Kind = TCheckFindingKind::cfNoOwnBitmap;
        f.Severity = TCheckSeverity::csWarning;
        f.Package = package;
        f.ClassName = cls->ClassName();
        // Detail carries one of three answers that DescribeFinding tells apart: an ancestor's
        // class name, NOICON, or empty for no bitmap. With no bitmap of its own and no registered
        // ancestor, a non-empty bitmap can only have come from the host.
        if (TClass a = BitmapAncestor(registry, cls)) f.Detail = a->ClassName();
        else if (!records[cls].front()->Bitmap->Empty()) f.Detail = "NOICON";  // the host's stand-in
        report.Findings.push_back(std::move(f));
    }
    // Bitmaps named after no registered class (of any package: a bitmap may serve a class
    // another package registers).
    for (const Resources::TResourceEntry* e : Resources::ModuleResourceEntries(module)) {
        // A resource identified by number has no name to compare with a class, so it is passed
        // over.
        if (!e->Type.IsOrdinal() || e->Type.Ordinal() != Resources::RT_BITMAP || e->Name.IsOrdinal()) continue;
        bool used = false;
        // The search covers the whole registry, not just this module's records, and stops at the
        // first match. The class name is normalized first so that it compares equal to the stored
        // resource name.
        for (int i = 0; i < registry.GetCount() && !used; ++i)
            used = Resources::NormalizeResName(registry.Get(i)->CompClass->ClassName()) == e->Name.Name();
        if (used) continue;
        TCheckFinding f;
        f.Kind = TCheckFindingKind::cfUnusedBitmap;
        f.Severity = TCheckSeverity::csWarning;
        f.Package = package;
        f.Detail = e->Name.Name();
        report.Findings.push_back(std::move(f));
    }
}

AnsiString ClassNameOrEmpty(TClass cls) { return cls ? cls->ClassName() : AnsiString(); }

void ListEditors(TPackageCheckReport& report, HMODULE module, const AnsiString& package) {
    for (const Dsgnintf::TPropertyEditorRegistration& r : Dsgnintf::PropertyEditorRegistrations()) {
        if (r.Module != module) continue;
        TEditorCheckInfo e;
        e.Package = package;
        // A registration without a property type is listed with an empty type name.
        e.PropertyType = r.PropertyType ? r.PropertyType->Name : AnsiString();
        e.ComponentClass = ClassNameOrEmpty(r.ComponentClass);
        e.PropertyName = r.PropertyName;
        e.EditorClass = ClassNameOrEmpty(r.EditorClass.Class);
        report.Editors.push_back(std::move(e));
    }
    // Copied: making a component may register more (a class's start-up code).
    const std::vector<Dsgnintf::TComponentEditorRegistration> editors = Dsgnintf::ComponentEditorRegistrations();
    for (const Dsgnintf::TComponentEditorRegistration& r : editors) {
        if (r.Module != module) continue;
        TEditorCheckInfo e;
        e.ComponentEditor = true;
        e.Package = package;
        e.ComponentClass = ClassNameOrEmpty(r.ComponentClass);
        e.EditorClass = ClassNameOrEmpty(r.EditorClass.Class);
        try {
            // Checked before Create is called; the throw lands in the handler below and becomes
            // this entry's VerbsError.
            if (!r.ComponentClass->CanCreate() || !r.ComponentClass->InheritsFrom(Classes::TComponent::StaticClass()))
                throw Sysutils::Exception("the class cannot be made");
            // The component is declared before the editor, so the editor, which was given a
            // pointer to it, is destroyed first.
            std::unique_ptr<Classes::TComponent> component(r.ComponentClass->Create(nullptr));
            std::unique_ptr<Dsgnintf::TComponentEditor> editor(r.EditorClass.Create(component.get(), nullptr));
            const int count = editor->GetVerbCount();
            for (int i = 0; i < count; ++i) e.Verbs.push_back(editor->GetVerb(i));
        } catch (const std::exception& x) {
            // Verbs gathered before the failure are dropped: if the third GetVerb throws, the
            // first two go too, and an entry never shows a partial list beside an error.
            e.Verbs.clear();
            e.VerbsError = x.what();
        } catch (...) {
            e.Verbs.clear();
            e.VerbsError = "an exception that is not a std::exception";
        }
        // Reached after a failure as well, so a registration whose editor could not be made is
        // still listed.
        report.Editors.push_back(std::move(e));
    }
}

}  // namespace

bool LooksLikeUtf8(const AnsiString& text) noexcept {
    bool beyondAscii = false;
    // The loop has no increment of its own, since DecodeUtf8 moves i past each character. Bytes D0
    // 94 decode to U+0414 and give true; C4 E0, two Windows-1251 letters, fail to decode and give
    // false. Plain ASCII and empty text also give false.
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        if (!Sysutils::DecodeUtf8(text, i, cp)) return false;
        if (cp >= 0x80) beyondAscii = true;
    }
    return beyondAscii;
}

// Warnings alone do not count.
bool TPackageCheckReport::HasFaults() const noexcept {
    for (const TCheckFinding& f : Findings)
        if (f.Severity == TCheckSeverity::csFault) return true;
    return false;
}

TPackageCheckReport CheckPackages(const TPackageMng& registry, const std::vector<System::TPackageDiagnostic>& diagnostics) {
    TPackageCheckReport report;
    // Taken from the diagnostics rather than the registry, because a package that failed to load
    // has no entry in Packages().
    AddFailures(report, diagnostics);
    const Classes::TStringList& packages = registry.Packages();
    for (int i = 0; i < packages.Count(); ++i) {
        const HMODULE module = TPackageMng::PackageHandle(packages, i);
        CheckPalette(report, registry, module, packages.Get(i));
        ListEditors(report, module, packages.Get(i));
    }
    return report;
}

const char* SeverityName(TCheckSeverity severity) noexcept {
    return severity == TCheckSeverity::csFault ? "fault" : "warning";
}

const char* FindingKindName(TCheckFindingKind kind) noexcept {
    switch (kind) {
        case TCheckFindingKind::cfLoadFailed: return "load-failed";
        case TCheckFindingKind::cfRegistrationFailed: return "registration-failed";
        case TCheckFindingKind::cfGarbledPage: return "garbled-page";
        case TCheckFindingKind::cfRegisteredTwice: return "registered-twice";
        case TCheckFindingKind::cfNoOwnBitmap: return "no-own-bitmap";
        case TCheckFindingKind::cfUnusedBitmap: return "unused-bitmap";
    }
    // Reached only by a value outside the enumerators.
    return "load-failed";
}

std::string DescribeFinding(const TCheckFinding& f) {
    const std::string place = f.HasPlace && f.Place.Line > 0
                                  ? " (form " + Utf8(f.Place.Source) + ", line " + std::to_string(f.Place.Line) + ", column " +
                                        std::to_string(f.Place.Column) + ")"
                                  : "";
    switch (f.Kind) {
        case TCheckFindingKind::cfLoadFailed:
            // An empty Unit means the package as a whole failed, not the start-up of one unit.
            return (f.Unit.empty() ? std::string("not loaded") : "the start-up of unit " + Utf8(f.Unit) + " failed") +
                   ": " + Utf8(f.ClassName) + ": " + Utf8(f.Detail) + place;
        case TCheckFindingKind::cfRegistrationFailed:
            return "the registration of unit " + Utf8(f.Unit) + " failed: " + Utf8(f.ClassName) + ": " + Utf8(f.Detail) +
                   place;
        case TCheckFindingKind::cfGarbledPage:
            // Shown as the palette shows it, and as the source meant it.
            return "page \"" + Utf8(f.Page) + "\" is UTF-8 text where Windows-1251 belongs (\"" + std::string(f.Page) +
                   "\"): write the literal with _ansi";
        case TCheckFindingKind::cfRegisteredTwice:
            return "class " + Utf8(f.ClassName) + " is registered " + std::to_string(f.Count) + " times (pages " +
                   Utf8(f.Page) + ")";
        case TCheckFindingKind::cfNoOwnBitmap:
            // The normalized class name is printed because it is the resource name a bitmap would
            // need.
            return "class " + Utf8(f.ClassName) + " has no bitmap of its own (" + Sysutils::AnsiToUtf8(Resources::NormalizeResName(f.ClassName)) +
                   "); it shows " + (f.Detail.empty()          ? std::string("none")
                    : f.Detail == "NOICON" ? std::string("the host's NOICON bitmap")
                                           : "that of " + Utf8(f.Detail));
        case TCheckFindingKind::cfUnusedBitmap:
            return "bitmap " + Utf8(f.Detail) + " is named after no registered class";
    }
    return {};
}

}  // namespace Libreg
