// Loading a design package into a running host beside the system loader doing the same work on
// the same file. The host is the one of the tests: the Vostel package started (its registry,
// designer manager and standard editors in place), with the companion package's editors as
// well, so the editor tables hold what a real host holds. Measured per sample package:
//   - AddPackage alone beside dlopen alone (the package closed again, untimed, after each);
//   - AddPackage + UnloadPackage beside dlopen + dlclose: a full cycle, the library really
//     unmapped at the end of each.
// Goals: AddPackage <= 1.3x dlopen, the cycle <= 1.5x dlopen + dlclose. The summary after the
// table prints the ratios. On a busy machine run it with --benchmark_repetitions=3: the summary
// takes each run's quietest one.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "Modules.h"
#include "BenchSummary.h"

#include "DsnCtrl.h"
#include "LibReg.h"
#include "SysUtils.h"
#include "Windows.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kPackages[] = {"SampleControls", "SampleData", "SampleExtras"};

std::string PackagePath(const std::string& name) { return std::string(VOSTEL_BIN_DIR) + "/lib" + name + ".so"; }

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The host, started once for the whole program.
void StartHost() {
    static const bool started = [] {
        // SampleExtras has a unit whose registration fails on purpose: the box it opens is
        // answered at once, as a user would, and costs what the host's handler costs.
        Windows::SetMessageBoxHandler(
            [](Windows::HWND, const AnsiString&, const AnsiString&, Windows::UINT) { return Windows::IDOK; });
        Sysutils::LoadPackage(PackagePath("Vostel"));
        Sysutils::LoadPackage(PackagePath("kormaq50"));
        return true;
    }();
    (void)started;
}

void* Open(const std::string& path) {
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!dl) throw std::runtime_error(dlerror());
    return dl;
}

// The handle AddPackage gave the package: the registry's newest entry.
HMODULE Added() {
    const auto& packages = Libreg::PackageMng->Packages();
    return Libreg::TPackageMng::PackageHandle(packages, packages.Count() - 1);
}

void BM_Dlopen(benchmark::State& state, const char* name) {
    StartHost();
    const std::string path = PackagePath(name);
    for (auto _ : state) {
        const auto start = Clock::now();
        void* dl = Open(path);
        state.SetIterationTime(Seconds(start));
        dlclose(dl);
    }
}

void BM_AddPackage(benchmark::State& state, const char* name) {
    StartHost();
    const std::string path = PackagePath(name);
    for (auto _ : state) {
        const auto start = Clock::now();
        Libreg::PackageMng->AddPackage(path);
        state.SetIterationTime(Seconds(start));
        Sysutils::UnloadPackage(Added());
    }
}

void BM_LoadPackage(benchmark::State& state, const char* name) {
    StartHost();
    const std::string path = PackagePath(name);
    for (auto _ : state) {
        const auto start = Clock::now();
        HMODULE m = Sysutils::LoadPackage(path);
        state.SetIterationTime(Seconds(start));
        Sysutils::UnloadPackage(m);
    }
}

void BM_DlopenDlclose(benchmark::State& state, const char* name) {
    StartHost();
    const std::string path = PackagePath(name);
    for (auto _ : state) {
        const auto start = Clock::now();
        dlclose(Open(path));
        state.SetIterationTime(Seconds(start));
    }
}

void BM_AddUnload(benchmark::State& state, const char* name) {
    StartHost();
    const std::string path = PackagePath(name);
    for (auto _ : state) {
        const auto start = Clock::now();
        Libreg::PackageMng->AddPackage(path);
        Sysutils::UnloadPackage(Added());
        state.SetIterationTime(Seconds(start));
    }
}

void RegisterAll() {
    for (const char* name : kPackages) {
        for (auto [kind, fn] : {std::pair{"BM_Dlopen", &BM_Dlopen}, std::pair{"BM_AddPackage", &BM_AddPackage}, std::pair{"BM_LoadPackage", &BM_LoadPackage},
                                std::pair{"BM_DlopenDlclose", &BM_DlopenDlclose}, std::pair{"BM_AddUnload", &BM_AddUnload}})
            benchmark::RegisterBenchmark((std::string(kind) + "/" + name).c_str(), fn, name)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return Benchsummary::RunBenchMain(argc, argv, {
        .prepare = [] { RegisterAll(); },
        .summary = [](const Benchsummary::TSummaryReporter& reporter) {
            std::printf("\nPackage loading (us); goals: AddPackage <= 1.3x dlopen, AddPackage + UnloadPackage <= 1.5x\n"
                        "dlopen + dlclose\n");
            std::printf("%-16s %10s %10s %8s %12s %12s %8s\n", "package", "dlopen", "AddPkg", "ratio", "open+close",
                        "add+unload", "ratio");
            for (const char* name : kPackages) {
                const std::string n = std::string("/") + name;
                const double open = reporter.Time("BM_Dlopen" + n), add = reporter.Time("BM_AddPackage" + n),
                             cycle = reporter.Time("BM_DlopenDlclose" + n), full = reporter.Time("BM_AddUnload" + n);
                if (open < 0 || add < 0 || cycle < 0 || full < 0) continue;  // filtered out on the command line
                std::printf("%-16s %10.1f %10.1f %8.2f %12.1f %12.1f %8.2f\n", name, open / 1e3, add / 1e3, add / open,
                            cycle / 1e3, full / 1e3, full / cycle);
            }
        },
    });
}
