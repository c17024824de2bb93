// SPDX-License-Identifier: MIT
// family_bench: MB/s of the module with the null host on a generated 32 MB
// metafile per record family (families.h). Each iteration is one document.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>

#include "bench_host.h"
#include "families.h"

namespace {

constexpr size_t kFamilyBytes = 32u << 20;

const bench::Document& FamilyDocument(families::Family family) {
    static std::map<families::Family, bench::Document> made;
    auto it = made.find(family);
    if (it == made.end()) {
        bench::Document d;
        d.bytes = families::Generate(family, kFamilyBytes);
        d.records = bench::CountRecords(d.bytes);
        it = made.emplace(family, std::move(d)).first;
    }
    return it->second;
}

void BM_Family(benchmark::State& state, families::Family family) {
    const host::Module* m = bench::ModuleFor(state);
    if (!m) return;
    host::OptSetBufferKb(std::nullopt);
    const bench::Document& doc = FamilyDocument(family);
    bench::RepeatDocument(state, *m, doc.bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.bytes.size()));
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * doc.records), benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(doc.bytes.size()) / (1 << 20);
}

BENCHMARK_CAPTURE(BM_Family, points, families::Family::kPoints)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Family, text, families::Family::kText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Family, objects, families::Family::kObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Family, bitmaps, families::Family::kBitmaps)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Family, attributes, families::Family::kAttributes)
    ->Unit(benchmark::kMillisecond);

}  // namespace
