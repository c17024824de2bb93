// SPDX-License-Identifier: MIT
// bench_host.cpp: the null host of bench_host.h.
#include "bench_host.h"

#include <cstring>

namespace bench {

int32_t NullBreak(int32_t code, int32_t, void*, void*) {
    return code == ZORA_BREAK_EOF ? 1 : 0;
}

namespace {

// Reads the opened document until the resume offset (the first u32 of the
// resumable state) stops moving or reaches the end. nullptr on success.
const char* ReadAll(const host::Module& m, void* stream, void* block, uint32_t size, bool toEnd) {
    unsigned char resume[ZORA_RESUME_STATE_SIZE];
    uint32_t offset = 0, previous = 0;
    do {
        previous = offset;
        if (m.VwStreamRead(stream, block) != ZORA_OK) return "VwStreamRead failed";
        m.VwGetData(resume, block);
        std::memcpy(&offset, resume, 4);
    } while (offset < size && offset != previous);
    if (toEnd && offset != size) return "the document ended before its last byte";
    return nullptr;
}

// Opens a block and a stream over io; false when either cannot be made.
bool Begin(const host::Module& m, host::IoObject* io, void** block, void** stream) {
    *block = m.VwAllocProc();
    if (!*block) return false;
    *stream = nullptr;
    m.VwLocalUp(&io->io, stream, *block);
    if (!*stream) {
        m.VwFreeProc(*block);
        return false;
    }
    m.VwSetSoRtn(ZORA_ID_SoSignalBreak, reinterpret_cast<void*>(&NullBreak), *block);
    return true;
}

void End(const host::Module& m, void* block, void* stream) {
    m.VwStreamClose(stream, 0, block);
    HostIo* back = nullptr;
    m.VwLocalDown(stream, &back);
    m.VwFreeProc(block);
}

}  // namespace

const host::Module* LoadModule(std::string* error) {
    static host::Module module;
    static std::string loadError;
    static const bool loaded =
        host::ModuleLoad(host::ModuleBesideExecutable(), &module, &loadError);
    *error = loadError;
    return loaded ? &module : nullptr;
}

uint64_t CountRecords(const std::vector<uint8_t>& bytes) {
    uint64_t records = 0;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        uint32_t type = 0, size = 0;
        std::memcpy(&type, bytes.data() + at, 4);
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (size < 8 || size > bytes.size() - at) break;
        ++records;
        if (type == 14) break;  // EMR_EOF
        at += size;
    }
    return records;
}

bool RunDocument(const host::Module& m, host::IoObject* io, uint32_t size, bool toEnd,
                 std::string* error) {
    void* block = nullptr;
    void* stream = nullptr;
    if (!Begin(m, io, &block, &stream)) {
        *error = "VwAllocProc or VwLocalUp failed";
        return false;
    }
    unsigned char fileInfo[64] = {};
    const char* failure = "VwStreamOpen failed";
    if (m.VwStreamOpen(stream, 0, 0, fileInfo, block) == ZORA_OK) {
        m.VwStreamSection(stream, block);
        failure = ReadAll(m, stream, block, size, toEnd);
    }
    End(m, block, stream);
    if (failure) *error = failure;
    return failure == nullptr;
}

bool Opens(const host::Module& m, const std::vector<uint8_t>& bytes) {
    host::IoObject* io = host::IoFromMemory(bytes);
    void* block = nullptr;
    void* stream = nullptr;
    bool ok = false;
    if (Begin(m, io, &block, &stream)) {
        unsigned char fileInfo[64] = {};
        ok = m.VwStreamOpen(stream, 0, 0, fileInfo, block) == ZORA_OK;
        End(m, block, stream);
    }
    host::IoDestroy(io);
    return ok;
}

const host::Module* ModuleFor(benchmark::State& state) {
    std::string error;
    const host::Module* m = LoadModule(&error);
    if (m == nullptr) state.SkipWithError(error.c_str());
    return m;
}

void RepeatDocument(benchmark::State& state, const host::Module& m, const std::vector<uint8_t>& bytes) {
    std::string error;
    host::IoObject* io = host::IoFromMemory(bytes);
    const auto size = static_cast<uint32_t>(bytes.size());
    for (auto _ : state) {
        if (!RunDocument(m, io, size, true, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    host::IoDestroy(io);
}

}  // namespace bench
