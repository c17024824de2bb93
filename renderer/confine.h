/* SPDX-License-Identifier: MIT */
// confine.h: figures and clip paths brought within a margin round the page
// before a painter is given them.
//
// A metafile may put control points 2^22 pixels away. cairo flattens such a
// curve at full size (a million segments, gigabytes for a PDF) and keeps
// coordinates only to about 2^23. What lies beyond the margin cannot be
// seen, so it is replaced by what draws the same on the page: a bezier
// whose control points all lie outside the margin box (on one side or
// round it) becomes its chord, a curve crossing the box is split until its
// pieces are inside or outside, and lines are cut where they cross the
// box's sides and their outer parts laid along those sides. Every point of
// the box keeps its winding number, so fills and clips inside the box are
// exact; what lies along the sides is margin's width from the page.
#ifndef ZORA_RENDERER_CONFINE_H
#define ZORA_RENDERER_CONFINE_H

#include "painter.h"

namespace zrender {

// The box [x0, x1] x [y0, y1] a figure is confined to.
struct ConfineBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The page of width x height pixels and `margin` pixels round it.
ConfineBox PageBox(int width, int height, double margin);

// *out: `path` within `box`, as above; false (and *out untouched) when every
// point of `path` already lies in the box, which is nearly always.
bool Confine(const Path& path, const ConfineBox& box, Path* out);

}  // namespace zrender

#endif  // ZORA_RENDERER_CONFINE_H
