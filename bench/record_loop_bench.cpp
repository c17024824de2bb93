// SPDX-License-Identifier: MIT
// record_loop_bench: throughput of the record loop over a large metafile of
// small records that need no output (EMR_SETBKCOLOR and EMR_GDICOMMENT of
// varied sizes), read from a memory IO object.
//
// The host is the null host of bench_host.h. Each iteration
// is one whole document, from VwAllocProc to VwFreeProc, so the figures
// include open and section start, which are negligible next to 32 MB.
//
// Arguments: buffer kilobytes through option 112; 0 means the option query
// fails and the module uses its default buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench_host.h"
#include "emf_writer.h"

namespace {

constexpr size_t kTargetBytes = 32u << 20;

using bench::Document;

// Header, then pairs of EMR_SETBKCOLOR and an EMR_GDICOMMENT whose size
// cycles through small values, then EMR_EOF.
const Document& SmallRecords() {
    static const Document doc = [] {
        static constexpr uint32_t kCommentSizes[] = {12, 16, 20, 28, 44, 76, 108, 140};
        emfw::Writer w;
        w.Header();
        for (uint32_t i = 0; w.Offset() < kTargetBytes; ++i) {
            w.SetBkColor(i & 0x00FFFFFF);
            w.GdiComment(kCommentSizes[i % 8], static_cast<uint8_t>(i));
        }
        w.Eof();
        return Document{w.Bytes(), w.Records()};
    }();
    return doc;
}

void BM_RecordLoop(benchmark::State& state) {
    const host::Module* m = bench::ModuleFor(state);
    if (!m) return;
    const Document& doc = SmallRecords();
    const auto kb = static_cast<uint32_t>(state.range(0));
    host::OptSetBufferKb(kb ? std::optional<uint32_t>(kb) : std::nullopt);
    bench::RepeatDocument(state, *m, doc.bytes);
    if (host::MemLiveHandles() != 0) state.SkipWithError("host memory left after the document");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.bytes.size()));
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * doc.records), benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(doc.bytes.size()) / (1 << 20);
}

BENCHMARK(BM_RecordLoop)->ArgName("bufferKb")->Arg(0)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
