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
    if (code != ZORA_SPECIAL_REF_BITMAP) Note("special reference " + std::to_string(code) + " ignored");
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
    if (painter_ == nullptr) return;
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
    ImagePlace place;
    place.turn = turn;
    place.left = left, place.top = top, place.width = dw, place.height = dh;
    place.sx = sx, place.sy = sy, place.sw = sw, place.sh = sh;
    place.mirrorX = (flags & ZORA_IMAGE_MIRROR_X) != 0;
    place.mirrorY = (flags & ZORA_IMAGE_MIRROR_Y) != 0;
    painter_->Picture(img, place);
}

}  // namespace zrender
