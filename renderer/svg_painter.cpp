// svg_painter.cpp: the picture written as SVG directly.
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
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "face_metrics.h"
#include "painter.h"
#include "png_encode.h"
#include "svg_write.h"
#include "zorez_ora.h"

namespace zrender {
namespace {

constexpr size_t kChunk = 64 * 1024;
// Definitions remembered for reuse; past these the caches start over (the
// definitions already written stay valid; new ones are written again).
constexpr size_t kMaxCached = 4096;
constexpr size_t kMaxCachedClipBytes = size_t{8} << 20;
// AND-ed clip paths nest one group each; past this many the intersection
// becomes a mask, so that the nesting stays within what XML parsers accept.
constexpr size_t kMaxClipDepth = 16;
constexpr double kPi = 3.14159265358979323846;
// Path coordinates are canvas pixels: hundredths are finer than any viewer
// shows and keep the file short.
constexpr int kPathDecimals = 2;

uint32_t Rgb(uint32_t colorRef) { return (colorRef & 0xFF) << 16 | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF); }

class SvgPainter final : public Painter {
public:
    explicit SvgPainter(const PainterSetup& setup) : setup_(setup) { buf_.reserve(kChunk + 4096); }

    bool Begin(int width, int height, std::string* why) override;
    void Figure(const Path& path, bool fill, bool stroke, const Style& style) override;
    void Pixel(Pt at, double unit, uint32_t color) override;
    void FloodFill(Pt at, const Style& style) override;
    void Clip(uint32_t mode, const ClipPath& path) override;
    double Text(const TextRun& run) override;
    void Picture(const Image& image, const ImagePlace& place) override;
    bool Finish(std::string* why) override;
    bool WriteFailed() const override { return failed_; }
    Image Pixels() const override { return {}; }

private:
    using Group = std::pair<char, int>;  // 'c' a clip path's group, 'm' a mask's, and the id

    bool Drawing() const { return begun_ && !finished_; }
    void Note(const std::string& what) const {
        if (setup_.note) setup_.note(what);
    }
    void Spill() {
        if (buf_.size() >= kChunk) Flush();
    }
    void Flush();
    // Appends long text in pieces, handing the buffer on between them.
    void AppendLong(const std::string& text);
    void Num(double v, int decimals = 3) { AppendSvgNumber(&buf_, v, decimals); }
    void Attr(const char* name, double v, int decimals = 3) {
        buf_ += ' ';
        buf_ += name;
        buf_ += "=\"";
        Num(v, decimals);
        buf_ += '"';
    }
    void Id(char kind, int id) {
        buf_ += kind;
        buf_ += std::to_string(id);
    }
    void Ref(const char* attr, char kind, int id) {
        buf_ += ' ';
        buf_ += attr;
        buf_ += "=\"url(#";
        Id(kind, id);
        buf_ += ")\"";
    }
    void AppendPathData(std::string* out, const Path& path) const;
    void AppendImageData(const Image& image);

    // The groups of the current clip around what is drawn next.
    void EnsureClip();
    void CloseGroups(size_t keep);
    int ClipPathId(const ClipPath& path);
    // A mask of the current clip combined with `path` by `mode` (a null
    // path: the current clip alone), which then is the clip.
    void MakeMask(uint32_t mode, const ClipPath* path);

    // The fill of a figure as a paint ("#rrggbb" or "url(#id)"); false when
    // it has none.
    bool FillPaint(const Style& s, std::string* paint);
    int HatchId(const Style& s);
    int MonoId(const Style& s);
    int GradientId(const Style& s);
    int ImagePatternId(const Style& s);
    bool Cached(std::unordered_map<std::string, int>* cache, const std::string& key, int* id);
    // The part of a tile's key that says where it lies: its scale and the
    // brush origin; and the opening of its <pattern>, w x h from the origin.
    void AppendTileKey(const Style& s, double unit);
    void OpenTilePattern(int id, const Style& s, double w, double h);
    void StrokeAttrs(const Style& s, bool fill);

    PainterSetup setup_;
    std::string buf_;
    int width_ = 0, height_ = 0;
    bool begun_ = false, finished_ = false, failed_ = false, result_ = false;
    int nextId_ = 0;

    bool clipOn_ = false;
    std::vector<int> clipIds_;  // intersected clip paths
    int maskId_ = 0;            // and the mask, when there is one
    std::vector<Group> open_;   // the groups open in the picture, outermost first
    std::vector<Group> want_;

    std::unordered_map<std::string, int> clipCache_, paintCache_;
    size_t clipCacheBytes_ = 0;
    std::unordered_map<uint32_t, int> imageCache_;  // a pattern image's id: its <image>
    std::string d_, key_;
};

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

// ---- The clip --------------------------------------------------------------------

void SvgPainter::CloseGroups(size_t keep) {
    while (open_.size() > keep) {
        buf_ += "</g>";
        open_.pop_back();
    }
}

void SvgPainter::EnsureClip() {
    want_.clear();
    if (clipOn_) {
        for (int id : clipIds_) want_.push_back({'c', id});
        if (maskId_ != 0) want_.push_back({'m', maskId_});
    }
    // The groups shared with the open ones stay open: a page of drawings
    // under one clip has one group, and an intersection only opens one more.
    size_t same = 0;
    while (same < open_.size() && same < want_.size() && open_[same] == want_[same]) ++same;
    if (same == open_.size() && same == want_.size()) return;
    CloseGroups(same);
    for (size_t k = same; k < want_.size(); ++k) {
        buf_ += "<g";
        Ref(want_[k].first == 'c' ? "clip-path" : "mask", want_[k].first, want_[k].second);
        buf_ += '>';
        open_.push_back(want_[k]);
    }
    buf_ += '\n';
}

int SvgPainter::ClipPathId(const ClipPath& path) {
    key_.assign(1, path.evenOdd ? 'e' : 'n');
    AppendPathData(&key_, path.path);
    if (clipCacheBytes_ > kMaxCachedClipBytes || clipCache_.size() >= kMaxCached) {
        clipCache_.clear();
        clipCacheBytes_ = 0;
    }
    const auto [it, added] = clipCache_.try_emplace(key_, 0);
    if (!added) return it->second;
    it->second = ++nextId_;
    clipCacheBytes_ += key_.size();
    buf_ += "<defs><clipPath id=\"";
    Id('c', it->second);
    buf_ += "\"><path d=\"";
    AppendLong(key_.substr(1));
    buf_ += path.evenOdd ? "\" clip-rule=\"evenodd\"/></clipPath></defs>\n" : "\" clip-rule=\"nonzero\"/></clipPath></defs>\n";
    Spill();
    return it->second;
}

void SvgPainter::MakeMask(uint32_t mode, const ClipPath* path) {
    const int id = ++nextId_;
    buf_ += "<defs><mask id=\"";
    Id('m', id);
    buf_ += "\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\"";
    Attr("width", width_);
    Attr("height", height_);
    buf_ += '>';
    // The current clip in white: the page inside its clip paths and mask.
    // No clip is the whole page, which difference and exclusive or cut
    // from; a union with it would be everything, so union starts from
    // nothing.
    if (clipOn_) {
        for (int c : clipIds_) {
            buf_ += "<g";
            Ref("clip-path", 'c', c);
            buf_ += '>';
        }
        if (maskId_ != 0) {
            buf_ += "<g";
            Ref("mask", 'm', maskId_);
            buf_ += '>';
        }
    }
    if (clipOn_ || mode != ZORA_CLIP_OR) {
        buf_ += "<rect";
        Attr("width", width_);
        Attr("height", height_);
        buf_ += " fill=\"#fff\"/>";
    }
    if (clipOn_) {
        for (size_t k = 0; k < clipIds_.size() + (maskId_ != 0 ? 1 : 0); ++k) buf_ += "</g>";
    }
    if (path != nullptr) {
        d_.clear();
        AppendPathData(&d_, path->path);
        buf_ += "<path d=\"";
        AppendLong(d_);
        buf_ += path->evenOdd ? "\" fill-rule=\"evenodd\"" : "\" fill-rule=\"nonzero\"";
        // Inside a luminance mask the difference of white with white is
        // black and with nothing white: exclusive or.
        buf_ += mode == ZORA_CLIP_DIFF  ? " fill=\"#000\"/>"
                : mode == ZORA_CLIP_XOR ? " fill=\"#fff\" style=\"mix-blend-mode:difference\"/>"
                                        : " fill=\"#fff\"/>";
    }
    buf_ += "</mask></defs>\n";
    Spill();
    clipOn_ = true;
    clipIds_.clear();
    maskId_ = id;
}

void SvgPainter::Clip(uint32_t mode, const ClipPath& path) {
    if (!Drawing()) return;
    switch (mode) {
        case ZORA_CLIP_OFF:
            clipOn_ = false;
            clipIds_.clear();
            maskId_ = 0;
            return;
        case ZORA_CLIP_PATH:
            clipOn_ = true;
            clipIds_.assign(1, ClipPathId(path));
            maskId_ = 0;
            return;
        case ZORA_CLIP_AND: {
            if (!clipOn_) return Clip(ZORA_CLIP_PATH, path);
            const int id = ClipPathId(path);
            if (std::find(clipIds_.begin(), clipIds_.end(), id) != clipIds_.end()) return;  // already inside it
            if (clipIds_.size() >= kMaxClipDepth) MakeMask(ZORA_CLIP_AND, nullptr);
            clipIds_.push_back(id);
            return;
        }
        case ZORA_CLIP_OR:
        case ZORA_CLIP_XOR:
        case ZORA_CLIP_DIFF: MakeMask(mode, &path); return;
        default: Note("clip mode " + std::to_string(mode) + " ignored");
    }
}

// ---- Fills -----------------------------------------------------------------------

bool SvgPainter::Cached(std::unordered_map<std::string, int>* cache, const std::string& key, int* id) {
    if (cache->size() >= kMaxCached) cache->clear();
    const auto [it, added] = cache->try_emplace(key, 0);
    if (added) it->second = ++nextId_;
    *id = it->second;
    return !added;
}

void SvgPainter::AppendTileKey(const Style& s, double unit) {
    AppendSvgNumber(&key_, unit);
    key_ += '/';
    AppendSvgNumber(&key_, s.brushOrigin.x);
    key_ += '/';
    AppendSvgNumber(&key_, s.brushOrigin.y);
}

void SvgPainter::OpenTilePattern(int id, const Style& s, double w, double h) {
    buf_ += "<defs><pattern id=\"";
    Id('p', id);
    buf_ += "\" patternUnits=\"userSpaceOnUse\"";
    Attr("x", s.brushOrigin.x);
    Attr("y", s.brushOrigin.y);
    Attr("width", w);
    Attr("height", h);
}

int SvgPainter::HatchId(const Style& s) {
    const double unit = std::max(1.0, s.unit);
    const int n = std::max(8, static_cast<int>(std::lround(std::min(8 * unit, 1e6))));
    key_ = "h" + std::to_string(s.brush.extra) + '/' + std::to_string(s.brush.color) + '/';
    AppendTileKey(s, unit);
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    // The lines of the device's 8 x 8 hatches, one device pixel wide, the
    // centre lines on the middle pixel; the diagonals run corner to corner
    // and on through the neighbouring tiles so that they join up.
    const double m = n / 2.0 + 0.5 * (static_cast<int>(unit) % 2);
    const uint32_t h = s.brush.extra;
    std::string d;
    auto line = [&d](double x0, double y0, double x1, double y1) {
        d += 'M';
        AppendSvgNumber(&d, x0);
        d += ' ';
        AppendSvgNumber(&d, y0);
        d += 'L';
        AppendSvgNumber(&d, x1);
        d += ' ';
        AppendSvgNumber(&d, y1);
    };
    if (h == 0 || h == 4) line(0, m, n, m);
    if (h == 1 || h == 4) line(m, 0, m, n);
    for (int k = -1; k <= 1; ++k) {
        if (h == 2 || h == 5) line(k * n, 0, k * n + n, n);
        if (h == 3 || h == 5) line(k * n, n, k * n + n, 0);
    }
    OpenTilePattern(id, s, n, n);
    buf_ += "><path d=\"" + d + "\" fill=\"none\" stroke=\"";
    AppendSvgColorRef(&buf_, s.brush.color);
    buf_ += '"';
    Attr("stroke-width", unit);
    buf_ += " shape-rendering=\"crispEdges\"/></pattern></defs>\n";
    return id;
}

int SvgPainter::MonoId(const Style& s) {
    const MonoTile& t = *s.mono;
    const int w = std::clamp(t.width, 1, 16), h = std::clamp(t.height, 1, 8);
    const double unit = std::max(1.0, s.unit);
    key_ = "m" + std::to_string(w) + 'x' + std::to_string(h);
    for (int y = 0; y < h; ++y) key_ += '/' + std::to_string(t.rows[y]);
    key_ += '/' + std::to_string(s.brush.color) + '/' + std::to_string(s.bkColor) + '/';
    AppendTileKey(s, unit);
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    OpenTilePattern(id, s, w * unit, h * unit);
    buf_ += "><g shape-rendering=\"crispEdges\"><rect";
    Attr("width", w * unit);
    Attr("height", h * unit);
    buf_ += " fill=\"";
    AppendSvgColorRef(&buf_, s.brush.color);
    buf_ += "\"/>";
    // Set bits take the background colour, one rectangle for each run of
    // them in a row.
    auto bit = [&t](int x, int y) {
        const int byte = x / 8, shift = 7 - x % 8;  // the first byte in the low half, its top bit leftmost
        return ((t.rows[y] >> (8 * byte)) >> shift) & 1;
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            if (!bit(x, y)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < w && bit(end, y)) ++end;
            buf_ += "<rect";
            Attr("x", x * unit);
            Attr("y", y * unit);
            Attr("width", (end - x) * unit);
            Attr("height", unit);
            buf_ += " fill=\"";
            AppendSvgColorRef(&buf_, s.bkColor);
            buf_ += "\"/>";
            x = end;
        }
    }
    buf_ += "</g></pattern></defs>\n";
    return id;
}

int SvgPainter::GradientId(const Style& s) {
    const Gradient& g = *s.gradient;
    key_ = "g";
    for (const Pt p : {s.gradientFrom, s.gradientTo}) {
        AppendSvgNumber(&key_, p.x);
        key_ += ' ';
        AppendSvgNumber(&key_, p.y);
        key_ += ' ';
    }
    for (const auto& [pos, c] : g.stops) key_ += std::to_string(pos) + ':' + std::to_string(c) + ' ';
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    buf_ += "<defs><linearGradient id=\"";
    Id('p', id);
    buf_ += "\" gradientUnits=\"userSpaceOnUse\"";
    Attr("x1", s.gradientFrom.x);
    Attr("y1", s.gradientFrom.y);
    Attr("x2", s.gradientTo.x);
    Attr("y2", s.gradientTo.y);
    buf_ += '>';
    for (const auto& [pos, c] : g.stops) {
        buf_ += "<stop";
        Attr("offset", std::min(pos, 100u) / 100.0);
        buf_ += " stop-color=\"";
        AppendSvgColorRef(&buf_, c);
        buf_ += "\"/>";
    }
    buf_ += "</linearGradient></defs>\n";
    return id;
}

int SvgPainter::ImagePatternId(const Style& s) {
    const Image& img = *s.image;
    const double unit = std::max(1.0, s.unit);
    // The image once, as an <image> the patterns of every origin and scale
    // use; an image without an id is written for each pattern.
    int imageId = 0;
    if (s.imageId != 0) {
        if (imageCache_.size() >= kMaxCached) imageCache_.clear();
        const auto it = imageCache_.find(s.imageId);
        if (it != imageCache_.end()) imageId = it->second;
    }
    if (imageId == 0) {
        imageId = ++nextId_;
        if (s.imageId != 0) imageCache_[s.imageId] = imageId;
        buf_ += "<defs><image id=\"";
        Id('i', imageId);
        buf_ += '"';
        Attr("width", img.width);
        Attr("height", img.height);
        buf_ += " preserveAspectRatio=\"none\" style=\"image-rendering:optimizeSpeed;image-rendering:pixelated\" "
                "xlink:href=\"";
        AppendImageData(img);
        buf_ += "\"/></defs>\n";
    }
    key_ = "i" + std::to_string(imageId) + '/';
    AppendTileKey(s, unit);
    int id = 0;
    if (Cached(&paintCache_, key_, &id)) return id;
    OpenTilePattern(id, s, img.width * unit, img.height * unit);
    buf_ += "><use xlink:href=\"#";
    Id('i', imageId);
    buf_ += '"';
    if (unit != 1) {
        buf_ += " transform=\"scale(";
        Num(unit);
        buf_ += ")\"";
    }
    buf_ += "/></pattern></defs>\n";
    return id;
}

bool SvgPainter::FillPaint(const Style& s, std::string* paint) {
    const Brush& b = s.brush;
    paint->clear();
    auto solid = [&](uint32_t colorRef) {
        AppendSvgRgb(paint, VectorRopColor(s.rop2, Rgb(colorRef), setup_.background, setup_.note));
        return true;
    };
    // What a pattern would be under the raster operation: the operations
    // that ignore the pen give their colour; the others have nothing to
    // combine a pattern with in a vector picture, and draw it as it is.
    const bool patterned = b.style == 2 || (b.style == 3 && s.mono != nullptr) ||
                           (b.style == 6 && s.gradient != nullptr && !s.gradient->stops.empty()) ||
                           (b.style == 8 && s.image != nullptr && !s.image->Empty());
    if (patterned && s.rop2 != 13) {
        const uint32_t c = VectorRopColor(s.rop2, 0, setup_.background & 0xFFFFFF, setup_.note);
        if (s.rop2 == 1 || s.rop2 == 6 || s.rop2 == 16) {
            AppendSvgRgb(paint, c);
            return true;
        }
    }
    int id = 0;
    switch (b.style) {
        case 0: return solid(b.color);
        case 1: return false;
        case 2:
            if (b.extra > 5) return false;  // no such hatch: nothing between the lines, and no lines
            id = HatchId(s);
            break;
        case 3:
            if (s.mono == nullptr) return solid(b.color);
            id = MonoId(s);
            break;
        case 6:
            if (!patterned) return b.extra != 0xFFFFFFFF && solid(b.color);
            id = GradientId(s);
            break;
        case 8:
            if (!patterned) return solid(b.color);
            id = ImagePatternId(s);
            break;
        default: Note("brush style " + std::to_string(b.style) + " drawn solid"); return solid(b.color);
    }
    *paint = "url(#p" + std::to_string(id) + ")";
    return true;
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

double SvgPainter::Text(const TextRun& run) {
    if (run.glyphs.empty()) return 0;
    const bool advances = run.Advances();
    SvgTextRun t;
    double total = 0;
    std::vector<double> starts;  // with a spacing array: each character's start from the run's
    for (const Glyph& g : run.glyphs) {
        t.utf8 += g.utf8;
        if (!advances) continue;
        for (const char c : g.utf8)  // one position per character, not per byte
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) starts.push_back(total);
        total += *g.advance;
    }
    // Without a spacing array only the viewer knows the run's width; it is
    // estimated from the face's advances (face_metrics.h) for what needs a
    // width here: the pen's advance, the opaque background and the start of
    // right and centred runs' background.
    // For the metric-compatible faces the face's own advances are known and
    // place each character, as the device placed them and the cairo
    // painter draws them, whatever rounding the viewer's layout would do.
    const FaceClass face = ClassOf(run.family);
    std::vector<double> known;
    const bool placed = !advances && KnownAdvances(run.family, run.bold, run.italic, t.utf8, &known);
    if (placed) {
        for (const double ems : known) {
            starts.push_back(total);
            // Whole pixels, as the device's advances are and as the cairo
            // painter's layout rounds them.
            total += std::round(ems * run.px);
        }
    } else if (!advances) {
        total = AdvanceEms(face, run.bold, t.utf8) * run.px;
    }
    if (!Drawing()) return total;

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
    if (advances || placed) {
        t.xs.reserve(starts.size());
        for (double x : starts) t.xs.push_back(x0 + x);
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
    return total;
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

}  // namespace

std::unique_ptr<Painter> MakeSvgPainter(const PainterSetup& setup) { return std::make_unique<SvgPainter>(setup); }

}  // namespace zrender
