// SPDX-License-Identifier: MIT
// svg_painter.cpp: the picture written as SVG directly: the document,
// figures, text and images (fills are in svg_fills.cpp, clipping in
// svg_clip.cpp).
//
// Figures become <path> elements, text runs <text> elements laid out by the
// viewer's fonts (or placed character by character by the spacing array),
// images <image> elements of embedded PNG. Patterns, gradients, clip paths
// and masks are defined once, in a <defs> written just before the first
// drawing that uses them: references in SVG need not come after their
// targets, but writing them first lets the picture be streamed.
//
// The text is written to a buffer that is handed on whenever it passes
// kChunk bytes, so that the memory of a picture stays the same however many
// figures it has.
#include "svg_painter.h"

#include <algorithm>
#include <cmath>

#include "face_metrics.h"
#include "image_cache.h"
#include "png_encode.h"
#include "zorez_ora.h"

namespace zrender {
namespace svg {

using zinterp::ClassOf;
using zinterp::FaceClass;
using zinterp::FaceMetrics;
using zinterp::MetricsOf;

// ---- Output ----------------------------------------------------------------------

void SvgPainter::Flush() {
    if (!buf_.empty() && !failed_) {
        if (!setup_.write || !setup_.write(reinterpret_cast<const unsigned char*>(buf_.data()), buf_.size()))
            failed_ = true;
    }
    buf_.clear();
}

void SvgPainter::AppendLong(const std::string& text) {
    size_t at = 0;
    while (text.size() - at > kChunk) {
        const size_t n = buf_.size() < kChunk ? kChunk - buf_.size() : 0;
        buf_.append(text, at, n);
        at += n;
        Flush();
    }
    buf_.append(text, at, std::string::npos);
}

bool SvgPainter::Begin(int width, int height, std::string* why) {
    (void)why;
    width_ = std::max(width, 0), height_ = std::max(height, 0);
    begun_ = true;
    buf_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
    Attr("width", width_);
    Attr("height", height_);
    buf_ += " viewBox=\"0 0 ";
    Num(width_);
    buf_ += ' ';
    Num(height_);
    buf_ += "\">\n";
    const uint32_t alpha = setup_.background >> 24;
    if (alpha != 0) {
        buf_ += "<rect";
        Attr("width", width_);
        Attr("height", height_);
        buf_ += " fill=\"";
        AppendSvgRgb(&buf_, setup_.background & 0xFFFFFF);
        buf_ += '"';
        if (alpha != 255) Attr("fill-opacity", alpha / 255.0);
        buf_ += "/>\n";
    }
    Spill();
    return true;
}

bool SvgPainter::Finish(std::string* why) {
    if (!finished_) {
        if (!begun_) Begin(0, 0, why);
        CloseGroups(0);
        buf_ += "</svg>\n";
        Flush();
        finished_ = true;
        result_ = !failed_;
    }
    if (!result_ && why)
        *why = "cannot write " + (setup_.name.empty() ? std::string("the picture") : setup_.name) +
               ": the write failed";
    return result_;
}

void SvgPainter::AppendPathData(std::string* out, const Path& path) const {
    bool current = false;  // a point to draw from: a line or curve without one starts the figure
    auto point = [out](Pt p) {
        AppendSvgNumber(out, p.x, kPathDecimals);
        out->push_back(' ');
        AppendSvgNumber(out, p.y, kPathDecimals);
    };
    for (const PathOp& op : path.ops) {
        switch (op.kind) {
            case PathOp::Move:
                out->push_back('M');
                point(op.p[0]);
                break;
            case PathOp::Line:
                out->push_back(current ? 'L' : 'M');
                point(op.p[0]);
                break;
            case PathOp::Curve:
                if (!current) {
                    out->push_back('M');
                    point(op.p[0]);
                }
                out->push_back('C');
                point(op.p[0]);
                out->push_back(' ');
                point(op.p[1]);
                out->push_back(' ');
                point(op.p[2]);
                break;
            case PathOp::Close:
                if (current) out->push_back('Z');  // the point is then the figure's start again
                continue;
        }
        current = true;
    }
}

void SvgPainter::AppendImageData(const Image& image) {
    buf_ += "data:image/png;base64,";
    Base64Writer b64(&buf_);
    const WriteFn add = [this, &b64](const unsigned char* d, size_t n) {
        b64.Add(d, n);
        Spill();
        return true;
    };
    std::string why;
    if (!EncodePng(image, add, kEmbeddedPngLevel, &why)) Note("image not drawn: " + why);
    b64.End();
}

// ---- Figures ---------------------------------------------------------------------

void SvgPainter::StrokeAttrs(const StrokeSettings& k, uint32_t color, bool background) {
    buf_ += " stroke=\"";
    AppendSvgColorRef(&buf_, color);
    buf_ += '"';
    if (k.alpha < 1 && !background) Attr("stroke-opacity", k.alpha);
    Attr("stroke-width", k.width);
    // The background between the dashes is the line without them, cut
    // square at its ends.
    if (k.cap == LineCap::Round && !background) buf_ += " stroke-linecap=\"round\"";
    if (k.join == LineJoin::Round) buf_ += " stroke-linejoin=\"round\"";
    if (!background && !k.dashes.empty()) {
        buf_ += " stroke-dasharray=\"";
        for (size_t i = 0; i < k.dashes.size(); ++i) {
            if (i != 0) buf_ += ' ';
            Num(k.dashes[i]);
        }
        buf_ += '"';
    }
}

void SvgPainter::Figure(const Path& path, const Style& style) {
    if (!Drawing() || path.ops.empty()) return;
    d_.clear();
    AppendPathData(&d_, path);
    if (d_.empty()) return;
    EnsureClip();
    const char* rule = style.fill.evenOdd ? " fill-rule=\"evenodd\"" : " fill-rule=\"nonzero\"";
    auto open = [this] {
        buf_ += "<path d=\"";
        AppendLong(d_);
        buf_ += '"';
    };
    auto close = [this] {
        buf_ += "/>\n";
        Spill();
    };
    const StrokeSettings& k = style.stroke;
    const BackgroundPasses& bk = style.background;
    if (bk.underFill) {
        open();
        buf_ += rule;
        buf_ += " fill=\"";
        AppendSvgColorRef(&buf_, bk.color);
        buf_ += '"';
        close();
    }
    std::string paint;
    if (FillPaint(style.fill, &paint)) {
        open();
        buf_ += rule;
        buf_ += " fill=\"" + paint + '"';
        if (style.fill.alpha < 1) Attr("fill-opacity", style.fill.alpha);
        // The outline shares the fill's element when nothing comes between.
        if (k.on && !bk.underStroke) {
            StrokeAttrs(k, k.color, false);
            close();
            return;
        }
        close();
    }
    if (!k.on) return;
    if (bk.underStroke) {
        open();
        buf_ += " fill=\"none\"";
        StrokeAttrs(k, bk.color, true);
        close();
    }
    open();
    buf_ += " fill=\"none\"";
    StrokeAttrs(k, k.color, false);
    close();
}

void SvgPainter::Pixel(Pt at, double unit, uint32_t color) {
    if (!Drawing() || !(unit > 0)) return;
    EnsureClip();
    buf_ += "<rect";
    Attr("x", std::floor(at.x));
    Attr("y", std::floor(at.y));
    Attr("width", unit);
    Attr("height", unit);
    buf_ += " fill=\"";
    AppendSvgColorRef(&buf_, color);
    buf_ += "\"/>\n";
    Spill();
}

void SvgPainter::FloodFill(Pt at, const FillSettings& fill) {
    (void)at, (void)fill;
    Note("flood fill not drawn in vector output");
}

// ---- Text ------------------------------------------------------------------------

void SvgPainter::Text(const TextRun& run) {
    if (run.glyphs.empty() || !Drawing()) return;
    // The run comes measured: its width, and each character's start where
    // a spacing array or the metric-compatible face's advances give them,
    // which place each character as the device placed them and the cairo
    // painter draws them, whatever rounding the viewer's layout would do.
    // Without them only the viewer knows the run's width; the estimate
    // serves the opaque background and the start of right and centred
    // runs' background.
    SvgTextRun t;
    for (const Glyph& g : run.glyphs) t.utf8 += g.utf8;
    const double total = run.width;
    const FaceClass face = ClassOf(run.family);

    // TA_LEFT 0, TA_RIGHT 2, TA_CENTER 6; TA_TOP 0, TA_BOTTOM 8, TA_BASELINE 24.
    const uint32_t h = run.align & gdi::TA_HORIZONTAL_BITS, v = run.align & gdi::TA_VERTICAL_BITS;
    const double x0 = h == gdi::TA_CENTER ? -total / 2 : h == gdi::TA_RIGHT ? -total : 0;
    const FaceMetrics m = MetricsOf(face);
    // The line is a whole number of pixels high, its baseline the ascent
    // down from its top, as the cairo painter's layout has it.
    const double ascent = m.ascent * run.px;
    const double lineHeight = std::max(1.0, std::round((m.ascent + m.descent) * run.px));
    const double descent = lineHeight - ascent;
    const double baseline = v == gdi::TA_BASELINE ? 0 : v == gdi::TA_BOTTOM ? -descent : ascent;

    t.atX = run.at.x, t.atY = run.at.y;
    t.degrees = run.angle * 180 / kPi;
    if (!run.starts.empty()) {
        t.xs.reserve(run.starts.size());
        for (double x : run.starts) t.xs.push_back(x0 + x);
    } else {
        t.xs.assign(1, 0);
        t.anchor = h == gdi::TA_CENTER ? "middle" : h == gdi::TA_RIGHT ? "end" : nullptr;
    }
    t.y = baseline;
    t.family = run.family;
    t.generic = run.generic;
    t.size = run.px;
    t.bold = run.bold, t.italic = run.italic, t.underline = run.underline, t.strike = run.strike;
    t.color = run.color;

    EnsureClip();
    if (run.bkMode == gdi::OPAQUE && total != 0) {
        buf_ += "<rect transform=\"translate(";
        Num(run.at.x);
        buf_ += ' ';
        Num(run.at.y);
        buf_ += ')';
        if (t.degrees != 0) {
            buf_ += " rotate(";
            Num(t.degrees);
            buf_ += ')';
        }
        buf_ += '"';
        Attr("x", std::min(x0, x0 + total));
        Attr("y", baseline - ascent);
        Attr("width", std::fabs(total));
        Attr("height", lineHeight);
        buf_ += " fill=\"";
        AppendSvgColorRef(&buf_, run.bkColor);
        buf_ += "\"/>";
    }
    AppendSvgTextElement(&buf_, t);
    buf_ += '\n';
    Spill();
}

// ---- Images ----------------------------------------------------------------------

void SvgPainter::Picture(const Image& image, const ImagePlace& place) {
    if (!Drawing() || image.Empty() || !(place.width > 0) || !(place.height > 0) || !(place.sw > 0) ||
        !(place.sh > 0))
        return;
    EnsureClip();
    const bool turned = place.turn != 0;
    if (turned) {
        buf_ += "<g transform=\"rotate(";
        Num(place.turn * 180 / kPi);
        buf_ += ")\">";
    }
    // A nested <svg> maps the source rectangle onto the box and clips to it.
    buf_ += "<svg";
    Attr("x", place.left);
    Attr("y", place.top);
    Attr("width", place.width);
    Attr("height", place.height);
    buf_ += " viewBox=\"";
    Num(place.sx);
    buf_ += ' ';
    Num(place.sy);
    buf_ += ' ';
    Num(place.sw);
    buf_ += ' ';
    Num(place.sh);
    buf_ += "\" preserveAspectRatio=\"none\">";
    // Enlarged bitmaps keep their pixels square, as the device stretches
    // them; smaller ones are smoothed.
    const bool pixelated = place.width / place.sw > 2 || place.height / place.sh > 2;
    // The same pixels placed again, unmirrored, refer to the first <image>:
    // a metafile may place one bitmap a thousand times.
    const bool shared = !place.mirrorX && !place.mirrorY;
    const uint64_t key = shared ? HashBytes(image.pixels.data(), image.pixels.size() * sizeof(uint32_t),
                                            (uint64_t(uint32_t(image.width)) << 32 | uint32_t(image.height)) * 2 + pixelated)
                                : 0;
    if (shared) {
        if (const auto it = pictureCache_.find(key); it != pictureCache_.end()) {
            buf_ += "<use xlink:href=\"#";
            Id('b', it->second);
            buf_ += "\"/></svg>";
            if (turned) buf_ += "</g>";
            buf_ += '\n';
            Spill();
            return;
        }
    }
    buf_ += "<image";
    if (shared) {
        if (pictureCache_.size() >= kMaxCached) pictureCache_.clear();
        const int id = ++nextId_;
        pictureCache_[key] = id;
        buf_ += " id=\"";
        Id('b', id);
        buf_ += '"';
    }
    Attr("width", image.width);
    Attr("height", image.height);
    if (place.mirrorX || place.mirrorY) {
        // Mirrored about the middle of the source rectangle.
        buf_ += " transform=\"matrix(";
        buf_ += place.mirrorX ? "-1 0 0 " : "1 0 0 ";
        buf_ += place.mirrorY ? "-1 " : "1 ";
        Num(place.mirrorX ? 2 * place.sx + place.sw : 0);
        buf_ += ' ';
        Num(place.mirrorY ? 2 * place.sy + place.sh : 0);
        buf_ += ")\"";
    }
    buf_ += " preserveAspectRatio=\"none\"";
    if (pixelated) buf_ += " style=\"image-rendering:optimizeSpeed;image-rendering:pixelated\"";
    buf_ += " xlink:href=\"";
    AppendImageData(image);
    buf_ += "\"/></svg>";
    if (turned) buf_ += "</g>";
    buf_ += '\n';
    Spill();
}

}  // namespace svg

std::unique_ptr<Painter> MakeSvgPainter(const PainterSetup& setup) { return std::make_unique<svg::SvgPainter>(setup); }

}  // namespace zrender
