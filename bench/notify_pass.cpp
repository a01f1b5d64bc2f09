// The designer manager's notification pass beside a bare loop of virtual calls and a
// Boost.Signals2 signal, over the same objects. The second argument is the mix: 1, every
// client supports the pass's interface; 2, every other one does. Every figure is given per
// supporting client, and the summary at the end prints the ratios. On a busy machine run it
// with --benchmark_repetitions=5: the summary takes each run's quietest one.
#include <benchmark/benchmark.h>

#include <boost/signals2/signal.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSummary.h"
#include "DsnCtrl.h"

namespace {

using Dsgnintf::IDesignerNotify;
using Dsgnintf::IDesignerSelections;
using Dsgnintf::IPersistent;

// Takes part in the designer events: the call the pass makes does a little real work.
class TListener : public TInterfacedObject, public IDesignerNotify {
    CCL_CLASS(TListener, TInterfacedObject, IDesignerNotify)
public:
    void ItemDeleted(const IntfPtr<IPersistent>&) override {}
    void ItemInserted(const IntfPtr<IPersistent>&) override {}
    void ItemsModified(const IntfPtr<IUnknown>& designer) override {
        ++Hits;
        benchmark::DoNotOptimize(designer.get());
    }
    void SelectionChanged(const IntfPtr<IDesignerSelections>&) override {}
    void DesignerInitialized(const IntfPtr<IUnknown>&) override {}
    void DesignerClosed(const IntfPtr<IUnknown>&) override {}
    std::int64_t Hits = 0;
};

// A palette-like client: asked by every designer event and skipped.
class TBystander : public TInterfacedObject, public Dsnctrl::IClassSelector {
    CCL_CLASS(TBystander, TInterfacedObject, Dsnctrl::IClassSelector)
public:
    void ComponentClassChanged() override {}
    void PaletteChanged() override {}
};

int Supporting(int clients, int every) { return (clients + every - 1) / every; }

// Clients 0, every, 2 * every, ... listen; the others stand between them.
struct TClients {
    TClients(int n, int every) {
        for (int i = 0; i < n; ++i) {
            if (i % every == 0) {
                auto* l = new TListener;
                Listeners.emplace_back(static_cast<IDesignerNotify*>(l));
                All.emplace_back(static_cast<IDesignerNotify*>(l));
            } else {
                All.emplace_back(static_cast<Dsnctrl::IClassSelector*>(new TBystander));
            }
        }
    }
    std::vector<IntfPtr<IDesignerNotify>> Listeners;
    std::vector<IntfPtr<IUnknown>> All;
};

void PerSupporting(benchmark::State& state, int clients) {
    const int supporting = Supporting(clients, static_cast<int>(state.range(1)));
    state.counters["supporting"] = supporting;
    state.SetItemsProcessed(state.iterations() * supporting);
}

void BM_Pass(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TClients clients(n, static_cast<int>(state.range(1)));
    Dsnctrl::TDesignerManager manager;
    for (const auto& c : clients.All) manager.AddClient(c);
    const IntfPtr<IUnknown> arg;
    for (auto _ : state) manager.ItemsModified(arg);
    PerSupporting(state, n);
}

void BM_BareLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TClients clients(n, static_cast<int>(state.range(1)));
    std::vector<IDesignerNotify*> plain;
    for (const auto& l : clients.Listeners) plain.push_back(l.get());
    benchmark::DoNotOptimize(plain.data());
    const IntfPtr<IUnknown> arg;
    for (auto _ : state)
        for (IDesignerNotify* l : plain) l->ItemsModified(arg);
    PerSupporting(state, n);
}

// What asking every client anew costs by itself: one QueryInterface per client over a plain
// vector, and the call for those that answer. No pass can do less under that rule.
void BM_QueryFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TClients clients(n, static_cast<int>(state.range(1)));
    std::vector<IUnknown*> plain;
    for (const auto& c : clients.All) plain.push_back(c.get());
    benchmark::DoNotOptimize(plain.data());
    const IntfPtr<IUnknown> arg;
    for (auto _ : state)
        for (IUnknown* c : plain) {
            IntfPtr<IDesignerNotify> l;
            if (c->QueryInterface(IDesignerNotify::IID, l.put()) == S_OK && l) l->ItemsModified(arg);
        }
    PerSupporting(state, n);
}

void BM_Signals2(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TClients clients(n, static_cast<int>(state.range(1)));
    boost::signals2::signal<void(const IntfPtr<IUnknown>&)> signal;
    for (const auto& l : clients.Listeners) {
        IDesignerNotify* p = l.get();
        signal.connect([p](const IntfPtr<IUnknown>& a) { p->ItemsModified(a); });
    }
    const IntfPtr<IUnknown> arg;
    for (auto _ : state) signal(arg);
    PerSupporting(state, n);
}

#define CLIENT_COUNTS ->ArgsProduct({{1, 10, 100, 1000}, {1, 2}})
BENCHMARK(BM_Pass) CLIENT_COUNTS;
BENCHMARK(BM_BareLoop) CLIENT_COUNTS;
BENCHMARK(BM_QueryFloor) CLIENT_COUNTS;
BENCHMARK(BM_Signals2) CLIENT_COUNTS;

// A fifth of a second of passes before the first case: that one would otherwise also pay for
// the processor settling (at one client the same pass measured half again slower first than
// last).
void WarmUp() {
    TClients clients(10, 1);
    Dsnctrl::TDesignerManager manager;
    for (const auto& c : clients.All) manager.AddClient(c);
    const IntfPtr<IUnknown> arg;
    for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200);)
        for (int i = 0; i < 1000; ++i) manager.ItemsModified(arg);
}

}  // namespace

int main(int argc, char** argv) {
    return Benchsummary::RunBenchMain(argc, argv, {
        .prepare = [] { WarmUp(); },
        .summary = [](const Benchsummary::TSummaryReporter& reporter) {
            auto per = [&](const char* kind, int n, int every) {
                auto it = reporter.Times.find(std::string(kind) + "/" + std::to_string(n) + "/" + std::to_string(every));
                return it == reporter.Times.end() ? -1.0 : it->second / Supporting(n, every);
            };
            std::printf("\nPer supporting client (ns); goal: pass <= 3x bare loop at 100 and 1,000 clients, pass several\n"
                        "times faster than signals2 at every count\n");
            std::printf("%8s %10s %10s %10s %10s %10s %12s %14s %12s\n", "clients", "support", "pass", "bare", "query",
                        "signals2", "pass/bare", "signals2/pass", "pass/query");
            for (int every : {1, 2})
                for (int n : {1, 10, 100, 1000}) {
                    const double p = per("BM_Pass", n, every), b = per("BM_BareLoop", n, every),
                                 q = per("BM_QueryFloor", n, every), s = per("BM_Signals2", n, every);
                    if (p < 0 || b < 0 || q < 0 || s < 0) continue;  // filtered out on the command line
                    std::printf("%8d %10s %10.2f %10.2f %10.2f %10.2f %12.2f %14.2f %12.2f\n", n, every == 1 ? "all" : "half",
                                p, b, q, s, p / b, s / p, p / q);
                }
        },
    });
}
