// SPDX-License-Identifier: MIT
// cairo_painter.cpp: the cairo painter's figures, pens, brushes and their
// patterns, single pixels, flood fills and images (its surface is in
// cairo_surface.cpp).
#include "cairo_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image_cache.h"
#include "zorez_ora.h"

namespace zrender {
namespace {

void SetColor(cairo_t* cr, uint32_t c, double alpha = 1) {
    cairo_set_source_rgba(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0, alpha);
}

}  // namespace

std::unique_ptr<Painter> MakeCairoPainter(const PainterSetup& setup, std::string* why) {
    (void)why;
    return std::make_unique<CairoPainter>(setup);
}

CairoPainter::~CairoPainter() {
    ClearFonts();
    if (layout_ != nullptr) g_object_unref(layout_);
    for (auto& [index, s] : patternCache_)
        if (s != nullptr) cairo_surface_destroy(s);
    for (auto& [key, s] : vectorImages_) cairo_surface_destroy(s);
    if (clipMask_ != nullptr) cairo_surface_destroy(clipMask_);
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

// ---- Figures -------------------------------------------------------------------

void CairoPainter::ApplyPath(cairo_t* cr, const Path& path, double margin) { ApplyPathNear(cr, path, margin); }

void CairoPainter::SetBlend(cairo_t* cr, Blend blend) {
    switch (blend) {
        case Blend::Over: cairo_set_operator(cr, CAIRO_OPERATOR_OVER); break;
        case Blend::Difference: cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE); break;
        case Blend::Multiply: cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY); break;
        case Blend::Lighten: cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN); break;
    }
}

void CairoPainter::SetLine(cairo_t* cr, const StrokeSettings& k, bool dashes) {
    cairo_set_line_width(cr, k.width);
    cairo_set_line_cap(cr, k.cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, k.join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    if (dashes && !k.dashes.empty()) cairo_set_dash(cr, k.dashes.data(), static_cast<int>(k.dashes.size()), 0);
    else cairo_set_dash(cr, nullptr, 0, 0);
}

cairo_pattern_t* CairoPainter::PatternSource(const FillSettings& f) {
    using Paint = FillSettings::Paint;
    if (f.paint == Paint::Hatch) return HatchPattern(f);
    if (f.paint == Paint::Mono) return MonoPatternSource(f);
    return f.paint == Paint::Gradient ? GradientSource(f) : ImagePatternSource(f);
}

bool CairoPainter::SetFillSource(cairo_t* cr, const FillSettings& f) {
    if (f.paint == FillSettings::Paint::None) return false;
    cairo_pattern_t* pattern = f.paint == FillSettings::Paint::Solid ? nullptr : PatternSource(f);
    if (pattern == nullptr) {  // solid, or an image cairo cannot hold
        SetColor(cr, f.color, f.alpha);
        return true;
    }
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

void CairoPainter::Figure(const Path& path, const Style& s) {
    if (DenseFigure(path, s)) return;
    const StrokeSettings& k = s.stroke;
    WithClip([&](cairo_t* cr) {
        // A dashed stroke keeps its curves: a chord would move the dashes
        // after it.
        ApplyPath(cr, path, k.on && !k.dashes.empty() ? -1 : k.on ? 10 * k.width + 2 : 1);
        cairo_set_fill_rule(cr, s.fill.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        if (s.background.underFill) {
            SetColor(cr, s.background.color);
            SetBlend(cr, Blend::Over);
            cairo_fill_preserve(cr);
        }
        if (SetFillSource(cr, s.fill)) {
            SetBlend(cr, s.fill.blend);
            cairo_fill_preserve(cr);
        }
        if (s.background.underStroke) {
            SetColor(cr, s.background.color);
            SetBlend(cr, Blend::Over);
            SetLine(cr, k, false);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            cairo_stroke_preserve(cr);
        }
        if (k.on) {
            SetColor(cr, k.color, k.alpha);
            SetBlend(cr, k.blend);
            SetLine(cr, k, true);
            if (!k.dashes.empty()) BoundDashes(cr, k);
            cairo_stroke_preserve(cr);
        }
        cairo_new_path(cr);
    });
}

cairo_pattern_t* CairoPainter::HatchPattern(const FillSettings& f) const {
    const uint32_t hatch = f.hatch;
    const double unit = f.tileUnit;
    const int n = std::max(8, static_cast<int>(std::lround(8 * unit)));
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
    cairo_t* t = cairo_create(tile);
    SetColor(t, f.color);
    cairo_set_line_width(t, unit);
    cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
    const double m = n / 2.0 + 0.5 * (static_cast<int>(unit) % 2);
    auto line = [t](double x0, double y0, double x1, double y1) {
        cairo_move_to(t, x0, y0);
        cairo_line_to(t, x1, y1);
    };
    if (hatch == gdi::HS_HORIZONTAL || hatch == gdi::HS_CROSS) line(0, m, n, m);
    if (hatch == gdi::HS_VERTICAL || hatch == gdi::HS_CROSS) line(m, 0, m, n);
    for (int k = -1; k <= 1; ++k) {
        if (hatch == gdi::HS_FDIAGONAL || hatch == gdi::HS_DIAGCROSS) line(k * n, 0, k * n + n, n);
        if (hatch == gdi::HS_BDIAGONAL || hatch == gdi::HS_DIAGCROSS) line(k * n, n, k * n + n, 0);
    }
    cairo_stroke(t);
    cairo_destroy(t);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t mx;
    cairo_matrix_init_translate(&mx, -f.origin.x, -f.origin.y);
    cairo_pattern_set_matrix(p, &mx);
    return p;
}

cairo_pattern_t* CairoPainter::MonoPatternSource(const FillSettings& f) const {
    const MonoTile& m = *f.mono;
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m.width, m.height);
    cairo_surface_flush(tile);
    uint8_t* data = cairo_image_surface_get_data(tile);
    const int stride = cairo_image_surface_get_stride(tile);
    auto rgb = [](uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    for (int y = 0; y < m.height; ++y) {
        const uint16_t row = m.rows[y];
        for (int x = 0; x < m.width; ++x) {
            // The first byte of the row is in the low half, its top bit leftmost.
            const int byte = x / 8, bit = 7 - x % 8;
            const bool one = ((row >> (8 * byte)) >> bit) & 1;
            const uint32_t c = rgb(one ? f.bkColor : f.color);
            std::memcpy(data + y * stride + 4 * x, &c, 4);
        }
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* p = TilePattern(tile, f);
    cairo_surface_destroy(tile);  // the pattern holds its own reference
    return p;
}

cairo_pattern_t* CairoPainter::TilePattern(cairo_surface_t* tile, const FillSettings& f) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    const double unit = f.tileUnit;
    cairo_matrix_t mx;
    cairo_matrix_init_scale(&mx, 1 / unit, 1 / unit);
    cairo_matrix_translate(&mx, -f.origin.x, -f.origin.y);
    cairo_pattern_set_matrix(p, &mx);
    return p;
}

cairo_pattern_t* CairoPainter::GradientSource(const FillSettings& f) const {
    cairo_pattern_t* p = cairo_pattern_create_linear(f.gradientFrom.x, f.gradientFrom.y, f.gradientTo.x, f.gradientTo.y);
    for (const auto& [pos, c] : f.gradient->stops)
        cairo_pattern_add_color_stop_rgb(p, std::min(pos, 100u) / 100.0, (c & 0xFF) / 255.0,
                                         ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    return p;
}

cairo_pattern_t* CairoPainter::ImagePatternSource(const FillSettings& f) {
    auto cached = patternCache_.find(f.imageId);
    if (cached == patternCache_.end()) {
        // The surfaces kept at once, in pixels (64 MB): past the budget the
        // cache starts afresh (the canvas hands a pattern again when it is
        // needed).
        constexpr size_t kBudget = size_t{16} << 20;
        const size_t pixels = f.image->pixels.size();
        if (patternPixels_ + pixels > kBudget) {
            for (auto& [id, surface] : patternCache_)
                if (surface != nullptr) cairo_surface_destroy(surface);
            patternCache_.clear();
            patternPixels_ = 0;
        }
        patternPixels_ += pixels;
        // A PDF keeps each surface a pattern used until its page is
        // written: the same pixels are one surface (VectorImage).
        cached = patternCache_.emplace(f.imageId, Vector() ? VectorImage(*f.image) : ToSurface(*f.image)).first;
    }
    if (cached->second == nullptr) return nullptr;
    return TilePattern(cached->second, f);
}

// ---- Pixels ---------------------------------------------------------------------

void CairoPainter::Pixel(Pt at, double unit, uint32_t color) {
    WithClip([&](cairo_t* cr) {
        SetColor(cr, color);
        cairo_rectangle(cr, std::floor(at.x), std::floor(at.y), unit, unit);
        cairo_fill(cr);
    });
}

void CairoPainter::FloodFill(Pt at, const FillSettings& f) {
    if (cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) {
        Note("flood fill not drawn in vector output");
        return;
    }
    Note("flood fill approximated: the area of the colour found at the point");
    const int sx = static_cast<int>(std::floor(at.x)), sy = static_cast<int>(std::floor(at.y));
    if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_ || f.paint == FillSettings::Paint::None) return;
    cairo_surface_flush(surface_);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    auto px = [&](int x, int y) { return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride) + x; };
    const uint32_t target = *px(sx, sy);
    const uint32_t c = f.color;
    const uint32_t fill = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
    if (target == fill) return;
    std::vector<std::pair<int, int>> stack{{sx, sy}};
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (*px(x, y) != target) continue;
        int l = x, r = x;
        while (l > 0 && *px(l - 1, y) == target) --l;
        while (r + 1 < width_ && *px(r + 1, y) == target) ++r;
        for (int i = l; i <= r; ++i) *px(i, y) = fill;
        // One seed per run of the target colour above and below the span.
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= height_) continue;
            for (int i = l; i <= r; ++i)
                if (*px(i, ny) == target && (i == l || *px(i - 1, ny) != target)) stack.push_back({i, ny});
        }
    }
    cairo_surface_mark_dirty(surface_);
}

// ---- Images ----------------------------------------------------------------------

// A PDF keeps every image it is given until its page is written: the same
// pixels placed again are given as the same surface, which it keeps and
// writes once.
cairo_surface_t* CairoPainter::VectorImage(const Image& img) {
    const uint64_t key = HashBytes(img.pixels.data(), img.pixels.size() * sizeof(uint32_t),
                                   uint64_t(uint32_t(img.width)) << 32 | uint32_t(img.height));
    const auto found = vectorImages_.find(key);
    if (found != vectorImages_.end()) return cairo_surface_reference(found->second);
    cairo_surface_t* s = ToSurface(img);
    if (s == nullptr) return nullptr;
    // Past the budget the surfaces are let go (the PDF holds those it drew).
    const size_t bytes = img.pixels.size() * sizeof(uint32_t);
    if (vectorImageBytes_ + bytes > kVectorImageBudget) {
        for (auto& [k, kept] : vectorImages_) cairo_surface_destroy(kept);
        vectorImages_.clear();
        vectorImageBytes_ = 0;
    }
    vectorImages_.emplace(key, cairo_surface_reference(s));
    vectorImageBytes_ += bytes;
    return s;
}

cairo_surface_t* CairoPainter::ToSurface(const Image& img) const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, img.pixels.data() + static_cast<size_t>(y) * img.width,
                    static_cast<size_t>(img.width) * 4);
    cairo_surface_mark_dirty(s);
    return s;
}

void CairoPainter::PlaceImage(cairo_t* cr, cairo_surface_t* s, const ImagePlace& at, cairo_filter_t filter) {
    cairo_rotate(cr, at.turn);
    cairo_rectangle(cr, at.left, at.top, at.width, at.height);
    cairo_clip(cr);
    cairo_translate(cr, at.left, at.top);
    if (at.mirrorX) {
        cairo_translate(cr, at.width, 0);
        cairo_scale(cr, -1, 1);
    }
    if (at.mirrorY) {
        cairo_translate(cr, 0, at.height);
        cairo_scale(cr, 1, -1);
    }
    cairo_scale(cr, at.width / at.sw, at.height / at.sh);
    cairo_set_source_surface(cr, s, -at.sx, -at.sy);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), filter);
    cairo_paint(cr);
}

void CairoPainter::Picture(const Image& img, const ImagePlace& at) {
    cairo_surface_t* s = Vector() ? VectorImage(img) : ToSurface(img);
    if (s == nullptr) {
        Note("image surface could not be made");
        return;
    }
    WithClip([&](cairo_t* cr) {
        PlaceImage(cr, s, at, at.width / at.sw > 2 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    });
    cairo_surface_destroy(s);
}

}  // namespace zrender
