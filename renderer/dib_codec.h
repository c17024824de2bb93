// SPDX-License-Identifier: MIT
// dib_codec.h: what both bitmap decoders read with, the whole-image one
// (dib.cpp) and the row-at-a-time one (dib_rows.cpp): the little-endian
// field readers, the bounds on a decoded size, the pixel packing and the
// JPEG decoder. One copy of each, so that a picture decoded whole and one
// decoded in rows read the same bytes the same way. Internal to those two.
#ifndef ZORA_RENDERER_DIB_CODEC_H
#define ZORA_RENDERER_DIB_CODEC_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "dib.h"
#include "dib_rows.h"

namespace zrender {
namespace dibcodec {

// The header's compression field.
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5 };

// Header fields are little-endian; a field past the bytes given reads 0.
inline uint32_t Get32(const uint8_t* d, size_t size, size_t at) {
    if (at + 4 > size) return 0;
    uint32_t v;
    std::memcpy(&v, d + at, 4);
    return v;
}

inline uint16_t Get16(const uint8_t* d, size_t size, size_t at) {
    if (at + 2 > size) return 0;
    uint16_t v;
    std::memcpy(&v, d + at, 2);
    return v;
}

// PNG's fields are big-endian.
inline uint32_t Be32(const uint8_t* d) {
    return uint32_t{d[0]} << 24 | uint32_t{d[1]} << 16 | uint32_t{d[2]} << 8 | d[3];
}

// Within the bounds dib.h sets on what is decoded.
inline bool InBounds(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

inline uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFF); }

// Straight alpha to the premultiplied 0xAARRGGBB the images hold.
inline uint32_t Premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    if (a == 255) return 0xFF000000u | r << 16 | g << 8 | b;
    return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

// Decodes a JPEG stream a row at a time, reduced by `denominator` (1, 2, 4
// or 8), into *sink in order from the top; *width and *height are the size
// given, set before the first row is handed on. With a null sink only the
// header is read and *width and *height are the stored size. *rgb and *row
// are the caller's so that nothing with a destructor lives in the function
// that libjpeg's errors leave through longjmp. False when the data cannot
// be decoded or the size is out of bounds.
bool JpegRows(const uint8_t* data, size_t size, int denominator, int* width, int* height, std::vector<uint8_t>* rgb,
              std::vector<uint32_t>* row, const RowSink* sink);

// Decodes BI_RLE8 or BI_RLE4 bits (from bitsOffset, `four` for RLE4)
// through the colour table, a row at a time into `sink`: each row that
// holds a pixel is handed on once, from column 0, and rows the encoding
// skips are not handed on at all (transparent, as they leave the
// destination).
void RunLengthRows(const uint8_t* d, size_t size, size_t bitsOffset, int64_t w, int64_t hh, bool four,
                   const std::vector<uint32_t>& table, const RowSink& sink);

}  // namespace dibcodec
}  // namespace zrender

#endif  // ZORA_RENDERER_DIB_CODEC_H
