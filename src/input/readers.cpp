// SPDX-License-Identifier: MIT
// readers.cpp: the readers' slow paths, for a field that straddles a refill
// or the end of the data.
#include "input/readers.h"

#include "frame/routines.h"

namespace zora {

namespace {

// A byte the input cannot supply: reported, and counted for the memos.
void Missing(const ProcBlock& pb) {
    ++pb.state.readerReports;
    EmfFail(pb, ZORA_FAIL_INPUT);
}

}  // namespace

int32_t EmfReadU16Slow(const ProcBlock& pb) {
    InStream* s = pb.state.inStream;
    const int b0 = EmfReadByte(s);
    if (b0 < 0) {
        Missing(pb);
        const int b1 = EmfReadByte(s);
        if (b1 >= 0) return b1 * 256 + 0xFF;
        Missing(pb);
        return -1;
    }
    const int b1 = EmfReadByte(s);
    if (b1 < 0) {
        Missing(pb);
        return b0 - 256;
    }
    return b1 * 256 + b0;
}

uint32_t EmfReadQuadSlow(const ProcBlock& pb) {
    InStream* in = pb.state.inStream;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= (static_cast<uint32_t>(EmfReadByte(in)) & 0xFFu) << (8 * i);
    return v;
}

uint32_t EmfReadU32Slow(const ProcBlock& pb) {
    const auto low = static_cast<uint32_t>(EmfReadU16(pb)) & 0xFFFFu;
    const auto high = static_cast<uint32_t>(EmfReadU16(pb));
    return low + (high << 16);
}

}  // namespace zora
