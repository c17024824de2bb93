// SPDX-License-Identifier: MIT
// blit_record.cpp: dwRop and EMR_MASKBLT's mask by the record's type.
#include "blit_record.h"

#include "payload.h"

namespace zinterp {
namespace {

enum RecordType : uint32_t {
#define ZORA_RECORD(type, name) name = (type),
#include "zorez_ora/records.def"
#undef ZORA_RECORD
};

}  // namespace

BlitRecord ReadBlitRecord(const uint8_t* bytes, size_t size) {
    BlitRecord r;
    if (bytes == nullptr || size < 8) return r;
    const auto n = static_cast<uint32_t>(size < kBlitRecordPrefix ? size : kBlitRecordPrefix);
    const uint32_t type = zcommon::U32(bytes, n, 0), recordSize = zcommon::U32(bytes, n, 4);
    const uint32_t have = recordSize < n ? recordSize : n;  // what is of this record
    uint32_t at = 0;
    switch (type) {
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_MASKBLT: at = 40; break;
        case EMR_STRETCHDIBITS: at = 68; break;
        default: return r;
    }
    if (at + 4 > have) return r;
    const uint32_t rop = zcommon::U32(bytes, n, at);
    if (type != EMR_MASKBLT) {
        r.rop = rop;
        return r;
    }
    r.rop = rop & 0x00FFFFFF;
    // Without its mask fields, or without a mask, the foreground's everywhere.
    if (have < 128) return r;
    r.offBmi = zcommon::U32(bytes, n, 112), r.cbBmi = zcommon::U32(bytes, n, 116);
    r.offBits = zcommon::U32(bytes, n, 120), r.cbBits = zcommon::U32(bytes, n, 124);
    if (r.cbBmi == 0 || r.cbBits == 0) return r;
    r.masked = true;
    r.backRop = (rop >> 8) & 0x00FF0000;
    r.xSrc = zcommon::I32(bytes, n, 44), r.ySrc = zcommon::I32(bytes, n, 48);
    r.xMask = zcommon::I32(bytes, n, 100), r.yMask = zcommon::I32(bytes, n, 104);
    return r;
}

}  // namespace zinterp
