// SPDX-License-Identifier: MIT
// cairo_clip.cpp: clipping in the cairo painter. The clip is an
// intersection of paths, kept as paths so that vector output stays vector,
// and once a mode other than intersection has been used, a mask of the
// canvas's size.
#include "cairo_painter.h"

#include "zorez_ora.h"

#include <algorithm>

namespace zrender {

namespace {

// The box [x0, x1) x [y0, y1) of the pixels of an ARGB surface that are not
// transparent; false when there are none.
bool DrawnBox(cairo_surface_t* s, int* x0, int* y0, int* x1, int* y1) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        left = std::min(left, first), right = std::max(right, last);
        top = std::min(top, y), bottom = y;
    }
    if (right < 0) return false;
    *x0 = left, *y0 = top, *x1 = right + 1, *y1 = bottom + 1;
    return true;
}

}  // namespace

void CairoPainter::WithClip(const std::function<void(cairo_t*)>& draw) {
    cairo_save(cr_);
    if (clipOn_) {
        for (const ClipPath& c : clipPaths_) {
            ApplyPath(cr_, c.path);
            cairo_set_fill_rule(cr_, c.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr_);
        }
    }
    if (clipOn_ && clipMask_ != nullptr && cairo_surface_get_type(surface_) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_push_group(cr_);
        draw(cr_);
        cairo_pop_group_to_source(cr_);
        cairo_mask_surface(cr_, clipMask_, 0, 0);
    } else if (clipOn_ && clipMask_ != nullptr) {
        // A PDF or SVG surface: the group is drawn on pixels of its own. A
        // group pushed on a vector surface is a recording surface, which
        // cairo's PDF output never frees once it has been painted through a
        // mask; the mask is pixels anyway.
        cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
        cairo_t* c = cairo_create(layer);
        cairo_font_options_t* fonts = cairo_font_options_create();
        cairo_get_font_options(cr_, fonts);
        cairo_set_font_options(c, fonts);
        cairo_font_options_destroy(fonts);
        draw(c);
        cairo_destroy(c);
        // Only the part that was drawn on goes into the picture, with the
        // mask already applied: one small image per drawing instead of two
        // of the page's size.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (DrawnBox(layer, &x0, &y0, &x1, &y1)) {
            cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0);
            cairo_t* p = cairo_create(part);
            cairo_set_source_surface(p, layer, -x0, -y0);
            cairo_set_operator(p, CAIRO_OPERATOR_SOURCE);
            cairo_paint(p);
            cairo_set_operator(p, CAIRO_OPERATOR_DEST_IN);
            cairo_mask_surface(p, clipMask_, -x0, -y0);
            cairo_destroy(p);
            cairo_set_source_surface(cr_, part, x0, y0);
            cairo_paint(cr_);
            cairo_surface_destroy(part);
        }
        cairo_surface_destroy(layer);
    } else {
        draw(cr_);
    }
    cairo_restore(cr_);
}

cairo_surface_t* CairoPainter::ClipToMask() const {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
    cairo_t* m = cairo_create(mask);
    if (clipOn_) {
        for (const ClipPath& c : clipPaths_) {
            ApplyPath(m, c.path);
            cairo_set_fill_rule(m, c.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_clip(m);
        }
    }
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    if (clipOn_ && clipMask_ != nullptr) cairo_mask_surface(m, clipMask_, 0, 0);
    else if (clipOn_) cairo_paint(m);
    cairo_destroy(m);
    return mask;
}

void CairoPainter::Clip(uint32_t mode, const ClipPath& path) {
    auto dropMask = [this] {
        if (clipMask_ != nullptr) cairo_surface_destroy(clipMask_);
        clipMask_ = nullptr;
    };
    switch (mode) {
        case ZORA_CLIP_OFF:
            clipOn_ = false;
            clipPaths_.clear();
            dropMask();
            return;
        case ZORA_CLIP_PATH:
            clipOn_ = true;
            clipPaths_ = {path};
            dropMask();
            return;
        case ZORA_CLIP_AND:
            if (!clipOn_) return Clip(ZORA_CLIP_PATH, path);
            clipPaths_.push_back(path);
            return;
        case ZORA_CLIP_OR:
        case ZORA_CLIP_XOR:
        case ZORA_CLIP_DIFF: break;
        default: Note("clip mode " + std::to_string(mode) + " ignored"); return;
    }
    if (cr_ == nullptr) return;
    // No clipping is the whole canvas: difference and exclusive or act on it;
    // a union with it would be everything, so union starts from nothing.
    cairo_surface_t* current = ClipToMask();
    if (!clipOn_ && mode != ZORA_CLIP_OR) {
        cairo_t* m = cairo_create(current);
        cairo_set_source_rgba(m, 0, 0, 0, 1);
        cairo_paint(m);
        cairo_destroy(m);
    }
    cairo_surface_t* shape = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
    cairo_t* s = cairo_create(shape);
    ApplyPath(s, path.path);
    cairo_set_fill_rule(s, path.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(s, 0, 0, 0, 1);
    cairo_fill(s);
    cairo_destroy(s);
    cairo_t* c = cairo_create(current);
    cairo_set_operator(c, mode == ZORA_CLIP_OR    ? CAIRO_OPERATOR_OVER
                          : mode == ZORA_CLIP_XOR ? CAIRO_OPERATOR_XOR
                                                  : CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_surface(c, shape, 0, 0);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_destroy(shape);
    dropMask();
    clipMask_ = current;
    clipPaths_.clear();
    clipOn_ = true;
}

}  // namespace zrender
