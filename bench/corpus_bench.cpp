// SPDX-License-Identifier: MIT
// corpus_bench: the module against libUEMF's checked record walk and against
// the minimal loop, over the same bytes in the same run (corpus.h).
//
// BM_Corpus/module: every file through the null host of bench_host.h.
// BM_Corpus/libuemf: libUEMF's walk with its checks on every record.
// BM_Corpus/minimal: the minimal loop, the same host costs as the module's
// (the IO object's 2 KB copies, a header, an indirect SoDraw and
// SoSignalBreak per record) and nothing else: the practical ceiling of any
// filter over this host protocol.
// BM_Corpus/paired: the module and libUEMF's walk in turn, the ratio per pair.
//
// All report the bytes of all files as bytes processed, so the ratio of two
// MB/s is the inverse ratio of their times; bench_main.cpp prints them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bench_host.h"
#include "corpus.h"

namespace {

using bench::Corpus;

// The corpus, or null after marking the benchmark skipped.
const Corpus* CorpusFor(benchmark::State& state, const host::Module& m) {
    const Corpus& c = bench::TheCorpus(m);
    if (c.absent.empty()) return &c;
    state.SkipWithError(c.absent.c_str());
    return nullptr;
}

void Report(benchmark::State& state, const Corpus& c) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * c.records), benchmark::Counter::kIsRate);
    state.counters["files"] = static_cast<double>(c.files.size());
    state.counters["MB"] = static_cast<double>(c.bytes) / (1 << 20);
}

void BM_CorpusModule(benchmark::State& state) {
    const host::Module* m = bench::ModuleFor(state);
    if (!m) return;
    host::OptSetBufferKb(std::nullopt);
    const Corpus* c = CorpusFor(state, *m);
    if (!c) return;
    std::string error;
    for (auto _ : state) {
        if (!bench::ModulePass(*m, *c, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    Report(state, *c);
    state.counters["left out"] = c->leftOut;
}

void BM_CorpusUemf(benchmark::State& state) {
    const host::Module* m = bench::ModuleFor(state);
    if (!m) return;
    const Corpus* c = CorpusFor(state, *m);
    if (!c) return;
    uint64_t passed = 0;
    for (auto _ : state) {
        passed = bench::UemfPass(*c);
        benchmark::DoNotOptimize(passed);
    }
    Report(state, *c);
    // Records that passed the checks, of all records framed in the files:
    // below 1 when the walk stopped early in some file.
    state.counters["checked share"] =
        c->records ? static_cast<double>(passed) / static_cast<double>(c->records) : 0.0;
}

void BM_CorpusMinimal(benchmark::State& state) {
    const host::Module* m = bench::ModuleFor(state);
    if (!m) return;
    const Corpus* c = CorpusFor(state, *m);
    if (!c) return;
    uint64_t visited = 0;
    for (auto _ : state) {
        visited = bench::MinimalPass(*m, *c);
        benchmark::DoNotOptimize(visited);
    }
    if (visited != c->records) {
        state.SkipWithError("the minimal loop did not visit every framed record");
        return;
    }
    Report(state, *c);
}

// The module and libUEMF's walk in turn, each pass timed by itself, and the
// ratio taken pair by pair: on a machine whose speed drifts (a shared one),
// two benchmarks run one after the other see different machines, while the
// two halves of a pair see the same one. The counters carry the median of
// the pairs' ratios (libUEMF's time over the module's: above 1, the module
// is faster) and the quartiles around it. The argument is the host's answer
// to option 112 in KiB: 0 for none (the module's own buffer, as the other
// corpus benchmarks run), 64 for the host kit's and emfhost's default.
void BM_CorpusPaired(benchmark::State& state) {
    const host::Module* m = bench::ModuleFor(state);
    if (!m) return;
    const auto kb = static_cast<uint32_t>(state.range(0));
    host::OptSetBufferKb(kb != 0 ? std::optional<uint32_t>(kb) : std::nullopt);
    const Corpus* c = CorpusFor(state, *m);
    if (!c) return;
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    std::string error;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (!bench::ModulePass(*m, *c, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(bench::UemfPass(*c));
        const Clock::time_point t2 = Clock::now();
        const double module = std::chrono::duration<double>(t1 - t0).count();
        if (module > 0) ratios.push_back(std::chrono::duration<double>(t2 - t1).count() / module);
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    auto at = [&ratios](double q) { return ratios[static_cast<size_t>(q * static_cast<double>(ratios.size() - 1))]; };
    state.counters["ratio median"] = at(0.5);
    state.counters["ratio q1"] = at(0.25);
    state.counters["ratio q3"] = at(0.75);
    state.counters["pairs"] = static_cast<double>(ratios.size());
}

// Repeated, and the summary takes the fastest and the median run of each:
// the three are compared on a machine that may be running other work.
BENCHMARK(BM_CorpusModule)->Name("BM_Corpus/module")->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_CorpusUemf)->Name("BM_Corpus/libuemf")->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_CorpusMinimal)->Name("BM_Corpus/minimal")->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_CorpusPaired)->Name("BM_Corpus/paired")->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(0)->Arg(64);

}  // namespace
