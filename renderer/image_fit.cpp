// SPDX-License-Identifier: MIT
// image_fit.cpp: a placed bitmap decoded at the size the picture shows it
// (image_fit.h).
#include "image_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dib_rows.h"

namespace zrender {
namespace {

// The pixels beyond the page's edge that a fitted region keeps, so that the
// picture's filter finds neighbours at the edge, and the fitted pixels past
// the device size.
constexpr double kPageMargin = 4;
constexpr int kSpare = 2;

// The fraction [*u0, *u1] of a destination span [at, at + size] that lies in
// [-kPageMargin, page + kPageMargin]; false when none of it does.
bool Visible(double at, double size, int page, double* u0, double* u1) {
    const double lo = std::max(at, -kPageMargin), hi = std::min(at + size, page + kPageMargin);
    if (!(hi > lo) || !(size > 0)) return false;
    *u0 = (lo - at) / size, *u1 = (hi - at) / size;
    return true;
}

// The source pixels [*p0, *p1) that show the fraction [u0, u1] of the
// source span [s, s + len], mirrored or not, a pixel more each side.
void SourceSpan(double s, double len, double u0, double u1, bool mirror, int limit, int* p0, int* p1) {
    const double a = mirror ? s + (1 - u1) * len : s + u0 * len, b = mirror ? s + (1 - u0) * len : s + u1 * len;
    *p0 = static_cast<int>(std::clamp(std::floor(a) - 1, 0.0, double(limit)));
    *p1 = static_cast<int>(std::clamp(std::ceil(b) + 1, double(*p0), double(limit)));
}

// Averages the decoded rows into the fitted image: each decoded pixel of the
// region adds to the one fitted pixel it falls in. The rows come
// monotonically (dib_rows.h), so only the fitted row being filled is summed.
class Reducer {
public:
    // The region [x0, x1) x [y0, y1) in decoded pixels.
    Reducer(int x0, int y0, int x1, int y1, int width, int height)
        : x0_(x0), y0_(y0), x1_(x1), y1_(y1), sums_(size_t{4} * width), cols_(static_cast<size_t>(x1 - x0)),
          colCount_(static_cast<size_t>(width)), rowCount_(static_cast<size_t>(height)) {
        out_.width = width, out_.height = height;
        out_.pixels.assign(static_cast<size_t>(width) * height, 0);
        for (int x = x0; x < x1; ++x) {
            cols_[static_cast<size_t>(x - x0)] = static_cast<int>(int64_t{x - x0} * width / (x1 - x0));
            ++colCount_[static_cast<size_t>(cols_[static_cast<size_t>(x - x0)])];
        }
        for (int y = y0; y < y1; ++y) ++rowCount_[static_cast<size_t>(OutRow(y))];
    }

    // Row y's pixels from column `first` on.
    void Row(int y, int first, const uint32_t* row) {
        if (y < y0_ || y >= y1_) return;
        const int oy = OutRow(y);
        if (oy != current_) {
            Flush();
            current_ = oy;
        }
        for (int x = x0_; x < x1_; ++x) {
            const uint32_t p = row[x - first];
            uint64_t* s = &sums_[size_t{4} * static_cast<size_t>(cols_[static_cast<size_t>(x - x0_)])];
            s[0] += p >> 24, s[1] += (p >> 16) & 0xFF, s[2] += (p >> 8) & 0xFF, s[3] += p & 0xFF;
        }
    }

    Image Take() {
        Flush();
        return std::move(out_);
    }

private:
    int OutRow(int y) const { return static_cast<int>(int64_t{y - y0_} * out_.height / (y1_ - y0_)); }

    // The fitted row's pixels: sums over every source pixel it covers, rows
    // never decoded counting as transparent.
    void Flush() {
        if (current_ < 0) return;
        uint32_t* o = out_.pixels.data() + static_cast<size_t>(current_) * out_.width;
        for (int x = 0; x < out_.width; ++x) {
            const uint64_t n = uint64_t{colCount_[static_cast<size_t>(x)]} * rowCount_[static_cast<size_t>(current_)];
            uint64_t* s = &sums_[size_t{4} * static_cast<size_t>(x)];
            if (n != 0) {
                uint32_t v = 0;
                for (int c = 0; c < 4; ++c) v = v << 8 | static_cast<uint32_t>((s[c] + n / 2) / n);
                o[x] = v;
            }
            s[0] = s[1] = s[2] = s[3] = 0;
        }
        current_ = -1;
    }

    int x0_, y0_, x1_, y1_;
    int current_ = -1;
    std::vector<uint64_t> sums_;
    std::vector<int> cols_;
    std::vector<uint32_t> colCount_, rowCount_;
    Image out_;
};

}  // namespace

bool PlanFit(int imageWidth, int imageHeight, const ImagePlace& place, int pageWidth, int pageHeight, FitRegion* fit) {
    *fit = FitRegion{};
    if (imageWidth <= 0 || imageHeight <= 0 || !(place.sw > 0) || !(place.sh > 0) || !(place.width > 0) ||
        !(place.height > 0) || int64_t{imageWidth} * imageHeight <= kFitFromPixels)
        return false;
    double ux0 = 0, ux1 = 1, uy0 = 0, uy1 = 1;
    // A turned image is kept whole: its box is not along the page's axes.
    if (place.turn == 0 && (!Visible(place.left, place.width, pageWidth, &ux0, &ux1) ||
                            !Visible(place.top, place.height, pageHeight, &uy0, &uy1)))
        return true;  // off the page
    SourceSpan(place.sx, place.sw, ux0, ux1, place.mirrorX, imageWidth, &fit->x0, &fit->x1);
    SourceSpan(place.sy, place.sh, uy0, uy1, place.mirrorY, imageHeight, &fit->y0, &fit->y1);
    const int w = fit->x1 - fit->x0, h = fit->y1 - fit->y0;
    if (w <= 0 || h <= 0) return true;
    // About a fitted pixel a device pixel, never more than the source has.
    const double sx = place.width / place.sw, sy = place.height / place.sh;
    fit->width = static_cast<int>(std::min<double>(w, std::ceil(w * sx) + kSpare));
    fit->height = static_cast<int>(std::min<double>(h, std::ceil(h * sy) + kSpare));
    // Worth it when the fitted image has a quarter of the pixels or fewer.
    return 4 * int64_t{fit->width} * fit->height <= int64_t{imageWidth} * imageHeight;
}

Image DecodeFitted(const uint8_t* data, size_t size, size_t bitsOffset, FitRegion* fit, std::string* why,
                   std::string* note) {
    if (fit->Empty() || fit->width <= 0 || fit->height <= 0) return {};
    int w = 0, h = 0;
    if (!DibSize(data, size, bitsOffset, &w, &h)) {
        *why = "bitmap size out of bounds";
        return {};
    }
    uint32_t compression = 0;
    if (size >= 20 && data[0] != 12) std::memcpy(&compression, data + 16, 4);
    if (compression == 4 && bitsOffset < size) {  // BI_JPEG: libjpeg reduces it as it decodes
        int d = 8;
        while (d > 1 && ((fit->x1 - fit->x0) / d < fit->width || (fit->y1 - fit->y0) / d < fit->height)) d /= 2;
        const int rx0 = fit->x0 / d, ry0 = fit->y0 / d;
        const int rx1 = (fit->x1 + d - 1) / d, ry1 = (fit->y1 + d - 1) / d;
        const int sw = (w + d - 1) / d, sh = (h + d - 1) / d;
        Reducer r(rx0, ry0, std::min(rx1, sw), std::min(ry1, sh), fit->width, fit->height);
        int jw = 0, jh = 0;
        if (!DecodeJpegRows(data + bitsOffset, size - bitsOffset, d, &jw, &jh,
                            [&](int y, int first, const uint32_t* row) { r.Row(y, first, row); }, why))
            return {};
        fit->x0 = rx0 * d, fit->y0 = ry0 * d;
        fit->x1 = std::min(w, std::min(rx1, sw) * d), fit->y1 = std::min(h, std::min(ry1, sh) * d);
        return r.Take();
    }
    Reducer r(fit->x0, fit->y0, fit->x1, fit->y1, fit->width, fit->height);
    if (!DecodeDibRows(data, size, bitsOffset, fit->y0, fit->y1, fit->x0, fit->x1,
                       [&](int y, int first, const uint32_t* row) { r.Row(y, first, row); }, why, note))
        return {};
    return r.Take();
}

ImagePlace FittedPlace(const ImagePlace& place, const FitRegion& fit) {
    ImagePlace p = place;
    const double kx = double(fit.width) / (fit.x1 - fit.x0), ky = double(fit.height) / (fit.y1 - fit.y0);
    p.sx = (place.sx - fit.x0) * kx, p.sw = place.sw * kx;
    p.sy = (place.sy - fit.y0) * ky, p.sh = place.sh * ky;
    return p;
}

}  // namespace zrender
