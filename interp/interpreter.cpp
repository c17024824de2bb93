// SPDX-License-Identifier: MIT
// interpreter.cpp: the calls in the kit's form, the picture's placement,
// coordinates, attributes and drawing commands of the interpreter. Figures
// are in figures.cpp, the drawing state, patterns, clipping and pixels in
// state.cpp, text in text.cpp, images in images.cpp.
#include "interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi.h"
#include "page.h"
#include "payload_bounds.h"

namespace zinterp {
using namespace payload_bounds;
namespace gdi = zcommon::gdi;

Interpreter::Interpreter(const PageSetup& setup, Device& device)
    : setup_(setup), device_(device), draws_(device.Draws()) {}

int32_t Interpreter::Call(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* p, uint32_t n) {
    auto arg = [&](uint32_t i) { return i < nints ? static_cast<uint32_t>(ints[i]) : 0u; };
    switch (routine) {
        case ZORA_ID_SoEmitChar: EmitChar(arg(0)); break;
        case ZORA_ID_SoEmitSpecial: EmitSpecial(arg(0)); break;
        case ZORA_ID_SoFontFace:
            FontFace(arg(0), p != nullptr ? std::string(reinterpret_cast<const char*>(p), n).c_str() : "");
            break;
        case ZORA_ID_SoCharSet: CharSet(arg(0)); break;
        case ZORA_ID_SoDraw: Draw(arg(0), n, p); break;
        case ZORA_ID_SoAttr: Attr(arg(0), n, p); break;
        case ZORA_ID_SoObjectBegin: ObjectBegin(arg(0), arg(1)); break;
        case ZORA_ID_SoProperty: Property(arg(0), arg(1), arg(2), arg(3)); break;
        case ZORA_ID_SoCharAttr: CharAttr(arg(0), arg(1), arg(2)); break;
        case ZORA_ID_SoSpecialRef: SpecialRef(arg(0), arg(1), arg(2)); break;
        // The fixed records: the kit passes each at its full size.
        case ZORA_ID_SoGraphicsHeader: if (p != nullptr && n >= 48) GraphicsHeader(p); break;
        case ZORA_ID_SoImageInfo: if (p != nullptr && n >= 1208) ImageInfo(p); break;
        case ZORA_ID_SoImageHeader: if (p != nullptr && n >= 196) ImageHeader(p); break;
        case ZORA_ID_SoPlaceObject: if (p != nullptr && n >= 188) PlaceObject(arg(1), p); break;
        case ZORA_ID_SoMonoPattern: return p != nullptr && n >= 40 ? static_cast<int32_t>(MonoPattern(p)) : 0;
        case ZORA_ID_SoGradientBegin: return p != nullptr && n >= 20 ? static_cast<int32_t>(GradientBegin(p)) : 0;
        default: break;  // breaks, failures and the rest describe no drawing
    }
    return 0;
}

// ---- The picture ---------------------------------------------------------

void Interpreter::GraphicsHeader(const uint8_t* h) {
    if (headerSeen_) {
        Note("second graphics header ignored");
        return;
    }
    headerSeen_ = true;
    // Device units per inch, for the GC_TRANSFORM's device blocks: the
    // frame is in the reference device's pixels at its resolution, or
    // without one in hundredths of a millimetre.
    const uint32_t resX = U32(h, 48, 20);
    deviceUnitsPerInch_ = resX != 0 ? resX : 2540;
    std::vector<std::string> notes;
    page_ = PlacePage(h, setup_, &notes);
    for (const std::string& what : notes) Note(what);
    full_ = Then(logical_, page_.device);
    std::string why;
    started_ = device_.Begin(page_, &why);
}

// ---- Coordinates -----------------------------------------------------------

Pt Interpreter::Map(Pt p) const {
    const Pt q = full_.Apply(p);
    return {Clamp(q.x), Clamp(q.y)};
}

double Interpreter::DeviceScale() const { return std::sqrt(std::fabs(page_.device.xx * page_.device.yy)); }

void Interpreter::SetTransform(const uint8_t* payload, uint32_t size) {
    zcommon::LogicalTransform t;
    if (!zcommon::ReadLogicalTransform(payload, size, deviceUnitsPerInch_, &t)) {
        Note("malformed GC_TRANSFORM ignored");
        return;
    }
    logical_ = t.logical;
    mapScaleY_ = t.mapScaleY;
    full_ = Then(logical_, page_.device);
    if (std::fabs(full_.Det()) < 1e-12) Note("degenerate transform: drawing collapses");
}

// ---- Attributes --------------------------------------------------------------

void Interpreter::Attr(uint32_t code, uint32_t size, const uint8_t* p) {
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
            brushOrigin_ = page_.device.ApplyLinear({double(I32(p, size, 12)), double(I32(p, size, 16))});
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

void Interpreter::Draw(uint32_t code, uint32_t size, const uint8_t* p) {
    if (!started_) {
        Note("drawing before the graphics header ignored");
        return;
    }
    switch (code) {
        case GC_TRANSFORM: SetTransform(p, size); break;
        case GC_POLY_BEGIN:
            polyKind_ = U32(p, size, 0);
            polyCount_ = U32(p, size, 4);
            polyPoints_.clear();
            polyOpen_ = true;
            polyCut_ = false;
            break;
        case GC_POLY_POINTS:
            for (uint32_t at = 0; at + 8 <= size; at += 8) {
                // A figure holds at most kMaxFigurePoints points; what is
                // cut is said, once per figure.
                if (polyPoints_.size() >= kMaxFigurePoints) {
                    if (!polyCut_) Note("figure cut to its first " + std::to_string(kMaxFigurePoints) + " points");
                    polyCut_ = true;
                    break;
                }
                polyPoints_.push_back({double(I32(p, size, at)), double(I32(p, size, at + 4))});
            }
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
            AddBezierPoints(zcommon::EllipseParam(cx, cy, std::fabs(double(b.right) - b.left) / 2,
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
            codes_.clear();
            decoder_.Begin();
            break;
        case GC_TEXT_END: TextEnd(); break;
        default: Note("drawing command " + std::to_string(code) + " not drawn");
    }
}

}  // namespace zinterp
