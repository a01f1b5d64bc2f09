// Peak memory of `vostel-host --edit-menu` on a flat menu of many items: the program run on a
// generated form of 1,000 and of 100,000 items, its peak resident size taken from the kernel
// when it ends. The growth per item between the two, beside the size of one menu item object,
// is the figure; goal: at most 2x the item object. The summary after the table prints it (the
// least peak of the repetitions).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Menus.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("bench-edit-menu-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A form with a main menu of n items in one level, named and captioned as a designer writes
// them, every seventh a separator.
fs::path MenuForm(int n) {
    const fs::path file = Dir() / ("menu" + std::to_string(n) + ".dfm");
    if (fs::exists(file)) return file;
    std::string text = "object MainForm: TMainForm\n  Caption = 'Big'\n  Menu = MainMenu1\n  object MainMenu1: TMainMenu\n";
    for (int i = 0; i < n; ++i) {
        text += "    object Item" + std::to_string(i) + ": TMenuItem\n";
        text += "      Caption = '" + (i % 7 == 3 ? std::string("-") : "Item " + std::to_string(i)) + "'\n    end\n";
    }
    text += "  end\nend\n";
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Runs the program to its end with its output on /dev/null; its peak resident bytes, or -1.
double PeakOfRun(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

std::map<int, double> gPeak;  // items -> least peak seen

void BM_EditMenuPeak(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path form = MenuForm(n);
    const std::vector<std::string> args{std::string(VOSTEL_BIN_DIR) + "/vostel-host", "--edit-menu", form.string(),
                                        "MainMenu1", "--out", (Dir() / "out.dfm").string()};
    double peak = -1;
    for (auto _ : state) {
        peak = PeakOfRun(args);
        if (peak < 0) {
            state.SkipWithError("vostel-host --edit-menu failed");
            return;
        }
    }
    state.counters["peak_bytes"] = peak;
    state.counters["peak_per_item"] = peak / n;
    auto [it, added] = gPeak.emplace(n, peak);
    if (!added) it->second = std::min(it->second, peak);
}
BENCHMARK(BM_EditMenuPeak)->Arg(1000)->Arg(100000)->ArgName("items")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Dir(), ec);

    if (gPeak.count(1000) && gPeak.count(100000)) {
        const double perItem = (gPeak[100000] - gPeak[1000]) / (100000 - 1000);
        const double item = sizeof(Menus::TMenuItem);
        std::printf("\nPeak resident memory of vostel-host --edit-menu; goal: per item <= 2x the item object\n");
        std::printf("%-14s %14s %14s %16s %12s %8s\n", "", "1,000 items", "100,000 items", "per item (bytes)",
                    "TMenuItem", "ratio");
        std::printf("%-14s %14.0f %14.0f %16.1f %12.0f %8.2f\n", "peak (bytes)", gPeak[1000], gPeak[100000], perItem, item,
                    perItem / item);
    }
    return 0;
}
