/* SPDX-License-Identifier: MIT */
// image_fit.h: a placed bitmap decoded at the size the picture shows it.
//
// A record may place a bitmap of 8192 x 8192 pixels (or declare one in a
// few bytes of RLE or PNG) on a page of a few hundred pixels. Decoded whole
// it costs 256 MB, which a PDF keeps until its page is written. The canvas
// asks instead for the part of the source the page shows (the destination
// clipped to the page with a margin) reduced to about its device pixels:
// the rows come one at a time (dib_rows.h) and are averaged into the
// smaller image, so that neither the whole bitmap nor more than its shown
// pixels are ever held.
#ifndef ZORA_RENDERER_IMAGE_FIT_H
#define ZORA_RENDERER_IMAGE_FIT_H

#include <cstdint>
#include <string>

#include "dib.h"
#include "painter.h"

namespace zrender {

// Source pixels [x0, x1) x [y0, y1) made into width x height pixels.
struct FitRegion {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width = 0, height = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// Bitmaps up to this many pixels are decoded whole as they always were:
// the saving would be small and their pictures stay exactly as they are.
constexpr int64_t kFitFromPixels = int64_t{1} << 20;

// What of an imageWidth x imageHeight bitmap placed at `place` a page of
// pageWidth x pageHeight pixels shows, and at what size. False when the
// whole bitmap is as cheap (small, or shown at about its size); true with
// an empty *fit when none of it is on the page.
bool PlanFit(int imageWidth, int imageHeight, const ImagePlace& place, int pageWidth, int pageHeight, FitRegion* fit);

// The region decoded and reduced by averaging the source pixels each
// fitted pixel covers (premultiplied, so edges and transparency blend
// right). A JPEG bitmap is decoded by libjpeg at 1/2, 1/4 or 1/8 of its size
// where that still has pixels enough, and *fit is widened to the whole
// pixels it had. Empty with the reason when the bitmap cannot be decoded.
Image DecodeFitted(const uint8_t* data, size_t size, size_t bitsOffset, FitRegion* fit, std::string* why,
                   std::string* note);

// `place` with its source rectangle in the fitted image's pixels; the
// destination is unchanged.
ImagePlace FittedPlace(const ImagePlace& place, const FitRegion& fit);

}  // namespace zrender

#endif  // ZORA_RENDERER_IMAGE_FIT_H
