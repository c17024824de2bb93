// svg_text.cpp: the markers of text runs, replaced by their <text> elements
// (svg_write.cpp).
#include "svg_text.h"

#include <cmath>
#include <cstdlib>

namespace zrender {
namespace {

// cairo writes a fill's opacity with six decimals; the renderer's own
// drawing is opaque, or as translucent as a background colour or an image,
// never this.
constexpr double kMarkerOpacity = 0.123457;
constexpr const char kMarkerStyle[] = "fill-opacity:0.123457;";

// The run number of the marker whose style is at [from, to), or -1.
int64_t MarkerNumber(const std::string& svg, size_t from, size_t to) {
    const size_t at = svg.find("fill:rgb(", from);
    if (at == std::string::npos || at >= to) return -1;
    const char* p = svg.c_str() + at + 9;
    int64_t n = 0;
    for (int k = 0; k < 3; ++k) {
        char* end = nullptr;
        const double pct = std::strtod(p, &end);
        if (end == p || (*end != '%')) return -1;
        n = n * 256 + std::lround(pct * 255 / 100);
        p = end + 1;
        if (k < 2 && *p++ != ',') return -1;
    }
    return n;
}

}  // namespace

void DrawSvgTextMarker(cairo_t* cr, uint32_t index) {
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, ((index >> 16) & 0xFF) / 255.0, ((index >> 8) & 0xFF) / 255.0, (index & 0xFF) / 255.0,
                          kMarkerOpacity);
    cairo_fill(cr);
}

std::string ReplaceSvgTextMarkers(const std::string& svg, const std::vector<SvgTextRun>& runs) {
    std::string out;
    out.reserve(svg.size());
    size_t done = 0;
    for (size_t at = svg.find(kMarkerStyle); at != std::string::npos; at = svg.find(kMarkerStyle, done)) {
        const size_t start = svg.rfind("<path", at);
        const size_t end = svg.find("/>", at);
        if (start == std::string::npos || start < done || end == std::string::npos) break;
        const int64_t n = MarkerNumber(svg, start, at);
        out.append(svg, done, start - done);
        if (n >= 0 && static_cast<uint64_t>(n) < runs.size()) AppendSvgTextElement(&out, runs[static_cast<size_t>(n)]);
        done = end + 2;
    }
    out.append(svg, done, std::string::npos);
    return out;
}

}  // namespace zrender
