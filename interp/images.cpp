// SPDX-License-Identifier: MIT
// images.cpp: image objects and image pattern brushes.
//
// A bitmap record defines an image object (SoObjectBegin with the image
// kind), says where its data lies (SoSpecialRef: base and locator for
// VwDoSpecial), describes it (SoImageHeader: sizes, source rectangle, mirror
// flags) and places it (SoPlaceObject: destination rectangle). An image
// pattern brush instead hands over the file offset and length of its packed
// bitmap in the 1208-byte image record. The interpreter places images; the
// device reads and decodes their pixels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "interpreter.h"
#include "payload_bounds.h"

namespace zinterp {
using namespace payload_bounds;
namespace {

constexpr uint32_t kImageKind = 0xA0090000;
constexpr uint32_t kPatternKind = 0xA0150000;

}  // namespace

void Interpreter::ObjectBegin(uint32_t kind, uint32_t index) {
    objectKind_ = kind;
    objectIndex_ = index;
    if (kind != kImageKind && kind != kPatternKind) Note("object kind " + std::to_string(kind) + " not drawn");
}

void Interpreter::ImageInfo(const uint8_t* r) {
    if (objectKind_ != kPatternKind) return;
    patternImages_[objectIndex_] = {U32(r, 1208, 672), U32(r, 1208, 676)};
}

void Interpreter::ImageHeader(const uint8_t* h) { images_[objectIndex_].header.assign(h, h + 196); }

void Interpreter::SpecialRef(uint32_t code, uint32_t base, uint32_t locator) {
    if (code != ZORA_SPECIAL_REF_BITMAP) Note("special reference " + std::to_string(code) + " ignored");
    ImageObject& o = images_[objectIndex_];
    o.base = base;
    o.locator = locator;
    o.hasRef = true;
}

void Interpreter::PlaceObject(uint32_t index, const uint8_t* placement) {
    if (!started_) return;
    const auto it = images_.find(index);
    if (it == images_.end()) {
        Note("placement of an undefined object");
        return;
    }
    std::vector<uint8_t> header = std::move(it->second.header);
    header.resize(196, 0);
    PictureRef ref;
    ref.index = index;
    ref.base = it->second.base, ref.locator = it->second.locator;
    const bool hasRef = it->second.hasRef;
    images_.erase(it);
    if (!hasRef) return;
    const uint8_t* h = header.data();
    const int32_t x = I32(placement, 188, 8), y = I32(placement, 188, 12);
    const int32_t cx = I32(placement, 188, 76), cy = I32(placement, 188, 80);
    if (cx == 0 || cy == 0) return;
    const uint32_t flags = U32(h, 196, 4);
    ref.ySrc = I32(h, 196, 36), ref.xSrc = I32(h, 196, 40);
    ref.bottomCut = I32(h, 196, 44), ref.rightCut = I32(h, 196, 48);
    // The destination in picture pixels, upright in the frame of the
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
    ref.turn = turn;
    ref.left = left, ref.top = top, ref.width = dw, ref.height = dh;
    ref.mirrorX = (flags & ZORA_IMAGE_MIRROR_X) != 0;
    ref.mirrorY = (flags & ZORA_IMAGE_MIRROR_Y) != 0;
    ref.state = CurrentState(false);
    device_.Picture(ref);
}

}  // namespace zinterp
