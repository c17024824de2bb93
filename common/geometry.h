/* SPDX-License-Identifier: MIT */
// geometry.h: the coordinate arithmetic of the renderer and of the text
// extraction.
//
// The module sends logical coordinates and describes their mapping with
// GC_TRANSFORM: up to two transform blocks, the world block first and the
// mapping block second. The renderer turns each block into an affine map,
// composes them with the canvas placement (frame origin and scale), and maps
// every point itself, so that a degenerate or extreme transform can never put
// the drawing context into an error state.
#ifndef ZORA_COMMON_GEOMETRY_H
#define ZORA_COMMON_GEOMETRY_H

#include <cstdint>
#include <vector>

#include "zorez_ora.h"

namespace zcommon {

struct Pt {
    double x = 0, y = 0;
};

// x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0.
struct Affine {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

    Pt Apply(Pt p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
    Pt ApplyLinear(Pt p) const { return {xx * p.x + xy * p.y, yx * p.x + yy * p.y}; }
    double Det() const { return xx * yy - xy * yx; }
};

// First a, then b.
Affine Then(const Affine& a, const Affine& b);

// A FracPair: signed 16-bit numerator over a signed 16-bit denominator; a
// zero denominator counts as 1 so that no value is infinite.
double FracValue(uint32_t pair);

// The scale pairs the mapping block carries for the fixed-unit mapping modes
// (one over the mode's units per inch): the output of such a block is in
// inches, not in device pixels.
bool IsFixedUnitBlock(const XformBlock& b);

// One transform block as an affine map:
//     x' = (x - ox) * sx + (y - oy) * c1 + ox + tx
//     y' = (x - ox) * c2 + (y - oy) * sy + oy + ty
// with c1 the first cross coefficient (the metafile's eM21, which feeds x
// from y) and c2 the second (eM12, which feeds y from x). A fixed-unit
// block is scaled from inches to device pixels by
// unitsPerInchOfDevice, with y pointing up as those modes have it.
Affine BlockToAffine(const XformBlock& b, double deviceUnitsPerInch);

// The payload of GC_TRANSFORM read into its blocks (at most two); false when
// the payload is malformed.
bool ReadTransform(const uint8_t* payload, uint32_t size, std::vector<XformBlock>* blocks);

// What a GC_TRANSFORM sets: its blocks composed, world block first, into
// the map from logical coordinates to the reference device; and the y scale
// of the mapping block alone, which sizes the fonts (a world transform turns
// and stretches text, the mapping sets its height). False when the payload
// is malformed.
struct LogicalTransform {
    Affine logical;
    double mapScaleY = 1;
};
bool ReadLogicalTransform(const uint8_t* payload, uint32_t size, double deviceUnitsPerInch, LogicalTransform* out);

// Counterclockwise (on the screen, y down) arc of the ellipse in the box from
// the ray through start to the ray through end, or clockwise. Points in the
// coordinates of the box. The result starts with the arc's first point and
// holds cubic Bézier segments: 1 + 3k points. Start and end on the same ray
// give the whole ellipse.
std::vector<Pt> ArcByRays(const ZoraBox& box, Pt start, Pt end, bool clockwise);

// Arc of the ellipse in the box from angle a0 to a1 (radians, measured
// counterclockwise on the screen from the positive x axis, or clockwise when
// `clockwise`), as Bézier points like ArcByRays.
std::vector<Pt> ArcByAngles(const ZoraBox& box, double a0, double a1, bool clockwise);

// Bézier points of the ellipse parameter range t0 to t1 (x = cx + rx cos t,
// y = cy + ry sin t), split into segments of at most a quarter turn.
std::vector<Pt> EllipseParam(double cx, double cy, double rx, double ry, double t0, double t1);

}  // namespace zcommon

#endif  // ZORA_COMMON_GEOMETRY_H
