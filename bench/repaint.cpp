// Repainting a form after one control changed: the invalid region against the whole client
// area. Run: build/bin/bench_repaint (the ratio is the two times of one run).
#include <benchmark/benchmark.h>

#include "BenchSummary.h"

#include <memory>
#include <string>

#include "ComCtrls.h"
#include "ControlPaint.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ToolWin.h"

namespace {

struct Window {
    std::unique_ptr<Forms::TForm> form = std::make_unique<Forms::TForm>(nullptr);
    Toolwin::TToolBar* bar = new Toolwin::TToolBar(form.get());
    Comctrls::TTreeView* tree = new Comctrls::TTreeView(form.get());
    Extctrls::TSplitter* splitter = new Extctrls::TSplitter(form.get());
    Comctrls::TListView* list = new Comctrls::TListView(form.get());
    Graphics::TBitmap picture;
    Window() {
        form->SetBounds(0, 0, 640, 480);
        bar->SetParent(form.get());
        bar->SetBounds(0, 0, 640, 26);
        tree->SetParent(form.get());
        tree->SetBounds(0, 26, 200, 454);
        splitter->SetParent(form.get());
        splitter->SetBounds(200, 26, 3, 454);
        list->SetParent(form.get());
        list->SetBounds(203, 26, 437, 454);
        for (int i = 0; i < 200; ++i) list->Items()->Add()->SetCaption("Entry" + std::to_string(i));
        for (int i = 0; i < 40; ++i) tree->Items()->AddChild(nullptr, "Node" + std::to_string(i));
        form->Show();
        Paint::PaintClient(*form, picture);
        (void)form->TakeInvalidRegion();
    }
};

// A click on a tool button changes only that button: what a hover or press costs.
void BM_RepaintInvalidRegion(benchmark::State& state) {
    Window w;
    Toolwin::TToolButton* b = new Toolwin::TToolButton(w.form.get());
    b->SetParent(w.bar);
    Paint::PaintInvalid(*w.form, w.picture);
    bool on = false;
    for (auto _ : state) {
        b->SetDown(on = !on);
        b->Invalidate();
        benchmark::DoNotOptimize(Paint::PaintInvalid(*w.form, w.picture));
    }
}
BENCHMARK(BM_RepaintInvalidRegion);

void BM_RepaintWholeClient(benchmark::State& state) {
    Window w;
    Toolwin::TToolButton* b = new Toolwin::TToolButton(w.form.get());
    b->SetParent(w.bar);
    bool on = false;
    for (auto _ : state) {
        b->SetDown(on = !on);
        Paint::PaintClient(*w.form, w.picture);
    }
}
BENCHMARK(BM_RepaintWholeClient);

}  // namespace

int main(int argc, char** argv) { return Benchsummary::RunBenchMain(argc, argv); }
