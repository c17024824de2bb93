/* SPDX-License-Identifier: MIT */
// png_encode.h: images written as PNG, for files and for the data: URIs of
// the images an SVG picture embeds. (Not png.h: that name is libpng's, which
// the renderer's sources include from the same search path.)
#ifndef ZORA_RENDERER_PNG_ENCODE_H
#define ZORA_RENDERER_PNG_ENCODE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "dib.h"
#include "painter.h"

namespace zrender {

// The zlib level of embedded images: an SVG picture is made to be fast, and
// the bitmaps of metafiles (flat colours, mostly) lose little size at a
// level that takes a fraction of the time of zlib's default 6.
constexpr int kEmbeddedPngLevel = 3;

// How rows are filtered before zlib: as libpng chooses row by row (for
// photographs and bitmaps of any kind), not at all (for drawings), or each
// row less the one above (about as small as libpng's choice for most
// bitmaps at a third of its cost: for very large ones).
enum class PngRows { Adaptive, Unfiltered, Up };

// One row of premultiplied 0xAARRGGBB pixels as 8-bit straight R, G, B
// (and A when `alpha`), each channel rounded: what the PNG holds.
void StraightRow(const uint32_t* px, int width, bool alpha, unsigned char* row);

// Writes img (premultiplied 0xAARRGGBB) as a PNG of straight RGBA, or RGB
// when every pixel is opaque, with zlib level `level` (0-9), handing the
// bytes to `write` as they are made. False with the reason when the image is
// empty, libpng fails or a write returns false. A dpi above 0 is written
// as the image's physical resolution (the pHYs chunk, in pixels per metre).
bool EncodePng(const Image& img, const WriteFn& write, int level, std::string* why,
               PngRows rows = PngRows::Adaptive, double dpi = 0);

// Base64 of bytes given in pieces, appended to *out as they come.
class Base64Writer {
public:
    explicit Base64Writer(std::string* out) : out_(out) {}
    void Add(const unsigned char* data, size_t size);
    // Writes the last bytes and their padding.
    void End();

private:
    std::string* out_;
    unsigned char held_[3] = {};
    size_t heldCount_ = 0;
};

// "data:image/png;base64,..." of img at kEmbeddedPngLevel; empty with the
// reason when it cannot be encoded.
std::string PngDataUri(const Image& img, std::string* why);

}  // namespace zrender

#endif  // ZORA_RENDERER_PNG_ENCODE_H
