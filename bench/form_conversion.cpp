// Throughput of the form conversion, text to binary and binary to text, over the real form
// files of the shared corpus (bytes of input per second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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
    for (auto _ : state)
        for (const auto& in : inputs) benchmark::DoNotOptimize(Convert1(in, convert));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(inputs.size());
}

void TextToBinary(benchmark::State& state) {
    Run(state, Load().texts, Load().textBytes, Classes::ObjectTextToBinary);
}
void BinaryToText(benchmark::State& state) {
    Run(state, Load().binaries, Load().binaryBytes, Classes::ObjectBinaryToText);
}
void BinaryFilesToText(benchmark::State& state) {
    Run(state, Load().files, Load().fileBytes, Classes::ObjectResourceToText);
}

BENCHMARK(TextToBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryFilesToText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
