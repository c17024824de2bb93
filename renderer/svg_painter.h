/* SPDX-License-Identifier: MIT */
// svg_painter.h: the SVG painter's parts (svg_painter.cpp: the document,
// figures, text and images; svg_fills.cpp: brushes' patterns and gradients;
// svg_clip.cpp: clipping). Only MakeSvgPainter (painter.h) is used outside.
#ifndef ZORA_RENDERER_SVG_PAINTER_H
#define ZORA_RENDERER_SVG_PAINTER_H

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "painter.h"
#include "svg_write.h"
#include "zorez_ora.h"

namespace zrender {
namespace svg {


inline constexpr size_t kChunk = 64 * 1024;
// Definitions remembered for reuse; past these the caches start over (the
// definitions already written stay valid; new ones are written again).
inline constexpr size_t kMaxCached = 4096;
inline constexpr size_t kMaxCachedClipBytes = size_t{8} << 20;
// AND-ed clip paths nest one group each; past this many the intersection
// becomes a mask, so that the nesting stays within what XML parsers accept.
inline constexpr size_t kMaxClipDepth = 16;
inline constexpr double kPi = 3.14159265358979323846;
// Path coordinates are canvas pixels: hundredths are finer than any viewer
// shows and keep the file short.
inline constexpr int kPathDecimals = 2;

class SvgPainter final : public Painter {
public:
    explicit SvgPainter(const PainterSetup& setup) : setup_(setup) { buf_.reserve(kChunk + 4096); }

    // The document (svg_painter.cpp): a vector picture, no pixels.
    bool Begin(int width, int height, std::string* why) override;
    bool Finish(std::string* why) override;
    bool WriteFailed() const override { return failed_; }
    PaintTarget Target() const override { return {false, setup_.background}; }
    Image Pixels() const override { return {}; }
    // What is drawn (svg_painter.cpp; clips: svg_clip.cpp).
    void Figure(const Path& path, const Style& style) override;
    void Pixel(Pt at, double unit, uint32_t color) override;
    void FloodFill(Pt at, const FillSettings& fill) override;
    void Text(const TextRun& run) override;
    void Picture(const Image& image, const ImagePlace& place) override;
    // Not for a vector picture: the canvas combines its images first.
    void RasterPicture(const Image& image, const ImagePlace& place, const RasterSettings&) override {
        Picture(image, place);
    }
    void Clip(uint32_t mode, const ClipPath& path) override;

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
    bool FillPaint(const FillSettings& f, std::string* paint);
    int HatchId(const FillSettings& f);
    int MonoId(const FillSettings& f);
    int GradientId(const FillSettings& f);
    int ImagePatternId(const FillSettings& f);
    bool Cached(std::unordered_map<std::string, int>* cache, const std::string& key, int* id);
    // The part of a tile's key that says where it lies: its scale and the
    // brush origin; and the opening of its <pattern>, w x h from the origin.
    void AppendTileKey(const FillSettings& f);
    void OpenTilePattern(int id, const FillSettings& f, double w, double h);
    // The stroke's attributes in `color`; for the background between its
    // dashes, without the dashes and the round caps.
    void StrokeAttrs(const StrokeSettings& k, uint32_t color, bool background);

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
    std::unordered_map<uint64_t, int> pictureCache_;  // a placed image's pixels: its <image>
    std::unordered_map<uint64_t, int> patternPixelsCache_;  // a pattern image's pixels: its <image>
    std::string d_, key_;
};

}  // namespace svg
}  // namespace zrender

#endif  // ZORA_RENDERER_SVG_PAINTER_H
