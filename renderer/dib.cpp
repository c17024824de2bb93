// SPDX-License-Identifier: MIT
// dib.cpp: packed bitmap decoding, bounded by the bytes given.
#include "dib.h"

#include <algorithm>
#include <cstring>

#include <png.h>

#include "dib_codec.h"

namespace zrender {
namespace {

using dibcodec::Get16;
using dibcodec::Get32;
using dibcodec::kBitfields;
using dibcodec::kJpeg;
using dibcodec::kPng;
using dibcodec::kRgb;
using dibcodec::kRle4;
using dibcodec::kRle8;
using dibcodec::Opaque;

struct Header {
    uint32_t size = 0;
    int32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0, clrUsed = 0;
};

bool ReadHeader(const uint8_t* d, size_t size, Header* h) {
    if (size < 12) return false;
    h->size = Get32(d, size, 0);
    if (h->size == 12) {  // the old core header: 16-bit sizes
        h->width = Get16(d, size, 4);
        h->height = static_cast<int16_t>(Get16(d, size, 6));
        h->bitCount = Get16(d, size, 10);
        return true;
    }
    if (size < 40 || h->size < 40) return false;
    h->width = static_cast<int32_t>(Get32(d, size, 4));
    h->height = static_cast<int32_t>(Get32(d, size, 8));
    h->bitCount = Get16(d, size, 14);
    h->compression = Get32(d, size, 16);
    h->clrUsed = Get32(d, size, 32);
    return true;
}

std::vector<uint32_t> ColourTable(const uint8_t* d, size_t size, const Header& h,
                                  size_t bitsOffset) {
    std::vector<uint32_t> table;
    if (h.bitCount > 8) return table;
    const size_t entry = h.size == 12 ? 3 : 4;
    size_t count = h.clrUsed != 0 && h.clrUsed <= 256 ? h.clrUsed : (size_t{1} << h.bitCount);
    const size_t start = h.size;
    const size_t end = bitsOffset < size ? bitsOffset : size;
    if (start >= end) count = 0;
    else if ((end - start) / entry < count) count = (end - start) / entry;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* q = d + start + i * entry;
        table.push_back(Opaque(uint32_t{q[2]} << 16 | uint32_t{q[1]} << 8 | q[0]));
    }
    // Indices beyond the table read as black rather than out of bounds.
    table.resize(size_t{1} << h.bitCount, 0xFF000000u);
    return table;
}

bool SizeOk(int64_t w, int64_t h, std::string* why) {
    if (!dibcodec::InBounds(w, h)) {
        *why = "bitmap size out of bounds";
        return false;
    }
    return true;
}

// Per-channel bit masks to 8-bit values.
struct Mask {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
    explicit Mask(uint32_t m) : mask(m) {
        if (m == 0) return;
        while (((m >> shift) & 1) == 0) ++shift;
        while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
    }
    uint32_t Get(uint32_t v) const {
        if (bits == 0) return 0;
        const uint32_t x = (v & mask) >> shift;
        const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        return static_cast<uint32_t>((uint64_t{x} * 255 + max / 2) / max);
    }
};

Image Uncompressed(const uint8_t* d, size_t size, const Header& h, size_t bitsOffset,
                   std::string* why, std::string* note) {
    const int64_t w = h.width, hh = h.height < 0 ? -int64_t{h.height} : h.height;
    if (!SizeOk(w, hh, why)) return {};
    const int bpp = h.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        *why = "unsupported bit count " + std::to_string(bpp);
        return {};
    }
    const size_t stride = static_cast<size_t>((w * bpp + 31) / 32 * 4);
    const std::vector<uint32_t> table = ColourTable(d, size, h, bitsOffset);
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h.compression == kBitfields) {
        if (h.size >= 52) {
            for (int i = 0; i < 3; ++i) masks[i] = Get32(d, size, 40 + 4 * i);
        } else if (bitsOffset >= 52 && bitsOffset <= size) {
            for (int i = 0; i < 3; ++i) masks[i] = Get32(d, size, h.size + 4 * i);
        } else if (bpp == 16) {
            masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
            *note = "bitfield masks absent: 5-6-5 assumed";
        }
    }
    const Mask r(masks[0]), g(masks[1]), b(masks[2]);
    Image img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(hh);
    img.pixels.assign(static_cast<size_t>(w * hh), 0xFF000000u);
    const bool topDown = h.height < 0;
    for (int64_t row = 0; row < hh; ++row) {
        const size_t at = bitsOffset + static_cast<size_t>(row) * stride;
        if (at >= size) break;
        const uint8_t* line = d + at;
        const size_t avail = size - at < stride ? size - at : stride;
        const int64_t y = topDown ? row : hh - 1 - row;
        uint32_t* out = img.pixels.data() + y * w;
        for (int64_t x = 0; x < w; ++x) {
            const size_t bit = static_cast<size_t>(x) * bpp;
            if ((bit + bpp + 7) / 8 > avail) break;
            const uint8_t* p = line + bit / 8;
            uint32_t v = 0;
            switch (bpp) {
                case 1: out[x] = table[(p[0] >> (7 - bit % 8)) & 1]; continue;
                case 4: out[x] = table[(p[0] >> (4 - bit % 8)) & 15]; continue;
                case 8: out[x] = table[p[0]]; continue;
                case 16: v = uint32_t{p[0]} | uint32_t{p[1]} << 8; break;
                case 24: out[x] = Opaque(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]); continue;
                default: v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
            }
            out[x] = Opaque(r.Get(v) << 16 | g.Get(v) << 8 | b.Get(v));
        }
    }
    return img;
}

// Run-length encoded bitmaps: runs and escapes (end of line, end of bitmap,
// delta, absolute runs), always bottom-up. Pixels never written stay
// transparent, as the encoding's skipped pixels leave the destination.
Image RunLength(const uint8_t* d, size_t size, const Header& h, size_t bitsOffset,
                std::string* why) {
    const int64_t w = h.width, hh = h.height < 0 ? -int64_t{h.height} : h.height;
    if (!SizeOk(w, hh, why)) return {};
    const bool four = h.compression == kRle4;
    Header th = h;
    th.bitCount = four ? 4 : 8;
    const std::vector<uint32_t> table = ColourTable(d, size, th, bitsOffset);
    Image img;
    img.width = static_cast<int>(w);
    img.height = static_cast<int>(hh);
    img.pixels.assign(static_cast<size_t>(w * hh), 0);
    dibcodec::RunLengthRows(d, size, bitsOffset, w, hh, four, table, [&](int y, int, const uint32_t* row) {
        std::copy(row, row + w, img.pixels.begin() + static_cast<ptrdiff_t>(y) * w);
    });
    return img;
}

}  // namespace

size_t ImpliedInfoLength(const uint8_t* data, size_t size, size_t infoLimit) {
    Header h;
    if (!ReadHeader(data, size, &h)) return size < infoLimit ? size : infoLimit;
    size_t info = h.size;
    if (h.clrUsed != 0 || h.bitCount < 16) {
        const uint64_t implied =
            h.size + (h.clrUsed != 0 ? 4ull * h.clrUsed : (h.bitCount < 16 ? 4ull << h.bitCount : 0));
        info = infoLimit > implied ? static_cast<size_t>(implied) : infoLimit;
    }
    return info < size ? info : size;
}

Image DecodeDib(const uint8_t* data, size_t size, size_t bitsOffset, std::string* why,
                std::string* note) {
    Header h;
    if (!ReadHeader(data, size, &h)) {
        *why = "bitmap header too short";
        return {};
    }
    if (bitsOffset > size) bitsOffset = size;
    switch (h.compression) {
        case kRgb:
        case kBitfields:
            return Uncompressed(data, size, h, bitsOffset, why, note);
        case kRle8:
        case kRle4:
            return RunLength(data, size, h, bitsOffset, why);
        case kJpeg:
            return DecodeJpeg(data + bitsOffset, size - bitsOffset, why);
        case kPng:
            return DecodePng(data + bitsOffset, size - bitsOffset, why);
        default:
            *why = "unsupported compression " + std::to_string(h.compression);
            return {};
    }
}

Image DecodePng(const uint8_t* data, size_t size, std::string* why) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        *why = "PNG data unreadable";
        return {};
    }
    if (!SizeOk(png.width, png.height, why)) {
        png_image_free(&png);
        return {};
    }
    png.format = PNG_FORMAT_BGRA;
    // Read straight into the pixels (B, G, R, A bytes are a little-endian
    // 0xAARRGGBB) and premultiplied in place: one buffer, not two.
    Image img;
    img.width = static_cast<int>(png.width);
    img.height = static_cast<int>(png.height);
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) {
        *why = "PNG data unreadable";
        png_image_free(&png);
        return {};
    }
    for (uint32_t& px : img.pixels) {
        uint8_t p[4];
        std::memcpy(p, &px, 4);
        px = dibcodec::Premultiplied(p[3], p[2], p[1], p[0]);
    }
    return img;
}

// The row decoder's JPEG reading with a sink that keeps every row: one
// reader for both, and no second whole-image buffer of RGB bytes.
Image DecodeJpeg(const uint8_t* data, size_t size, std::string* why) {
    Image img;
    std::vector<uint8_t> rgb;
    std::vector<uint32_t> row;
    const RowSink keep = [&img](int y, int, const uint32_t* line) {
        if (img.pixels.empty()) img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0xFF000000u);
        std::memcpy(img.pixels.data() + static_cast<size_t>(y) * img.width, line, sizeof(uint32_t) * img.width);
    };
    if (size == 0 || !dibcodec::JpegRows(data, size, 1, &img.width, &img.height, &rgb, &row, &keep)) {
        *why = "JPEG data unreadable";
        return {};
    }
    return img;
}

}  // namespace zrender
