// SPDX-License-Identifier: MIT
// raster_group.cpp: images of one place combined into one with
// transparency, for vector pictures.
#include "raster_group.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "raster_ops.h"

namespace zrender {
namespace {

// What is held at most before the images are combined: an icon is two or
// three images; a longer run is drawn in parts.
constexpr size_t kMaxSteps = 8;
constexpr size_t kMaxHeldPixels = size_t{1} << 24;

// A premultiplied 0xAARRGGBB pixel as straight 0xRRGGBB.
uint32_t StraightRgb(uint32_t px) {
    const uint32_t a = px >> 24;
    if (a == 255) return px & 0xFFFFFF;
    if (a == 0) return 0;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min<uint32_t>(255, (((px >> shift) & 0xFF) * 255 + a / 2) / a) << shift;
    return out;
}

bool Near(double a, double b) { return std::fabs(a - b) < 0.5; }

// The pixel of `s` that the composed image's pixel (x, y) of w x h covers:
// the same fraction of the source rectangle, mirrored where `s` is
// mirrored otherwise than the first image.
uint32_t Sample(const ImagePlace& first, const ImagePlace& at, const Image& img, int x, int y, int w, int h) {
    double fx = (x + 0.5) / w, fy = (y + 0.5) / h;
    if (at.mirrorX != first.mirrorX) fx = 1 - fx;
    if (at.mirrorY != first.mirrorY) fy = 1 - fy;
    const int sx = std::clamp(static_cast<int>(std::floor(at.sx + fx * at.sw)), 0, img.width - 1);
    const int sy = std::clamp(static_cast<int>(std::floor(at.sy + fy * at.sh)), 0, img.height - 1);
    return img.pixels[static_cast<size_t>(sy) * img.width + sx];
}

// The premultiplied pixel whose drawing over black gives `overBlack` and
// over white `overWhite` (0xRRGGBB), or false when there is none.
bool Transparent(uint32_t overBlack, uint32_t overWhite, uint32_t* out) {
    int alpha[3];
    for (int i = 0; i < 3; ++i) {
        const int c0 = (overBlack >> (8 * i)) & 0xFF, c1 = (overWhite >> (8 * i)) & 0xFF;
        if (c1 < c0) return false;  // darker over white: the picture inverted
        alpha[i] = 255 - (c1 - c0);
    }
    const auto [lo, hi] = std::minmax({alpha[0], alpha[1], alpha[2]});
    if (hi - lo > 2) return false;  // each channel wants its own transparency
    const uint32_t a = static_cast<uint32_t>(alpha[0] + alpha[1] + alpha[2] + 1) / 3;
    uint32_t px = a << 24;
    for (int i = 0; i < 3; ++i) px |= std::min<uint32_t>((overBlack >> (8 * i)) & 0xFF, a) << (8 * i);
    *out = px;
    return true;
}

}  // namespace

bool RasterGroup::Continues(const ImagePlace& p) const {
    if (steps_.empty()) return true;
    const ImagePlace& f = steps_.front().place;
    return steps_.size() < kMaxSteps && pixels_ < kMaxHeldPixels && Near(p.left, f.left) && Near(p.top, f.top) &&
           Near(p.width, f.width) && Near(p.height, f.height) && std::fabs(p.turn - f.turn) < 1e-6;
}

void RasterGroup::Add(Image image, const ImagePlace& place, uint32_t dwRop, uint32_t patternColor, bool masked) {
    pixels_ += image.pixels.size();
    const uint32_t rgb = (patternColor & 0xFF) << 16 | (patternColor & 0xFF00) | ((patternColor >> 16) & 0xFF);
    steps_.push_back({std::move(image), place, dwRop, rgb, masked});
}

bool RasterGroup::Take(uint32_t page, const NoteFn& note, Image* out, ImagePlace* place) {
    if (steps_.empty()) return false;
    const ImagePlace first = steps_.front().place;
    const int w = std::max(1, static_cast<int>(std::ceil(first.sw - 1e-9)));
    const int h = std::max(1, static_cast<int>(std::ceil(first.sh - 1e-9)));
    // Where no transparency shows the operations: as on the page, or on
    // white when the page has no colour of its own.
    const uint32_t pageRgb = (page >> 24) == 0xFF ? page & 0xFFFFFF : 0xFFFFFF;
    Image img;
    img.width = w, img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h);
    size_t approximated = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t overBlack = 0, overWhite = 0xFFFFFF, onPage = pageRgb;
            for (const Step& s : steps_) {
                const uint8_t t = RopTable(s.rop);
                const uint32_t px = Sample(first, s.place, s.image, x, y, w, h);
                if (s.masked && (px >> 24) == 0) continue;  // outside the image
                const uint32_t src = StraightRgb(px);
                overBlack = ApplyRop(t, s.pattern, src, overBlack) & 0xFFFFFF;
                overWhite = ApplyRop(t, s.pattern, src, overWhite) & 0xFFFFFF;
                onPage = ApplyRop(t, s.pattern, src, onPage) & 0xFFFFFF;
            }
            uint32_t& px = img.pixels[static_cast<size_t>(y) * w + x];
            if (!Transparent(overBlack, overWhite, &px)) {
                px = 0xFF000000u | onPage;
                ++approximated;
            }
        }
    }
    if (approximated > 0 && note) {
        std::string names;
        for (const Step& s : steps_) names += (names.empty() ? "" : ", ") + RopName(s.rop);
        note("raster operations " + names +
             " approximated in vector output: drawn as on the page's colour where transparency cannot show them");
    }
    *place = first;
    place->sx = 0, place->sy = 0, place->sw = w, place->sh = h;
    *out = std::move(img);
    steps_.clear();
    pixels_ = 0;
    return true;
}

}  // namespace zrender
