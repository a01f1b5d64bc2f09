// Throughput of the form conversion, text to binary and binary to text, over the real form
// files of the shared corpus (bytes of input per second), beside a memcpy of the same bytes.
// Each file converts into an output stream of its own that is emptied before each conversion
// and keeps its memory, as the memcpy copies into a buffer made beforehand: the figures are the
// converter's, not the allocator's. Goal: >= 500 MiB/s each way; the summary after the table
// prints MiB/s and the ratio to memcpy. On a busy machine run it with
// --benchmark_repetitions=5: the summary takes each run's quietest one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "Classes.h"

namespace {

namespace fs = std::filesystem;

struct Inputs {
    std::vector<std::string> texts;     // text/*.dfm
    std::vector<std::string> binaries;  // what they convert to
    std::vector<std::string> files;     // binary/* as found, most with the resource header
    std::size_t textBytes = 0, binaryBytes = 0, fileBytes = 0;
};

template <class Convert>
std::string Convert1(const std::string& in, Convert convert) {
    Classes::TReadOnlyMemoryStream s(in.data(), static_cast<std::int64_t>(in.size()));
    Classes::TMemoryStream out;
    convert(&s, &out);
    return out.ToString();
}

const Inputs& Load() {
    static Inputs in = [] {
        Inputs r;
        fs::path corpus(VOSTEL_CORPUS_DIR);
        auto each = [&](const char* sub, auto&& f) {
            if (!fs::is_directory(corpus / sub)) return;
            std::vector<fs::path> paths;
            for (const auto& e : fs::directory_iterator(corpus / sub)) paths.push_back(e.path());
            std::sort(paths.begin(), paths.end());
            for (const auto& p : paths) f(Classes::ReadFileBytes(p.string()));
        };
        each("text", [&](std::string t) {
            r.binaries.push_back(Convert1(t, Classes::ObjectTextToBinary));
            r.binaryBytes += r.binaries.back().size();
            r.textBytes += t.size();
            r.texts.push_back(std::move(t));
        });
        each("binary", [&](std::string b) {
            r.fileBytes += b.size();
            r.files.push_back(std::move(b));
        });
        return r;
    }();
    return in;
}

template <class Convert>
void Run(benchmark::State& state, const std::vector<std::string>& inputs, std::size_t bytes, Convert convert) {
    if (inputs.empty()) {
        state.SkipWithError("the shared corpus is not checked out");
        return;
    }
    std::vector<std::unique_ptr<Classes::TMemoryStream>> outputs;
    for (std::size_t i = 0; i < inputs.size(); ++i) outputs.push_back(std::make_unique<Classes::TMemoryStream>());
    for (auto _ : state)
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            Classes::TReadOnlyMemoryStream s(inputs[i].data(), static_cast<std::int64_t>(inputs[i].size()));
            Classes::TMemoryStream& out = *outputs[i];
            out.Clear();
            convert(&s, &out);
            benchmark::DoNotOptimize(out.Memory());
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(inputs.size());
}

// The baseline: the same inputs copied, each into a buffer of its size.
void Copy(benchmark::State& state, const std::vector<std::string>& inputs, std::size_t bytes) {
    std::vector<std::string> copies;
    for (const auto& in : inputs) copies.emplace_back(in.size(), '\0');
    for (auto _ : state)
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            std::memcpy(copies[i].data(), inputs[i].data(), inputs[i].size());
            benchmark::DoNotOptimize(copies[i].data());
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void TextToBinary(benchmark::State& state) { Run(state, Load().texts, Load().textBytes, Classes::ObjectTextToBinary); }
void BinaryToText(benchmark::State& state) {
    Run(state, Load().binaries, Load().binaryBytes, Classes::ObjectBinaryToText);
}
void BinaryFilesToText(benchmark::State& state) {
    Run(state, Load().files, Load().fileBytes, Classes::ObjectResourceToText);
}
void MemcpyTexts(benchmark::State& state) { Copy(state, Load().texts, Load().textBytes); }
void MemcpyBinaries(benchmark::State& state) { Copy(state, Load().binaries, Load().binaryBytes); }

BENCHMARK(TextToBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryFilesToText)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyBinaries)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return Benchsummary::RunBenchMain(argc, argv, {
        .summary = [](const Benchsummary::TSummaryReporter& reporter) {
            const Inputs& in = Load();
            std::printf("\nConversion throughput (MiB of input per second); goal: >= 500 MiB/s each way\n");
            std::printf("%-20s %12s %14s %14s\n", "benchmark", "MiB/s", "memcpy MiB/s", "memcpy/conv");
            auto row = [&](const char* name, const char* copy, std::size_t bytes) {
                const double conv = reporter.Time(name), base = reporter.Time(copy);
                if (conv <= 0 || base <= 0) return;  // filtered out on the command line
                const double mib = static_cast<double>(bytes) / (1 << 20);
                std::printf("%-20s %12.1f %14.1f %14.1f\n", name, mib / (conv * 1e-9), mib / (base * 1e-9), conv / base);
            };
            row("TextToBinary", "MemcpyTexts", in.textBytes);
            row("BinaryToText", "MemcpyBinaries", in.binaryBytes);
        },
    });
}
