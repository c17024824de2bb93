// images.cpp: image objects and image pattern brushes.
//
// A bitmap record defines an image object (SoObjectBegin with the image
// kind), says where its data lies (SoSpecialRef: base and locator for
// VwDoSpecial), describes it (SoImageHeader: sizes, source rectangle, mirror
// flags) and places it (SoPlaceObject: destination rectangle). An image
// pattern brush instead hands over the file offset and length of its packed
// bitmap in the 1208-byte image record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas.h"

namespace zrender {
namespace {

constexpr uint32_t kImageKind = 0xA0090000;
constexpr uint32_t kPatternKind = 0xA0150000;

int32_t I32(const uint8_t* p, size_t size, size_t at) {
    int32_t v = 0;
    if (p != nullptr && at + 4 <= size) std::memcpy(&v, p + at, 4);
    return v;
}

// The bits of a packed bitmap stored in one piece: uncompressed bits fill
// the end of it, anything else follows the header and colour table.
size_t BitsOffsetOfContiguous(const uint8_t* d, size_t size) {
    if (size < 40) return size;
    const uint32_t headerSize = static_cast<uint32_t>(I32(d, size, 0));
    const int64_t w = I32(d, size, 4), h = std::llabs(I32(d, size, 8));
    const uint32_t bits = static_cast<uint32_t>(I32(d, size, 12)) >> 16;
    const uint32_t compression = static_cast<uint32_t>(I32(d, size, 16));
    const size_t info = ImpliedInfoLength(d, size, size);
    if ((compression == 0 || compression == 3) && w > 0 && w < (1 << 20) && h < (1 << 20)) {
        const uint64_t need = static_cast<uint64_t>((w * bits + 31) / 32 * 4) * static_cast<uint64_t>(h);
        if (need <= size && size - need >= headerSize) return size - static_cast<size_t>(need);
    }
    return info;
}

}  // namespace

void Canvas::ObjectBegin(uint32_t kind, uint32_t index) {
    objectKind_ = kind;
    objectIndex_ = index;
    if (kind != kImageKind && kind != kPatternKind) Note("object kind " + std::to_string(kind) + " not drawn");
}

void Canvas::ImageInfo(const uint8_t* r) {
    if (objectKind_ != kPatternKind) return;
    patternImages_[objectIndex_] = {static_cast<uint32_t>(I32(r, 1208, 672)),
                                    static_cast<uint32_t>(I32(r, 1208, 676))};
}

void Canvas::ImageHeader(const uint8_t* h) {
    images_[objectIndex_].header.assign(h, h + 196);
}

void Canvas::SpecialRef(uint32_t code, uint32_t base, uint32_t locator) {
    if (code != 256) Note("special reference " + std::to_string(code) + " ignored");
    ImageObject& o = images_[objectIndex_];
    o.base = base;
    o.locator = locator;
    o.hasRef = true;
}

Image Canvas::LoadImage(uint32_t index) {
    const auto it = images_.find(index);
    if (it == images_.end() || !it->second.hasRef) return {};
    const std::optional<PackedBitmap> packed = bitmaps_ ? bitmaps_(it->second.base, it->second.locator) : std::nullopt;
    if (!packed) {
        Note("image data could not be had");
        return {};
    }
    std::string why, note;
    Image img = DecodeDib(packed->bytes.data(), packed->bytes.size(), packed->bitsOffset, &why, &note);
    if (!note.empty()) Note(note);
    if (img.Empty()) Note("image not drawn: " + (why.empty() ? std::string("empty bitmap") : why));
    return img;
}

void Canvas::PlaceObject(uint32_t index, const uint8_t* placement) {
    if (cr_ == nullptr) return;
    const auto it = images_.find(index);
    if (it == images_.end()) {
        Note("placement of an undefined object");
        return;
    }
    const Image img = LoadImage(index);
    if (img.Empty()) return;
    std::vector<uint8_t> header = it->second.header;
    header.resize(196, 0);
    PlaceImage(img, header.data(), placement);
    images_.erase(it);
}

cairo_surface_t* Canvas::ToSurface(const Image& img) const {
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

void Canvas::PlaceImage(const Image& img, const uint8_t* h, const uint8_t* placement) {
    const int32_t x = I32(placement, 188, 8), y = I32(placement, 188, 12);
    const int32_t cx = I32(placement, 188, 76), cy = I32(placement, 188, 80);
    if (cx == 0 || cy == 0) return;
    const uint32_t flags = static_cast<uint32_t>(I32(h, 196, 4));
    // The source rectangle: left and top offsets, and what is cut from the
    // right and bottom; all zero means the whole bitmap.
    double sx = 0, sy = 0, sw = img.width, sh = img.height;
    const int32_t ySrc = I32(h, 196, 36), xSrc = I32(h, 196, 40);
    const int32_t bottomCut = I32(h, 196, 44), rightCut = I32(h, 196, 48);
    if (ySrc != 0 || xSrc != 0 || bottomCut != 0 || rightCut != 0) {
        const double w = double(img.width) - xSrc - rightCut;
        const double hh = double(img.height) + ySrc - bottomCut;
        sx = std::clamp<double>(xSrc, 0, img.width - 1);
        sy = std::clamp<double>(ySrc, 0, img.height - 1);
        sw = std::clamp<double>(w, 1, img.width - sx);
        sh = std::clamp<double>(hh, 1, img.height - sy);
    }
    // The destination in canvas pixels, upright in the frame of the
    // transform's turn (none without cross coefficients), so that a rotated
    // drawing carries its images along. Which way up the bitmap goes is the
    // header's mirror flags' to say: they already hold the signs of the
    // destination size against the window extent.
    const double turn = std::fabs(full_.yx) > 1e-9 || std::fabs(full_.xy) > 1e-9 ? std::atan2(full_.yx, full_.xx) : 0;
    const double cs = std::cos(turn), sn = std::sin(turn);
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const Pt corner : {Pt{double(x), double(y)}, Pt{double(x) + cx, double(y)}, Pt{double(x), double(y) + cy},
                            Pt{double(x) + cx, double(y) + cy}}) {
        const Pt m = Map(corner);
        const Pt u{cs * m.x + sn * m.y, -sn * m.x + cs * m.y};  // turned back
        left = first ? u.x : std::min(left, u.x), right = first ? u.x : std::max(right, u.x);
        top = first ? u.y : std::min(top, u.y), bottom = first ? u.y : std::max(bottom, u.y);
        first = false;
    }
    const double dw = right - left, dh = bottom - top;
    if (dw < 1e-3 || dh < 1e-3) return;
    cairo_surface_t* s = ToSurface(img);
    if (s == nullptr) {
        Note("image surface could not be made");
        return;
    }
    WithClip([&](cairo_t* cr) {
        cairo_rotate(cr, turn);
        cairo_rectangle(cr, left, top, dw, dh);
        cairo_clip(cr);
        cairo_translate(cr, left, top);
        if (flags & 0x400) {
            cairo_translate(cr, dw, 0);
            cairo_scale(cr, -1, 1);
        }
        if (flags & 0x200) {
            cairo_translate(cr, 0, dh);
            cairo_scale(cr, 1, -1);
        }
        cairo_scale(cr, dw / sw, dh / sh);
        cairo_set_source_surface(cr, s, -sx, -sy);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), dw / sw > 2 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    });
    cairo_surface_destroy(s);
}

cairo_pattern_t* Canvas::ImagePatternSource(uint32_t index) {
    auto cached = patternCache_.find(index);
    if (cached == patternCache_.end()) {
        cairo_surface_t* surface = nullptr;
        const auto it = patternImages_.find(index);
        // The packed bitmap is read from the file when a fill first needs it.
        const std::vector<uint8_t> bytes =
            it != patternImages_.end() && file_ ? file_(it->second.offset, it->second.length) : std::vector<uint8_t>{};
        if (!bytes.empty()) {
            const size_t len = bytes.size();
            const uint8_t* d = bytes.data();
            std::string why, note;
            const Image img = DecodeDib(d, len, BitsOffsetOfContiguous(d, len), &why, &note);
            if (!img.Empty()) surface = ToSurface(img);
            else Note("image pattern not drawn: " + why);
        } else {
            Note("image pattern data not found");
        }
        cached = patternCache_.emplace(index, surface).first;
    }
    if (cached->second == nullptr) return nullptr;
    return TilePattern(cached->second);
}

}  // namespace zrender
