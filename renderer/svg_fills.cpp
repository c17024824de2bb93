// svg_fills.cpp: the fills of the SVG painter: colours, and the brushes'
// hatches, monochrome and image patterns as <pattern>s laid from the brush
// origin, gradients as <linearGradient>s; each defined once and reused.
#include "svg_painter.h"

#include <algorithm>
#include <cmath>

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

void SvgPainter::AppendTileKey(const Style& s, double unit) {
    AppendSvgNumber(&key_, unit);
    key_ += '/';
    AppendSvgNumber(&key_, s.brushOrigin.x);
    key_ += '/';
    AppendSvgNumber(&key_, s.brushOrigin.y);
}

void SvgPainter::OpenTilePattern(int id, const Style& s, double w, double h) {
    buf_ += "<defs><pattern id=\"";
    Id('p', id);
    buf_ += "\" patternUnits=\"userSpaceOnUse\"";
    Attr("x", s.brushOrigin.x);
    Attr("y", s.brushOrigin.y);
    Attr("width", w);
    Attr("height", h);
}

int SvgPainter::HatchId(const Style& s) {
    const double unit = std::max(1.0, s.unit);
    const int n = std::max(8, static_cast<int>(std::lround(std::min(8 * unit, 1e6))));
    key_ = "h" + std::to_string(s.brush.extra) + '/' + std::to_string(s.brush.color) + '/';
    AppendTileKey(s, unit);
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    // The lines of the device's 8 x 8 hatches, one device pixel wide, the
    // centre lines on the middle pixel; the diagonals run corner to corner
    // and on through the neighbouring tiles so that they join up.
    const double m = n / 2.0 + 0.5 * (static_cast<int>(unit) % 2);
    const uint32_t h = s.brush.extra;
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
    if (h == 0 || h == 4) line(0, m, n, m);
    if (h == 1 || h == 4) line(m, 0, m, n);
    for (int k = -1; k <= 1; ++k) {
        if (h == 2 || h == 5) line(k * n, 0, k * n + n, n);
        if (h == 3 || h == 5) line(k * n, n, k * n + n, 0);
    }
    OpenTilePattern(id, s, n, n);
    buf_ += "><path d=\"" + d + "\" fill=\"none\" stroke=\"";
    AppendSvgColorRef(&buf_, s.brush.color);
    buf_ += '"';
    Attr("stroke-width", unit);
    buf_ += " shape-rendering=\"crispEdges\"/></pattern></defs>\n";
    return id;
}

int SvgPainter::MonoId(const Style& s) {
    const MonoTile& t = *s.mono;
    const int w = std::clamp(t.width, 1, 16), h = std::clamp(t.height, 1, 8);
    const double unit = std::max(1.0, s.unit);
    key_ = "m" + std::to_string(w) + 'x' + std::to_string(h);
    for (int y = 0; y < h; ++y) key_ += '/' + std::to_string(t.rows[y]);
    key_ += '/' + std::to_string(s.brush.color) + '/' + std::to_string(s.bkColor) + '/';
    AppendTileKey(s, unit);
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    OpenTilePattern(id, s, w * unit, h * unit);
    buf_ += "><g shape-rendering=\"crispEdges\"><rect";
    Attr("width", w * unit);
    Attr("height", h * unit);
    buf_ += " fill=\"";
    AppendSvgColorRef(&buf_, s.brush.color);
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
            AppendSvgColorRef(&buf_, s.bkColor);
            buf_ += "\"/>";
            x = end;
        }
    }
    buf_ += "</g></pattern></defs>\n";
    return id;
}

int SvgPainter::GradientId(const Style& s) {
    const Gradient& g = *s.gradient;
    key_ = "g";
    for (const Pt p : {s.gradientFrom, s.gradientTo}) {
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
    Attr("x1", s.gradientFrom.x);
    Attr("y1", s.gradientFrom.y);
    Attr("x2", s.gradientTo.x);
    Attr("y2", s.gradientTo.y);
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

int SvgPainter::ImagePatternId(const Style& s) {
    const Image& img = *s.image;
    const double unit = std::max(1.0, s.unit);
    // The image once, as an <image> the patterns of every origin and scale
    // use; an image without an id is written for each pattern.
    int imageId = 0;
    if (s.imageId != 0) {
        if (imageCache_.size() >= kMaxCached) imageCache_.clear();
        const auto it = imageCache_.find(s.imageId);
        if (it != imageCache_.end()) imageId = it->second;
    }
    if (imageId == 0) {
        imageId = ++nextId_;
        if (s.imageId != 0) imageCache_[s.imageId] = imageId;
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
    AppendTileKey(s, unit);
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    OpenTilePattern(id, s, img.width * unit, img.height * unit);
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

bool SvgPainter::FillPaint(const Style& s, std::string* paint) {
    const Brush& b = s.brush;
    paint->clear();
    auto solid = [&](uint32_t colorRef) {
        AppendSvgRgb(paint, VectorRopColor(s.rop2, Rgb(colorRef), setup_.background, setup_.note));
        return true;
    };
    // What a pattern would be under the raster operation: the operations
    // that ignore the pen give their colour; the others have nothing to
    // combine a pattern with in a vector picture, and draw it as it is.
    const bool patterned = b.style == 2 || (b.style == 3 && s.mono != nullptr) ||
                           (b.style == 6 && s.gradient != nullptr && !s.gradient->stops.empty()) ||
                           (b.style == 8 && s.image != nullptr && !s.image->Empty());
    if (patterned && s.rop2 != 13) {
        if (const std::optional<uint32_t> c = VectorRopOverPattern(s.rop2, setup_.note)) {
            AppendSvgRgb(paint, *c);
            return true;
        }
    }
    int id = 0;
    switch (b.style) {
        case 0: return solid(b.color);
        case 1: return false;
        case 2:
            if (b.extra > 5) return false;  // no such hatch: nothing between the lines, and no lines
            id = HatchId(s);
            break;
        case 3:
            if (s.mono == nullptr) return solid(b.color);
            id = MonoId(s);
            break;
        case 6:
            if (!patterned) return b.extra != 0xFFFFFFFF && solid(b.color);
            id = GradientId(s);
            break;
        case 8:
            if (!patterned) return solid(b.color);
            id = ImagePatternId(s);
            break;
        default: return solid(b.color);  // the canvas notes it
    }
    *paint = "url(#p" + std::to_string(id) + ")";
    return true;
}

}  // namespace svg
}  // namespace zrender
