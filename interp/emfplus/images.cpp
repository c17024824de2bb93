// SPDX-License-Identifier: MIT
// images.cpp: EMF+ image objects and EmfPlusDrawImage, EmfPlusDrawImagePoints.
//
// A bitmap's pixels travel to the device as 32-bit ARGB rows, top first,
// whatever their EMF+ pixel format was (the formats of 24 and 32 bits, and
// the indexed ones with their palette); PNG and JPEG go as they are, for
// the device's decoders. Embedded metafiles are not drawn (said once).
#include <algorithm>
#include <cstring>

#include "player.h"
#include "read.h"

namespace zemfplus {
namespace {

constexpr uint32_t kArgb32 = 0x0026200A, kPargb32 = 0x000E200B, kRgb32 = 0x00022009, kRgb24 = 0x00021808;
constexpr uint32_t kIndexed = 0x00010000;
constexpr uint32_t kRgb565 = 0x00021006, kArgb1555 = 0x00061007, kGray16 = 0x00101004;  // and RGB 5-5-5
constexpr int32_t kMaxSide = 32767;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

// The bits per pixel an EMF+ PixelFormat names (bits 8 to 15).
uint32_t BitsOf(uint32_t format) { return (format >> 8) & 0xFF; }

}  // namespace

zinterp::EmbeddedPicture Player::PictureOf(const ImageObject& img) const {
    zinterp::EmbeddedPicture pic;
    pic.kind = img.kind == ImageObject::Png    ? zinterp::EmbeddedPicture::Png
               : img.kind == ImageObject::Jpeg ? zinterp::EmbeddedPicture::Jpeg
                                               : zinterp::EmbeddedPicture::Pixels;
    pic.bytes = img.bytes.data();
    pic.size = img.bytes.size();
    pic.width = img.width, pic.height = img.height, pic.stride = img.width * 4;
    pic.format = kArgb32;
    pic.serial = img.serial;
    return pic;
}

bool Player::ReadImage(Cursor& c, ImageObject* img) {
    img->serial = nextSerial_++;
    c.U32();
    const uint32_t type = c.U32();
    if (type == 2) {
        // The metafile's type and size, then its bytes, kept for drawing.
        img->kind = ImageObject::Metafile;
        img->format = c.U32();
        const uint32_t size = c.U32();
        if (c.Short() || !c.Holds(size, 1)) return false;
        img->bytes.assign(c.Here(), c.Here() + size);
        return true;
    }
    if (type != 1) return false;
    img->width = c.I32(), img->height = c.I32(), img->stride = c.I32();
    img->format = c.U32();
    const uint32_t kind = c.U32();
    if (c.Short()) return false;
    if (kind == 1) {
        const uint8_t* p = c.Here();
        const size_t n = c.Left();
        img->kind = n >= 8 && p[0] == 0x89 && p[1] == 'P' ? ImageObject::Png
                    : n >= 3 && p[0] == 0xFF && p[1] == 0xD8 ? ImageObject::Jpeg
                                                             : ImageObject::Other;
        img->bytes.assign(p, p + n);
        return true;
    }
    const int32_t w = img->width, h = img->height;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || int64_t{w} * h > kMaxPixels) return false;
    std::vector<uint32_t> palette;
    if ((img->format & kIndexed) != 0) {
        c.U32();
        const uint32_t count = c.U32();
        if (count > 256 || !c.Holds(count, 4)) return false;
        for (uint32_t i = 0; i < count; ++i) palette.push_back(c.U32());
    }
    const uint32_t bits = BitsOf(img->format);
    const int64_t rowBytes = (int64_t{w} * bits + 7) / 8;
    const int64_t stride = img->stride != 0 ? std::abs(int64_t{img->stride}) : (rowBytes + 3) / 4 * 4;
    if (bits == 0 || stride < rowBytes || !c.Holds(uint64_t(h), uint64_t(stride))) return false;
    const uint8_t* p = c.Here();
    img->kind = ImageObject::Pixels;
    img->bytes.resize(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y) {
        // A negative stride lays the rows bottom first.
        const uint8_t* row = p + (img->stride < 0 ? h - 1 - y : y) * stride;
        uint8_t* out = img->bytes.data() + size_t(y) * size_t(w) * 4;
        for (int32_t x = 0; x < w; ++x) {
            uint32_t argb = 0xFF000000;
            if (bits == 32) {
                argb = uint32_t(row[x * 4]) | uint32_t(row[x * 4 + 1]) << 8 | uint32_t(row[x * 4 + 2]) << 16 |
                       uint32_t(row[x * 4 + 3]) << 24;
                if (img->format == kRgb32) argb |= 0xFF000000;
                if (img->format == kPargb32 && (argb >> 24) != 0 && (argb >> 24) != 255) {
                    const uint32_t a = argb >> 24;
                    uint32_t out3 = 0;
                    for (int s = 0; s < 24; s += 8) out3 |= std::min(255u, ((argb >> s) & 0xFF) * 255 / a) << s;
                    argb = a << 24 | out3;
                }
            } else if (bits == 24) {
                argb = 0xFF000000 | uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
            } else if ((img->format & kIndexed) != 0 && bits <= 8) {
                const uint32_t perByte = 8 / bits, shift = 8 - bits * (1 + uint32_t(x) % perByte);
                const uint32_t index = (row[uint32_t(x) / perByte] >> shift) & ((1u << bits) - 1);
                argb = index < palette.size() ? palette[index] : 0xFF000000;
            } else if (bits == 16 && img->format != kGray16) {
                const uint32_t v = uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8;
                argb = img->format == kRgb565 ? 0xFF000000 | ((v >> 11) & 0x1F) * 255 / 31 << 16 |
                                                    ((v >> 5) & 0x3F) * 255 / 63 << 8 | (v & 0x1F) * 255 / 31
                                              : ((v >> 10) & 0x1F) * 255 / 31 << 16 | ((v >> 5) & 0x1F) * 255 / 31 << 8 |
                                                    (v & 0x1F) * 255 / 31;
                if (img->format != kRgb565) argb |= img->format == kArgb1555 && (v & 0x8000) == 0 ? 0 : 0xFF000000;
            } else if (bits == 16) {  // grey in 16 bits: its high byte
                const uint32_t g = row[x * 2 + 1];
                argb = 0xFF000000 | g << 16 | g << 8 | g;
            } else {
                Note("bitmap pixel format not drawn");
                img->kind = ImageObject::Other;
                return true;
            }
            std::memcpy(out + size_t(x) * 4, &argb, 4);
        }
    }
    (void)kRgb24;
    return true;
}

bool Player::Images(Record& r) {
    Cursor& c = r.data;
    const bool points = static_cast<Type>(r.type) == Type::DrawImagePoints;
    c.U32();  // image attributes: not applied
    const int32_t srcUnit = c.I32();
    const double sx = c.F32(), sy = c.F32(), sw = c.F32(), sh = c.F32();
    Pt corner[3];
    if (points) {
        const uint32_t count = c.U32();
        std::vector<Pt> at;
        if (count != 3 || !ReadPointList(c, 3, (r.flags & 0x4000) != 0, (r.flags & 0x0800) != 0, &at)) return false;
        std::copy(at.begin(), at.end(), corner);
    } else {
        std::vector<RectF> box;
        if (!ReadRectList(c, 1, (r.flags & 0x4000) != 0, &box)) return false;
        const RectF& b = box[0];
        corner[0] = {b.x, b.y}, corner[1] = {double(b.x) + b.w, b.y}, corner[2] = {b.x, double(b.y) + b.h};
    }
    if (c.Short()) return false;
    const Object* o = Get(r.flags & 0xFF, 5);
    if (o == nullptr) return true;
    const ImageObject& img = o->image;
    if (img.kind == ImageObject::Metafile) {
        Pt at[3];
        for (int i = 0; i < 3; ++i) at[i] = Map(corner[i]);
        DrawMetafile(img, {sx, sy, sw, sh}, at);
        return true;
    }
    if (img.kind == ImageObject::None || img.kind == ImageObject::Other) {
        Note("image of a format not drawn");
        return true;
    }
    zinterp::EmbeddedPicture pic = PictureOf(img);
    for (int i = 0; i < 3; ++i) pic.corner[i] = Map(corner[i]);
    // The source rectangle in the image's pixels (its unit is the pixel in
    // what writers make).
    const double u = srcUnit == 2 || srcUnit == 0 ? 1 : UnitPixels(uint32_t(srcUnit));
    pic.sx = sx * u, pic.sy = sy * u, pic.sw = sw * u, pic.sh = sh * u;
    OwnClip();
    device_.Embedded(pic);
    ++stats_.drawn;
    return true;
}

}  // namespace zemfplus
