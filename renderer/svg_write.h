/* SPDX-License-Identifier: MIT */
// svg_write.h: the pieces of SVG text the renderer writes itself: numbers,
// colours, escaped character data and the <text> element of a text run.
//
// The SVG painter (svg_painter.cpp) writes the whole picture with them.
#ifndef ZORA_RENDERER_SVG_WRITE_H
#define ZORA_RENDERER_SVG_WRITE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zrender {

struct SvgTextRun {
    std::string utf8;        // the characters
    std::vector<double> xs;  // where each character starts, or one for the run's start
    double y = 0;            // the baseline, in the run's own frame
    double atX = 0, atY = 0, degrees = 0;  // the frame: translated, then turned
    std::string family;      // faces in order of preference, comma-separated
    std::string generic;     // the CSS generic family after them, or empty
    double size = 12;        // the em size, in pixels
    bool bold = false, italic = false, underline = false, strike = false;
    uint32_t color = 0;      // 0x00BBGGRR
    // "middle" or "end" when the one x is where the run's middle or end
    // goes (a run whose width only the viewer's fonts know); null: its start.
    const char* anchor = nullptr;
};

// v with at most `decimals` (0 to 3) decimals, trailing zeros and a
// negative zero dropped; NaN is written as 0 and the magnitude is capped at
// 1e12, so that the text is always a number SVG reads.
void AppendSvgNumber(std::string* out, double v, int decimals = 3);
std::string SvgNumber(double v, int decimals = 3);

// #rrggbb of a COLORREF (0x00BBGGRR) and of 0xRRGGBB.
void AppendSvgColorRef(std::string* out, uint32_t colorRef);
void AppendSvgRgb(std::string* out, uint32_t rgb);

// UTF-8 as XML character data or an attribute value: & < > " escaped, and
// what XML cannot hold left out (C0 controls other than tab, U+FFFE and
// U+FFFF); bytes that are not UTF-8 become U+FFFD.
void AppendSvgEscaped(std::string* out, std::string_view text);

// font-family of a comma-separated list of faces: each face quoted, then
// the CSS generic family when there is one, a keyword, unquoted.
std::string SvgFamilies(const std::string& list, const std::string& generic = "");

// The run's <text> element, each character in a <tspan> at its own x when
// the run has more than one.
void AppendSvgTextElement(std::string* out, const SvgTextRun& run);

}  // namespace zrender

#endif  // ZORA_RENDERER_SVG_WRITE_H
