/* SPDX-License-Identifier: MIT */
// bench_host.h: the null host the benchmarks drive the module with.
//
// Only SoSignalBreak is installed: it answers 0 to a break offer
// (ZORA_BREAK_RECORD), so a whole document runs in one VwStreamRead, and 1
// at EMR_EOF (ZORA_BREAK_EOF), which ends it. Every other routine stays the
// module's default, so the module does all of its work, output included,
// and the host spends nothing on it.
#ifndef ZORA_BENCH_BENCH_HOST_H
#define ZORA_BENCH_BENCH_HOST_H

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "host.h"

namespace bench {

// The null host's SoSignalBreak: 0 to ZORA_BREAK_RECORD, 1 to ZORA_BREAK_EOF.
int32_t NullBreak(int32_t code, int32_t zero, void* user1, void* user2);

// The module beside the benchmark executable, loaded once; nullptr with the
// reason in *error when it cannot be loaded.
const host::Module* LoadModule(std::string* error);

// A metafile kept in memory with its record count.
struct Document {
    std::vector<uint8_t> bytes;
    uint64_t records = 0;
};

// Counts the records of a metafile by their framing, up to and including
// EMR_EOF or the first record that does not fit.
uint64_t CountRecords(const std::vector<uint8_t>& bytes);

// One document through the entry points, from VwAllocProc to VwFreeProc.
// With toEnd, reading must end exactly at the last byte (generated files);
// otherwise it ends where the module stops making progress (real files may
// carry bytes after EMR_EOF). false with a message on failure.
bool RunDocument(const host::Module& m, host::IoObject* io, uint32_t size, bool toEnd,
                 std::string* error);

// Whether VwStreamOpen accepts the bytes.
bool Opens(const host::Module& m, const std::vector<uint8_t>& bytes);

// The module for a benchmark, or null after marking the benchmark skipped
// with the reason.
const host::Module* ModuleFor(benchmark::State& state);

// Times one whole document over `bytes` per iteration, read from one memory
// IO object; skips the benchmark when a document fails.
void RepeatDocument(benchmark::State& state, const host::Module& m, const std::vector<uint8_t>& bytes);

}  // namespace bench

#endif  // ZORA_BENCH_BENCH_HOST_H
