/* SPDX-License-Identifier: MIT */
// raster_group.h: the images a vector picture combines by their raster
// operations before it draws them.
//
// A vector picture cannot combine a bitmap with what lies under it bit by
// bit; what it can show is transparency, and that is what the usual uses of
// the operations mean. An icon is an AND mask and an XOR image laid at one
// place (SRCAND, then SRCINVERT or SRCPAINT; or SRCINVERT, SRCAND,
// SRCINVERT): where the mask is white and the image black the picture stays
// as it was, where the mask is black the image shows. The canvas holds the
// images that come one after another at one place with operations other
// than SRCCOPY, and when anything else comes has them combined here into one
// image with transparency. Each pixel is worked out as the operations make
// it over black and over white: where the two agree it is opaque, where the
// first is black and the second white it is transparent, and in between it
// is the colour and alpha that give both. A pixel that no colour and alpha
// give (an operation that inverts what lies under it) is drawn as the
// operations make it on the page's colour, and noted.
#ifndef ZORA_RENDERER_RASTER_GROUP_H
#define ZORA_RENDERER_RASTER_GROUP_H

#include <cstdint>
#include <vector>

#include "painter.h"

namespace zrender {

class RasterGroup {
public:
    bool Empty() const { return steps_.empty(); }
    // Whether an image at `place` continues the held ones (they lie in the
    // same box), and there is room to hold it.
    bool Continues(const ImagePlace& place) const;
    // Holds an image and its operation: dwRop, and the colour (COLORREF)
    // that stands for the brush; `masked`: the image's transparent pixels
    // are outside it.
    void Add(Image image, const ImagePlace& place, uint32_t dwRop, uint32_t patternColor, bool masked = false);
    // The held images as one, of the first one's source pixels, and where it
    // goes; clears what was held. False when nothing was. `page` is the
    // page's colour, 0xAARRGGBB.
    bool Take(uint32_t page, const NoteFn& note, Image* out, ImagePlace* place);

private:
    struct Step {
        Image image;
        ImagePlace place;
        uint32_t rop = 0;
        uint32_t pattern = 0;  // 0xRRGGBB
        bool masked = false;
    };
    std::vector<Step> steps_;
    size_t pixels_ = 0;
};

}  // namespace zrender

#endif  // ZORA_RENDERER_RASTER_GROUP_H
