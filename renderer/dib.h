/* SPDX-License-Identifier: MIT */
// dib.h: decoding of the packed device-independent bitmaps that image
// objects and image pattern brushes carry.
#ifndef ZORA_RENDERER_DIB_H
#define ZORA_RENDERER_DIB_H

#include <cstdint>
#include <string>
#include <vector>

namespace zrender {

// Decoded pixels: width x height, top row first, each 0xAARRGGBB with
// premultiplied colour (the layout of a cairo ARGB32 image).
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Bounds on what is decoded, whatever the header says.
constexpr int kMaxImageSide = 32767;
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// Decodes a packed bitmap: the BITMAPINFOHEADER (or a larger header), the
// colour table, then from bitsOffset the bits. Handles BI_RGB at 1, 4, 8,
// 16, 24 and 32 bits, BI_BITFIELDS (masks from the header or the bytes
// after it when there is room before bitsOffset, else the usual 5-6-5 and
// 8-8-8 masks), BI_RLE8, BI_RLE4, bottom-up and top-down rows, and embedded
// JPEG and PNG. Returns an empty image and the reason in *why when the
// bitmap cannot be decoded; *note names an approximation that was made.
Image DecodeDib(const uint8_t* data, size_t size, size_t bitsOffset, std::string* why,
                std::string* note);

// The offset of the bits in a packed bitmap whose info block holds the
// header and as much colour table as its fields imply (at most infoLimit
// bytes, the writer's cbBmi).
size_t ImpliedInfoLength(const uint8_t* data, size_t size, size_t infoLimit);

Image DecodePng(const uint8_t* data, size_t size, std::string* why);
Image DecodeJpeg(const uint8_t* data, size_t size, std::string* why);

}  // namespace zrender

#endif  // ZORA_RENDERER_DIB_H
