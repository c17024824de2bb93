// paint.cpp: painting of the canvas: filling and stroking figures with
// the pen, the brush and its patterns, operators, and single pixels.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas_bytes.h"

namespace zrender {
using namespace canvas_bytes;

// ---- Painting ------------------------------------------------------------------

void Canvas::Flush(bool fill, bool stroke) {
    if (inPath_) return;
    Path shape;
    shape.ops.swap(shape_.ops);
    shape_.open = false;
    Paint(shape, fill, stroke);
}

void Canvas::ApplyPath(cairo_t* cr, const Path& path) const {
    cairo_new_path(cr);
    for (const PathOp& op : path.ops) {
        switch (op.kind) {
            case PathOp::Move: cairo_move_to(cr, op.p[0].x, op.p[0].y); break;
            case PathOp::Line: cairo_line_to(cr, op.p[0].x, op.p[0].y); break;
            case PathOp::Curve:
                cairo_curve_to(cr, op.p[0].x, op.p[0].y, op.p[1].x, op.p[1].y, op.p[2].x, op.p[2].y);
                break;
            case PathOp::Close: cairo_close_path(cr); break;
        }
    }
}

void Canvas::SetOperator(cairo_t* cr) {
    if (setup_.format == Format::Svg || setup_.format == Format::Pdf) {
        VectorOperator(cr);
        return;
    }
    switch (rop2_) {
        case 13: cairo_set_operator(cr, CAIRO_OPERATOR_OVER); break;
        case 7:
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            Note("R2_XORPEN drawn as a difference blend");
            break;
        case 6:
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            cairo_set_source_rgb(cr, 1, 1, 1);
            break;
        case 9: cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY); break;
        case 15: cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN); break;
        case 1: cairo_set_source_rgb(cr, 0, 0, 0); break;
        case 16: cairo_set_source_rgb(cr, 1, 1, 1); break;
        default:
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            Note("raster operation " + std::to_string(rop2_) + " drawn as a copy");
    }
}

// SVG and PDF have no blend that combines the drawing with what lies under
// it bit by bit; cairo draws such a blend by turning the whole page into
// pixels. A vector picture draws the pen's (or brush's) colour combined with
// the background instead, as if the figure lay on the bare page: exact on a
// blank page of a solid colour, a plain copy of the colour otherwise.
void Canvas::VectorOperator(cairo_t* cr) {
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const char* name = nullptr;
    switch (rop2_) {
        case 13: return;
        case 1: cairo_set_source_rgb(cr, 0, 0, 0); return;
        case 16: cairo_set_source_rgb(cr, 1, 1, 1); return;
        case 6: name = "R2_NOT"; break;
        case 7: name = "R2_XORPEN"; break;
        case 9: name = "R2_MASKPEN"; break;
        case 15: name = "R2_MERGEPEN"; break;
        default: Note("raster operation " + std::to_string(rop2_) + " drawn as a copy"); return;
    }
    double r = 0, g = 0, b = 0, a = 1;
    const bool solidSource = cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS;
    const bool solidPage = (setup_.background >> 24) == 0xFF;
    if (!solidSource || !solidPage) {
        Note(std::string(name) + " drawn as a copy in vector output");
        if (rop2_ == 6) cairo_set_source_rgb(cr, 0, 0, 0);
        return;
    }
    const uint32_t page = setup_.background & 0xFFFFFF;  // 0xRRGGBB
    const uint32_t pen = static_cast<uint32_t>(std::lround(r * 255)) << 16 |
                         static_cast<uint32_t>(std::lround(g * 255)) << 8 | static_cast<uint32_t>(std::lround(b * 255));
    const uint32_t c = rop2_ == 6 ? ~page & 0xFFFFFF : rop2_ == 7 ? pen ^ page : rop2_ == 9 ? pen & page : pen | page;
    cairo_set_source_rgba(cr, (c >> 16) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, a);
    Note(std::string(name) + " approximated in vector output: the colour combined with the background");
}

bool Canvas::SetStrokeSource(cairo_t* cr) {
    if (pen_.style == 5) return false;
    SetColor(cr, pen_.color);
    const double unit = DeviceScale();
    const double width = std::max(1.0, std::fabs(double(pen_.width)) * unit);
    cairo_set_line_width(cr, std::min(width, 1.0e5));
    // A pen as thin as a device pixel draws the pixels from one end to the
    // other and no further, as the device's cosmetic lines do: round caps
    // would close the gaps of lines drawn as rows of short dashes.
    cairo_set_line_cap(cr, width <= std::max(1.0, unit) * 1.5 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Cosmetic pens dash in device pixels; wide pens scale the dashes with
    // their width.
    static const std::vector<double> kCosmetic[] = {
        {}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    static const std::vector<double> kWide[] = {
        {}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    if (pen_.style >= 1 && pen_.style <= 4) {
        const bool wide = width > 1.5 * std::max(1.0, unit);
        std::vector<double> dashes = wide ? kWide[pen_.style] : kCosmetic[pen_.style];
        for (double& d : dashes) d *= wide ? width : std::max(1.0, unit);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    return true;
}

bool Canvas::SetFillSource(cairo_t* cr, const Path& path) {
    (void)path;
    cairo_pattern_t* pattern = nullptr;
    switch (brush_.style) {
        case 0: SetColor(cr, brush_.color); return true;
        case 1: return false;
        case 2: pattern = HatchPattern(brush_.extra); break;
        case 3: pattern = MonoPatternSource(brush_.extra); break;
        case 6: pattern = GradientSource(); break;
        case 8: pattern = ImagePatternSource(brush_.extra); break;
        default: Note("brush style " + std::to_string(brush_.style) + " drawn solid");
    }
    if (pattern == nullptr) {
        SetColor(cr, brush_.color);
        return brush_.style != 6 || brush_.extra != 0xFFFFFFFF;
    }
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

void Canvas::Paint(const Path& path, bool fill, bool stroke) {
    if (path.ops.empty() || rop2_ == 11) return;  // R2_NOP leaves the canvas as it is
    WithClip([&](cairo_t* cr) {
        ApplyPath(cr, path);
        cairo_set_fill_rule(cr, fillMode_ == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        if (fill) {
            // An opaque background shows between the lines of a hatch.
            if (brush_.style == 2 && bkMode_ == 2) {
                SetColor(cr, bkColor_);
                cairo_fill_preserve(cr);
            }
            if (SetFillSource(cr, path)) {
                SetOperator(cr);
                cairo_fill_preserve(cr);
            }
        }
        if (stroke) {
            if (pen_.style >= 1 && pen_.style <= 4 && bkMode_ == 2) {
                SetColor(cr, bkColor_);
                cairo_set_dash(cr, nullptr, 0, 0);
                cairo_set_line_width(cr, std::max(1.0, std::fabs(double(pen_.width)) * DeviceScale()));
                cairo_stroke_preserve(cr);
            }
            if (SetStrokeSource(cr)) {
                SetOperator(cr);
                // A filled shape outlined in its own solid colour (the way
                // regions and pattern blits come, so that the outline does
                // not show) keeps the pen's true width: widened to the one
                // pixel a visible hairline needs, it would thicken every thin
                // filled bar, such as the cell borders of tables.
                if (fill && brush_.style == 0 && pen_.style == 0 && pen_.color == brush_.color)
                    cairo_set_line_width(cr, std::fabs(double(pen_.width)) * DeviceScale());
                cairo_stroke_preserve(cr);
            }
        }
        cairo_new_path(cr);
    });
}

cairo_pattern_t* Canvas::HatchPattern(uint32_t hatch) const {
    const double unit = std::max(1.0, DeviceScale());
    const int n = std::max(8, static_cast<int>(std::lround(8 * unit)));
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
    cairo_t* t = cairo_create(tile);
    SetColor(t, brush_.color);
    cairo_set_line_width(t, unit);
    cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
    const double m = n / 2.0 + 0.5 * (static_cast<int>(unit) % 2);
    auto line = [t](double x0, double y0, double x1, double y1) {
        cairo_move_to(t, x0, y0);
        cairo_line_to(t, x1, y1);
    };
    if (hatch == 0 || hatch == 4) line(0, m, n, m);
    if (hatch == 1 || hatch == 4) line(m, 0, m, n);
    for (int k = -1; k <= 1; ++k) {
        if (hatch == 2 || hatch == 5) line(k * n, 0, k * n + n, n);
        if (hatch == 3 || hatch == 5) line(k * n, n, k * n + n, 0);
    }
    cairo_stroke(t);
    cairo_destroy(t);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t mx;
    cairo_matrix_init_translate(&mx, -brushOrigin_.x, -brushOrigin_.y);
    cairo_pattern_set_matrix(p, &mx);
    return p;
}

cairo_pattern_t* Canvas::MonoPatternSource(uint32_t id) {
    const auto it = monos_.find(id);
    if (it == monos_.end()) {
        Note("unknown monochrome pattern drawn solid");
        return nullptr;
    }
    const Mono& m = it->second;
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
            const uint32_t c = rgb(one ? bkColor_ : brush_.color);
            std::memcpy(data + y * stride + 4 * x, &c, 4);
        }
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* p = TilePattern(tile);
    cairo_surface_destroy(tile);  // the pattern holds its own reference
    return p;
}

cairo_pattern_t* Canvas::TilePattern(cairo_surface_t* tile) const {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    const double unit = std::max(1.0, DeviceScale());
    cairo_matrix_t mx;
    cairo_matrix_init_scale(&mx, 1 / unit, 1 / unit);
    cairo_matrix_translate(&mx, -brushOrigin_.x, -brushOrigin_.y);
    cairo_pattern_set_matrix(p, &mx);
    return p;
}

cairo_pattern_t* Canvas::GradientSource() {
    const auto it = gradients_.find(brush_.extra);
    if (it == gradients_.end() || it->second.stops.empty()) {
        Note("gradient brush without a definition");
        return nullptr;
    }
    const Gradient& g = it->second;
    const ZoraBox& b = gradientBox_;
    const Pt from = Map(b.left, b.top);
    const Pt to = g.angle == 270 ? Map(b.left, b.bottom) : Map(b.right, b.top);
    if (g.angle != 180 && g.angle != 270) Note("gradient angle other than 180 or 270 drawn horizontal");
    cairo_pattern_t* p = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    for (const auto& [pos, c] : g.stops)
        cairo_pattern_add_color_stop_rgb(p, std::min(pos, 100u) / 100.0, (c & 0xFF) / 255.0,
                                         ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    return p;
}

uint32_t Canvas::MonoPattern(const uint8_t* b) {
    Mono m;
    m.width = std::clamp(static_cast<int>(U32(b, 40, 4)), 1, 16);
    m.height = std::clamp(static_cast<int>(U32(b, 40, 8)), 1, 8);
    if (U32(b, 40, 4) > 16 || U32(b, 40, 8) > 8) Note("monochrome pattern cut to 16 x 8");
    for (int i = 0; i < 8; ++i) m.rows[i] = Read<uint16_t>(b, 40, 24 + 2 * i);
    const uint32_t id = nextMono_++;
    monos_[id] = m;
    return id;
}

uint32_t Canvas::GradientBegin(const uint8_t* h) {
    const uint32_t id = nextGradient_++;
    gradients_[id].angle = U32(h, 20, 12);
    openGradient_ = id;
    return id;
}

void Canvas::Property(uint32_t code, uint32_t v1, uint32_t v2, uint32_t v3) {
    (void)v3;
    if (code == 62) {
        if (inText_ && !glyphs_.empty()) glyphs_.back().advance = static_cast<int32_t>(v2);
    } else if (code == 179) {
        if (openGradient_) gradients_[*openGradient_].stops.push_back({v1, v2});
    } else if (code == 180) {
        openGradient_.reset();
    } else {
        Note("property " + std::to_string(code) + " not used");
    }
}

// ---- Pixels ---------------------------------------------------------------------

void Canvas::SetPixel(const uint8_t* p, uint32_t size) {
    const Pt at = Map(I32(p, size, 0), I32(p, size, 4));
    const double unit = std::max(1.0, DeviceScale());
    WithClip([&](cairo_t* cr) {
        SetColor(cr, U32(p, size, 8));
        cairo_rectangle(cr, std::floor(at.x), std::floor(at.y), unit, unit);
        cairo_fill(cr);
    });
}

void Canvas::FloodFill(const uint8_t* p, uint32_t size) {
    if (cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) {
        Note("flood fill not drawn in vector output");
        return;
    }
    Note("flood fill approximated: the area of the colour found at the point");
    const Pt at = Map(I32(p, size, 0), I32(p, size, 4));
    const int sx = static_cast<int>(std::floor(at.x)), sy = static_cast<int>(std::floor(at.y));
    if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_ || brush_.style == 1) return;
    cairo_surface_flush(surface_);
    uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    auto px = [&](int x, int y) { return reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride) + x; };
    const uint32_t target = *px(sx, sy);
    const uint32_t c = brush_.color;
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

}  // namespace zrender
