// The component registry under load: registering a batch of component classes with
// TPackageMng::AddComponents into registries that already hold 1,000, 10,000 and 100,000
// records, for the three ways a palette bitmap is resolved - the class's own bitmap found by
// name, a copy of a registered ancestor's, none at all. Goal: the cost of one registration
// does not grow with the size of the registry (at most 1.2x from 1,000 to 100,000 records).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"
#include "LibReg.h"
#include "Resources.h"
#include "SysUtils.h"

namespace {

using Libreg::TPackageMng;

constexpr int Batch = 100;         // classes per AddComponents call
constexpr int MaxRegistry = 100000;

// Fake modules: resources attached under handles no library has.
constexpr HMODULE FillModule = 0x7E570000;   // no resources at all
constexpr HMODULE BatchModule = 0x7E571000;  // one 24 x 24 bitmap per batch class

TClass NewClass(const char* prefix, int i, TClass parent) {
    return System::TMetaClass::CreateRuntimeClass(Sysutils::Format("%s%d", {prefix, i}), parent);
}

// The classes that fill the registry before the measured batch: plain components, whose
// bitmap search ends at TComponent at once.
const std::vector<TClass>& FillClasses() {
    static const std::vector<TClass> classes = [] {
        std::vector<TClass> v;
        for (int i = 0; i < MaxRegistry; ++i) v.push_back(NewClass("TFill", i, Classes::TComponent::StaticClass()));
        return v;
    }();
    return classes;
}

struct Batches {
    std::vector<TClass> byName;      // each has its own bitmap in BatchModule
    std::vector<TClass> byAncestor;  // a base with a bitmap, then classes derived from it
    std::vector<TClass> none;        // controls without bitmap: two ancestors searched in vain
    std::vector<std::uint8_t> image;
};

const Batches& TheBatches() {
    static const Batches b = [] {
        Batches r;
        Resources::TResourceWriter writer;
        Graphics::TBitmap bmp;
        bmp.SetSize(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) bmp.SetPixel(x, y, Graphics::RGB(x * 10, y * 10, 128));
        Classes::TMemoryStream file;
        bmp.SaveToStream(&file);
        const std::vector<std::uint8_t> dib =
            Graphics::BitmapFileToDIB(file.Memory(), static_cast<std::size_t>(file.Size()));

        const TClass control = Controls::TWinControl::StaticClass();
        for (int i = 0; i < Batch; ++i) {
            r.byName.push_back(NewClass("TByName", i, control));
            writer.Add(Resources::RT_BITMAP, Sysutils::UpperCase(r.byName.back()->ClassName()), dib);
        }
        r.byAncestor.push_back(NewClass("TAncestorBase", 0, control));
        writer.Add(Resources::RT_BITMAP, "TANCESTORBASE0", dib);
        for (int i = 1; i < Batch; ++i) r.byAncestor.push_back(NewClass("TByAncestor", i, r.byAncestor.front()));
        for (int i = 0; i < Batch; ++i) r.none.push_back(NewClass("TNoBitmap", i, control));
        r.image = writer.Image();
        Resources::AttachModuleResources(BatchModule, r.image.data(), r.image.size());
        return r;
    }();
    return b;
}

// A registry of `size` records spread over ten pages, as a host holding many packages has.
std::unique_ptr<TPackageMng> FilledRegistry(int size) {
    auto reg = std::make_unique<TPackageMng>();
    Libreg::CurrentPackage = FillModule;
    const auto& fill = FillClasses();
    for (int i = 0; i < size; i += Batch)
        reg->AddComponents(Sysutils::Format("Page%d", {i / Batch % 10}), &fill[i], std::min(Batch, size - i) - 1);
    return reg;
}

void Register(benchmark::State& state, const std::vector<TClass>& batch) {
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto reg = FilledRegistry(size);
        Libreg::CurrentPackage = BatchModule;
        state.ResumeTiming();
        reg->AddComponents("Benchmark", batch.data(), Batch - 1);
        state.PauseTiming();
        reg.reset();
        state.ResumeTiming();
    }
    state.counters["per_registration"] =
        benchmark::Counter(Batch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["records"] = size;
}

void BM_BitmapByName(benchmark::State& state) { Register(state, TheBatches().byName); }
void BM_BitmapByAncestor(benchmark::State& state) { Register(state, TheBatches().byAncestor); }
void BM_NoBitmap(benchmark::State& state) { Register(state, TheBatches().none); }

// Each iteration fills a fresh registry (untimed, and slow at 100,000 records), so the number
// of iterations is fixed rather than left to the library's time budget.
constexpr int Iterations = 30;
BENCHMARK(BM_BitmapByName)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(Iterations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitmapByAncestor)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(Iterations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoBitmap)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(Iterations)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
