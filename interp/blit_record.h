/* SPDX-License-Identifier: MIT */
// blit_record.h: the raster operation of a bitmap record, read from the
// record's own bytes.
//
// The module places a bitmap record's image and says where the record
// starts (SoSpecialRef's base), but sends nothing of its raster operation;
// a host that combines bitmaps with the picture as the record asks reads
// dwRop at that offset, as it reads an image pattern brush's bitmap.
#ifndef ZORA_INTERP_BLIT_RECORD_H
#define ZORA_INTERP_BLIT_RECORD_H

#include <cstddef>
#include <cstdint>

namespace zinterp {

// The bytes of a record's start that hold its type, its size and, for every
// bitmap record that has one, its dwRop.
constexpr size_t kBlitRecordPrefix = 72;

// The raster operation of the bitmap record whose first `size` bytes these
// are. SRCCOPY (0x00CC0020) for the records without one (EMR_SETDIBITSTODEVICE,
// EMR_PLGBLT, EMR_ALPHABLEND: they copy, or blend by their own rules) and
// for bytes that are not a whole bitmap record's start, which the module
// would not have placed. EMR_MASKBLT's four-byte operation gives the one it
// applies where the mask is 1, its low three bytes; *masked (when given)
// says that the record was one, whose mask the module does not place.
uint32_t ReadBlitRop(const uint8_t* bytes, size_t size, bool* masked = nullptr);

}  // namespace zinterp

#endif  // ZORA_INTERP_BLIT_RECORD_H
