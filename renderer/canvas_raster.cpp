// SPDX-License-Identifier: MIT
// canvas_raster.cpp: the canvas's bitmap records combined with the picture
// by their raster operations: dwRop and EMR_MASKBLT's mask read from the
// record, pictures of pixels handed each image with the operation
// resolved, vector pictures' images of one place held and combined
// (raster_group.h) before anything else is drawn over them.
#include <string>

#include "canvas.h"
#include "raster_ops.h"

namespace zrender {

zinterp::BlitRecord Canvas::BlitOf(const zinterp::PictureRef& ref, Image* mask) {
    if (!file_) return {};
    const std::vector<uint8_t> record = file_(ref.base, zinterp::kBlitRecordPrefix);
    const zinterp::BlitRecord b = zinterp::ReadBlitRecord(record.data(), record.size());
    if (!b.masked) return b;
    // The mask's bitmap, where the record says, cut at the end of the file.
    const uint64_t bmiAt = uint64_t{ref.base} + b.offBmi, bitsAt = uint64_t{ref.base} + b.offBits;
    std::vector<uint8_t> bytes;
    if (bmiAt <= UINT32_MAX && bitsAt <= UINT32_MAX) {
        bytes = file_(static_cast<uint32_t>(bmiAt), b.cbBmi);
        const size_t bitsOffset = bytes.size();
        const std::vector<uint8_t> bits = file_(static_cast<uint32_t>(bitsAt), b.cbBits);
        bytes.insert(bytes.end(), bits.begin(), bits.end());
        std::string why, note;
        if (!bits.empty()) *mask = DecodeDib(bytes.data(), bytes.size(), bitsOffset, &why, &note);
    }
    if (mask->Empty()) Note("EMR_MASKBLT's mask could not be read: its foreground operation everywhere");
    return b;
}

namespace {

// The image's pixels where EMR_MASKBLT's mask is 1 (`set`) or 0, the others
// transparent. The source's pixel (u, v) goes with the mask's (u - xSrc +
// xMask, v - ySrc + yMask); outside the mask, with its foreground.
Image MaskedPart(const Image& img, const Image& mask, const zinterp::BlitRecord& b, bool set) {
    Image out = img;
    for (int v = 0; v < img.height; ++v)
        for (int u = 0; u < img.width; ++u) {
            const int64_t mx = int64_t{u} - b.xSrc + b.xMask, my = int64_t{v} - b.ySrc + b.yMask;
            const bool inside = mx >= 0 && my >= 0 && mx < mask.width && my < mask.height;
            const bool bit = !inside || (mask.pixels[static_cast<size_t>(my * mask.width + mx)] & 0xFFFFFF) != 0;
            if (bit != set) out.pixels[static_cast<size_t>(v) * img.width + u] = 0;
        }
    return out;
}

}  // namespace

void Canvas::DrawHeldImages() {
    if (held_.Empty() || painter_ == nullptr) return;
    Image img;
    ImagePlace place;
    if (held_.Take(setup_.background, [this](const std::string& what) { Note(what); }, &img, &place))
        painter_->Picture(img, place);
}

void Canvas::DrawBlit(Image img, const ImagePlace& place, const zinterp::BlitRecord& blit, const Image& mask,
                      const zinterp::DrawState& state) {
    if (mask.Empty()) {
        DrawRaster(std::move(img), place, blit.rop, false, state);
        return;
    }
    // Two operations, each where the mask chooses it.
    DrawRaster(MaskedPart(img, mask, blit, true), place, blit.rop, true, state);
    DrawRaster(MaskedPart(img, mask, blit, false), place, blit.backRop, true, state);
}

void Canvas::DrawRaster(Image img, const ImagePlace& place, uint32_t dwRop, bool masked,
                        const zinterp::DrawState& state) {
    const uint8_t table = RopTable(dwRop);
    if (table == RopTable(rop::SRCCOPY) && !masked) {
        DrawHeldImages();
        painter_->Picture(img, place);
        return;
    }
    // The brush is the operation's pattern; its image is read only then.
    const NoteFn note = [this](const std::string& what) { Note(what); };
    const bool pattern = RopUsesPattern(table);
    const GdiStyle dc = pattern ? GdiOf(state) : GdiStyle{};
    if (painter_->Target().pixels) {
        DrawHeldImages();
        RasterSettings r = ResolveRaster(dc, dwRop, note);
        r.masked = masked;
        painter_->RasterPicture(img, place, r);
        return;
    }
    if (!held_.Continues(place)) DrawHeldImages();
    held_.Add(std::move(img), place, dwRop, pattern ? RasterPatternColor(dc, note) : 0, masked);
}

}  // namespace zrender
