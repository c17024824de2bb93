// svg_text.h: text runs as SVG <text> elements (render --svg-text), so that
// the words of a picture can be searched and selected.
//
// cairo's SVG surface draws text as glyph outlines and has no way to write
// an element of one's own. So each run is drawn as a marker, a fill of the
// run's box in a colour that numbers the run and an opacity nothing else
// uses, at its place among the other drawing (inside the same clip groups);
// when cairo has written the picture, each marker's <path> is replaced by
// the run's <text>.
#ifndef ZORA_RENDERER_SVG_TEXT_H
#define ZORA_RENDERER_SVG_TEXT_H

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "svg_write.h"

namespace zrender {

// The most runs one picture can number.
constexpr uint32_t kMaxSvgTextRuns = 1u << 24;

// Fills the current path of cr (the run's box) as the marker of run `index`.
void DrawSvgTextMarker(cairo_t* cr, uint32_t index);

// The SVG with every marker replaced by its run's <text>; a marker whose
// number names no run is removed.
std::string ReplaceSvgTextMarkers(const std::string& svg, const std::vector<SvgTextRun>& runs);

}  // namespace zrender

#endif  // ZORA_RENDERER_SVG_TEXT_H
