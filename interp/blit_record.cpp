// SPDX-License-Identifier: MIT
// blit_record.cpp: dwRop by the record's type.
#include "blit_record.h"

#include "payload.h"

namespace zinterp {
namespace {

enum RecordType : uint32_t {
#define ZORA_RECORD(type, name) name = (type),
#include "zorez_ora/records.def"
#undef ZORA_RECORD
};

constexpr uint32_t kSrcCopy = 0x00CC0020;

}  // namespace

uint32_t ReadBlitRop(const uint8_t* bytes, size_t size, bool* masked) {
    if (masked != nullptr) *masked = false;
    if (bytes == nullptr || size < 8) return kSrcCopy;
    const auto n = static_cast<uint32_t>(size < kBlitRecordPrefix ? size : kBlitRecordPrefix);
    const uint32_t type = zcommon::U32(bytes, n, 0), recordSize = zcommon::U32(bytes, n, 4);
    uint32_t at = 0;
    switch (type) {
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_MASKBLT: at = 40; break;
        case EMR_STRETCHDIBITS: at = 68; break;
        default: return kSrcCopy;
    }
    if (at + 4 > n || at + 4 > recordSize) return kSrcCopy;
    const uint32_t rop = zcommon::U32(bytes, n, at);
    if (masked != nullptr) *masked = type == EMR_MASKBLT;
    // EMR_MASKBLT's high byte is the operation where the mask is 0.
    return type == EMR_MASKBLT ? rop & 0x00FFFFFF : rop;
}

}  // namespace zinterp
