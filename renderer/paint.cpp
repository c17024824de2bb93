// paint.cpp: what the canvas paints with: the figures of one command or
// of a path handed to the painter with the device context's pen, brush and
// modes, the brush's patterns (monochrome, gradient, image) looked up,
// clipping, and single pixels.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "canvas_bytes.h"

namespace zrender {
using namespace canvas_bytes;

namespace {

// The bits of a packed bitmap stored in one piece: uncompressed bits fill
// the end of it, anything else follows the header and colour table.
size_t BitsOffsetOfContiguous(const uint8_t* d, size_t size) {
    if (size < 40) return size;
    const auto n = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    const uint32_t headerSize = U32(d, n, 0);
    const int64_t w = I32(d, n, 4), h = std::llabs(I32(d, n, 8));
    const uint32_t bits = U32(d, n, 12) >> 16;
    const uint32_t compression = U32(d, n, 16);
    const size_t info = ImpliedInfoLength(d, size, size);
    if ((compression == 0 || compression == 3) && w > 0 && w < (1 << 20) && h < (1 << 20)) {
        const uint64_t need = static_cast<uint64_t>((w * bits + 31) / 32 * 4) * static_cast<uint64_t>(h);
        if (need <= size && size - need >= headerSize) return size - static_cast<size_t>(need);
    }
    return info;
}

}  // namespace

void Canvas::Flush(bool fill, bool stroke) {
    if (inPath_) return;
    Path shape;
    shape.ops.swap(shape_.ops);
    shape_.open = false;
    Paint(shape, fill, stroke);
}

void Canvas::Paint(const Path& path, bool fill, bool stroke) {
    if (path.ops.empty() || rop2_ == gdi::R2_NOP || painter_ == nullptr) return;  // it leaves the canvas as it is
    const NoteFn note = [this](const std::string& what) { Note(what); };
    painter_->Figure(path, ResolveStyle(CurrentStyle(), fill, stroke, painter_->Target(), note));
}

GdiStyle Canvas::CurrentStyle() {
    GdiStyle s;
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
            else Note("unknown monochrome pattern drawn solid");
            break;
        case ZORA_BRUSH_GRADIENT:
            if (const auto it = gradients_.find(brush_.extra); it != gradients_.end() && !it->second.stops.empty()) {
                const Gradient& g = it->second;
                const ZoraBox& b = gradientBox_;
                s.gradient = &g;
                s.gradientFrom = Map(b.left, b.top);
                s.gradientTo = g.angle == ZORA_GRADIENT_DOWN ? Map(b.left, b.bottom) : Map(b.right, b.top);
                if (g.angle != ZORA_GRADIENT_ACROSS && g.angle != ZORA_GRADIENT_DOWN) Note("gradient angle other than 180 or 270 drawn horizontal");
            } else {
                Note("gradient brush without a definition");
            }
            break;
        case ZORA_BRUSH_IMAGE_PATTERN:
            s.image = PatternImage(brush_.extra);
            s.imageId = brush_.extra;
            break;
        default: Note("brush style " + std::to_string(brush_.style) + " drawn solid");
    }
    return s;
}

const Image* Canvas::PatternImage(uint32_t index) {
    auto cached = patternCache_.find(index);
    if (cached == patternCache_.end()) {
        Image img;
        const auto it = patternImages_.find(index);
        // The packed bitmap is read from the file when a fill first needs it.
        const std::vector<uint8_t> bytes =
            it != patternImages_.end() && file_ ? file_(it->second.offset, it->second.length) : std::vector<uint8_t>{};
        if (!bytes.empty()) {
            const size_t len = bytes.size();
            const uint8_t* d = bytes.data();
            std::string why, note;
            img = DecodeDib(d, len, BitsOffsetOfContiguous(d, len), &why, &note);
            if (img.Empty()) Note("image pattern not drawn: " + why);
        } else {
            Note("image pattern data not found");
        }
        cached = patternCache_.emplace(index, std::move(img)).first;
    }
    return cached->second.Empty() ? nullptr : &cached->second;
}

void Canvas::SetClip(uint32_t mode) {
    if (painter_ != nullptr) painter_->Clip(mode, ClipPath{lastPath_, fillMode_ != gdi::WINDING});
}

uint32_t Canvas::MonoPattern(const uint8_t* b) {
    MonoTile m;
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

void Canvas::SetPixel(const uint8_t* p, uint32_t size) {
    painter_->Pixel(Map(I32(p, size, 0), I32(p, size, 4)), std::max(1.0, DeviceScale()), U32(p, size, 8));
}

void Canvas::FloodFill(const uint8_t* p, uint32_t size) {
    painter_->FloodFill(Map(I32(p, size, 0), I32(p, size, 4)), ResolveFloodFill(CurrentStyle()));
}

}  // namespace zrender
