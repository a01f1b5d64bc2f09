// The design workspace on forms of 1,000 and 10,000 components: opening the form file, selecting
// every component, moving the selection one step (each selected control moved, then one
// Modified, as a drag ends) and the object inspector's refresh with 100 and 1,000 components
// selected.
// The baseline of the same run is reading the same form file into a plain form; each figure is
// given per component and as a ratio to that baseline, and the 10,000 / 1,000 ratio per
// component shows whether the operation grows linearly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "BenchSummary.h"

#include "Classes.h"
#include "DsnCtrl.h"
#include "FileWrite.h"
#include "LibReg.h"
#include "Forms.h"
#include "Frame.h"
#include "Inspector.h"
#include "Session.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {

// A text form with `count` buttons and labels on a grid, written to a file of its own.
std::string FormFile(int count) {
    const std::string file = "/tmp/vostel-bench-workspace-" + std::to_string(getpid()) + "-" + std::to_string(count) + ".dfm";
    if (access(file.c_str(), F_OK) == 0) return file;
    std::string text = "object Form1: TForm1\n  Left = 0\n  Top = 0\n  Width = 1208\n  Height = 927\n  Caption = 'Form1'\n";
    for (int i = 0; i < count; ++i) {
        const bool label = i % 2 != 0;
        const std::string name = (label ? "Label" : "Button") + std::to_string(i + 1);
        text += "  object " + name + (label ? ": TLabel\n" : ": TButton\n");
        text += "    Left = " + std::to_string(8 + (i % 40) * 30) + "\n    Top = " + std::to_string(8 + (i / 40) % 30 * 30) + "\n";
        text += "    Width = 25\n    Height = 25\n    Caption = '" + name + "'\n  end\n";
    }
    text += "end\n";
    Filewrite::WriteFile(file, text);
    return file;
}

void SetComponents(benchmark::State& state) { state.counters["components"] = static_cast<double>(state.range(0)); }

void BM_Baseline_ReadForm(benchmark::State& state) {
    const std::string bytes = Classes::ReadFileBytes(AnsiString(FormFile(static_cast<int>(state.range(0)))));
    TClass cls = System::TMetaClass::CreateRuntimeClass("TForm1", Forms::TForm::StaticClass());
    for (auto _ : state) {
        std::unique_ptr<TObject> form(cls->Create(nullptr));
        Classes::ReadComponentData(bytes.data(), bytes.size(), System::As<Classes::TComponent>(form.get()));
        benchmark::DoNotOptimize(form.get());
        state.PauseTiming();  // freeing the form is not reading it
        form.reset();
        state.ResumeTiming();
    }
    SetComponents(state);
}

// Opening the file in the workspace: the session reads it, keeps its first step, and every
// window that follows the designer (palette, form window, inspector) takes it in.
void BM_OpenForm(benchmark::State& state) {
    const std::string file = FormFile(static_cast<int>(state.range(0)));
    Workspace::TDesignWorkspace w;
    for (auto _ : state) {
        w.OpenFile(file);
        state.PauseTiming();  // the window that showed the previous form goes, with its form
        Forms::Application->ProcessMessages();
        state.ResumeTiming();
    }
    SetComponents(state);
}

// Every component of the root selected through the designer, as Select All or a rubber band
// around everything does.
void SelectAll(Workspace::TDesignSession& s) {
    auto list = System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    auto* l = static_cast<Dsgnintf::TDesignerSelectionList*>(list.get());
    for (int i = 0; i < s.Root()->ComponentCount(); ++i) l->Add(s.Root()->Components(i));
    s.Designer()->SetSelections(list);
}

void BM_SelectAll(benchmark::State& state) {
    Workspace::TDesignWorkspace w(FormFile(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        SelectAll(w.Session());
        state.PauseTiming();
        w.Session().FormDesigner()->SelectComponent(w.Session().Root());
        state.ResumeTiming();
    }
    SetComponents(state);
}

// One step of a drag that moves the whole selection: each control moved, one Modified (the
// session takes its undo step, the windows repaint).
void BM_MoveSelection(benchmark::State& state) {
    Workspace::TDesignWorkspace w(FormFile(static_cast<int>(state.range(0))));
    Workspace::TDesignSession& s = w.Session();
    SelectAll(s);
    int step = 1;
    for (auto _ : state) {
        for (Classes::TPersistent* p : s.FormDesigner()->Selection())
            if (auto* c = System::DynCast<Controls::TControl>(p)) c->SetLeft(c->Left() + step);
        s.Designer()->Modified();
        step = -step;
    }
    SetComponents(state);
}

// The inspector's refresh (what ItemsModified runs) with the first `selected` components of a
// form of 1,000 selected: the properties every selected object shares, their values compared.
void BM_InspectorRefresh(benchmark::State& state) {
    Workspace::TDesignWorkspace w(FormFile(1000));
    Workspace::TDesignSession& s = w.Session();
    auto list = System::MakeIntf<Dsgnintf::TDesignerSelectionList, Dsgnintf::IDesignerSelections>();
    auto* l = static_cast<Dsgnintf::TDesignerSelectionList*>(list.get());
    for (int i = 0; i < state.range(0); ++i) l->Add(s.Root()->Components(i));
    s.Designer()->SetSelections(list);
    if (w.Inspector()->Objects().size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("not shown");
    for (auto _ : state) w.Inspector()->Refresh();
    SetComponents(state);
}

BENCHMARK(BM_Baseline_ReadForm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenForm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectorRefresh)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The host as vostel-host --design starts it: the package, then the sample packages.
    const std::string bin = VOSTEL_BIN_DIR;
    Windows::SetMessageBoxHandler([](Windows::HWND, const AnsiString&, const AnsiString&, Windows::UINT) { return Windows::IDNO; });
    Sysutils::LoadPackage(bin + "/libVostel.so");
    for (const char* p : {"SampleControls", "SampleData", "SampleExtras"}) Libreg::PackageMng->AddPackage(bin + "/lib" + p + ".so");
    Benchsummary::TSummaryReporter reporter("components");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double base1 = reporter.Time("BM_Baseline_ReadForm/1000"), base10 = reporter.Time("BM_Baseline_ReadForm/10000");
    std::printf("\nPer component: the operation / reading the same form (baseline), and 10,000 / 1,000 components\n");
    std::printf("%-22s %14s %14s %12s %12s %12s\n", "benchmark", "1,000 (ns)", "10,000 (ns)", "/read 1,000", "/read 10,000",
                "10k/1k");
    for (const char* name : {"BM_Baseline_ReadForm", "BM_OpenForm", "BM_SelectAll", "BM_MoveSelection"}) {
        const double a = reporter.Time(std::string(name) + "/1000"), b = reporter.Time(std::string(name) + "/10000");
        if (a < 0 || b < 0) continue;
        std::printf("%-22s %14.1f %14.1f %12.2f %12.2f %12.2f\n", name, a, b, a / base1, b / base10, b / a);
    }
    const double r1 = reporter.Time("BM_InspectorRefresh/100"), r2 = reporter.Time("BM_InspectorRefresh/1000");
    if (r1 > 0 && r2 > 0)
        std::printf("%-22s %14.1f %14.1f %12.2f %12s %12.2f  (per selected component: 100 / 1,000 selected, form of 1,000)\n",
                    "BM_InspectorRefresh", r1, r2, r2 / base1, "", r2 / r1);
    for (int n : {1000, 10000}) unlink(("/tmp/vostel-bench-workspace-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".dfm").c_str());
    return 0;
}
