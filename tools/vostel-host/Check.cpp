/*
 * Turns a finished package check report into text or JSON, and separately checks form files
 * against the classes streaming knows. Both renderers walk the report's findings and then its
 * editors, count faults and warnings for themselves, and return a string without printing it. The
 * JSON one also takes the load errors, which the text one never sees. The form check shares no
 * state with them: it prints what it finds to standard error and folds the outcome of all files
 * into one bool.
 */
#include "Check.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "Classes.h"
#include "FormCheck.h"
#include "SysUtils.h"

namespace vostel_host {

namespace {

using Json = nlohmann::ordered_json;

std::string Utf8(const AnsiString& s) { return Sysutils::AnsiToUtf8(s); }

// JSON readers get null for an absent value, so they need not treat an empty string as a special
// case.
Json OrNull(const AnsiString& s) { return s.empty() ? Json() : Json(Utf8(s)); }

}  // namespace

std::string RenderCheckText(const Libreg::TPackageCheckReport& report) {
    std::string out;
    int faults = 0, warnings = 0;
    // Nothing is sorted here: lines come out in the order the report holds them, so any grouping
    // by severity or package must already be there.
    for (const Libreg::TCheckFinding& f : report.Findings) {
        // Whatever is not csFault counts as a warning, so a further severity would land in the
        // warnings total.
        const bool fault = f.Severity == Libreg::TCheckSeverity::csFault;
        (fault ? faults : warnings)++;
        // A finding without a package starts directly with its severity, with no stray ": " in
        // front.
        out += (f.Package.empty() ? std::string() : f.Package + ": ") + Libreg::SeverityName(f.Severity) + ": " +
               Libreg::DescribeFinding(f) + "\n";
    }
    for (const Libreg::TEditorCheckInfo& e : report.Editors) {
        out += e.Package + ": ";
        if (e.ComponentEditor) {
            out += "component editor " + Utf8(e.EditorClass) + " for " + Utf8(e.ComponentClass);
            // A verbs error replaces the list altogether; an editor that was asked and has no
            // verbs reads "verbs: (none)" instead.
            if (!e.VerbsError.empty()) {
                out += ", verbs not known: " + Utf8(e.VerbsError);
            } else {
                out += ", verbs:";
                // The separator goes before each verb, so two verbs Edit and Copy give: verbs:
                // "Edit", "Copy".
                for (std::size_t i = 0; i < e.Verbs.size(); ++i) out += (i ? ", \"" : " \"") + Utf8(e.Verbs[i]) + "\"";
                if (e.Verbs.empty()) out += " (none)";
            }
        } else {
            // An empty class or property name means the editor is not limited to one, hence "every
            // class" and "every property".
            out += "property editor " + Utf8(e.EditorClass) + " for type " + Utf8(e.PropertyType) + ", " +
                   (e.ComponentClass.empty() ? std::string("every class") : "class " + Utf8(e.ComponentClass)) + ", " +
                   (e.PropertyName.empty() ? std::string("every property") : "property " + Utf8(e.PropertyName));
        }
        out += "\n";
    }
    // The plural is chosen per count: 1 and 0 give "Check: 1 fault, 0 warnings".
    out += "Check: " + std::to_string(faults) + " fault" + (faults == 1 ? "" : "s") + ", " + std::to_string(warnings) +
           " warning" + (warnings == 1 ? "" : "s") + "\n";
    return out;
}

std::string RenderCheckJson(const Libreg::TPackageCheckReport& report, const std::vector<LoadError>& errors) {
    Json doc;
    // ordered_json writes keys in the order they are first set, so setting the totals now keeps
    // them at the top while the loop below raises them in place.
    doc["faults"] = 0;
    doc["warnings"] = 0;
    doc["findings"] = Json::array();
    for (const Libreg::TCheckFinding& f : report.Findings) {
        const bool fault = f.Severity == Libreg::TCheckSeverity::csFault;
        doc[fault ? "faults" : "warnings"] = doc[fault ? "faults" : "warnings"].get<int>() + 1;
        Json entry;
        entry["severity"] = Libreg::SeverityName(f.Severity);
        entry["kind"] = Libreg::FindingKindName(f.Kind);
        entry["package"] = f.Package;
        entry["text"] = Libreg::DescribeFinding(f);
        // The four keys above are common to all findings; the switch adds those of the kind. There
        // is no default, so a kind without a case keeps just the common ones.
        switch (f.Kind) {
            case Libreg::TCheckFindingKind::cfLoadFailed:
            case Libreg::TCheckFindingKind::cfRegistrationFailed:
                entry["unit"] = OrNull(f.Unit);
                entry["class"] = OrNull(f.ClassName);
                entry["message"] = Utf8(f.Detail);
                break;
            case Libreg::TCheckFindingKind::cfGarbledPage:
                entry["page"] = Utf8(f.Page);      // as the palette shows it
                entry["meant"] = std::string(f.Page);  // the UTF-8 the source held
                break;
            case Libreg::TCheckFindingKind::cfRegisteredTwice:
                entry["class"] = Utf8(f.ClassName);
                entry["count"] = f.Count;
                break;
            case Libreg::TCheckFindingKind::cfNoOwnBitmap:
                entry["class"] = Utf8(f.ClassName);
                entry["shows"] = OrNull(f.Detail);
                break;
            case Libreg::TCheckFindingKind::cfUnusedBitmap:
                entry["bitmap"] = Utf8(f.Detail);
                break;
        }
        doc["findings"].push_back(std::move(entry));
    }
    doc["editors"] = Json::array();
    for (const Libreg::TEditorCheckInfo& e : report.Editors) {
        Json entry;
        entry["kind"] = e.ComponentEditor ? "component" : "property";
        entry["package"] = e.Package;
        // The keys depend on the editor's kind: "type" and "property" appear for property editors
        // only, "verbs" for component editors only.
        if (!e.ComponentEditor) entry["type"] = Utf8(e.PropertyType);
        entry["class"] = OrNull(e.ComponentClass);
        if (!e.ComponentEditor) entry["property"] = OrNull(e.PropertyName);
        entry["editor"] = Utf8(e.EditorClass);
        if (e.ComponentEditor) {
            entry["verbs"] = Json::array();
            for (const AnsiString& v : e.Verbs) entry["verbs"].push_back(Utf8(v));
            // "verbs" is present even when asking for them failed, so an empty array means "no
            // verbs" only if "verbsError" is absent.
            if (!e.VerbsError.empty()) entry["verbsError"] = Utf8(e.VerbsError);
        }
        doc["editors"].push_back(std::move(entry));
    }
    doc["errors"] = Json::array();
    // These strings go in as they are, without Utf8. An empty unit or exception class becomes
    // null, while kind, package and message stay strings even when empty.
    for (const LoadError& e : errors)
        doc["errors"].push_back({{"kind", e.kind},
                                 {"package", e.package},
                                 {"unit", e.unit.empty() ? Json() : Json(e.unit)},
                                 {"class", e.exceptionClass.empty() ? Json() : Json(e.exceptionClass)},
                                 {"message", e.message}});
    // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
    // handler would throw and lose the whole document.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool CheckFormFiles(const std::vector<std::string>& forms) {
    bool ok = true;
    for (const std::string& file : forms) {
        std::string data;
        try {
            data = Classes::ReadFileBytes(file);
        } catch (const Sysutils::Exception& e) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), Utf8(e.Message()).c_str());
            ok = false;
            // An unreadable file fails the run but does not stop the check of the files after it.
            continue;
        }
        const Classes::TFormCheckResult r = Classes::CheckForm(data.data(), data.size());
        for (const Classes::TFormFault& f : r.Faults) {
            std::fprintf(stderr, "%s\n", Classes::FormFaultLine(file, f).c_str());
            ok = false;
        }
        for (const Classes::TFormClassUse& u : r.UnknownClasses) {
            // An unknown root class is no failure; at most it leads to a note below.
            if (u.ClassName == r.RootClass) continue;
            Classes::TFormFault f{{{}, u.Line, u.Column, -1}, "Class " + u.ClassName + " not found"};
            std::fprintf(stderr, "%s\n", Classes::FormFaultLine(file, f).c_str());
            ok = false;
        }
        // The notes leave the result alone. The second is held back when the form has faults, so
        // it appears only for a form that was read without any.
        if (r.RootReadsItsOwnForm)
            std::fprintf(stderr,
                         "%s: note: the root class %s reads its own form resource when it is made: only the classes "
                         "the form names are checked\n",
                         file.c_str(), Utf8(r.RootClass).c_str());
        else if (!r.RootRegistered && !r.RootClass.empty() && r.Faults.empty())
            std::fprintf(stderr,
                         "%s: note: the root class %s is not registered for streaming: only the classes of the form's "
                         "components are checked\n",
                         file.c_str(), Utf8(r.RootClass).c_str());
    }
    return ok;
}

}  // namespace vostel_host
