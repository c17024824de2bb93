// SPDX-License-Identifier: MIT
// svg_fills.cpp: the fills of the SVG painter: colours, and the brushes'
// hatches, monochrome and image patterns as <pattern>s laid from the brush
// origin, gradients as <linearGradient>s; each defined once and reused.
#include "svg_painter.h"

#include <algorithm>
#include <cmath>

#include "image_cache.h"
#include "png_encode.h"

namespace zrender {
namespace svg {

// ---- Fills -----------------------------------------------------------------------

bool SvgPainter::Cached(std::unordered_map<std::string, int>* cache, const std::string& key, int* id) {
    if (cache->size() >= kMaxCached) cache->clear();
    const auto [it, added] = cache->try_emplace(key, 0);
    if (added) it->second = ++nextId_;
    *id = it->second;
    return !added;
}

void SvgPainter::AppendTileKey(const FillSettings& f) {
    AppendSvgNumber(&key_, f.tileUnit);
    key_ += '/';
    AppendSvgNumber(&key_, f.origin.x);
    key_ += '/';
    AppendSvgNumber(&key_, f.origin.y);
}

void SvgPainter::OpenTilePattern(int id, const FillSettings& f, double w, double h) {
    buf_ += "<defs><pattern id=\"";
    Id('p', id);
    buf_ += "\" patternUnits=\"userSpaceOnUse\"";
    Attr("x", f.origin.x);
    Attr("y", f.origin.y);
    Attr("width", w);
    Attr("height", h);
}

int SvgPainter::HatchId(const FillSettings& f) {
    const double unit = f.tileUnit;
    const int n = std::max(8, static_cast<int>(std::lround(std::min(8 * unit, 1e6))));
    key_ = "h" + std::to_string(f.hatch) + '/' + std::to_string(f.color) + '/';
    AppendTileKey(f);
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    // The lines of the device's 8 x 8 hatches, one device pixel wide, the
    // centre lines on the middle pixel; the diagonals run corner to corner
    // and on through the neighbouring tiles so that they join up.
    const double m = n / 2.0 + 0.5 * (static_cast<int>(unit) % 2);
    const uint32_t h = f.hatch;
    std::string d;
    auto line = [&d](double x0, double y0, double x1, double y1) {
        d += 'M';
        AppendSvgNumber(&d, x0);
        d += ' ';
        AppendSvgNumber(&d, y0);
        d += 'L';
        AppendSvgNumber(&d, x1);
        d += ' ';
        AppendSvgNumber(&d, y1);
    };
    if (h == gdi::HS_HORIZONTAL || h == gdi::HS_CROSS) line(0, m, n, m);
    if (h == gdi::HS_VERTICAL || h == gdi::HS_CROSS) line(m, 0, m, n);
    for (int k = -1; k <= 1; ++k) {
        if (h == gdi::HS_FDIAGONAL || h == gdi::HS_DIAGCROSS) line(k * n, 0, k * n + n, n);
        if (h == gdi::HS_BDIAGONAL || h == gdi::HS_DIAGCROSS) line(k * n, n, k * n + n, 0);
    }
    OpenTilePattern(id, f, n, n);
    buf_ += "><path d=\"" + d + "\" fill=\"none\" stroke=\"";
    AppendSvgColorRef(&buf_, f.color);
    buf_ += '"';
    Attr("stroke-width", unit);
    buf_ += " shape-rendering=\"crispEdges\"/></pattern></defs>\n";
    return id;
}

int SvgPainter::MonoId(const FillSettings& f) {
    const MonoTile& t = *f.mono;
    const int w = std::clamp(t.width, 1, 16), h = std::clamp(t.height, 1, 8);
    const double unit = f.tileUnit;
    key_ = "m" + std::to_string(w) + 'x' + std::to_string(h);
    for (int y = 0; y < h; ++y) key_ += '/' + std::to_string(t.rows[y]);
    key_ += '/' + std::to_string(f.color) + '/' + std::to_string(f.bkColor) + '/';
    AppendTileKey(f);
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    OpenTilePattern(id, f, w * unit, h * unit);
    buf_ += "><g shape-rendering=\"crispEdges\"><rect";
    Attr("width", w * unit);
    Attr("height", h * unit);
    buf_ += " fill=\"";
    AppendSvgColorRef(&buf_, f.color);
    buf_ += "\"/>";
    // Set bits take the background colour, one rectangle for each run of
    // them in a row.
    auto bit = [&t](int x, int y) {
        const int byte = x / 8, shift = 7 - x % 8;  // the first byte in the low half, its top bit leftmost
        return ((t.rows[y] >> (8 * byte)) >> shift) & 1;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            if (!bit(x, y)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < w && bit(end, y)) ++end;
            buf_ += "<rect";
            Attr("x", x * unit);
            Attr("y", y * unit);
            Attr("width", (end - x) * unit);
            Attr("height", unit);
            buf_ += " fill=\"";
            AppendSvgColorRef(&buf_, f.bkColor);
            buf_ += "\"/>";
            x = end;
        }
    }
    buf_ += "</g></pattern></defs>\n";
    return id;
}

int SvgPainter::GradientId(const FillSettings& f) {
    const Gradient& g = *f.gradient;
    key_ = "g";
    for (const Pt p : {f.gradientFrom, f.gradientTo}) {
        AppendSvgNumber(&key_, p.x);
        key_ += ' ';
        AppendSvgNumber(&key_, p.y);
        key_ += ' ';
    }
    for (const auto& [pos, c] : g.stops) key_ += std::to_string(pos) + ':' + std::to_string(c) + ' ';
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    buf_ += "<defs><linearGradient id=\"";
    Id('p', id);
    buf_ += "\" gradientUnits=\"userSpaceOnUse\"";
    Attr("x1", f.gradientFrom.x);
    Attr("y1", f.gradientFrom.y);
    Attr("x2", f.gradientTo.x);
    Attr("y2", f.gradientTo.y);
    buf_ += '>';
    for (const auto& [pos, c] : g.stops) {
        buf_ += "<stop";
        Attr("offset", std::min(pos, 100u) / 100.0);
        buf_ += " stop-color=\"";
        AppendSvgColorRef(&buf_, c);
        buf_ += "\"/>";
    }
    buf_ += "</linearGradient></defs>\n";
    return id;
}

int SvgPainter::ImagePatternId(const FillSettings& f) {
    const Image& img = *f.image;
    const double unit = f.tileUnit;
    // The image once, as an <image> the patterns of every origin and scale
    // use; an image without an id is written for each pattern.
    int imageId = 0;
    if (f.imageId != 0) {
        if (imageCache_.size() >= kMaxCached) imageCache_.clear();
        const auto it = imageCache_.find(f.imageId);
        if (it != imageCache_.end()) imageId = it->second;
    }
    // A pattern of the same pixels under another id (brushes made again
    // and again of one bitmap) uses the same <image>.
    const uint64_t pixels =
        imageId == 0 ? HashBytes(img.pixels.data(), img.pixels.size() * sizeof(uint32_t),
                                 uint64_t(uint32_t(img.width)) << 32 | uint32_t(img.height))
                     : 0;
    if (imageId == 0) {
        if (patternPixelsCache_.size() >= kMaxCached) patternPixelsCache_.clear();
        const auto it = patternPixelsCache_.find(pixels);
        if (it != patternPixelsCache_.end()) {
            imageId = it->second;
            if (f.imageId != 0) imageCache_[f.imageId] = imageId;
        }
    }
    if (imageId == 0) {
        imageId = ++nextId_;
        if (f.imageId != 0) imageCache_[f.imageId] = imageId;
        patternPixelsCache_[pixels] = imageId;
        buf_ += "<defs><image id=\"";
        Id('i', imageId);
        buf_ += '"';
        Attr("width", img.width);
        Attr("height", img.height);
        buf_ += " preserveAspectRatio=\"none\" style=\"image-rendering:optimizeSpeed;image-rendering:pixelated\" "
                "xlink:href=\"";
        AppendImageData(img);
        buf_ += "\"/></defs>\n";
    }
    key_ = "i" + std::to_string(imageId) + '/';
    AppendTileKey(f);
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    OpenTilePattern(id, f, img.width * unit, img.height * unit);
    buf_ += "><use xlink:href=\"#";
    Id('i', imageId);
    buf_ += '"';
    if (unit != 1) {
        buf_ += " transform=\"scale(";
        Num(unit);
        buf_ += ")\"";
    }
    buf_ += "/></pattern></defs>\n";
    return id;
}

bool SvgPainter::FillPaint(const FillSettings& f, std::string* paint) {
    using Paint = FillSettings::Paint;
    paint->clear();
    int id = 0;
    switch (f.paint) {
        case Paint::None: return false;
        case Paint::Solid: AppendSvgColorRef(paint, f.color); return true;
        case Paint::Hatch: id = HatchId(f); break;
        case Paint::Mono: id = MonoId(f); break;
        case Paint::Gradient: id = GradientId(f); break;
        case Paint::Image: id = ImagePatternId(f); break;
    }
    *paint = "url(#p" + std::to_string(id) + ")";
    return true;
}

}  // namespace svg
}  // namespace zrender
