// SPDX-License-Identifier: MIT
// png_encode.cpp: PNG writing with libpng, and base64 for data: URIs.
#include "png_encode.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <vector>

namespace zrender {
namespace {

// Straight colour of a premultiplied channel, rounded.
inline png_byte Straight(uint32_t c, uint32_t a) {
    return static_cast<png_byte>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

}  // namespace

void StraightRow(const uint32_t* px, int width, bool alpha, unsigned char* row) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = px[x], a = p >> 24;
        png_byte r = 0, g = 0, b = 0;
        if (a == 255) {
            r = static_cast<png_byte>(p >> 16), g = static_cast<png_byte>(p >> 8), b = static_cast<png_byte>(p);
        } else if (a != 0) {
            r = Straight((p >> 16) & 0xFF, a), g = Straight((p >> 8) & 0xFF, a), b = Straight(p & 0xFF, a);
        }
        *row++ = r, *row++ = g, *row++ = b;
        if (alpha) *row++ = static_cast<png_byte>(a);
    }
}

namespace {

struct Sink {
    const WriteFn* write;
    bool failed = false;
};

// A failed write is kept in the sink rather than raised with png_error:
// libpng finishes the image into writes that are dropped.
void PngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->failed) return;
    if (!*sink->write || !(*sink->write)(data, size)) sink->failed = true;
}
void PngFlush(png_structp) {}
void PngWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: libpng's errors leave through
// longjmp to the setjmp here.
bool WritePng(const Image& img, bool alpha, int level, Sink* sink, png_byte* row, PngRows rows,
              png_uint_32 perMetre) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, PngWrite, PngFlush);
    png_set_compression_level(png, level);
    if (rows == PngRows::Unfiltered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    if (rows == PngRows::Up) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (perMetre != 0) png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y) {
        StraightRow(img.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width), img.width, alpha, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

bool EncodePng(const Image& img, const WriteFn& write, int level, std::string* why, PngRows rows, double dpi) {
    if (img.Empty() || img.pixels.size() < static_cast<size_t>(img.width) * static_cast<size_t>(img.height)) {
        if (why) *why = "empty image";
        return false;
    }
    const bool alpha = std::any_of(img.pixels.begin(), img.pixels.end(), [](uint32_t p) { return (p >> 24) != 255; });
    std::vector<png_byte> row(static_cast<size_t>(img.width) * (alpha ? 4 : 3));
    Sink sink{&write};
    // Pixels per metre, as the chunk has them: 96 dpi is 3780.
    const double perMetre = dpi > 0 ? std::min(std::round(dpi / 0.0254), 4.0e9) : 0;
    if (!WritePng(img, alpha, std::clamp(level, 0, 9), &sink, row.data(), rows, static_cast<png_uint_32>(perMetre))) {
        if (why) *why = "the PNG could not be made";
        return false;
    }
    if (sink.failed) {
        if (why) *why = "the write failed";
        return false;
    }
    return true;
}

void Base64Writer::Add(const unsigned char* data, size_t size) {
    auto quad = [this](const unsigned char* t) {
        const uint32_t v = uint32_t{t[0]} << 16 | uint32_t{t[1]} << 8 | t[2];
        const char q[4] = {kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], kBase64[v & 63]};
        out_->append(q, 4);
    };
    size_t i = 0;
    // The bytes held from the last piece first.
    while (heldCount_ > 0 && i < size) {
        held_[heldCount_++] = data[i++];
        if (heldCount_ == 3) {
            quad(held_);
            heldCount_ = 0;
        }
    }
    for (; i + 3 <= size; i += 3) quad(data + i);
    while (i < size) held_[heldCount_++] = data[i++];
}

void Base64Writer::End() {
    if (heldCount_ == 0) return;
    const uint32_t v = uint32_t{held_[0]} << 16 | (heldCount_ == 2 ? uint32_t{held_[1]} << 8 : 0);
    const char q[4] = {kBase64[v >> 18], kBase64[(v >> 12) & 63], heldCount_ == 2 ? kBase64[(v >> 6) & 63] : '=',
                       '='};
    out_->append(q, 4);
    heldCount_ = 0;
}

std::string PngDataUri(const Image& img, std::string* why) {
    std::string uri = "data:image/png;base64,";
    Base64Writer b64(&uri);
    const WriteFn add = [&b64](const unsigned char* d, size_t n) {
        b64.Add(d, n);
        return true;
    };
    if (!EncodePng(img, add, kEmbeddedPngLevel, why)) return {};
    b64.End();
    return uri;
}

}  // namespace zrender
