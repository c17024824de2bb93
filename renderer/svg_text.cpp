// svg_text.cpp: the markers of text runs and their <text> elements.
#include "svg_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zrender {
namespace {

// cairo writes a fill's opacity with six decimals; the renderer's own
// drawing is opaque, or as translucent as a background colour or an image,
// never this.
constexpr double kMarkerOpacity = 0.123457;
constexpr const char kMarkerStyle[] = "fill-opacity:0.123457;";

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

void AppendEscaped(std::string* out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&': *out += "&amp;"; break;
            case '<': *out += "&lt;"; break;
            case '>': *out += "&gt;"; break;
            case '"': *out += "&quot;"; break;
            default: out->push_back(c);
        }
    }
}

// font-family from Pango's list: each face quoted.
std::string Families(const std::string& list) {
    std::string out;
    size_t from = 0;
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos) comma = list.size();
        std::string face = list.substr(from, comma - from);
        if (!face.empty()) {
            if (!out.empty()) out += ',';
            out += '\'';
            for (char c : face)
                if (c != '\'' && c != '\\') out.push_back(c);
            out += '\'';
        }
        from = comma + 1;
    }
    return out;
}

std::string TextElement(const SvgTextRun& r) {
    std::string t = "<text xml:space=\"preserve\" transform=\"translate(" + Number(r.atX) + " " + Number(r.atY) + ")";
    if (r.degrees != 0) t += " rotate(" + Number(r.degrees) + ")";
    t += "\" x=\"" + Number(r.xs.empty() ? 0 : r.xs[0]) + "\" y=\"" + Number(r.y) + "\" style=\"font-family:";
    std::string style = Families(r.family) + ";font-size:" + Number(r.size) + "px";
    if (r.bold) style += ";font-weight:bold";
    if (r.italic) style += ";font-style:italic";
    if (r.underline || r.strike)
        style += std::string(";text-decoration:") + (r.underline ? "underline" : "") +
                 (r.underline && r.strike ? " " : "") + (r.strike ? "line-through" : "");
    char fill[32];
    std::snprintf(fill, sizeof fill, ";fill:#%02x%02x%02x", r.color & 0xFF, (r.color >> 8) & 0xFF,
                  (r.color >> 16) & 0xFF);
    style += fill;
    AppendEscaped(&t, style);
    t += "\">";
    if (r.xs.size() <= 1) {
        AppendEscaped(&t, r.utf8);
    } else {
        // Each character in a <tspan> at its own x, where the spacing array
        // or the renderer's layout put it. An x list on the <text> would say
        // the same, but librsvg, among others, takes only its first value;
        // the element's text stays the run's words for searching and
        // selection.
        size_t k = 0;
        for (size_t at = 0; at < r.utf8.size();) {
            size_t next = at + 1;
            while (next < r.utf8.size() && (static_cast<unsigned char>(r.utf8[next]) & 0xC0) == 0x80) ++next;
            t += "<tspan x=\"" + Number(r.xs[std::min(k++, r.xs.size() - 1)]) + "\">";
            AppendEscaped(&t, r.utf8.substr(at, next - at));
            t += "</tspan>";
            at = next;
        }
    }
    t += "</text>";
    return t;
}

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
        if (n >= 0 && static_cast<uint64_t>(n) < runs.size()) out += TextElement(runs[static_cast<size_t>(n)]);
        done = end + 2;
    }
    out.append(svg, done, std::string::npos);
    return out;
}

}  // namespace zrender
