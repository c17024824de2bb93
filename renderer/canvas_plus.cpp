// SPDX-License-Identifier: MIT
// canvas_plus.cpp: the images EMF+ records carry, decoded and placed.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas.h"

namespace zrender {
namespace {

// 32-bit ARGB rows, top first, as the premultiplied pixels of an Image.
Image FromArgb(const zinterp::EmbeddedPicture& p) {
    Image img;
    if (p.width <= 0 || p.height <= 0 || p.width > kMaxImageSide || p.height > kMaxImageSide ||
        int64_t{p.width} * p.height > kMaxImagePixels || p.size < size_t(p.width) * size_t(p.height) * 4)
        return img;
    img.width = p.width, img.height = p.height;
    img.pixels.resize(size_t(p.width) * size_t(p.height));
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        uint32_t v;
        std::memcpy(&v, p.bytes + i * 4, 4);
        const uint32_t a = v >> 24;
        uint32_t rgb = 0;
        for (int s = 0; s < 24; s += 8) rgb |= (((v >> s) & 0xFF) * a + 127) / 255 << s;
        img.pixels[i] = a << 24 | rgb;
    }
    return img;
}

}  // namespace

Image Canvas::DecodeEmbedded(const zinterp::EmbeddedPicture& p) {
    std::string why;
    Image img = p.kind == zinterp::EmbeddedPicture::Png    ? DecodePng(p.bytes, p.size, &why)
                : p.kind == zinterp::EmbeddedPicture::Jpeg ? DecodeJpeg(p.bytes, p.size, &why)
                                                           : FromArgb(p);
    if (img.Empty()) Note("EMF+: image not drawn" + (why.empty() ? std::string() : ": " + why));
    return img;
}

const Image* Canvas::PlusTexture(const zinterp::EmbeddedPicture& p, uint32_t* id) {
    // As the image patterns: a budget of pixels kept, past it afresh.
    constexpr size_t kTextureBudget = size_t{32} << 20;
    auto it = textures_.find(p.serial);
    if (it == textures_.end()) {
        Image img = DecodeEmbedded(p);
        if (texturePixels_ + img.pixels.size() > kTextureBudget) {
            textures_.clear();
            texturePixels_ = 0;
        }
        texturePixels_ += img.pixels.size();
        it = textures_.emplace(p.serial, std::make_pair(std::move(img), nextPatternId_++)).first;
    }
    *id = it->second.second;
    return it->second.first.Empty() ? nullptr : &it->second.first;
}

void Canvas::Embedded(const zinterp::EmbeddedPicture& p) {
    const Image img = DecodeEmbedded(p);
    if (img.Empty()) return;
    // The parallelogram's first edge gives the turn; the box is the
    // picture turned back, mirrored when the corners run the other way.
    const Pt a = p.corner[0], b = p.corner[1], c = p.corner[2];
    const double turn = std::atan2(b.y - a.y, b.x - a.x);
    const double cs = std::cos(turn), sn = std::sin(turn);
    const double w = std::hypot(b.x - a.x, b.y - a.y), h = std::hypot(c.x - a.x, c.y - a.y);
    if (w < 1e-3 || h < 1e-3) return;
    ImagePlace place;
    const bool flipped = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0;
    place.turn = std::fabs(turn) < 1e-9 ? 0 : turn;
    const double ux = cs * a.x + sn * a.y, uy = -sn * a.x + cs * a.y;  // the first corner turned back
    place.left = ux, place.width = w, place.height = h;
    place.top = flipped ? uy - h : uy;
    place.mirrorY = flipped;
    place.sx = std::clamp(p.sx, 0.0, double(img.width - 1));
    place.sy = std::clamp(p.sy, 0.0, double(img.height - 1));
    place.sw = p.sw > 0 ? std::clamp(p.sw, 1.0, img.width - place.sx) : img.width - place.sx;
    place.sh = p.sh > 0 ? std::clamp(p.sh, 1.0, img.height - place.sy) : img.height - place.sy;
    painter_->Picture(img, place);
}

}  // namespace zrender
