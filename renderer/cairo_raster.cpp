// SPDX-License-Identifier: MIT
// cairo_raster.cpp: bitmap records' raster operations on the cairo
// painter's pixels. The image is laid out at its place on pixels of its
// own, the brush painted beside it, and every pixel the image covers
// computed from the three by the operation's table (raster_ops.h); the
// result goes back through the clip, where the image covers, so that the
// pixels outside the image stay as they are.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cairo_painter.h"
#include "raster_ops.h"

namespace zrender {
namespace {

// A surface with its context, freed together.
struct Scratch {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Scratch(cairo_format_t format, int w, int h) {
        surface = cairo_image_surface_create(format, w, h);
        cr = cairo_create(surface);
    }
    ~Scratch() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    bool Ok() const { return cairo_status(cr) == CAIRO_STATUS_SUCCESS; }
    uint8_t* Row(int y) {
        return cairo_image_surface_get_data(surface) + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface);
    }
};

// The canvas pixels [x0, x1) x [y0, y1) that the image's box, turned by
// `turn`, touches, within the canvas; false when there are none.
bool BoxPixels(const ImagePlace& at, int width, int height, int* x0, int* y0, int* x1, int* y1) {
    const double cs = std::cos(at.turn), sn = std::sin(at.turn);
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const double x : {at.left, at.left + at.width})
        for (const double y : {at.top, at.top + at.height}) {
            const double dx = cs * x - sn * y, dy = sn * x + cs * y;
            left = first ? dx : std::min(left, dx), right = first ? dx : std::max(right, dx);
            top = first ? dy : std::min(top, dy), bottom = first ? dy : std::max(bottom, dy);
            first = false;
        }
    if (!(right > left && bottom > top)) return false;
    *x0 = static_cast<int>(std::clamp(std::floor(left), 0.0, double(width)));
    *y0 = static_cast<int>(std::clamp(std::floor(top), 0.0, double(height)));
    *x1 = static_cast<int>(std::clamp(std::ceil(right), 0.0, double(width)));
    *y1 = static_cast<int>(std::clamp(std::ceil(bottom), 0.0, double(height)));
    return *x1 > *x0 && *y1 > *y0;
}

}  // namespace

// The rows computed at once: a band of the box, so that an image over a
// large picture needs a few megabytes however large the picture.
constexpr int64_t kBandPixels = int64_t{1} << 20;

void CairoPainter::RasterPicture(const Image& img, const ImagePlace& at, const RasterSettings& r) {
    if (cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) {
        Picture(img, at);  // not for vector pictures: the canvas combines their images
        return;
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!BoxPixels(at, width_, height_, &x0, &y0, &x1, &y1)) return;
    cairo_surface_t* image = ToSurface(img);
    if (image == nullptr) {
        Note("image surface could not be made");
        return;
    }
    const int w = x1 - x0;
    const int band = static_cast<int>(std::max<int64_t>(1, kBandPixels / w));
    for (int top = y0; top < y1; top += band) {
        if (!RasterBand(image, at, r, x0, top, w, std::min(band, y1 - top))) {
            Note("image surface could not be made");
            break;
        }
    }
    cairo_surface_destroy(image);
}

bool CairoPainter::RasterBand(cairo_surface_t* image, const ImagePlace& at, const RasterSettings& r, int x0, int y0,
                              int w, int h) {
    // Which pixels the image covers, and what it puts there: each pixel by
    // its centre and the source pixel nearest it, as the device stretches a
    // bitmap, so that a mask stays black and white.
    Scratch cover(CAIRO_FORMAT_A8, w, h), source(CAIRO_FORMAT_ARGB32, w, h), pattern(CAIRO_FORMAT_ARGB32, w, h),
        result(CAIRO_FORMAT_ARGB32, w, h);
    if (!cover.Ok() || !source.Ok() || !pattern.Ok() || !result.Ok()) return false;
    for (cairo_t* cr : {cover.cr, source.cr, pattern.cr}) {
        cairo_translate(cr, -x0, -y0);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    if (r.masked) {
        PlaceImage(cover.cr, image, at, CAIRO_FILTER_NEAREST);  // its alpha
    } else {
        cairo_rotate(cover.cr, at.turn);
        cairo_rectangle(cover.cr, at.left, at.top, at.width, at.height);
        cairo_fill(cover.cr);
    }
    PlaceImage(source.cr, image, at, CAIRO_FILTER_NEAREST);
    if (RopUsesPattern(r.table)) {
        if (r.background.underFill) {
            const uint32_t c = r.background.color;
            cairo_set_source_rgb(pattern.cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
            cairo_paint(pattern.cr);
        }
        if (SetFillSource(pattern.cr, r.pattern)) cairo_paint(pattern.cr);
    }
    // The picture under the image, combined.
    cairo_set_source_surface(result.cr, surface_, -x0, -y0);
    cairo_set_operator(result.cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(result.cr);
    for (Scratch* s : {&cover, &source, &pattern, &result}) cairo_surface_flush(s->surface);
    for (int y = 0; y < h; ++y)
        CombineRow(r.table, reinterpret_cast<const uint32_t*>(pattern.Row(y)),
                   reinterpret_cast<const uint32_t*>(source.Row(y)), cover.Row(y),
                   reinterpret_cast<uint32_t*>(result.Row(y)), w);
    cairo_surface_mark_dirty(result.surface);
    WithClip([&](cairo_t* cr) {
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, result.surface, x0, y0);
        cairo_mask_surface(cr, cover.surface, x0, y0);
    });
    return true;
}

}  // namespace zrender
