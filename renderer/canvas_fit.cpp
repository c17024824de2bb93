// SPDX-License-Identifier: MIT
// canvas_fit.cpp: the canvas's bitmaps larger than the page shows them,
// decoded at the size they are shown (image_fit.h), each bitmap placed
// again alike decoded once.
#include <algorithm>
#include <optional>
#include <string>

#include "canvas.h"
#include "canvas_fit.h"
#include "dib_rows.h"
#include "image_cache.h"
#include "image_fit.h"

namespace zrender {

size_t Canvas::FittedImages() const { return fitted_ != nullptr ? fitted_->decoded : 0; }

bool Canvas::FitPicture(const zinterp::PictureRef& ref, Image* img, ImagePlace* place) {
    const std::optional<PackedBitmap> packed = bitmaps_ ? bitmaps_(ref.base, ref.locator) : std::nullopt;
    // The bitmap's size from its header; one whose header does not tell it
    // is decoded whole, for DecodeDib to say why it cannot be.
    int width = 0, height = 0;
    if (!packed || !DibSize(packed->bytes.data(), packed->bytes.size(), packed->bitsOffset, &width, &height) ||
        int64_t{width} * height <= kFitFromPixels)
        return false;
    // The source rectangle as Picture makes it: left and top offsets, and
    // what is cut from the right and bottom; all zero means the whole bitmap.
    double sx = 0, sy = 0, sw = width, sh = height;
    if (ref.ySrc != 0 || ref.xSrc != 0 || ref.bottomCut != 0 || ref.rightCut != 0) {
        const double w = double(width) - ref.xSrc - ref.rightCut;
        const double hh = double(height) + ref.ySrc - ref.bottomCut;
        sx = std::clamp<double>(ref.xSrc, 0, width - 1);
        sy = std::clamp<double>(ref.ySrc, 0, height - 1);
        sw = std::clamp<double>(w, 1, width - sx);
        sh = std::clamp<double>(hh, 1, height - sy);
    }
    ImagePlace at;
    at.turn = ref.turn;
    at.left = ref.left, at.top = ref.top, at.width = ref.width, at.height = ref.height;
    at.sx = sx, at.sy = sy, at.sw = sw, at.sh = sh;
    at.mirrorX = ref.mirrorX, at.mirrorY = ref.mirrorY;
    FitRegion fit;
    if (!PlanFit(width, height, at, width_, height_, &fit)) return false;
    *img = Image{};
    if (fit.Empty()) return true;  // wholly off the page
    // The same bitmap fitted alike before: decoded once for all.
    const int fitFields[] = {fit.x0, fit.y0, fit.x1, fit.y1, fit.width, fit.height};
    const uint64_t key = HashBytes(packed->bytes.data(), packed->bytes.size(),
                                   HashBytes(fitFields, sizeof fitFields, packed->bitsOffset));
    if (fitted_ == nullptr) fitted_ = std::make_unique<Fitted>();
    Fitted& f = *fitted_;
    std::shared_ptr<const Image> kept = f.images.Find(key);
    FitRegion used = fit;
    const auto region = f.regions.find(key);
    if (kept != nullptr && region != f.regions.end()) {
        used = region->second;
    } else {
        std::string why, note;
        Image decoded = DecodeFitted(packed->bytes.data(), packed->bytes.size(), packed->bitsOffset, &used, &why, &note);
        if (!note.empty()) Note(note);
        if (decoded.Empty()) {
            Note("image not drawn: " + (why.empty() ? std::string("empty bitmap") : why));
            return true;
        }
        ++f.decoded;
        kept = f.images.Put(key, std::move(decoded));
        if (f.regions.size() > 4 * f.images.Count() + 64) f.regions.clear();
        f.regions[key] = used;
    }
    *img = *kept;
    *place = FittedPlace(at, used);
    return true;
}

}  // namespace zrender
