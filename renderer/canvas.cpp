// SPDX-License-Identifier: MIT
// canvas.cpp: the renderer's device of the interpreter: the picture and its
// painter, the figures, clips and pixels handed on with the painter's
// style, text runs, and images read and decoded when they are placed.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas_fit.h"
#include "confine.h"
#include "dib_rows.h"
#include "payload.h"

namespace zrender {
namespace {

zinterp::PageSetup PageSetupOf(const CanvasSetup& s) {
    zinterp::PageSetup p;
    p.dpi = s.dpi, p.scale = s.scale, p.width = s.width, p.height = s.height;
    p.maxSide = s.maxSide, p.maxPixels = s.maxPixels;
    p.area = s.area, p.file = s.file;
    return p;
}

// The bits of a packed bitmap stored in one piece: uncompressed bits fill
// the end of it, anything else follows the header and colour table.
size_t BitsOffsetOfContiguous(const uint8_t* d, size_t size) {
    using zcommon::I32;
    using zcommon::U32;
    if (size < 40) return size;
    const auto n = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    const uint32_t headerSize = U32(d, n, 0);
    const int64_t w = I32(d, n, 4), h = std::llabs(I32(d, n, 8));
    const uint32_t bits = U32(d, n, 12) >> 16;
    const uint32_t compression = U32(d, n, 16);
    const size_t info = ImpliedInfoLength(d, size, size);
    if ((compression == 0 || compression == 3) && w > 0 && w < (1 << 20) && h < (1 << 20)) {
        const uint64_t need = static_cast<uint64_t>((w * bits + 31) / 32 * 4) * static_cast<uint64_t>(h);
        if (need <= size && size - need >= headerSize) return size - static_cast<size_t>(need);
    }
    return info;
}

// Keeps the page the interpreter sizes, and makes no picture of it.
struct SizeProbe : zinterp::Device {
    int width = 0, height = 0;
    bool Draws() const override { return false; }
    bool Begin(const zinterp::Page& page, std::string* why) override {
        width = page.width, height = page.height;
        *why = "sized only";
        return false;
    }
};

}  // namespace

void PictureSize(const CanvasSetup& setup, const uint8_t* header48, int* width, int* height) {
    SizeProbe probe;
    zinterp::Interpreter interp(PageSetupOf(setup), probe);
    interp.GraphicsHeader(header48);
    *width = probe.width;
    *height = probe.height;
}

Canvas::Canvas(CanvasSetup setup, BitmapSource bitmaps, FileReader file)
    : setup_(std::move(setup)),
      bitmaps_(std::move(bitmaps)),
      file_(std::move(file)),
      interp_(PageSetupOf(setup_), *this) {}

Canvas::~Canvas() = default;

void Canvas::DrawEmfPlus(zemfplus::ReadAt read, zemfplus::ResumeAt resume) {
    zinterp::Device& self = *this;
    plus_ = std::make_unique<zemfplus::Mux>(PageSetupOf(setup_), self, std::move(read), std::move(resume));
}

// ---- The picture ---------------------------------------------------------

bool Canvas::Begin(const zinterp::Page& page, std::string* why) {
    width_ = page.width;
    height_ = page.height;
    // SVG is written by its own painter unless glyph outlines are asked
    // for; everything else by the painters the caller supplies.
    PainterSetup ps{setup_.format, setup_.write, setup_.name, setup_.background,
                    [this](const std::string& what) { Note(what); }, page.widthPt, page.heightPt, page.dpi};
    std::unique_ptr<Painter> painter;
    if (setup_.format == Format::Svg && !setup_.svgOutlines) painter = MakeSvgPainter(ps);
    else if (setup_.painters != nullptr) painter = setup_.painters(ps, why);
    else *why = "this renderer has no painter for pictures other than SVG";
    noPainter_ = painter == nullptr;
    if (painter != nullptr && !painter->Begin(width_, height_, why)) painter.reset();
    if (painter == nullptr) {
        surfaceError_ = why->empty() ? std::string("cannot make the picture") : *why;
        return false;
    }
    painter_ = std::move(painter);
    return true;
}

bool Canvas::Finish(std::string* why) {
    if (painter_ == nullptr) {
        *why = surfaceError_.empty() ? "the module sent no graphics header" : surfaceError_;
        return false;
    }
    DrawHeldImages();
    return painter_->Finish(why);
}

Image Canvas::Pixels() const { return painter_ != nullptr ? painter_->Pixels() : Image{}; }

// ---- Figures, clips and pixels ---------------------------------------------

GdiStyle Canvas::GdiOf(const zinterp::DrawState& d) {
    GdiStyle s;
    s.pen = d.pen;
    s.brush = d.brush;
    s.bkColor = d.bkColor, s.bkMode = d.bkMode, s.fillMode = d.fillMode, s.rop2 = d.rop2;
    s.unit = d.unit;
    s.brushOrigin = d.brushOrigin;
    s.mono = d.mono;
    s.gradient = d.gradient;
    s.gradientFrom = d.gradientFrom, s.gradientTo = d.gradientTo;
    s.plus = d.plus;
    if (d.plus.texture != nullptr) s.image = PlusTexture(*d.plus.texture, &s.imageId);
    if (d.imagePattern) {
        if (const CachedPattern* c = PatternImage(d)) {
            s.image = &c->image;
            s.imageId = c->id;
            // A cut tile starts where the part the page shows starts.
            s.brushOrigin = {d.brushOrigin.x + c->startX * d.unit, d.brushOrigin.y + c->startY * d.unit};
        }
    }
    return s;
}

namespace {

// The part of a tile a page of `page` pixels shows from a pattern laid at
// `origin` with `unit` pixels a tile pixel: `count` tile pixels from
// `first`, wrapping round the tile, which the page's first pixels show from
// `start` tile pixels past the origin (the cut tile is laid from there); the
// whole tile when the page shows it all (count 0).
void VisibleSpan(double origin, double unit, int page, int tile, int32_t* first, int* count, double* start) {
    *first = 0, *count = 0, *start = 0;
    if (!(unit > 0) || tile <= 0) return;
    const double span = std::ceil(page / unit) + 2;  // a pixel more on each side
    if (span >= tile) return;
    *start = std::floor(-origin / unit) - 1;
    *first = static_cast<int32_t>(std::fmod(std::fmod(*start, tile) + tile, tile));
    *count = static_cast<int>(span);
}

// A tile's columns [col, col + cols) and rows [row, row + rows).
struct Cut {
    int32_t col, row;
    int cols, rows, tileWidth, tileHeight;
};

// The spans [from, to) of a tile's `count` pixels from `first`, wrapping
// round its `size` (count 0: all of it).
std::vector<std::pair<int, int>> Spans(int first, int count, int size) {
    if (count == 0) return {{0, size}};
    if (first + count <= size) return {{first, first + count}};
    return {{first, size}, {0, first + count - size}};
}

// The tile's columns [col, col + cols) and rows [row, row + rows), each
// wrapping round the tile (cols or rows 0: all of them), decoded a row at a
// time: a source row goes to every cut row that shows it.
Image DecodeCut(const uint8_t* p, size_t len, size_t bitsOffset, const Cut& c, std::string* why) {
    Image out;
    out.width = c.cols > 0 ? c.cols : c.tileWidth;
    out.height = c.rows > 0 ? c.rows : c.tileHeight;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    int spanLeft = 0, spanRight = c.tileWidth;  // the tile columns the rows being decoded hold
    const RowSink sink = [&](int sy, int first, const uint32_t* row) {
        for (int y = c.rows > 0 ? ((sy - c.row) % c.tileHeight + c.tileHeight) % c.tileHeight : sy; y < out.height;
             y += c.tileHeight) {
            uint32_t* line = out.pixels.data() + static_cast<size_t>(y) * out.width;
            for (int x = 0; x < out.width; ++x) {
                const int sx = c.cols > 0 ? (c.col + x) % c.tileWidth : x;
                if (sx >= spanLeft && sx < spanRight) line[x] = row[sx - first];
            }
        }
    };
    // Uncompressed bits are decoded span by span, only the pixels kept;
    // the other encodings are read through once for all of them.
    const uint32_t compression = len >= 20 && zcommon::U32(p, 20, 0) >= 40 ? zcommon::U32(p, 20, 16) : 0;
    std::vector<std::pair<int, int>> rows = Spans(c.row, c.rows, c.tileHeight), cols = Spans(c.col, c.cols, c.tileWidth);
    if (compression != 0 && compression != 3) rows = {{0, c.tileHeight}}, cols = {{0, c.tileWidth}};
    std::string note;
    for (const auto& [top, bottom] : rows)
        for (const auto& [left, right] : cols) {
            spanLeft = left, spanRight = right;
            if (!DecodeDibRows(p, len, bitsOffset, top, bottom, left, right, sink, why, &note)) return {};
        }
    return out;
}

// The decoded patterns kept at once, in pixels (64 MB): past it the cache
// starts afresh (a pattern needed again is read and decoded again).
constexpr size_t kPatternBudget = size_t{16} << 20;

}  // namespace

const Canvas::CachedPattern* Canvas::PatternImage(const zinterp::DrawState& d) {
    auto cached = patternCache_.find(d.patternImage);
    if (cached != patternCache_.end() && (cached->second.cols > 0 || cached->second.rows > 0)) {
        // Cut for where the pattern lay then: still right if it lies so now.
        const CachedPattern& c = cached->second;
        int32_t col = 0, row = 0;
        int cols = 0, rows = 0;
        double startX = 0, startY = 0;
        VisibleSpan(d.brushOrigin.x, d.unit, width_, c.tileWidth, &col, &cols, &startX);
        VisibleSpan(d.brushOrigin.y, d.unit, height_, c.tileHeight, &row, &rows, &startY);
        if (col != c.col || cols != c.cols || row != c.row || rows != c.rows || startX != c.startX ||
            startY != c.startY) {
            patternPixels_ -= c.image.pixels.size();
            patternCache_.erase(cached);
            cached = patternCache_.end();
        }
    }
    if (cached == patternCache_.end()) {
        CachedPattern entry;
        Image img;
        // The packed bitmap is read from the file when a fill first needs it.
        const std::vector<uint8_t> bytes =
            d.patternFound && file_ ? file_(d.patternOffset, d.patternLength) : std::vector<uint8_t>{};
        int tileWidth = 0, tileHeight = 0;
        if (bytes.empty()) {
            Note("image pattern data not found");
        } else if (DibSize(bytes.data(), bytes.size(), BitsOffsetOfContiguous(bytes.data(), bytes.size()),
                           &tileWidth, &tileHeight)) {
            entry.tileWidth = tileWidth, entry.tileHeight = tileHeight;
            VisibleSpan(d.brushOrigin.x, d.unit, width_, tileWidth, &entry.col, &entry.cols, &entry.startX);
            VisibleSpan(d.brushOrigin.y, d.unit, height_, tileHeight, &entry.row, &entry.rows, &entry.startY);
        }
        if (!bytes.empty()) {
            const size_t len = bytes.size();
            const uint8_t* p = bytes.data();
            std::string why, note;
            if (entry.cols > 0 || entry.rows > 0) {
                // A tile larger than the page: only the rows it shows are
                // decoded, and cut as they come.
                const Cut cut{entry.col, entry.row, entry.cols, entry.rows, entry.tileWidth, entry.tileHeight};
                entry.image = DecodeCut(p, len, BitsOffsetOfContiguous(p, len), cut, &why);
            } else {
                img = DecodeDib(p, len, BitsOffsetOfContiguous(p, len), &why, &note);
                if (!img.Empty()) {
                    entry.tileWidth = img.width, entry.tileHeight = img.height;
                    entry.image = std::move(img);
                }
            }
            if (entry.image.Empty()) Note("image pattern not drawn: " + why);
        }
        const size_t pixels = entry.image.pixels.size();
        if (patternPixels_ + pixels > kPatternBudget) {
            patternCache_.clear();
            patternPixels_ = 0;
        }
        patternPixels_ += pixels;
        entry.id = nextPatternId_++;
        cached = patternCache_.insert_or_assign(d.patternImage, std::move(entry)).first;
    }
    return cached->second.image.Empty() ? nullptr : &cached->second;
}

namespace {

// Pixels round the page within which figures keep their points: past an
// outline's joins (miters reach five widths at cairo's limit) and the
// pixels filters reach into.
double FigureMargin(const Style& style) {
    return 16 + (style.stroke.on || style.background.underStroke ? 6 * style.stroke.width : 0);
}

}  // namespace

// The paint rules resolve the device context for the painter's target,
// here, in one place (the interpreter leaves R2_NOP figures out).
void Canvas::Figure(const Path& path, bool fill, bool stroke, const zinterp::DrawState& state) {
    DrawHeldImages();
    const NoteFn note = [this](const std::string& what) { Note(what); };
    const Style style = ResolveStyle(GdiOf(state), fill, stroke, painter_->Target(), note);
    // Geometry far off the page is brought to its margin (confine.h); not
    // a dashed outline's, whose dashes count from its start, which that
    // would move: the painter cuts it where its dashes stay in place.
    Path confined;
    const bool dashed = style.stroke.on && !style.stroke.dashes.empty();
    if (!dashed && Confine(path, PageBox(width_, height_, FigureMargin(style)), &confined)) {
        ++confinedFigures_;
        painter_->Figure(confined, style);
        return;
    }
    painter_->Figure(path, style);
}

void Canvas::Pixel(Pt at, double unit, uint32_t color) {
    DrawHeldImages();
    painter_->Pixel(at, unit, color);
}

void Canvas::FloodFill(Pt at, const zinterp::DrawState& state) {
    DrawHeldImages();
    painter_->FloodFill(at, ResolveFloodFill(GdiOf(state)));
}

void Canvas::Clip(uint32_t mode, const ClipPath& path) {
    DrawHeldImages();
    ClipPath confined;
    confined.evenOdd = path.evenOdd;
    if (Confine(path.path, PageBox(width_, height_, 16), &confined.path)) {
        ++confinedFigures_;
        painter_->Clip(mode, confined);
        return;
    }
    painter_->Clip(mode, path);
}

// ---- Text -----------------------------------------------------------------------

void Canvas::Text(const zinterp::PlacedRun& run) {
    if (!(run.px >= 0.3)) return;  // too small to see
    if (run.px > 20000) {
        Note("text larger than 20000 pixels not drawn");
        return;
    }
    DrawHeldImages();
    painter_->Text(run);
}

// ---- Images ------------------------------------------------------------------------

Image Canvas::LoadImage(const zinterp::PictureRef& ref) {
    const std::optional<PackedBitmap> packed = bitmaps_ ? bitmaps_(ref.base, ref.locator) : std::nullopt;
    if (!packed) {
        Note("image data could not be had");
        return {};
    }
    std::string why, note;
    Image img = DecodeDib(packed->bytes.data(), packed->bytes.size(), packed->bitsOffset, &why, &note);
    if (!note.empty()) Note(note);
    if (img.Empty()) Note("image not drawn: " + (why.empty() ? std::string("empty bitmap") : why));
    return img;
}

void Canvas::Picture(const zinterp::PictureRef& ref) {
    Image mask;
    const zinterp::BlitRecord blit = BlitOf(ref, &mask);
    // A bitmap larger than the page shows it (canvas_fit.cpp); a masked
    // blit keeps its whole bitmap, which its mask's pixels pair with.
    Image fitted;
    ImagePlace at;
    if (mask.Empty() && FitPicture(ref, &fitted, &at)) {
        if (!fitted.Empty()) DrawBlit(std::move(fitted), at, blit, mask, ref.state);
        return;
    }
    Image img = LoadImage(ref);
    if (img.Empty()) return;
    // The source rectangle: left and top offsets, and what is cut from the
    // right and bottom; all zero means the whole bitmap.
    double sx = 0, sy = 0, sw = img.width, sh = img.height;
    if (ref.ySrc != 0 || ref.xSrc != 0 || ref.bottomCut != 0 || ref.rightCut != 0) {
        const double w = double(img.width) - ref.xSrc - ref.rightCut;
        const double hh = double(img.height) + ref.ySrc - ref.bottomCut;
        sx = std::clamp<double>(ref.xSrc, 0, img.width - 1);
        sy = std::clamp<double>(ref.ySrc, 0, img.height - 1);
        sw = std::clamp<double>(w, 1, img.width - sx);
        sh = std::clamp<double>(hh, 1, img.height - sy);
    }
    ImagePlace place;
    place.turn = ref.turn;
    place.left = ref.left, place.top = ref.top, place.width = ref.width, place.height = ref.height;
    place.sx = sx, place.sy = sy, place.sw = sw, place.sh = sh;
    place.mirrorX = ref.mirrorX, place.mirrorY = ref.mirrorY;
    DrawBlit(std::move(img), place, blit, mask, ref.state);
}

}  // namespace zrender
