// Reading and writing a form through its components' published properties, and freeing a
// form of windowed controls. Goal: linear in the number of components - the cost per
// component at 100,000 within 1.5x of that at 1,000; the summary after the table prints the
// ratios. On a busy machine run it with --benchmark_repetitions=3: the summary takes each
// run's quietest one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "ActnList.h"
#include "BenchSummary.h"
#include "Classes.h"
#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "TypInfo.h"

namespace Benchform {

using namespace Classes;

CCL_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient);

class TBox : public TComponent {
    CCL_CLASS(TBox, TComponent)
public:
    explicit TBox(TComponent* owner) : TComponent(owner) {}
    int Left = 0, Top = 0, Width = 0, Height = 0;
    AnsiString Caption;
    TAlign Align = TAlign::alNone;
    bool Enabled = true;
    TNotifyEvent OnClick;
};

class TBenchForm : public TComponent {
    CCL_CLASS(TBenchForm, TComponent)
public:
    explicit TBenchForm(TComponent* owner) : TComponent(owner) {}
    void BoxClick(TObject*) {}
};

CCL_PUBLISHED(TBox) {
    Property("Left", &TBox::Left);
    Property("Top", &TBox::Top);
    Property("Width", &TBox::Width);
    Property("Height", &TBox::Height);
    Property("Caption", &TBox::Caption);
    Property("Align", &TBox::Align, &TBox::Align, TAlign::alNone);
    Property("Enabled", &TBox::Enabled, &TBox::Enabled, true);
    Property("OnClick", &TBox::OnClick);
}

CCL_PUBLISHED(TBenchForm) { Method<&TBenchForm::BoxClick>("BoxClick"); }

std::unique_ptr<TBenchForm> MakeForm(int kComponents) {
    RegisterClasses({TBenchForm::StaticClass(), TBox::StaticClass()});
    auto form = std::make_unique<TBenchForm>(nullptr);
    form->SetName("BenchForm");
    for (int i = 0; i < kComponents; ++i) {
        auto* b = new TBox(form.get());
        b->SetName("Box" + Sysutils::IntToStr(i));
        b->Left = i % 800;
        b->Top = i / 8;
        b->Width = 75;
        b->Height = 25;
        b->Caption = "Caption " + Sysutils::IntToStr(i);
        b->Align = i % 3 ? TAlign::alNone : TAlign::alTop;
        b->Enabled = i % 2 == 0;
        b->OnClick = TNotifyEvent::Bind<&TBenchForm::BoxClick>(form.get());
    }
    return form;
}

// The component count is the argument: 10,000 is the figure asked for, the smaller ones show
// how the time grows with the owner's size.
void BM_WriteForm(benchmark::State& state) {
    const int kComponents = static_cast<int>(state.range(0));
    auto form = MakeForm(kComponents);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream s;
        s.WriteComponent(form.get());
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.counters["components/s"] = benchmark::Counter(double(kComponents), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stream_bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteForm)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadForm(benchmark::State& state) {
    const int kComponents = static_cast<int>(state.range(0));
    TMemoryStream s;
    {
        auto form = MakeForm(kComponents);
        s.WriteComponent(form.get());
    }
    for (auto _ : state) {
        s.SetPosition(0);
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TComponent> form(s.ReadComponent(nullptr));
        benchmark::DoNotOptimize(form.get());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        form.reset();  // freeing the components is not reading
    }
    state.counters["components/s"] = benchmark::Counter(double(kComponents), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * s.Size());
}
BENCHMARK(BM_ReadForm)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A form that owns and parents n windowed controls, freed as a whole.
void BM_FreeWindowedForm(benchmark::State& state) {
    const int kControls = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto* form = new Controls::TWinControl(nullptr);
        for (int i = 0; i < kControls; ++i) (new Controls::TWinControl(form))->SetParent(form);
        const auto start = std::chrono::steady_clock::now();
        delete form;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["components/s"] = benchmark::Counter(double(kControls), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FreeWindowedForm)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Real controls: a form parenting n windowed controls, a few of them (eight) with a popup
// menu and a few with an action (the menu, the action and its list owned by the form like the
// controls), written once, then read back and freed.
class TBenchPanel : public Controls::TWinControl {
    CCL_CLASS(TBenchPanel, Controls::TWinControl)
public:
    explicit TBenchPanel(TComponent* owner) : TWinControl(owner) {}
};

class TBenchWindow : public Forms::TForm {
    CCL_CLASS(TBenchWindow, Forms::TForm)
public:
    explicit TBenchWindow(TComponent* owner) : TForm(owner) {}
};

CCL_PUBLISHED(TBenchPanel) {}
CCL_PUBLISHED(TBenchWindow) {}

// popupEvery > 0: every popupEvery-th control links the shared popup menu instead (and no
// action), so that a share of the controls holds a link.
TComponent* MakeControlWindow(int kControls, int popupEvery = 0) {
    RegisterClasses({TBenchWindow::StaticClass(), TBenchPanel::StaticClass()});
    auto* root = new TBenchWindow(nullptr);
    root->SetName("BenchWindow");
    auto* popup = new Menus::TPopupMenu(root);
    popup->SetName("Popup1");
    auto* list = new Actnlist::TActionList(root);
    list->SetName("ActionList1");
    auto* action = new Actnlist::TAction(root);
    action->SetName("Action1");
    action->SetCaption("Act");
    action->SetActionList(list);
    for (int i = 0; i < kControls; ++i) {
        auto* c = new TBenchPanel(root);
        c->SetName("Panel" + Sysutils::IntToStr(i));
        c->SetParent(root);
        c->SetBounds(i % 800, i / 8, 75, 25);
        if (popupEvery > 0) {
            if (i % popupEvery == popupEvery - 1) c->SetPopupMenu(popup);
            continue;
        }
        if (i % (kControls / 8) == 7) c->SetPopupMenu(popup);
        if (i % (kControls / 8) == 57) c->SetAction(action);
    }
    return root;
}

// Reads back a window of real controls (every popupEvery-th with the form's popup menu; 0:
// eight of them), written once.
void ReadControlWindow(benchmark::State& state, int popupEvery) {
    const int kControls = static_cast<int>(state.range(0));
    TMemoryStream s;
    {
        std::unique_ptr<TComponent> root(MakeControlWindow(kControls, popupEvery));
        s.WriteComponent(root.get());
    }
    for (auto _ : state) {
        s.SetPosition(0);
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TComponent> root(s.ReadComponent(nullptr));
        benchmark::DoNotOptimize(root.get());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (root->ComponentCount() != kControls + 3) {
            state.SkipWithError(("the window read " + std::to_string(root->ComponentCount()) + " components").c_str());
            break;
        }
        root.reset();
    }
    state.counters["components/s"] = benchmark::Counter(double(kControls), benchmark::Counter::kIsIterationInvariantRate);
}

// Frees such a window.
void FreeControlWindow(benchmark::State& state, int popupEvery) {
    const int kControls = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TComponent* root = MakeControlWindow(kControls, popupEvery);
        const auto start = std::chrono::steady_clock::now();
        delete root;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["components/s"] = benchmark::Counter(double(kControls), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadControls(benchmark::State& state) { ReadControlWindow(state, 0); }
void BM_FreeControls(benchmark::State& state) { FreeControlWindow(state, 0); }
// One control in a hundred has the form's popup menu.
void BM_ReadPopupControls(benchmark::State& state) { ReadControlWindow(state, 100); }
void BM_FreePopupControls(benchmark::State& state) { FreeControlWindow(state, 100); }
BENCHMARK(BM_ReadControls)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeControls)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPopupControls)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreePopupControls)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace Benchform

int main(int argc, char** argv) {
    return Benchsummary::RunBenchMain(argc, argv, {
        .summary = [](const Benchsummary::TSummaryReporter& reporter) {
            std::printf("\nCost per component (ns) at 1,000 and 100,000 components; goal: ratio <= 1.5\n");
            std::printf("%-22s %12s %12s %10s\n", "benchmark", "1,000", "100,000", "ratio");
            for (const char* name : {"BM_WriteForm", "BM_ReadForm", "BM_FreeWindowedForm", "BM_ReadControls", "BM_FreeControls",
                                     "BM_ReadPopupControls", "BM_FreePopupControls"}) {
                const double small = reporter.Time(std::string(name) + "/1000"), large = reporter.Time(std::string(name) + "/100000");
                if (small < 0 || large < 0) continue;  // filtered out, or not run at both sizes
                std::printf("%-22s %12.1f %12.1f %10.2f\n", name, small / 1000, large / 100000, (large / 100000) / (small / 1000));
            }
        },
    });
}
