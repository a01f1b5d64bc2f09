// The component registry under load: registering a batch of component classes with
// TPackageMng::AddComponents into registries that already hold 1,000, 10,000 and 100,000
// records, for the three ways a palette bitmap is resolved - the class's own bitmap found by
// name, a copy of a registered ancestor's, none at all. Goal: the cost of one registration
// does not grow with the size of the registry (at most 1.2x from 1,000 to 100,000 records);
// the summary after the table prints the ratios. Only the AddComponents call is timed (by
// hand: pausing and resuming the library's clock costs as much as the call), each time from
// emptied caches (see EvictCaches). On a busy
// machine run it with --benchmark_repetitions=7: the summary takes each run's quietest one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSummary.h"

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

// Filling a large registry streams tens of megabytes through the processor's caches and a small
// one does not, so the measured call would find the batch's classes and resources cached in
// one case and not in the other. Both sizes therefore start from caches emptied the same way,
// and what remains of the difference is the registry's own size.
void EvictCaches() {
    static std::vector<std::uint64_t> sweep(8u << 20);  // 64 MB, beyond the last-level cache
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < sweep.size(); i += 8) sum += ++sweep[i];
    benchmark::DoNotOptimize(sum);
}

void Register(benchmark::State& state, const std::vector<TClass>& batch) {
    const int size = static_cast<int>(state.range(0));
    // The registry of the iteration before is freed only once the next one is filled: its
    // memory then returns to the allocator below the new registry instead of to the system, as
    // in a host that has been running, rather than making the measured call fault in fresh
    // pages because a large registry happened to be freed just before.
    std::unique_ptr<TPackageMng> previous;
    for (auto _ : state) {
        auto reg = FilledRegistry(size);
        previous.reset();
        Libreg::CurrentPackage = BatchModule;
        EvictCaches();
        const auto start = std::chrono::steady_clock::now();
        reg->AddComponents("Benchmark", batch.data(), Batch - 1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        previous = std::move(reg);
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
#define REGISTRY_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(Iterations)->UseManualTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_BitmapByName) REGISTRY_SIZES;
BENCHMARK(BM_BitmapByAncestor) REGISTRY_SIZES;
BENCHMARK(BM_NoBitmap) REGISTRY_SIZES;

}  // namespace

int main(int argc, char** argv) {
    return Benchsummary::RunBenchMain(argc, argv, {
        .summary = [](const Benchsummary::TSummaryReporter& reporter) {
            std::printf("\nCost per registration (ns) into registries of 1,000 and 100,000 records; goal: ratio <= 1.2\n");
            std::printf("%-22s %12s %12s %10s\n", "benchmark", "1,000", "100,000", "ratio");
            for (const char* name : {"BM_BitmapByName", "BM_BitmapByAncestor", "BM_NoBitmap"}) {
                const double small = reporter.Time(std::string(name) + "/1000/iterations:30"),
                             large = reporter.Time(std::string(name) + "/100000/iterations:30");
                if (small < 0 || large < 0) continue;  // filtered out on the command line
                std::printf("%-22s %12.1f %12.1f %10.2f\n", name, small / Batch, large / Batch, large / small);
            }
        },
    });
}
