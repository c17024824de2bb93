// SPDX-License-Identifier: MIT
// dib_rows.cpp: packed bitmaps decoded a row at a time (dib_rows.h).
#include "dib_rows.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "dib.h"
#include "dib_codec.h"

namespace zrender {
namespace {

using dibcodec::Be32;
using dibcodec::Get16;
using dibcodec::Get32;
using dibcodec::InBounds;
using dibcodec::JpegRows;
using dibcodec::kBitfields;
using dibcodec::kJpeg;
using dibcodec::kPng;
using dibcodec::kRgb;
using dibcodec::kRle4;
using dibcodec::kRle8;
using dibcodec::Premultiplied;

// Uncompressed rows in bands: each band is a bitmap of its own (the same
// header and colour table, the band's rows and only the columns asked for,
// from a byte boundary) that DecodeDib decodes, so that both read the bits
// alike. Bits the data lacks stay lacking in the band: black, as there.
bool UncompressedRows(const uint8_t* d, size_t size, size_t bitsOffset, int64_t w, int64_t hh, bool topDown,
                      int rowFrom, int rowTo, int colFrom, int colTo, const RowSink& sink, std::string* why,
                      std::string* note) {
    const uint32_t headerSize = Get32(d, size, 0);
    const int bpp = Get16(d, size, headerSize == 12 ? 10 : 14);
    const size_t stride = static_cast<size_t>((w * bpp + 31) / 32 * 4);
    if (stride == 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return DecodeDib(d, size, bitsOffset, why, note).width > 0;
    // The columns kept: from a whole byte of bits.
    const int perByte = bpp < 8 ? 8 / bpp : 1;
    const int64_t c0 = colFrom / perByte * perByte, c1 = std::max<int64_t>(c0 + 1, std::min<int64_t>(colTo, w));
    const int64_t cw = c1 - c0;
    const size_t skip = static_cast<size_t>(c0 * bpp / 8);
    const size_t keep = static_cast<size_t>((cw * bpp + 7) / 8), bandStride = static_cast<size_t>((cw * bpp + 31) / 32 * 4);
    // Stored rows [first, last) hold the picture's rows [rowFrom, rowTo).
    const int64_t first = topDown ? rowFrom : hh - rowTo, last = topDown ? rowTo : hh - rowFrom;
    const int64_t band = std::max<int64_t>(1, static_cast<int64_t>((size_t{4} << 20) / (4 * static_cast<size_t>(cw))));
    std::vector<uint8_t> piece;
    for (int64_t r0 = first; r0 < last; r0 += band) {
        const int64_t r1 = std::min(last, r0 + band), rows = r1 - r0;
        if (bitsOffset + static_cast<size_t>(r0) * stride + skip >= size) {
            // The data ends before these rows: they are black, as DecodeDib
            // leaves rows it has no bits for, in the order the file keeps them.
            const std::vector<uint32_t> black(static_cast<size_t>(cw), 0xFF000000u);
            for (int64_t r = r0; r < last; ++r) sink(static_cast<int>(topDown ? r : hh - 1 - r), static_cast<int>(c0), black.data());
            return true;
        }
        piece.assign(d, d + bitsOffset);
        const auto width32 = static_cast<int32_t>(cw);
        if (headerSize == 12) {
            const auto w16 = static_cast<uint16_t>(width32);
            const auto h16 = static_cast<uint16_t>(static_cast<int16_t>(topDown ? -rows : rows));
            std::memcpy(piece.data() + 4, &w16, 2);
            std::memcpy(piece.data() + 6, &h16, 2);
        } else {
            const auto h32 = static_cast<int32_t>(topDown ? -rows : rows);
            std::memcpy(piece.data() + 4, &width32, 4);
            std::memcpy(piece.data() + 8, &h32, 4);
        }
        // Each band row: the kept bytes, padded; a row the data ends in
        // ends the band's bits there.
        for (int64_t r = r0; r < r1; ++r) {
            const size_t from = bitsOffset + static_cast<size_t>(r) * stride + skip;
            if (from >= size) break;
            const size_t n = std::min(keep, size - from);
            piece.insert(piece.end(), d + from, d + from + n);
            if (n < keep) break;
            piece.insert(piece.end(), bandStride - keep, 0);
        }
        std::string bandNote;
        const Image img = DecodeDib(piece.data(), piece.size(), bitsOffset, why, &bandNote);
        if (img.Empty()) return false;
        if (!bandNote.empty()) *note = bandNote;
        // The rows in the order the file keeps them, so that they come
        // monotonically: top-down, or bottom-up over all bands.
        for (int64_t k = 0; k < rows; ++k) {
            const int64_t j = topDown ? k : rows - 1 - k;
            sink(static_cast<int>(topDown ? r0 + j : hh - r1 + j), static_cast<int>(c0), img.pixels.data() + j * cw);
        }
    }
    return true;
}

std::vector<uint32_t> RunLengthTable(const uint8_t* d, size_t size, size_t bitsOffset, bool four) {
    const uint32_t headerSize = Get32(d, size, 0), clrUsed = Get32(d, size, 32);
    const size_t full = size_t{1} << (four ? 4 : 8);
    size_t count = clrUsed != 0 && clrUsed <= 256 ? clrUsed : full;
    const size_t end = std::min(bitsOffset, size);
    count = headerSize >= end ? 0 : std::min(count, (end - headerSize) / 4);
    std::vector<uint32_t> table(full, 0xFF000000u);
    for (size_t k = 0; k < count && k < full; ++k) {
        const uint8_t* q = d + headerSize + 4 * k;
        table[k] = 0xFF000000u | uint32_t{q[2]} << 16 | uint32_t{q[1]} << 8 | q[0];
    }
    return table;
}

struct PngFail {
    std::jmp_buf jump;
};
struct PngInput {
    const uint8_t* data;
    size_t size, at;
};

void PngError(png_structp png, png_const_charp) { std::longjmp(static_cast<PngFail*>(png_get_error_ptr(png))->jump, 1); }
void PngWarning(png_structp, png_const_charp) {}
void PngRead(png_structp png, png_bytep out, size_t n) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (n > in->size - in->at) png_error(png, "short");
    std::memcpy(out, in->data + in->at, n);
    in->at += n;
}

// One row of BGRA at a time, with the simplified reader's conversions
// (palette and grey expanded, 16 bits scaled, an opaque alpha added).
// Kept free of objects with destructors between setjmp and the end: a
// decoding error leaves through longjmp.
bool PngRows(const uint8_t* data, size_t size, std::vector<uint8_t>* bgra, std::vector<uint32_t>* row,
             const RowSink& sink, int* handed) {
    PngFail fail;
    PngInput in{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &fail, PngError, PngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(fail.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, PngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!InBounds(w, h) || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_error(png, "whole");
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t{4} * w) png_error(png, "layout");
    bgra->resize(size_t{4} * w);
    row->resize(w);
    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png, bgra->data(), nullptr);
        for (png_uint_32 x = 0; x < w; ++x) {
            const uint8_t* p = bgra->data() + 4 * size_t{x};
            (*row)[x] = Premultiplied(p[3], p[2], p[1], p[0]);
        }
        sink(static_cast<int>(y), 0, row->data());
        ++*handed;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool DibSize(const uint8_t* data, size_t size, size_t bitsOffset, int* width, int* height) {
    if (size < 12) return false;
    const uint32_t headerSize = Get32(data, size, 0);
    int64_t w = 0, h = 0;
    if (headerSize == 12) {
        w = Get16(data, size, 4);
        h = static_cast<int16_t>(Get16(data, size, 6));
    } else {
        if (size < 40 || headerSize < 40) return false;
        w = static_cast<int32_t>(Get32(data, size, 4));
        h = static_cast<int32_t>(Get32(data, size, 8));
        const uint32_t compression = Get32(data, size, 16);
        const uint8_t* bits = data + std::min(bitsOffset, size);
        const size_t left = size - std::min(bitsOffset, size);
        if (compression == kPng) {
            if (left < 24) return false;
            w = Be32(bits + 16), h = Be32(bits + 20);
        } else if (compression == kJpeg) {
            std::vector<uint8_t> rgb;
            std::vector<uint32_t> row;
            int jw = 0, jh = 0;
            if (left == 0 || !JpegRows(bits, left, 1, &jw, &jh, &rgb, &row, nullptr)) return false;
            w = jw, h = jh;
        } else if (compression != kRgb && compression != kBitfields && compression != kRle8 && compression != kRle4) {
            return false;
        }
    }
    h = h < 0 ? -h : h;
    if (!InBounds(w, h)) return false;
    *width = static_cast<int>(w), *height = static_cast<int>(h);
    return true;
}

bool DecodeDibRows(const uint8_t* data, size_t size, size_t bitsOffset, int rowFrom, int rowTo, int colFrom,
                   int colTo, const RowSink& sink, std::string* why, std::string* note) {
    int w = 0, h = 0;
    if (!DibSize(data, size, bitsOffset, &w, &h)) {
        *why = "bitmap size out of bounds";
        return false;
    }
    rowFrom = std::clamp(rowFrom, 0, h), rowTo = std::clamp(rowTo, rowFrom, h);
    colFrom = std::clamp(colFrom, 0, w), colTo = std::clamp(colTo, colFrom, w);
    bitsOffset = std::min(bitsOffset, size);
    const uint32_t compression = Get32(data, size, 0) == 12 ? kRgb : Get32(data, size, 16);
    const bool topDown = Get32(data, size, 0) == 12 ? (data[7] & 0x80) != 0 : static_cast<int32_t>(Get32(data, size, 8)) < 0;
    switch (compression) {
        case kRgb:
        case kBitfields:
            return UncompressedRows(data, size, bitsOffset, w, h, topDown, rowFrom, rowTo, colFrom, colTo, sink, why,
                                    note);
        case kRle8:
        case kRle4: {
            const bool four = compression == kRle4;
            dibcodec::RunLengthRows(data, size, bitsOffset, w, h, four, RunLengthTable(data, size, bitsOffset, four), sink);
            return true;
        }
        case kPng: {
            std::vector<uint8_t> bgra;
            std::vector<uint32_t> row;
            int handed = 0;
            if (PngRows(data + bitsOffset, size - bitsOffset, &bgra, &row, sink, &handed)) return true;
            if (handed > 0) {
                *why = "PNG data unreadable";
                return false;
            }
            // Interlaced (or unreadable): whole, as DecodeDib reads it.
            const Image img = DecodePng(data + bitsOffset, size - bitsOffset, why);
            for (int y = 0; y < img.height; ++y) sink(y, 0, img.pixels.data() + static_cast<size_t>(y) * img.width);
            return !img.Empty();
        }
        default: {
            std::vector<uint8_t> rgb;
            std::vector<uint32_t> row;
            int jw = 0, jh = 0;
            if (JpegRows(data + bitsOffset, size - bitsOffset, 1, &jw, &jh, &rgb, &row, &sink)) return true;
            *why = "JPEG data unreadable";
            return false;
        }
    }
}

bool DecodeJpegRows(const uint8_t* data, size_t size, int denominator, int* width, int* height, const RowSink& sink,
                    std::string* why) {
    std::vector<uint8_t> rgb;
    std::vector<uint32_t> row;
    if (size != 0 && JpegRows(data, size, denominator, width, height, &rgb, &row, &sink)) return true;
    *why = "JPEG data unreadable";
    return false;
}

}  // namespace zrender
