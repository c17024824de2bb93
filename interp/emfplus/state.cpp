// SPDX-License-Identifier: MIT
// state.cpp: the EMF+ graphics state: world and page transforms, saved
// states and containers, the clip.
#include <cmath>

#include "player.h"

namespace zemfplus {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCoordLimit = 4.0e6;

double Clamp(double v) { return std::isfinite(v) ? std::fmax(-kCoordLimit, std::fmin(kCoordLimit, v)) : 0; }

Affine ReadMatrix(Cursor& c) {
    Affine m;
    m.xx = c.F32(), m.yx = c.F32(), m.xy = c.F32(), m.yy = c.F32(), m.x0 = c.F32(), m.y0 = c.F32();
    return m;
}

// EMF+ multiplies a matrix in before the world transform (its points go
// through it first) unless the record's A flag (0x2000) appends it.
Affine Combine(const Affine& world, const Affine& m, uint16_t flags) {
    return (flags & 0x2000) != 0 ? zcommon::Then(world, m) : zcommon::Then(m, world);
}

// The EMF+ CombineMode in bits 8 to 11 as the device's clip operation.
uint32_t ClipModeOf(uint32_t combine) {
    switch (combine) {
        case 1: return ZORA_CLIP_AND;
        case 2: return ZORA_CLIP_OR;
        case 3: return ZORA_CLIP_XOR;
        case 4: return ZORA_CLIP_DIFF;
        default: return ZORA_CLIP_PATH;  // replace; complement approximated by the region itself
    }
}

}  // namespace

double Player::UnitPixels(uint32_t unit) const {
    switch (unit) {
        case 1: return video_ ? 1 : dpiX_ / 100;  // display
        case 3: return dpiX_ / 72;               // point
        case 4: return dpiX_;                    // inch
        case 5: return dpiX_ / 300;              // document
        case 6: return dpiX_ / 25.4;             // millimetre
        default: return 1;                       // world, pixel
    }
}

Affine Player::ToPicture() const {
    const double s = UnitPixels(pageUnit_) * pageScale_;
    const Affine page{s, 0, 0, s * (dpiY_ / dpiX_ > 0 && pageUnit_ > 2 ? dpiY_ / dpiX_ : 1), 0, 0};
    return zcommon::Then(zcommon::Then(zcommon::Then(world_, container_), page), page_.device);
}

Path Player::MapPath(const Path& world) const {
    const Affine m = ToPicture();
    Path out;
    out.ops.reserve(world.ops.size());
    for (PathOp op : world.ops) {
        for (Pt& p : op.p) {
            p = m.Apply(p);
            p = {Clamp(p.x), Clamp(p.y)};
        }
        out.ops.push_back(op);
    }
    return out;
}

namespace {
size_t ClipOps(const std::vector<std::pair<uint32_t, zinterp::ClipPath>>& clip) {
    size_t n = 0;
    for (const auto& step : clip) n += step.second.path.ops.size();
    return n;
}
}  // namespace

void Player::SetClip(uint32_t combine, const zinterp::ClipPath& path) {
    const uint32_t mode = ClipModeOf(combine);
    if (mode == ZORA_CLIP_PATH || clip_.size() >= kMaxClipSteps || ClipOps(clip_) + path.path.ops.size() > kMaxClipOps)
        clip_.clear();
    clip_.push_back({mode == ZORA_CLIP_PATH || clip_.empty() ? uint32_t{ZORA_CLIP_PATH} : mode, path});
    OwnClip();
    device_.Clip(clip_.back().first, path);
}

// Sets the EMF+ clip again on the device when GDI's replaced it.
void Player::OwnClip() {
    if (clipOwned_) return;
    clipOwned_ = true;
    device_.Clip(ZORA_CLIP_OFF, {});
    for (const auto& [mode, path] : clip_) device_.Clip(mode, path);
}

bool Player::State(Record& r) {
    Cursor& c = r.data;
    switch (static_cast<Type>(r.type)) {
        case Type::SetWorldTransform: world_ = ReadMatrix(c); break;
        case Type::ResetWorldTransform: world_ = Affine{}; break;
        case Type::MultiplyWorldTransform: {
            const Affine m = ReadMatrix(c);
            if (!c.Short()) world_ = Combine(world_, m, r.flags);
            break;
        }
        case Type::TranslateWorldTransform: {
            const double dx = c.F32(), dy = c.F32();
            world_ = Combine(world_, Affine{1, 0, 0, 1, dx, dy}, r.flags);
            break;
        }
        case Type::ScaleWorldTransform: {
            const double sx = c.F32(), sy = c.F32();
            world_ = Combine(world_, Affine{sx, 0, 0, sy, 0, 0}, r.flags);
            break;
        }
        case Type::RotateWorldTransform: {
            const double a = c.F32() * kPi / 180, cs = std::cos(a), sn = std::sin(a);
            world_ = Combine(world_, Affine{cs, sn, -sn, cs, 0, 0}, r.flags);
            break;
        }
        case Type::SetPageTransform: {
            pageUnit_ = r.flags & 0xFF;
            const double s = c.F32();
            pageScale_ = s > 0 ? s : 1;
            break;
        }
        case Type::Save:
        case Type::BeginContainerNoParams:
        case Type::BeginContainer: {
            Affine box;
            uint32_t index = 0;
            if (static_cast<Type>(r.type) == Type::BeginContainer) {
                // The destination rectangle receives the source rectangle,
                // in the unit of the flags' low byte.
                const double dx = c.F32(), dy = c.F32(), dw = c.F32(), dh = c.F32();
                const double sx = c.F32(), sy = c.F32(), sw = c.F32(), sh = c.F32();
                const double u = UnitPixels(r.flags & 0xFF) / (UnitPixels(pageUnit_) * pageScale_);
                if (sw != 0 && sh != 0) {
                    const double kx = dw * u / sw, ky = dh * u / sh;
                    box = Affine{kx, 0, 0, ky, dx * u - sx * kx, dy * u - sy * ky};
                }
            }
            index = c.U32();
            if (c.Short()) return false;
            const size_t ops = ClipOps(clip_);
            if (auto old = saved_.find(index); old != saved_.end()) {
                savedOps_ -= ClipOps(old->second.clip);
                saved_.erase(old);
            }
            while (!saved_.empty() && (saved_.size() >= kMaxSavedStates || savedOps_ + ops > kMaxSavedOps)) {
                Note("too many saved states: the oldest forgotten");
                savedOps_ -= ClipOps(saved_.begin()->second.clip);
                saved_.erase(saved_.begin());
            }
            saved_[index] = Saved{world_, pageUnit_, pageScale_, container_, clip_};
            savedOps_ += ops;
            if (static_cast<Type>(r.type) != Type::Save) {
                // A container starts with an identity world transform
                // inside everything outside it.
                container_ = zcommon::Then(zcommon::Then(box, world_), container_);
                world_ = Affine{};
            }
            break;
        }
        case Type::Restore:
        case Type::EndContainer: {
            const uint32_t index = c.U32();
            auto it = saved_.find(index);
            if (it == saved_.end()) break;
            world_ = it->second.world;
            pageUnit_ = it->second.pageUnit;
            pageScale_ = it->second.pageScale;
            container_ = it->second.container;
            clip_ = it->second.clip;
            // The states saved after it are gone with it.
            for (auto gone = it; gone != saved_.end(); ++gone) savedOps_ -= ClipOps(gone->second.clip);
            saved_.erase(it, saved_.end());
            clipOwned_ = false;
            OwnClip();
            break;
        }
        case Type::ResetClip:
            clip_.clear();
            device_.Clip(ZORA_CLIP_OFF, {});
            break;
        case Type::SetClipRect: {
            const double x = c.F32(), y = c.F32(), w = c.F32(), h = c.F32();
            if (c.Short()) return false;
            Path box;
            box.ops.push_back({PathOp::Move, {{x, y}}});
            box.ops.push_back({PathOp::Line, {{x + w, y}}});
            box.ops.push_back({PathOp::Line, {{x + w, y + h}}});
            box.ops.push_back({PathOp::Line, {{x, y + h}}});
            box.ops.push_back({PathOp::Close, {}});
            SetClip((r.flags >> 8) & 0xF, {MapPath(box), true});
            break;
        }
        case Type::SetClipPath:
        case Type::SetClipRegion: {
            const bool region = static_cast<Type>(r.type) == Type::SetClipRegion;
            const Object* o = Get(r.flags & 0xFF, region ? 4 : 3);
            if (o == nullptr) break;
            if (o->infinite) {
                if (((r.flags >> 8) & 0xF) == 0) {
                    clip_.clear();
                    device_.Clip(ZORA_CLIP_OFF, {});
                }
                break;
            }
            SetClip((r.flags >> 8) & 0xF, {MapPath(o->path), o->evenOdd});
            break;
        }
        case Type::OffsetClip: {
            // The clip moves by a world offset: each of its figures again.
            const double dx = c.F32(), dy = c.F32();
            const Pt a = Map({0, 0}), b = Map({dx, dy});
            for (auto& step : clip_)
                for (PathOp& op : step.second.path.ops)
                    for (Pt& p : op.p) p = {Clamp(p.x + b.x - a.x), Clamp(p.y + b.y - a.y)};
            clipOwned_ = false;
            OwnClip();
            break;
        }
        case Type::SetAntiAliasMode: antialias_ = (r.flags & 1) != 0; break;
        default: break;  // the rendering origin: hatches are laid from the page's
    }
    return !c.Short();
}

}  // namespace zemfplus
