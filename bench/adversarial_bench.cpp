// SPDX-License-Identifier: MIT
// adversarial_bench: time of the module with the null host on each
// adversarial metafile (adversarial.h) at n and at 4n. Linear work takes
// about 4 times as long at 4n; bench_main.cpp prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "adversarial.h"
#include "bench_host.h"

namespace {

void BM_Adversarial(benchmark::State& state, adversarial::Kind kind) {
    const host::Module* m = bench::ModuleFor(state);
    if (!m) return;
    host::OptSetBufferKb(std::nullopt);
    const std::vector<uint8_t> bytes =
        adversarial::Generate(kind, static_cast<uint32_t>(state.range(0)));
    bench::RepeatDocument(state, *m, bytes);
    state.counters["KB"] = static_cast<double>(bytes.size()) / 1024;
}

// n for each kind: a run at n takes some 10 to 100 ms with the module as it
// is; the second argument is 4n.
#define ZORA_ADVERSARIAL(name, kind, n)                                              \
    BENCHMARK_CAPTURE(BM_Adversarial, name, adversarial::Kind::kind)                 \
        ->ArgName("n")                                                                \
        ->Arg(n)                                                                      \
        ->Arg(4 * (n))                                                                \
        ->Unit(benchmark::kMillisecond)

ZORA_ADVERSARIAL(pens, kPensOneHandle, 20000);
ZORA_ADVERSARIAL(paths, kOpenPaths, 5000);
ZORA_ADVERSARIAL(palette, kPaletteChanges, 4000);
ZORA_ADVERSARIAL(savedc, kSaveRestore, 5000);
ZORA_ADVERSARIAL(polypolyline, kPolyPolylineFigures, 1000000);

}  // namespace
