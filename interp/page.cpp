// SPDX-License-Identifier: MIT
// page.cpp: the picture's page: the area shown, its pixels and points.
#include "page.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "payload.h"

namespace zinterp {
namespace {

using zcommon::BoxAt;
using zcommon::I32;
using zcommon::U32;

constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"

// A box as a left, top and extent in the header's frame units.
struct Extent {
    double left = 0, top = 0, width = 1, height = 1;
};

// The frame as the picture has always placed it: from its smaller corner,
// at least a unit each way.
Extent FrameExtent(const ZoraBox& f) {
    return {double(std::min(f.left, f.right)), double(std::min(f.top, f.bottom)),
            std::max(1.0, std::fabs(double(f.right) - f.left)), std::max(1.0, std::fabs(double(f.top) - f.bottom))};
}

// rclBounds is inclusive: the pixels from left to right, both drawn on.
Extent BoundsExtent(const ZoraBox& b) {
    return {double(b.left), double(b.top), double(b.right) - b.left + 1, double(b.bottom) - b.top + 1};
}

// The part of `a` inside `b`, as a share of a's area.
double ShareInside(const Extent& a, const Extent& b) {
    const double w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const double h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0) return 0;
    return (w / a.width) * (h / a.height);
}

// Inches per frame unit on one axis: the reference device's millimetres
// over its pixels when the file gives them (the header's resolution is
// rounded to whole pixels per inch), else that resolution, else the frame
// is in hundredths of a millimetre.
double InchesPerUnit(uint32_t resolution, const FileHeader& file, int axis) {
    if (resolution == 0) return 1.0 / 2540;
    if (file.known && file.devicePx[axis] > 0 && file.deviceMm[axis] > 0)
        return double(file.deviceMm[axis]) / file.devicePx[axis] / 25.4;
    return 1.0 / resolution;
}

// The module gives the frame in the reference device's pixels, each
// corner rclFrame's times the resolution over 2540 in 32-bit arithmetic: a
// corner whose product passes 2^31 wraps (a frame near 2^31 hundredths of
// a millimetre came out empty, a picture of one pixel). Such a frame is
// placed from the file's own rclFrame instead; nullopt for any other.
std::optional<ZoraBox> WrappedFrame(const FileHeader& file, uint32_t resX, uint32_t resY) {
    if (!file.known || resX == 0 || resY == 0) return std::nullopt;
    const ZoraBox& f = file.frame;
    const double limit = 2147483648.0;
    const bool wraps = std::fabs(double(f.left)) * resX >= limit || std::fabs(double(f.right)) * resX >= limit ||
                       std::fabs(double(f.top)) * resY >= limit || std::fabs(double(f.bottom)) * resY >= limit;
    if (!wraps) return std::nullopt;
    auto at = [](int32_t v, uint32_t res) { return static_cast<int32_t>(std::lround(double(v) * res / 2540)); };
    return ZoraBox{at(f.left, resX), at(f.top, resY), at(f.right, resX), at(f.bottom, resY)};
}

}  // namespace

bool ReadFileHeader(const uint8_t* p, size_t size, FileHeader* out) {
    *out = FileHeader{};
    if (p == nullptr || size < 88) return false;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(size, 88));
    if (U32(p, n, 0) != kEmrHeader || U32(p, n, 40) != kEmfSignature) return false;
    out->bounds = BoxAt(p, n, 8);
    out->frame = BoxAt(p, n, 24);
    out->devicePx[0] = I32(p, n, 72), out->devicePx[1] = I32(p, n, 76);
    out->deviceMm[0] = I32(p, n, 80), out->deviceMm[1] = I32(p, n, 84);
    out->known = true;
    return true;
}

bool ShowsBounds(const uint8_t* h, const PageSetup& setup) {
    if (setup.area == Area::Frame || !setup.file.known) return false;
    const ZoraBox& b = setup.file.bounds;
    // Without a resolution the frame is in 0.01 mm, which device units
    // cannot be placed in; an empty metafile's bounds are empty.
    if (U32(h, 48, 20) == 0 || U32(h, 48, 24) == 0 || b.right < b.left || b.bottom < b.top) return false;
    if (setup.area == Area::Bounds) return true;
    return ShareInside(BoundsExtent(b), FrameExtent(BoxAt(h, 48, 4))) < 0.5;
}

Page PlacePage(const uint8_t* h, const PageSetup& setup, std::vector<std::string>* notes) {
    Page page;
    page.frame = BoxAt(h, 48, 4);
    const uint32_t resX = U32(h, 48, 20), resY = U32(h, 48, 24);
    if (const std::optional<ZoraBox> f = WrappedFrame(setup.file, resX, resY)) {
        page.frame = *f;
        notes->push_back("frame too large for the reference device's units: placed by the file's rclFrame");
    }
    page.bounds = ShowsBounds(h, setup);
    const Extent shown = page.bounds ? BoundsExtent(setup.file.bounds) : FrameExtent(page.frame);
    // The frame is in pixels of the reference device at its resolution, or
    // without resolutions in hundredths of a millimetre. The picture has
    // the frame's physical size at setup.dpi, 96 by default as other
    // converters have it.
    const double dpi = setup.dpi > 0 ? setup.dpi : 96;
    const double fw = shown.width, fh = shown.height;
    double sx = dpi / (resX != 0 ? resX : 2540) * setup.scale;
    double sy = dpi / (resY != 0 ? resY : 2540) * setup.scale;
    if (setup.width > 0) sx = setup.width / fw;
    if (setup.height > 0) sy = setup.height / fh;
    if (setup.width > 0 && setup.height <= 0) sy = sx;
    if (setup.height > 0 && setup.width <= 0) sx = sy;
    // Bound the picture: scale down what the header would make too large.
    double w = fw * sx, hgt = fh * sy;
    const double side = std::max(w, hgt);
    if (setup.maxSide > 0 && side > setup.maxSide) {
        sx *= setup.maxSide / side, sy *= setup.maxSide / side;
        notes->push_back("canvas reduced to the size limit");
    }
    w = fw * sx, hgt = fh * sy;
    if (setup.maxPixels > 0 && w * hgt > double(setup.maxPixels)) {
        const double f = std::sqrt(double(setup.maxPixels) / (w * hgt));
        sx *= f, sy *= f;
        notes->push_back("canvas reduced to the size limit");
    }
    page.width = std::max(1, static_cast<int>(std::lround(std::min(fw * sx, 2.0e9))));
    page.height = std::max(1, static_cast<int>(std::lround(std::min(fh * sy, 2.0e9))));
    page.device = Affine{sx, 0, 0, sy, -shown.left * sx, -shown.top * sy};
    // The page in points is the area's physical size whatever the dpi and
    // scale (they set only how finely it is drawn); a size asked for in
    // pixels is taken at 96 pixels an inch.
    if (setup.width > 0 || setup.height > 0) {
        page.widthPt = page.width * 72.0 / 96, page.heightPt = page.height * 72.0 / 96;
    } else {
        page.dpi = sx * (resX != 0 ? resX : 2540);
        page.widthPt = fw * InchesPerUnit(resX, setup.file, 0) * 72;
        page.heightPt = fh * InchesPerUnit(resY, setup.file, 1) * 72;
    }
    return page;
}

}  // namespace zinterp
