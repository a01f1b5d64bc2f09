// formconv as a build runs it: one process per small form file, and one process for a batch
// of them into a folder (--out-dir), each beside cp doing the same with the same files. The
// time is the wall time from spawning the process to its end. Goal: formconv <= 1.3x cp, alone
// and per file in the batch; the summary after the table prints the ratios. On a busy machine
// run it with --benchmark_repetitions=5: the summary takes each run's quietest one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSummary.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Form files of the corpus up to this size: what a build converts by the dozen.
constexpr std::uintmax_t kSmall = 8 * 1024;

std::vector<std::string> SmallForms(const char* sub) {
    std::vector<std::string> files;
    const fs::path dir = fs::path(VOSTEL_CORPUS_DIR) / sub;
    if (!fs::is_directory(dir)) return files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.file_size() <= kSmall) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

const std::vector<std::string>& Inputs() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> all = SmallForms("text");
        for (std::string& f : SmallForms("binary")) all.push_back(std::move(f));
        return all;
    }();
    return files;
}

const fs::path& OutDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("bench-formconv-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Runs the program to its end with standard output on /dev/null; false when it failed.
bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Timed(benchmark::State& state, const std::vector<std::vector<std::string>>& commands) {
    if (Inputs().empty()) {
        state.SkipWithError("the shared corpus is not checked out");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& c : commands)
            if (!Run(c)) {
                state.SkipWithError(("failed: " + c.front()).c_str());
                return;
            }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["files"] = static_cast<double>(Inputs().size());
}

const std::string kFormconv = std::string(VOSTEL_BIN_DIR) + "/formconv";

// One process per file.
void BM_FormconvEach(benchmark::State& state) {
    std::vector<std::vector<std::string>> commands;
    for (const std::string& in : Inputs())
        commands.push_back({kFormconv, in, (OutDir() / ("each-" + fs::path(in).filename().string())).string()});
    Timed(state, commands);
}
void BM_CpEach(benchmark::State& state) {
    std::vector<std::vector<std::string>> commands;
    for (const std::string& in : Inputs())
        commands.push_back({"cp", in, (OutDir() / ("cp-" + fs::path(in).filename().string())).string()});
    Timed(state, commands);
}

// One process for all files.
void BM_FormconvBatch(benchmark::State& state) {
    const fs::path dir = OutDir() / "batch";
    fs::create_directories(dir);
    std::vector<std::string> c{kFormconv, "--out-dir", dir.string()};
    c.insert(c.end(), Inputs().begin(), Inputs().end());
    Timed(state, {c});
}
void BM_CpBatch(benchmark::State& state) {
    const fs::path dir = OutDir() / "cp-batch";
    fs::create_directories(dir);
    std::vector<std::string> c{"cp"};
    c.insert(c.end(), Inputs().begin(), Inputs().end());
    c.push_back(dir.string());
    Timed(state, {c});
}

BENCHMARK(BM_FormconvEach)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpEach)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormconvBatch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpBatch)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return Benchsummary::RunBenchMain(argc, argv, {
        .summary = [](const Benchsummary::TSummaryReporter& reporter) {
            std::error_code ec;
            fs::remove_all(OutDir(), ec);

            const double files = static_cast<double>(Inputs().size());
            std::printf("\nPer file (us), %zu corpus files of up to %ju bytes; goal: formconv <= 1.3x cp\n", Inputs().size(),
                        kSmall);
            std::printf("%-22s %12s %12s %8s\n", "case", "formconv", "cp", "ratio");
            auto row = [&](const char* name, const char* ours, const char* theirs) {
                const double a = reporter.Time(ours), b = reporter.Time(theirs);
                if (a < 0 || b < 0 || files == 0) return;  // filtered out on the command line
                std::printf("%-22s %12.1f %12.1f %8.2f\n", name, a / files / 1e3, b / files / 1e3, a / b);
            };
            row("a process per file", "BM_FormconvEach", "BM_CpEach");
            row("one --out-dir batch", "BM_FormconvBatch", "BM_CpBatch");
        },
    });
}
