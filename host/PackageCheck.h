// PackageCheck: what the author of a design package should hear about the packages a host has
// loaded: registrations that failed, palette entries that will not look as meant, resources
// that serve nothing, and the editors the packages registered.
#pragma once

#include <string>
#include <vector>

#include "LibReg.h"
#include "Modules.h"

namespace Libreg {

// A fault is something the package does wrong; a warning something it may mean.
enum class TCheckSeverity { csFault, csWarning };

enum class TCheckFindingKind {
    cfLoadFailed,          // fault: the package did not load, or a unit's start-up raised
    cfRegistrationFailed,  // fault: a unit's registration procedure raised
    cfGarbledPage,         // fault: a page name that is UTF-8 bytes where Windows-1251 belongs
    cfRegisteredTwice,     // fault: a class with more than one palette record
    cfNoOwnBitmap,         // warning: a class without a bitmap of its own
    cfUnusedBitmap,        // warning: a bitmap resource that no registered class is named after
};

struct TCheckFinding {
    TCheckFindingKind Kind = TCheckFindingKind::cfLoadFailed;
    TCheckSeverity Severity = TCheckSeverity::csFault;
    AnsiString Package;    // the package file as the host loaded it
    AnsiString Unit;       // failures: the unit
    AnsiString ClassName;  // the class concerned; failures: the exception's class
    // cfGarbledPage: the page as registered; cfRegisteredTwice: the pages of its records,
    // comma separated.
    AnsiString Page;
    // cfNoOwnBitmap: the registered ancestor whose bitmap the class shows (empty: none);
    // cfUnusedBitmap: the bitmap's name; failures: the exception's message.
    AnsiString Detail;
    int Count = 0;         // cfRegisteredTwice: the number of records
    bool HasPlace = false;  // failures: where the fault lies (a form resource)
    Sysutils::TFaultPlace Place;
};

// One editor registration that a checked package made.
struct TEditorCheckInfo {
    bool ComponentEditor = false;
    AnsiString Package;
    AnsiString PropertyType;    // property editors: the property's type
    AnsiString ComponentClass;  // empty: every class
    AnsiString PropertyName;    // property editors; empty: every property of the type
    AnsiString EditorClass;
    // Component editors: the verbs of an editor made for a new component of the class, or why
    // none could be made (VerbsError).
    std::vector<AnsiString> Verbs;
    AnsiString VerbsError;
};

struct TPackageCheckReport {
    std::vector<TCheckFinding> Findings;  // by package, then by kind, in registry order
    std::vector<TEditorCheckInfo> Editors;
    [[nodiscard]] bool HasFaults() const noexcept;
};

// Checks every package that AddPackage recorded in `registry`; `diagnostics` (usually
// System::PackageDiagnostics()) give the failures, and those of packages that did not load
// count too. Component editors are made for a new, ownerless component of their class to ask
// for their verbs, and freed again.
[[nodiscard]] TPackageCheckReport CheckPackages(const TPackageMng& registry,
                                                const std::vector<System::TPackageDiagnostic>& diagnostics);

// The finding as a line for people, in UTF-8 (platform texts converted).
[[nodiscard]] std::string DescribeFinding(const TCheckFinding& finding);
// "fault" or "warning"; the kind as a word for scripts ("garbled-page", ...).
[[nodiscard]] const char* SeverityName(TCheckSeverity severity) noexcept;
[[nodiscard]] const char* FindingKindName(TCheckFindingKind kind) noexcept;

// A page name whose bytes read as UTF-8 text with letters beyond ASCII: the UTF-8 of a literal
// written without _ansi. Windows-1251 text is practically never also valid UTF-8.
[[nodiscard]] bool LooksLikeUtf8(const AnsiString& text) noexcept;

}  // namespace Libreg
