/* SPDX-License-Identifier: MIT */
// blit_record.h: the raster operation of a bitmap record, read from the
// record's own bytes.
//
// The module places a bitmap record's image and says where the record
// starts (SoSpecialRef's base), but sends nothing of its raster operation
// or of EMR_MASKBLT's mask; a host that combines bitmaps with the picture as
// the record asks reads them at that offset, as it reads an image pattern
// brush's bitmap.
#ifndef ZORA_INTERP_BLIT_RECORD_H
#define ZORA_INTERP_BLIT_RECORD_H

#include <cstddef>
#include <cstdint>

namespace zinterp {

// The bytes of a record's start that hold its type, its size, its dwRop
// and EMR_MASKBLT's mask fields.
constexpr size_t kBlitRecordPrefix = 128;

struct BlitRecord {
    // SRCCOPY (0x00CC0020) for the records without one (EMR_SETDIBITSTODEVICE,
    // EMR_PLGBLT, EMR_ALPHABLEND: they copy, or blend by their own rules) and
    // for bytes that are not a whole bitmap record's start, which the module
    // would not have placed.
    uint32_t rop = 0x00CC0020;
    // EMR_MASKBLT: its four-byte operation is two, `rop` where the mask is 1
    // (the low three bytes) and `backRop` where it is 0 (the high byte, as
    // the table of a dwRop); the mask's pixel (xMask, yMask) goes with the
    // source's (xSrc, ySrc); its bitmap lies at offBmi / offBits from the
    // record's start. No mask (cbBmi or cbBits 0): `rop` everywhere.
    bool masked = false;
    uint32_t backRop = 0x00CC0020;
    int32_t xSrc = 0, ySrc = 0, xMask = 0, yMask = 0;
    uint32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;
};

// The bitmap record whose first `size` bytes these are.
BlitRecord ReadBlitRecord(const uint8_t* bytes, size_t size);

}  // namespace zinterp

#endif  // ZORA_INTERP_BLIT_RECORD_H
