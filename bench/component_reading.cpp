// Reading and writing a form of 10,000 components through their published properties.
#include <benchmark/benchmark.h>

#include <memory>

#include "Classes.h"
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
BENCHMARK(BM_WriteForm)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadForm(benchmark::State& state) {
    const int kComponents = static_cast<int>(state.range(0));
    TMemoryStream s;
    {
        auto form = MakeForm(kComponents);
        s.WriteComponent(form.get());
    }
    for (auto _ : state) {
        s.SetPosition(0);
        std::unique_ptr<TComponent> form(s.ReadComponent(nullptr));
        benchmark::DoNotOptimize(form.get());
        state.PauseTiming();
        form.reset();  // freeing 10,000 components is not reading
        state.ResumeTiming();
    }
    state.counters["components/s"] = benchmark::Counter(double(kComponents), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * s.Size());
}
BENCHMARK(BM_ReadForm)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace Benchform

BENCHMARK_MAIN();
