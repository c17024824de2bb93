/* SPDX-License-Identifier: MIT */
// svg_painter_fixture.h: the SVG painter driven directly, as the tests of
// its documents, figures, brushes, clips, images and text drive it: a
// picture drawn into memory with what it noted, figures handed over with a
// device context's style resolved by the paint rules, and probes of the
// written SVG and of what librsvg draws of it.
#ifndef ZORA_RENDERER_TESTS_SVG_PAINTER_FIXTURE_H
#define ZORA_RENDERER_TESTS_SVG_PAINTER_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "paint_rules.h"
#include "painter.h"
#include "svg_raster.h"
#include "zorez_ora.h"

namespace zrender {
namespace svgtest {

inline constexpr double kPi = 3.14159265358979323846;
// The most a single write may hold: the painter's 64 KiB piece and what one
// element, or one piece of an embedded PNG, adds before it is handed on.
inline constexpr size_t kMaxWrite = 64 * 1024 + 16 * 1024;

// COLORREFs (0x00BBGGRR).
inline constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kBlack = 0;

struct Out {
    std::string svg;
    std::vector<size_t> writes;
    std::vector<std::string> notes;
    bool ok = false;
    std::string why;
    bool Noted(const std::string& what) const {
        for (const std::string& n : notes)
            if (n == what) return true;
        return false;
    }
};

inline Out Draw(int width, int height, const std::function<void(Painter&)>& draw, uint32_t background = 0xFFFFFFFF) {
    Out out;
    PainterSetup setup;
    setup.format = Format::Svg;
    setup.name = "test.svg";
    setup.background = background;
    setup.write = [&out](const unsigned char* d, size_t n) {
        out.svg.append(reinterpret_cast<const char*>(d), n);
        out.writes.push_back(n);
        return true;
    };
    setup.note = [&out](const std::string& what) { out.notes.push_back(what); };
    std::unique_ptr<Painter> p = MakeSvgPainter(setup);
    std::string why;
    EXPECT_TRUE(p->Begin(width, height, &why)) << why;
    draw(*p);
    out.ok = p->Finish(&out.why);
    EXPECT_FALSE(p->WriteFailed());
    EXPECT_TRUE(p->Pixels().Empty());
    return out;
}

inline Path Rect(double x0, double y0, double x1, double y1) {
    Path p;
    p.ops = {{PathOp::Move, {{x0, y0}}},
             {PathOp::Line, {{x1, y0}}},
             {PathOp::Line, {{x1, y1}}},
             {PathOp::Line, {{x0, y1}}},
             {PathOp::Close, {}}};
    return p;
}
inline Path Line(Pt a, Pt b) {
    Path p;
    p.ops = {{PathOp::Move, {a}}, {PathOp::Line, {b}}};
    return p;
}
inline GdiStyle Brushed(uint32_t color, uint32_t style = 0, uint32_t extra = 0) {
    GdiStyle s;
    s.brush = {style, color, extra};
    s.pen.style = 5;
    return s;
}
inline GdiStyle PenStyle(uint32_t style, int32_t width, uint32_t color, double unit = 1) {
    GdiStyle s;
    s.pen = {style, width, color};
    s.brush.style = 1;
    s.unit = unit;
    return s;
}

// A figure as the canvas hands it over: `style` resolved for the painter's
// target, what is approximated told to `note`.
inline void Figure(Painter& p, const Path& path, bool fill, bool stroke, const GdiStyle& style,
                   const NoteFn& note = nullptr) {
    p.Figure(path, ResolveStyle(style, fill, stroke, p.Target(), note));
}

inline size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// The value of the first `name="..."` at or after `from`.
inline std::string AttrValue(const std::string& s, const std::string& name, size_t from = 0) {
    const std::string key = " " + name + "=\"";
    const size_t at = s.find(key, from);
    if (at == std::string::npos) return "<none>";
    const size_t start = at + key.size();
    return s.substr(start, s.find('"', start) - start);
}

inline uint32_t Rgb(const Image& img, int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF; }
inline bool Near(uint32_t a, uint32_t b, int tolerance = 40) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}
inline std::string Hex(uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06x", rgb);
    return buf;
}

inline bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// What xmllint says of the document; empty when it is well-formed.
inline std::string XmlProblems(const std::string& svg, const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zora-svgp-" + std::to_string(getpid()) + "-" + tag);
    fs::create_directories(dir);
    const fs::path in = dir / "picture.svg", err = dir / "err.txt";
    std::ofstream(in, std::ios::binary) << svg;
    const std::string command = "xmllint --noout '" + in.string() + "' 2>'" + err.string() + "'";
    std::string problems;
    if (std::system(command.c_str()) != 0) {
        std::ifstream e(err);
        problems.assign(std::istreambuf_iterator<char>(e), {});
        if (problems.empty()) problems = "xmllint failed";
    }
    fs::remove_all(dir);
    return problems;
}

inline Image TwoPixels(bool tall) {  // red then blue, side by side or one above the other
    Image img;
    img.width = tall ? 1 : 2;
    img.height = tall ? 2 : 1;
    img.pixels = {0xFFFF0000, 0xFF0000FF};
    return img;
}

#define NEED_RASTERIZER() \
    if (!HaveSvgRasterizer()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)"

}  // namespace svgtest
}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_SVG_PAINTER_FIXTURE_H
