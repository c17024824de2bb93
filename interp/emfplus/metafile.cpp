// SPDX-License-Identifier: MIT
// metafile.cpp: metafiles embedded in EMF+ image objects, drawn by their
// own EMF+ records.
//
// An embedded EMF (an EMF+ only or dual one, as GDI+ writes a metafile it
// draws into) is walked by its record headers within its bytes, and its
// EMF+ comments are played by a player of their own whose page maps the
// source rectangle onto the destination. Its GDI records are not drawn:
// they reach no module. Embedding is followed kMaxMetafileDepth deep.
#include <algorithm>
#include <cstring>

#include "player.h"

namespace zemfplus {
namespace {

constexpr uint32_t kEmf = 3, kEmfPlusOnly = 4, kEmfPlusDual = 5;

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

}  // namespace

void Player::DrawMetafile(const ImageObject& img, const SourceRect& from, const Pt to[3]) {
    if (img.format != kEmf && img.format != kEmfPlusOnly && img.format != kEmfPlusDual) {
        Note("embedded WMF not drawn");
        return;
    }
    if (depth_ >= kMaxMetafileDepth) {
        Note("metafile embedded deeper than the bound not drawn");
        return;
    }
    const std::vector<uint8_t>& emf = img.bytes;
    if (*embedded_ + emf.size() > kMaxEmbeddedBytes) {
        Note("embedded metafiles past the bound of their bytes not drawn");
        return;
    }
    *embedded_ += emf.size();
    if (Le32(emf, 0) != kEmrHeader || !(from.w != 0 && from.h != 0)) {
        Note("embedded metafile not drawn");
        return;
    }
    // Its device pixels onto the corners: the source's top-left to the first.
    zinterp::Page page = page_;
    const double ax = (to[1].x - to[0].x) / from.w, ay = (to[1].y - to[0].y) / from.w;
    const double bx = (to[2].x - to[0].x) / from.h, by = (to[2].y - to[0].y) / from.h;
    page.device = Affine{ax, ay, bx, by, to[0].x - ax * from.x - bx * from.y, to[0].y - ay * from.x - by * from.y};
    Player inner(device_, page);
    inner.depth_ = depth_ + 1;
    inner.embedded_ = embedded_;
    bool drew = false;
    for (size_t at = 0; at + 8 <= emf.size();) {
        const uint32_t type = Le32(emf, at), size = Le32(emf, at + 4);
        if (size < 8 || size > emf.size() - at) break;
        if (type == kEmrGdiComment && size >= kCommentHeader && Le32(emf, at + 12) == kSignature) {
            const size_t data = std::min<size_t>(Le32(emf, at + 8), size - 12);
            if (data >= 4 && !inner.Play(emf.data() + at + kCommentHeader, data - 4)) break;
            drew = true;
        }
        if (type == kEmrEof) break;
        at += size;
    }
    if (!drew) Note("embedded metafile without EMF+ records not drawn");
    if (inner.Stats().damaged) Note("embedded metafile's EMF+ records damaged");
    stats_.drawn += inner.Stats().drawn;
    // Its clip was the device's: this one's is set again before drawing on.
    clipOwned_ = false;
    OwnClip();
}

}  // namespace zemfplus
