/* SPDX-License-Identifier: MIT */
// dib_rows.h: packed bitmaps decoded a row at a time, so that a bitmap
// larger than the picture needs is never held whole: the caller keeps only
// what it makes of the rows (image_fit.h reduces them to the size the
// picture shows; the canvas cuts pattern tiles from them).
#ifndef ZORA_RENDERER_DIB_ROWS_H
#define ZORA_RENDERER_DIB_ROWS_H

#include <cstdint>
#include <functional>
#include <string>

namespace zrender {

// A bitmap's size as its header (or its embedded PNG or JPEG) says, bounded
// as dib.h bounds what it decodes; false when it cannot be told or is out of
// bounds.
bool DibSize(const uint8_t* data, size_t size, size_t bitsOffset, int* width, int* height);

// Receives row y (0 the top) of the bitmap from column `first` on: row[0]
// is the pixel of column `first`, and the row holds at least the columns
// asked for. Pixels are 0xAARRGGBB premultiplied, as DecodeDib gives them.
// Rows come in any order, each at most once; a row never handed on is
// transparent (RLE skips) or black (missing bits), as in DecodeDib.
using RowSink = std::function<void(int y, int first, const uint32_t* row)>;

// Decodes the rows [rowFrom, rowTo) of the bitmap DibSize describes, at
// least their columns [colFrom, colTo), into `sink` (other rows and columns
// may be handed on too: the compressed encodings are read through). Fewer
// pixels are held at a time than DecodeDib's whole image: a band of
// uncompressed rows (only the columns asked for), one row of RLE, PNG and
// JPEG. An interlaced PNG is decoded whole first (its rows come in
// passes). False with the reason in *why.
bool DecodeDibRows(const uint8_t* data, size_t size, size_t bitsOffset, int rowFrom, int rowTo, int colFrom,
                   int colTo, const RowSink& sink, std::string* why, std::string* note);

// The JPEG decoder's reduction: with `denominator` 2, 4 or 8 a JPEG bitmap
// is decoded at that fraction of its size (rows and columns), which costs
// far less than decoding it whole; DecodeJpegRows reports the size it gives.
bool DecodeJpegRows(const uint8_t* data, size_t size, int denominator, int* width, int* height,
                    const RowSink& sink, std::string* why);

}  // namespace zrender

#endif  // ZORA_RENDERER_DIB_ROWS_H
