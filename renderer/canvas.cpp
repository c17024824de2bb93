// canvas.cpp: the surface, coordinates, attributes and drawing commands of
// the renderer. Figures are in figures.cpp, painting in paint.cpp, clipping
// in clip.cpp, text in text.cpp, images in images.cpp.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas_bytes.h"

namespace zrender {
using namespace canvas_bytes;

Canvas::Canvas(CanvasSetup setup, BitmapSource bitmaps, FileReader file)
    : setup_(std::move(setup)), bitmaps_(std::move(bitmaps)), file_(std::move(file)) {}

Canvas::~Canvas() = default;

// ---- The picture ---------------------------------------------------------

void Canvas::GraphicsHeader(const uint8_t* h) {
    if (painter_ != nullptr || !surfaceError_.empty()) {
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

    // SVG is written by its own painter unless glyph outlines are asked
    // for; everything else is cairo's.
    PainterSetup ps{setup_.format, setup_.write, setup_.name, setup_.background,
                    [this](const std::string& what) { Note(what); }};
    std::unique_ptr<Painter> painter;
    std::string why;
    if (setup_.format == Format::Svg && !setup_.svgOutlines) painter = MakeSvgPainter(ps);
    else painter = MakeCairoPainter(ps, &why);
    noPainter_ = painter == nullptr;
    if (painter != nullptr && !painter->Begin(width_, height_, &why)) painter.reset();
    if (painter == nullptr) {
        surfaceError_ = why.empty() ? std::string("cannot make the picture") : why;
        return;
    }
    painter_ = std::move(painter);
}

bool Canvas::Finish(std::string* why) {
    if (painter_ == nullptr) {
        *why = surfaceError_.empty() ? "the module sent no graphics header" : surfaceError_;
        return false;
    }
    return painter_->Finish(why);
}

Image Canvas::Pixels() const { return painter_ != nullptr ? painter_->Pixels() : Image{}; }

// ---- Coordinates -----------------------------------------------------------

Pt Canvas::Map(Pt p) const {
    const Pt q = full_.Apply(p);
    return {Clamp(q.x), Clamp(q.y)};
}

double Canvas::DeviceScale() const { return std::sqrt(std::fabs(device_.xx * device_.yy)); }

void Canvas::SetTransform(const uint8_t* payload, uint32_t size) {
    zcommon::LogicalTransform t;
    if (!zcommon::ReadLogicalTransform(payload, size, deviceUnitsPerInch_, &t)) {
        Note("malformed GC_TRANSFORM ignored");
        return;
    }
    logical_ = t.logical;
    mapScaleY_ = t.mapScaleY;
    full_ = Then(logical_, device_);
    if (std::fabs(full_.Det()) < 1e-12) Note("degenerate transform: drawing collapses");
}

// ---- Attributes --------------------------------------------------------------

void Canvas::Attr(uint32_t code, uint32_t size, const uint8_t* p) {
    switch (code) {
        case GA_PEN:
            pen_ = {U32(p, size, 0), I32(p, size, 4), U32(p, size, 12)};
            if (pen_.style > gdi::PS_INSIDEFRAME) pen_.style = gdi::PS_SOLID;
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
    if (painter_ == nullptr) {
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
        case GC_TEXT_ROTATION: placement_ = zcommon::ReadTextPlacement(code, p, size); break;
        case GC_TEXT_ROTATION_END: placement_.rotated = false; break;
        case GC_TEXT_BEGIN:
            inText_ = true;
            glyphs_.clear();
            pendingHigh_ = 0;
            break;
        case GC_TEXT_END: TextEnd(); break;
        default: Note("drawing command " + std::to_string(code) + " not drawn");
    }
}

}  // namespace zrender
