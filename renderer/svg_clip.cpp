// SPDX-License-Identifier: MIT
// svg_clip.cpp: clipping in the SVG painter. The clip is an intersection
// of <clipPath>s, each a group around what is drawn inside it, and once a
// mode other than intersection has been used, a <mask> that combines the
// clip before with the new path.
#include "svg_painter.h"

#include <algorithm>

#include "zorez_ora.h"

namespace zrender {
namespace svg {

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

}  // namespace svg
}  // namespace zrender
