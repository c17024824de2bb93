// canvas.cpp: the surface, coordinates, attributes, figures, paths and
// painting of the renderer. Clipping is in clip.cpp, text in text.cpp,
// images in images.cpp.
#include "canvas.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zrender {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Canvas coordinates stay well inside cairo's fixed-point range.
constexpr double kCoordLimit = 4.0e6;
constexpr size_t kMaxFigurePoints = size_t{1} << 20;

template <typename T>
T Read(const uint8_t* p, uint32_t size, uint32_t at) {
    T v{};
    if (p != nullptr && at + sizeof(T) <= size) std::memcpy(&v, p + at, sizeof(T));
    return v;
}

int32_t I32(const uint8_t* p, uint32_t size, uint32_t at) { return Read<int32_t>(p, size, at); }
uint32_t U32(const uint8_t* p, uint32_t size, uint32_t at) { return Read<uint32_t>(p, size, at); }

ZoraBox BoxAt(const uint8_t* p, uint32_t size, uint32_t at) {
    return {I32(p, size, at), I32(p, size, at + 4), I32(p, size, at + 8), I32(p, size, at + 12)};
}

void SetColor(cairo_t* cr, uint32_t c) {
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         ((c >> 16) & 0xFF) / 255.0);
}

double Clamp(double v) {
    if (!(v == v)) return 0;
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

}  // namespace

Canvas::Canvas(CanvasSetup setup, BitmapSource bitmaps, FileReader file)
    : setup_(std::move(setup)), bitmaps_(std::move(bitmaps)), file_(std::move(file)) {}

Canvas::~Canvas() {
    for (auto& [index, s] : patternCache_)
        if (s != nullptr) cairo_surface_destroy(s);
    if (clipMask_ != nullptr) cairo_surface_destroy(clipMask_);
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

// ---- The surface ---------------------------------------------------------

void Canvas::GraphicsHeader(const uint8_t* h) {
    if (cr_ != nullptr) {
        Note("second graphics header ignored");
        return;
    }
    const uint32_t n = 48;
    frame_ = BoxAt(h, n, 4);
    const uint32_t resX = U32(h, n, 20), resY = U32(h, n, 24);
    // The frame is in pixels of the reference device at its resolution, or
    // without resolutions in hundredths of a millimetre. The picture has
    // the frame's physical size at setup_.dpi, 96 by default as other
    // converters have it.
    deviceUnitsPerInch_ = resX != 0 ? resX : 2540;
    const double dpi = setup_.dpi > 0 ? setup_.dpi : 96;
    const double fw = std::max(1.0, std::fabs(double(frame_.right) - frame_.left));
    const double fh = std::max(1.0, std::fabs(double(frame_.bottom) - frame_.top));
    double sx = dpi / (resX != 0 ? resX : 2540) * setup_.scale;
    double sy = dpi / (resY != 0 ? resY : 2540) * setup_.scale;
    if (setup_.width > 0) sx = setup_.width / fw;
    if (setup_.height > 0) sy = setup_.height / fh;
    if (setup_.width > 0 && setup_.height <= 0) sy = sx;
    if (setup_.height > 0 && setup_.width <= 0) sx = sy;
    // Bound the canvas: scale down what the header would make too large.
    double w = fw * sx, hgt = fh * sy;
    const double side = std::max(w, hgt);
    if (side > setup_.maxSide) {
        sx *= setup_.maxSide / side, sy *= setup_.maxSide / side;
        Note("canvas reduced to the size limit");
    }
    w = fw * sx, hgt = fh * sy;
    if (w * hgt > double(setup_.maxPixels)) {
        const double f = std::sqrt(double(setup_.maxPixels) / (w * hgt));
        sx *= f, sy *= f;
        Note("canvas reduced to the size limit");
    }
    width_ = std::max(1, static_cast<int>(std::lround(fw * sx)));
    height_ = std::max(1, static_cast<int>(std::lround(fh * sy)));
    device_ = Affine{sx, 0, 0, sy, -std::min(frame_.left, frame_.right) * sx,
                     -std::min(frame_.top, frame_.bottom) * sy};
    full_ = Then(logical_, device_);

    // Vector pictures stream out as cairo writes them; a PNG is written from
    // the pixels at the end.
    const char* kind = "image";
    switch (setup_.format) {
        case Format::Svg:
            kind = "SVG";
            surface_ = cairo_svg_surface_create_for_stream(&Canvas::WriteOut, this, width_, height_);
            break;
        case Format::Pdf:
            kind = "PDF";
            surface_ = cairo_pdf_surface_create_for_stream(&Canvas::WriteOut, this, width_, height_);
            break;
        default:
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    }
    if (const cairo_status_t st = cairo_surface_status(surface_); st != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        surfaceError_ = std::string("cannot make the ") + kind + " surface of " + std::to_string(width_) + " x " +
                        std::to_string(height_) + " pixels" + (setup_.name.empty() ? "" : " for " + setup_.name) +
                        ": " + (writeFailed_ ? "cannot write it" : cairo_status_to_string(st));
        return;
    }
    cr_ = cairo_create(surface_);
    // Text is laid out from unhinted outlines and metrics: the metafile's
    // positions and advances are in its own units, and glyphs snapped to
    // this picture's pixel grid would drift from them at small sizes.
    cairo_font_options_t* fonts = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fonts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fonts, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, fonts);
    cairo_font_options_destroy(fonts);
    if ((setup_.background >> 24) != 0) {
        const uint32_t b = setup_.background;
        cairo_set_source_rgba(cr_, ((b >> 16) & 0xFF) / 255.0, ((b >> 8) & 0xFF) / 255.0,
                              (b & 0xFF) / 255.0, (b >> 24) / 255.0);
        cairo_paint(cr_);
    }
}

cairo_status_t Canvas::WriteOut(void* self, const unsigned char* data, unsigned int size) {
    auto* c = static_cast<Canvas*>(self);
    bool written = false;
    try {  // nothing may unwind through cairo
        written = !c->writeFailed_ && c->setup_.write && c->setup_.write(data, size);
    } catch (...) {
    }
    c->writeFailed_ = !written;
    return written ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

bool Canvas::Finish(std::string* why) {
    if (cr_ == nullptr) {
        *why = surfaceError_.empty() ? "the module sent no graphics header" : surfaceError_;
        return false;
    }
    cairo_surface_flush(surface_);
    cairo_status_t st = cairo_status(cr_);
    if (st == CAIRO_STATUS_SUCCESS && setup_.format == Format::Png)
        st = cairo_surface_write_to_png_stream(surface_, &Canvas::WriteOut, this);
    // Finishing writes the rest of a vector picture; an image surface keeps
    // its pixels.
    if (setup_.format == Format::Svg || setup_.format == Format::Pdf) cairo_surface_finish(surface_);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface_);
    if (st != CAIRO_STATUS_SUCCESS || writeFailed_) {
        *why = "cannot write " + (setup_.name.empty() ? std::string("the picture") : setup_.name) + ": " +
               (writeFailed_ ? "the write failed" : cairo_status_to_string(st));
        return false;
    }
    return true;
}

Image Canvas::Pixels() const {
    Image img;
    if (surface_ == nullptr || cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return img;
    cairo_surface_flush(surface_);
    img.width = width_;
    img.height = height_;
    img.pixels.resize(static_cast<size_t>(width_) * height_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y)
        std::memcpy(img.pixels.data() + static_cast<size_t>(y) * width_, data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width_) * 4);
    return img;
}

// ---- Coordinates -----------------------------------------------------------

Pt Canvas::Map(Pt p) const {
    const Pt q = full_.Apply(p);
    return {Clamp(q.x), Clamp(q.y)};
}

double Canvas::DeviceScale() const { return std::sqrt(std::fabs(device_.xx * device_.yy)); }

void Canvas::SetTransform(const uint8_t* payload, uint32_t size) {
    std::vector<XformBlock> blocks;
    if (!ReadTransform(payload, size, &blocks)) {
        Note("malformed GC_TRANSFORM ignored");
        return;
    }
    logical_ = Affine{};
    for (const XformBlock& b : blocks) logical_ = Then(logical_, BlockToAffine(b, deviceUnitsPerInch_));
    // The world block always carries all six coefficient bits; a single
    // block without them is the mapping block.
    const XformBlock* mapping = blocks.size() == 2 ? &blocks[1]
                                : blocks[0].flags != 0xFC ? &blocks[0]
                                                          : nullptr;
    mapScaleY_ = mapping ? std::fabs(BlockToAffine(*mapping, deviceUnitsPerInch_).yy) : 1.0;
    full_ = Then(logical_, device_);
    if (std::fabs(full_.Det()) < 1e-12) Note("degenerate transform: drawing collapses");
}

// ---- Attributes --------------------------------------------------------------

void Canvas::Attr(uint32_t code, uint32_t size, const uint8_t* p) {
    switch (code) {
        case GA_PEN:
            pen_ = {U32(p, size, 0), I32(p, size, 4), U32(p, size, 12)};
            if (pen_.style > 6) pen_.style = 0;
            break;
        case GA_BRUSH:
            brush_ = {U32(p, size, 0), U32(p, size, 4), U32(p, size, 8), size == 16};
            break;
        case GA_POLY_FILL_MODE: fillMode_ = U32(p, size, 0); break;
        case GA_ROP2: rop2_ = U32(p, size, 0) & 0xFF; break;
        case GA_TEXT_COLOR: textColor_ = U32(p, size, 0); break;
        case GA_BK_MODE: bkMode_ = U32(p, size, 0); break;
        case GA_BK_COLOR: bkColor_ = U32(p, size, 0); break;
        case GA_CLIP_MODE: SetClip(U32(p, size, 0)); break;
        case GA_SECTION_RESET: break;
        case GA_BRUSH_ORIGIN: {
            // The origin is in device pixels, where patterns are laid.
            brushOrigin_ = device_.ApplyLinear({double(I32(p, size, 12)), double(I32(p, size, 16))});
            break;
        }
        case GA_CURRENT_POSITION:
            current_ = {double(I32(p, size, 0)), double(I32(p, size, 4))};
            textPen_.Position(current_);
            break;
        default: Note("attribute " + std::to_string(code) + " not drawn");
    }
}

// ---- Drawing commands ----------------------------------------------------------

void Canvas::Draw(uint32_t code, uint32_t size, const uint8_t* p) {
    if (cr_ == nullptr) {
        Note("drawing before the graphics header ignored");
        return;
    }
    switch (code) {
        case GC_TRANSFORM: SetTransform(p, size); break;
        case GC_POLY_BEGIN:
            polyKind_ = U32(p, size, 0);
            polyPoints_.clear();
            polyOpen_ = true;
            break;
        case GC_POLY_POINTS:
            for (uint32_t at = 0; at + 8 <= size && polyPoints_.size() < kMaxFigurePoints; at += 8)
                polyPoints_.push_back({double(I32(p, size, at)), double(I32(p, size, at + 4))});
            break;
        case GC_POLY_END: FinishPoly(); break;
        case GC_MOVE_TO:
            current_ = {double(I32(p, size, 0)), double(I32(p, size, 4))};
            textPen_.Reset();
            if (inPath_) AddMove(Map(current_));
            break;
        case GC_LINE_TO: {
            const Pt to{double(I32(p, size, 0)), double(I32(p, size, 4))};
            if (!inPath_ || !building_.open) AddMove(Map(current_));
            AddLine(Map(to));
            current_ = to;
            textPen_.Reset();
            Flush(false, true);
            break;
        }
        case GC_LINE_SEGMENT:
            AddMove(Map(I32(p, size, 0), I32(p, size, 4)));
            AddLine(Map(I32(p, size, 8), I32(p, size, 12)));
            Flush(false, true);
            break;
        case GC_CLOSE_FIGURE: AddClose(); break;
        case GC_RECTANGLE:
            gradientBox_ = BoxAt(p, size, 0);
            AddBox(gradientBox_);
            Flush(true, !brush_.fromGradientFill);
            break;
        case GC_ELLIPSE: {
            const ZoraBox b = BoxAt(p, size, 0);
            const double cx = (double(b.left) + b.right) / 2, cy = (double(b.top) + b.bottom) / 2;
            AddBezierPoints(EllipseParam(cx, cy, std::fabs(double(b.right) - b.left) / 2,
                                         std::fabs(double(b.bottom) - b.top) / 2, 0, 2 * kPi),
                            true);
            AddClose();
            Flush(true, true);
            break;
        }
        case GC_ROUND_RECT:
            RoundRect(BoxAt(p, size, 0), I32(p, size, 16), I32(p, size, 20));
            Flush(true, true);
            break;
        case GC_ARC:
        case GC_ARC_CLOCKWISE:
        case GC_CHORD:
        case GC_PIE: ShapeArc(code, p, size); break;
        case GC_ARC_ANGLES:
        case GC_ARC_ANGLES_CLOCKWISE: ShapeArcAngles(code, p, size); break;
        case GC_SET_PIXEL: SetPixel(p, size); break;
        case GC_FLOOD_FILL: FloodFill(p, size); break;
        case GC_PATH_BEGIN:
            if (inPath_) Note("path begun inside a path: the first is dropped");
            inPath_ = true;
            building_ = {};
            break;
        case GC_PATH_END:
            inPath_ = false;
            lastPath_ = building_;
            building_ = {};
            break;
        case GC_PATH_DRAW: {
            const uint32_t mode = U32(p, size, 0);
            Paint(lastPath_, (mode & 2) != 0, (mode & 1) != 0);
            break;
        }
        case GC_TEXT_POSITION:
            rotated_ = false;
            textPoint_ = {double(I32(p, size, 0)), double(I32(p, size, 4))};
            textAlign_ = U32(p, size, 8);
            textAngle_ = 0;
            break;
        case GC_TEXT_ROTATION:
            rotated_ = true;
            textPoint_ = {double(I32(p, size, 28)), double(I32(p, size, 32))};
            // The alignment of a turned run is not sent; the payload's box
            // says where its cell lies. EMR_POLYTEXTOUT's (variant 36) is
            // the record's bounds, placed by their top left corner; the
            // other's is one font height standing on the point, so the
            // run's cell stands on it, left and bottom aligned.
            textAlign_ = U32(p, size, 16) == 36 ? 0u : 8u;
            textAngle_ = I32(p, size, 24) / 10.0 * kPi / 180.0;
            break;
        case GC_TEXT_ROTATION_END: rotated_ = false; break;
        case GC_TEXT_BEGIN:
            inText_ = true;
            glyphs_.clear();
            pendingHigh_ = 0;
            break;
        case GC_TEXT_END: TextEnd(); break;
        default: Note("drawing command " + std::to_string(code) + " not drawn");
    }
}

// ---- Figures -----------------------------------------------------------------

void Canvas::AddMove(Pt p) {
    Path& t = Target();
    t.ops.push_back({PathOp::Move, {p, {}, {}}});
    t.open = true;
}

void Canvas::AddLine(Pt p) {
    Path& t = Target();
    if (!t.open) {
        AddMove(p);
        return;
    }
    t.ops.push_back({PathOp::Line, {p, {}, {}}});
}

void Canvas::AddCurve(Pt a, Pt b, Pt c) {
    Path& t = Target();
    if (!t.open) AddMove(a);
    Target().ops.push_back({PathOp::Curve, {a, b, c}});
}

void Canvas::AddClose() {
    Path& t = Target();
    if (!t.open) return;
    t.ops.push_back({PathOp::Close, {}});
    t.open = false;
}

void Canvas::AddBezierPoints(const std::vector<Pt>& logical, bool startFigure) {
    if (logical.empty()) return;
    if (startFigure || !Target().open) AddMove(Map(logical[0]));
    else AddLine(Map(logical[0]));
    for (size_t i = 1; i + 2 < logical.size(); i += 3)
        AddCurve(Map(logical[i]), Map(logical[i + 1]), Map(logical[i + 2]));
}

void Canvas::AddBox(const ZoraBox& b) {
    AddMove(Map(b.left, b.top));
    AddLine(Map(b.right, b.top));
    AddLine(Map(b.right, b.bottom));
    AddLine(Map(b.left, b.bottom));
    AddClose();
}

void Canvas::AddPolyline(const std::vector<Pt>& pts, bool fromCurrent, bool close) {
    if (pts.empty()) return;
    size_t i = 0;
    if (fromCurrent) {
        if (!inPath_ || !Target().open) AddMove(Map(current_));
    } else {
        AddMove(Map(pts[0]));
        i = 1;
    }
    for (; i < pts.size(); ++i) AddLine(Map(pts[i]));
    if (close) AddClose();
}

void Canvas::FinishPoly() {
    if (!polyOpen_) return;
    polyOpen_ = false;
    std::vector<Pt> pts;
    pts.swap(polyPoints_);
    switch (polyKind_) {
        case ZORA_FIGURE_POLYLINE:
            AddPolyline(pts, false, false);
            Flush(false, true);
            break;
        case ZORA_FIGURE_POLYGON:
            AddPolyline(pts, false, true);
            Flush(true, !brush_.fromGradientFill);
            break;
        case ZORA_FIGURE_BEZIER:
            AddBezierPoints(pts, true);
            Flush(false, true);
            break;
        case ZORA_FIGURE_POLYLINE_FROM_CP:
            AddPolyline(pts, true, false);
            if (!pts.empty()) current_ = pts.back();
            textPen_.Reset();
            Flush(false, true);
            break;
        case ZORA_FIGURE_BEZIER_FROM_CP: {
            std::vector<Pt> all{current_};
            all.insert(all.end(), pts.begin(), pts.end());
            AddBezierPoints(all, !inPath_);
            if (pts.size() >= 3) current_ = pts[pts.size() / 3 * 3 - 1];
            textPen_.Reset();
            Flush(false, true);
            break;
        }
        default: Note("figure kind " + std::to_string(polyKind_) + " not drawn");
    }
}

void Canvas::ShapeArc(uint32_t code, const uint8_t* p, uint32_t n) {
    const ZoraBox box = BoxAt(p, n, 0);
    const Pt start{double(I32(p, n, 16)), double(I32(p, n, 20))};
    const Pt end{double(I32(p, n, 24)), double(I32(p, n, 28))};
    const std::vector<Pt> arc = ArcByRays(box, start, end, code == GC_ARC_CLOCKWISE);
    if (code == GC_PIE) {
        AddMove(Map(Pt{(double(box.left) + box.right) / 2, (double(box.top) + box.bottom) / 2}));
        AddBezierPoints(arc, false);
        AddClose();
        Flush(true, true);
    } else if (code == GC_CHORD) {
        AddBezierPoints(arc, true);
        AddClose();
        Flush(true, true);
    } else {
        AddBezierPoints(arc, true);
        Flush(false, true);
    }
}

void Canvas::ShapeArcAngles(uint32_t code, const uint8_t* p, uint32_t n) {
    const ZoraBox box = BoxAt(p, n, 0);
    const double a0 = I32(p, n, 16) / 10.0 * kPi / 180.0, a1 = I32(p, n, 20) / 10.0 * kPi / 180.0;
    AddBezierPoints(ArcByAngles(box, a0, a1, code == GC_ARC_ANGLES_CLOCKWISE), true);
    Flush(false, true);
}

void Canvas::RoundRect(const ZoraBox& b, int32_t cw, int32_t ch) {
    const double l = std::min(b.left, b.right), r = std::max(b.left, b.right);
    const double t = std::min(b.top, b.bottom), bt = std::max(b.top, b.bottom);
    const double rx = std::min(std::fabs(double(cw)) / 2, (r - l) / 2);
    const double ry = std::min(std::fabs(double(ch)) / 2, (bt - t) / 2);
    auto corner = [&](double cx, double cy, double t0) {
        AddBezierPoints(EllipseParam(cx, cy, rx, ry, t0, t0 + kPi / 2), false);
    };
    AddMove(Map(Pt{l + rx, t}));
    AddLine(Map(Pt{r - rx, t}));
    corner(r - rx, t + ry, -kPi / 2);
    AddLine(Map(Pt{r, bt - ry}));
    corner(r - rx, bt - ry, 0);
    AddLine(Map(Pt{l + rx, bt}));
    corner(l + rx, bt - ry, kPi / 2);
    AddLine(Map(Pt{l, t + ry}));
    corner(l + rx, t + ry, kPi);
    AddClose();
}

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
