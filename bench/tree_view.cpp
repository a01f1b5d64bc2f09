// The tree view's nodes at 1,000, 10,000 and 100,000: filling inside one update bracket,
// GetNodeFromIndex and AbsoluteIndex over every node, and deleting a subtree. Every figure is
// per node, timed by hand around the measured step alone (building and freeing the tree
// around it are not counted), and the summary prints each one's 100k/1k ratio (goal: within
// 1.5x, that is linear). On a busy machine run it with --benchmark_repetitions=5: the
// summary takes each run's quietest one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "ComCtrls.h"

namespace {

using Comctrls::TTreeNode;
using Comctrls::TTreeNodes;
using Comctrls::TTreeView;
using Clock = std::chrono::steady_clock;

constexpr int kFanOut = 10;

// A menu-like tree filled depth-first, as a view is filled from a model: top-level nodes of
// at most perTop nodes each, every node with up to kFanOut children, five levels deep,
// parents before children.
void FillDepthFirst(TTreeNodes& nodes, int n, int perTop) {
    const AnsiString text = "Item";
    std::vector<std::pair<TTreeNode*, int>> stack;  // node, children still to add
    int made = 0;
    nodes.BeginUpdate();
    while (made < n) {
        const int limit = std::min(n, made + perTop);
        stack.assign(1, {nodes.AddChild(nullptr, text), kFanOut});
        ++made;
        while (!stack.empty() && made < limit) {
            auto& [parent, left] = stack.back();
            if (left == 0 || stack.size() > 4) {
                stack.pop_back();
                continue;
            }
            --left;
            TTreeNode* child = nodes.AddChild(parent, text);
            ++made;
            stack.emplace_back(child, kFanOut);
        }
    }
    nodes.EndUpdate();
}

// The same count added breadth-first (each node under an earlier one): every add lands in
// the middle of the full order.
void FillBreadthFirst(TTreeNodes& nodes, int n) {
    const AnsiString text = "Item";
    std::vector<TTreeNode*> made;
    made.reserve(static_cast<std::size_t>(n));
    nodes.BeginUpdate();
    for (int i = 0; i < n; ++i)
        made.push_back(nodes.AddChild(i == 0 ? nullptr : made[static_cast<std::size_t>((i - 1) / kFanOut)], text));
    nodes.EndUpdate();
}

void PerNode(benchmark::State& state, std::int64_t nodes) {
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetItemsProcessed(state.iterations() * nodes);
}

void BM_FillDepthFirst(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto view = std::make_unique<TTreeView>(nullptr);
        const auto t0 = Clock::now();
        FillDepthFirst(*view->Items(), n, n);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    PerNode(state, n);
}

// Breadth-first fill, then the first GetNodeFromIndex that puts the nodes in order again.
void BM_FillBreadthFirstThenIndex(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto view = std::make_unique<TTreeView>(nullptr);
        const auto t0 = Clock::now();
        FillBreadthFirst(*view->Items(), n);
        benchmark::DoNotOptimize(view->Items()->GetNodeFromIndex(n - 1));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    PerNode(state, n);
}

void BM_GetNodeFromIndexAll(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TTreeView view(nullptr);
    FillBreadthFirst(*view.Items(), n);
    TTreeNodes& nodes = *view.Items();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(nodes.GetNodeFromIndex(i));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    PerNode(state, n);
}

void BM_AbsoluteIndexAll(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TTreeView view(nullptr);
    FillDepthFirst(*view.Items(), n, n);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (TTreeNode* node = view.Items()->GetFirstNode(); node; node = node->GetNext())
            benchmark::DoNotOptimize(node->AbsoluteIndex());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    PerNode(state, n);
}

// Deletes the fifth of ten equal top-level subtrees, holding the selected node: a tenth of
// the nodes go, the rest of the full order closes up behind them, the selection moves on.
void BM_DeleteSubtree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::int64_t deleted = 0;
    for (auto _ : state) {
        auto view = std::make_unique<TTreeView>(nullptr);
        FillDepthFirst(*view->Items(), n, n / 10);
        TTreeNode* victim = view->Items()->GetFirstNode();
        for (int k = 0; k < 4; ++k) victim = victim->GetNextSibling();
        view->SetSelection(victim->GetLastChild());
        const int before = view->Items()->Count();
        const auto t0 = Clock::now();
        view->Items()->Delete(victim);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        deleted = before - view->Items()->Count();
    }
    PerNode(state, deleted);
}

// The same from a cold cache at every size: at 1k the whole tree sits in the first-level
// caches, at 100k (about 20 MB of nodes) not even in the last-level one, so the warm figures
// compare cache levels as much as work per node. Writing over a buffer twice the size of the
// last-level cache before each timed delete puts every size on the same footing.
void BM_DeleteSubtreeCold(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static std::vector<char> flush(32u << 20);
    std::int64_t deleted = 0;
    for (auto _ : state) {
        auto view = std::make_unique<TTreeView>(nullptr);
        FillDepthFirst(*view->Items(), n, n / 10);
        TTreeNode* victim = view->Items()->GetFirstNode();
        for (int k = 0; k < 4; ++k) victim = victim->GetNextSibling();
        view->SetSelection(victim->GetLastChild());
        const int before = view->Items()->Count();
        for (std::size_t i = 0; i < flush.size(); i += 64) flush[i] = static_cast<char>(flush[i] + 1);
        benchmark::ClobberMemory();
        const auto t0 = Clock::now();
        view->Items()->Delete(victim);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        deleted = before - view->Items()->Count();
    }
    PerNode(state, deleted);
}

#define NODE_COUNTS ->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()
BENCHMARK(BM_FillDepthFirst) NODE_COUNTS;
BENCHMARK(BM_FillBreadthFirstThenIndex) NODE_COUNTS;
BENCHMARK(BM_GetNodeFromIndexAll) NODE_COUNTS;
BENCHMARK(BM_AbsoluteIndexAll) NODE_COUNTS;
BENCHMARK(BM_DeleteSubtree) NODE_COUNTS;
BENCHMARK(BM_DeleteSubtreeCold) NODE_COUNTS->Iterations(200);


}  // namespace

int main(int argc, char** argv) {
    return Benchsummary::RunBenchMain(argc, argv, {
        .perCounter = "nodes",
        .summary = [](const Benchsummary::TSummaryReporter& reporter) {
            std::printf("\nPer node (ns) at 1k, 10k and 100k nodes; goal: 100k/1k within 1.5x\n");
            std::printf("%-30s %10s %10s %10s %10s\n", "step", "1k", "10k", "100k", "100k/1k");
            for (const char* kind : {"BM_FillDepthFirst", "BM_FillBreadthFirstThenIndex", "BM_GetNodeFromIndexAll",
                                     "BM_AbsoluteIndexAll", "BM_DeleteSubtree", "BM_DeleteSubtreeCold"}) {
                double t[3];
                bool all = true;
                const int counts[3] = {1000, 10000, 100000};
                for (int i = 0; i < 3; ++i) {
                    const std::string name = std::string(kind) + "/" + std::to_string(counts[i]);
                    auto it = reporter.Times.find(name + "/manual_time");
                    if (it == reporter.Times.end()) it = reporter.Times.find(name + "/iterations:200/manual_time");
                    all = all && it != reporter.Times.end();
                    t[i] = all ? it->second : 0;
                }
                if (!all) continue;  // filtered out on the command line
                std::printf("%-30s %10.2f %10.2f %10.2f %10.2f\n", kind + 3, t[0], t[1], t[2], t[2] / t[0]);
            }
        },
    });
}
