// SPDX-License-Identifier: MIT
// read.h: the EMF+ readers several record families share: point and
// rectangle lists in their three forms, paths, UTF-16 strings, colours.
#ifndef ZORA_INTERP_EMFPLUS_READ_H
#define ZORA_INTERP_EMFPLUS_READ_H

#include <string>
#include <vector>

#include "player.h"

namespace zemfplus {

// `count` points: singles, 16-bit integers (compressed), or each relative
// to the one before in the 7- or 15-bit form; false when they are not there.
bool ReadPointList(Cursor& c, uint32_t count, bool compressed, bool relative, std::vector<Pt>* out);
// `count` rectangles as singles or 16-bit integers.
bool ReadRectList(Cursor& c, uint32_t count, bool compressed, std::vector<RectF>* out);
// An EmfPlusPath's points and types (after its version) as figures.
bool ReadPathBody(Cursor& c, Path* out);
// The figure of a rectangle, an ellipse, or an arc of the ellipse in a box
// (angles in degrees, clockwise on the page as EMF+ has them), world units.
Path RectPath(const RectF& r);
void AddArc(Path* out, const RectF& box, double startDeg, double sweepDeg, bool move);
// Cardinal splines through the points as Bézier figures.
Path CurvePath(const std::vector<Pt>& points, double tension, bool closed, size_t offset, size_t segments);

std::string Utf8Of(const std::u16string& text);
// The ARGB of EMF+ as a COLORREF.
constexpr uint32_t RgbOf(uint32_t argb) { return (argb & 0xFF) << 16 | (argb & 0xFF00) | ((argb >> 16) & 0xFF); }
constexpr uint8_t AlphaOf(uint32_t argb) { return static_cast<uint8_t>(argb >> 24); }

}  // namespace zemfplus

#endif  // ZORA_INTERP_EMFPLUS_READ_H
