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

void SvgPainter::StrokeAttrs(const Style& s, bool fill) {
    const Pen& pen = s.pen;
    const double unit = s.unit, device = std::max(1.0, unit);
    double width = std::min(std::max(1.0, std::fabs(double(pen.width)) * unit), 1.0e5);
    // A pen as thin as a device pixel draws the pixels from one end to the
    // other and no further, as the device's cosmetic lines do: round caps
    // would close the gaps of lines drawn as rows of short dashes.
    bool roundCaps = width > device * 1.5;
    // Cosmetic pens dash in device pixels; wide pens scale the dashes with
    // their width.
    static const std::vector<double> kCosmetic[] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    static const std::vector<double> kWide[] = {{}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    const bool dashed = pen.style >= 1 && pen.style <= 4;
    const double dashScale = width > 1.5 * device ? width : device;
    if (dashed) roundCaps = false;
    // A filled shape outlined in its own solid colour (the way regions and
    // pattern blits come, so that the outline does not show) keeps the
    // pen's true width: widened to the one pixel a visible hairline needs,
    // it would thicken every thin filled bar, such as the cell borders of
    // tables.
    if (fill && s.brush.style == 0 && pen.style == 0 && pen.color == s.brush.color)
        width = std::min(std::fabs(double(pen.width)) * unit, 1.0e5);
    buf_ += " stroke=\"";
    AppendSvgRgb(&buf_, VectorRopColor(s.rop2, Rgb(pen.color), setup_.background, setup_.note));
    buf_ += '"';
    Attr("stroke-width", width);
    if (roundCaps) buf_ += " stroke-linecap=\"round\"";
    buf_ += " stroke-linejoin=\"round\"";
    if (dashed) {
        const std::vector<double>& dashes = width > 1.5 * device ? kWide[pen.style] : kCosmetic[pen.style];
        buf_ += " stroke-dasharray=\"";
        for (size_t k = 0; k < dashes.size(); ++k) {
            if (k != 0) buf_ += ' ';
            Num(dashes[k] * dashScale);
        }
        buf_ += '"';
    }
}

void SvgPainter::Figure(const Path& path, bool fill, bool stroke, const Style& style) {
    if (!Drawing() || path.ops.empty() || style.rop2 == 11) return;  // R2_NOP leaves the canvas as it is
    d_.clear();
    AppendPathData(&d_, path);
    if (d_.empty()) return;
    EnsureClip();
    const char* rule = style.fillMode == 2 ? " fill-rule=\"nonzero\"" : " fill-rule=\"evenodd\"";
    auto open = [this] {
        buf_ += "<path d=\"";
        AppendLong(d_);
        buf_ += '"';
    };
    const bool strokes = stroke && style.pen.style != 5;
    // An opaque background shows between the dashes of a pen, drawn first.
    const bool bkStroke = strokes && style.pen.style >= 1 && style.pen.style <= 4 && style.bkMode == 2;
    if (fill) {
        // ... and between the lines of a hatch.
        if (style.brush.style == 2 && style.bkMode == 2) {
            open();
            buf_ += rule;
            buf_ += " fill=\"";
            AppendSvgColorRef(&buf_, style.bkColor);
            buf_ += "\"/>\n";
            Spill();
        }
        std::string paint;
        if (FillPaint(style, &paint)) {
            open();
            buf_ += rule;
            buf_ += " fill=\"" + paint + '"';
            if (strokes && !bkStroke) {
                StrokeAttrs(style, true);
                buf_ += "/>\n";
                Spill();
                return;
            }
            buf_ += "/>\n";
            Spill();
        }
    }
    if (!strokes) return;
    if (bkStroke) {
        open();
        buf_ += " fill=\"none\" stroke=\"";
        AppendSvgColorRef(&buf_, style.bkColor);
        buf_ += '"';
        Attr("stroke-width", std::min(std::max(1.0, std::fabs(double(style.pen.width)) * style.unit), 1.0e5));
        buf_ += " stroke-linejoin=\"round\"/>\n";
        Spill();
    }
    open();
    buf_ += " fill=\"none\"";
    StrokeAttrs(style, fill);
    buf_ += "/>\n";
    Spill();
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

void SvgPainter::FloodFill(Pt at, const Style& style) {
    (void)at, (void)style;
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
    const uint32_t h = run.align & 6, v = run.align & 24;
    const double x0 = h == 6 ? -total / 2 : h == 2 ? -total : 0;
    const FaceMetrics m = MetricsOf(face);
    // The line is a whole number of pixels high, its baseline the ascent
    // down from its top, as the cairo painter's layout has it.
    const double ascent = m.ascent * run.px;
    const double lineHeight = std::max(1.0, std::round((m.ascent + m.descent) * run.px));
    const double descent = lineHeight - ascent;
    const double baseline = v == 24 ? 0 : v == 8 ? -descent : ascent;

    t.atX = run.at.x, t.atY = run.at.y;
    t.degrees = run.angle * 180 / kPi;
    if (!run.starts.empty()) {
        t.xs.reserve(run.starts.size());
        for (double x : run.starts) t.xs.push_back(x0 + x);
    } else {
        t.xs.assign(1, 0);
        t.anchor = h == 6 ? "middle" : h == 2 ? "end" : nullptr;
    }
    t.y = baseline;
    t.family = run.family;
    t.size = run.px;
    t.bold = run.bold, t.italic = run.italic, t.underline = run.underline, t.strike = run.strike;
    t.color = run.color;

    EnsureClip();
    if (run.bkMode == 2 && total != 0) {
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
    buf_ += "\" preserveAspectRatio=\"none\"><image";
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
    // Enlarged bitmaps keep their pixels square, as the device stretches
    // them; smaller ones are smoothed.
    if (place.width / place.sw > 2 || place.height / place.sh > 2)
        buf_ += " style=\"image-rendering:optimizeSpeed;image-rendering:pixelated\"";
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
