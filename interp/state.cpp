// SPDX-License-Identifier: MIT
// state.cpp: what the interpreter hands figures over with: the figures of
// one command or of a path, with the device context's pen, brush and modes
// and the brush's pattern (monochrome, gradient or image) looked up; the
// patterns the module defines; clipping; single pixels and flood fills.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gdi.h"
#include "interpreter.h"
#include "payload_bounds.h"

namespace zinterp {
using namespace payload_bounds;
namespace gdi = zcommon::gdi;

void Interpreter::Flush(bool fill, bool stroke) {
    if (inPath_) return;
    Path shape;
    shape.ops.swap(shape_.ops);
    shape_.open = false;
    Paint(shape, fill, stroke);
}

void Interpreter::Paint(const Path& path, bool fill, bool stroke) {
    if (path.ops.empty() || rop2_ == gdi::R2_NOP || !started_) return;  // it leaves the picture as it is
    device_.Figure(path, fill, stroke, CurrentState());
}

DrawState Interpreter::CurrentState(bool notes) {
    const auto note = [&](const std::string& what) {
        if (notes) Note(what);
    };
    DrawState s;
    s.pen = pen_;
    s.brush = brush_;
    s.bkColor = bkColor_, s.bkMode = bkMode_, s.fillMode = fillMode_, s.rop2 = rop2_;
    s.unit = DeviceScale();
    s.brushOrigin = brushOrigin_;
    switch (brush_.style) {
        case ZORA_BRUSH_SOLID:
        case ZORA_BRUSH_HOLLOW:
        case ZORA_BRUSH_HATCHED: break;
        case ZORA_BRUSH_MONO_PATTERN:
            if (const auto it = monos_.find(brush_.extra); it != monos_.end()) s.mono = &it->second;
            else note("unknown monochrome pattern drawn solid");
            break;
        case ZORA_BRUSH_GRADIENT:
            if (const auto it = gradients_.find(brush_.extra); it != gradients_.end() && !it->second.stops.empty()) {
                const Gradient& g = it->second;
                const ZoraBox& b = gradientBox_;
                s.gradient = &g;
                s.gradientFrom = Map(b.left, b.top);
                s.gradientTo = g.angle == ZORA_GRADIENT_DOWN ? Map(b.left, b.bottom) : Map(b.right, b.top);
                if (g.angle != ZORA_GRADIENT_ACROSS && g.angle != ZORA_GRADIENT_DOWN)
                    note("gradient angle other than 180 or 270 drawn horizontal");
            } else {
                note("gradient brush without a definition");
            }
            break;
        case ZORA_BRUSH_IMAGE_PATTERN: {
            s.imagePattern = true;
            s.patternImage = brush_.extra;
            const auto it = patternImages_.find(brush_.extra);
            s.patternFound = it != patternImages_.end();
            if (s.patternFound) s.patternOffset = it->second.offset, s.patternLength = it->second.length;
            break;
        }
        default: note("brush style " + std::to_string(brush_.style) + " drawn solid");
    }
    return s;
}

void Interpreter::SetClip(uint32_t mode) {
    if (started_) device_.Clip(mode, ClipPath{lastPath_, fillMode_ != gdi::WINDING});
}

uint32_t Interpreter::MonoPattern(const uint8_t* b) {
    MonoTile m;
    m.width = std::clamp(static_cast<int>(U32(b, 40, 4)), 1, 16);
    m.height = std::clamp(static_cast<int>(U32(b, 40, 8)), 1, 8);
    if (U32(b, 40, 4) > 16 || U32(b, 40, 8) > 8) Note("monochrome pattern cut to 16 x 8");
    for (int i = 0; i < 8; ++i) m.rows[i] = Read<uint16_t>(b, 40, 24 + 2 * i);
    const uint32_t id = nextMono_++;
    monos_[id] = m;
    return id;
}

uint32_t Interpreter::GradientBegin(const uint8_t* h) {
    const uint32_t id = nextGradient_++;
    gradients_[id].angle = U32(h, 20, 12);
    openGradient_ = id;
    return id;
}

void Interpreter::Property(uint32_t code, uint32_t v1, uint32_t v2, uint32_t v3) {
    (void)v3;
    if (code == ZORA_PROPERTY_CHAR_ADVANCE) {
        if (inText_ && !glyphs_.empty()) glyphs_.back().advance = static_cast<int32_t>(v2);
    } else if (code == ZORA_PROPERTY_GRADIENT_STOP) {
        if (openGradient_) gradients_[*openGradient_].stops.push_back({v1, v2});
    } else if (code == ZORA_PROPERTY_GRADIENT_END) {
        openGradient_.reset();
    } else {
        Note("property " + std::to_string(code) + " not used");
    }
}

// ---- Pixels ---------------------------------------------------------------------

void Interpreter::SetPixel(const uint8_t* p, uint32_t size) {
    device_.Pixel(Map(I32(p, size, 0), I32(p, size, 4)), std::max(1.0, DeviceScale()), U32(p, size, 8));
}

void Interpreter::FloodFill(const uint8_t* p, uint32_t size) {
    device_.FloodFill(Map(I32(p, size, 0), I32(p, size, 4)), CurrentState());
}

}  // namespace zinterp
