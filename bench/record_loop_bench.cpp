// record_loop_bench: throughput of the record loop over a large metafile of
// small records that need no output (EMR_SETBKCOLOR and EMR_GDICOMMENT of
// varied sizes), read from a memory IO object.
//
// The host is a null host: only SoSignalBreak is installed (0 to a break
// offer, so the whole document runs in one VwStreamRead; 1 at EMR_EOF, which
// ends it); every other routine stays the module's default. Each iteration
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

#include "emf_writer.h"
#include "host.h"

namespace {

constexpr size_t kTargetBytes = 32u << 20;

struct Document {
    std::vector<uint8_t> bytes;
    uint64_t records = 0;
};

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

const host::Module* LoadModule(std::string* error) {
    static host::Module module;
    static std::string loadError;
    static const bool loaded =
        host::ModuleLoad(host::ModuleBesideExecutable(), &module, &loadError);
    *error = loadError;
    return loaded ? &module : nullptr;
}

int32_t NullBreak(int32_t code, int32_t, void*, void*) {
    return code == ZORA_BREAK_EOF ? 1 : 0;
}

// Reads the opened document to its end: the resume offset is the first u32
// of the resumable state. nullptr on success, else what went wrong.
const char* ReadToEnd(const host::Module& m, void* stream, void* block, uint32_t size) {
    unsigned char resume[ZORA_RESUME_STATE_SIZE];
    uint32_t offset = 0, previous = 0;
    do {
        previous = offset;
        if (m.VwStreamRead(stream, block) != ZORA_OK) return "VwStreamRead failed";
        m.VwGetData(resume, block);
        std::memcpy(&offset, resume, 4);
    } while (offset < size && offset != previous);
    return offset == size ? nullptr : "the document ended before its last byte";
}

// One document through the entry points; false with a message on failure.
bool RunDocument(const host::Module& m, host::IoObject* io, uint32_t size, std::string* error) {
    void* block = m.VwAllocProc();
    if (!block) {
        *error = "VwAllocProc failed";
        return false;
    }
    void* stream = nullptr;
    m.VwLocalUp(&io->io, &stream, block);
    if (!stream) {
        m.VwFreeProc(block);
        *error = "VwLocalUp made no stream";
        return false;
    }
    m.VwSetSoRtn(ZORA_ID_SoSignalBreak, reinterpret_cast<void*>(&NullBreak), block);
    unsigned char fileInfo[64] = {};
    const char* failure = "VwStreamOpen failed";
    if (m.VwStreamOpen(stream, 0, 0, fileInfo, block) == ZORA_OK) {
        m.VwStreamSection(stream, block);
        failure = ReadToEnd(m, stream, block, size);
    }
    m.VwStreamClose(stream, 0, block);
    HostIo* back = nullptr;
    m.VwLocalDown(stream, &back);
    m.VwFreeProc(block);
    if (failure) *error = failure;
    return failure == nullptr;
}

void BM_RecordLoop(benchmark::State& state) {
    std::string error;
    const host::Module* m = LoadModule(&error);
    if (!m) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Document& doc = SmallRecords();
    const auto kb = static_cast<uint32_t>(state.range(0));
    host::OptSetBufferKb(kb ? std::optional<uint32_t>(kb) : std::nullopt);
    host::IoObject* io = host::IoFromMemory(doc.bytes);
    const auto size = static_cast<uint32_t>(doc.bytes.size());
    for (auto _ : state) {
        if (!RunDocument(*m, io, size, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    host::IoDestroy(io);
    if (host::MemLiveHandles() != 0) state.SkipWithError("host memory left after the document");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.bytes.size()));
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * doc.records), benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(doc.bytes.size()) / (1 << 20);
}

BENCHMARK(BM_RecordLoop)->ArgName("bufferKb")->Arg(0)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
