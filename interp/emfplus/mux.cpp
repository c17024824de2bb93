// SPDX-License-Identifier: MIT
// mux.cpp: the GDI interpreter's drawing gated, the EMF+ comments found by
// offset between the module's breaks and played in file order.
#include "mux.h"

#include <algorithm>
#include <cstring>

namespace zemfplus {
namespace {

// Record types after which the module offers no break and that draw
// nothing: the mux may play a comment behind them before their stretch's
// GDI output without changing the order of anything drawn. Any other
// record may end the stretch (or draws), so the walk ahead stops there.
constexpr bool QuietRecord(uint32_t type) {
    switch (type) {
        case 1: case 12: case 13: case 16: case 17: case 19: case 20: case 21: case 22: case 23: case 24:
        case 25: case 26: case 28: case 29: case 33: case 35: case 36: case 40: case 48: case 49: case 50:
        case 51: case 52: case 57: case 58: case 59: case 60: case 61: case 65: case 66: case 68: case 69:
        case 70: case 75: case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105:
        case 106: case 107: case 109: case 110: case 111: case 112: case 113: case 115: case 116: case 117:
        case 119: case 120:
            return true;
        default: return false;
    }
}

uint32_t Le32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// An EMF+ stream's comment is at most this large to be read whole.
constexpr uint32_t kMaxComment = 64u << 20;

}  // namespace

bool HasEmfPlus(const ReadAt& read) {
    uint8_t h[8];
    if (read(0, h, 8) != 8 || Le32(h) != kEmrHeader) return false;
    const uint32_t headerSize = Le32(h + 4);
    uint8_t c[20];
    if (headerSize < 8 || read(headerSize, c, sizeof c) != sizeof c) return false;
    // EMR_GDICOMMENT, its data's size, "EMF+", then an EmfPlusHeader.
    return Le32(c) == kEmrGdiComment && Le32(c + 12) == kSignature && (Le32(c + 16) & 0xFFFF) == 0x4001;
}

// The device the GDI interpreter draws on: it follows the picture's
// beginning and the GDI clip always, and passes the drawing on where the
// GDI records draw.
class Mux::Gate : public zinterp::Device {
public:
    explicit Gate(Mux& mux) : mux_(mux) {}
    bool Draws() const override { return mux_.out_.Draws(); }
    bool Begin(const zinterp::Page& page, std::string* why) override {
        const bool ok = mux_.out_.Begin(page, why);
        mux_.player_ = std::make_unique<Player>(*mux_.plusSide_, page);
        return ok;
    }
    void Figure(const zinterp::Path& path, bool fill, bool stroke, const zinterp::DrawState& state) override {
        if (Take()) mux_.out_.Figure(path, fill, stroke, state);
    }
    void Pixel(Pt at, double unit, uint32_t color) override {
        if (Take()) mux_.out_.Pixel(at, unit, color);
    }
    void FloodFill(Pt at, const zinterp::DrawState& state) override {
        if (Take()) mux_.out_.FloodFill(at, state);
    }
    void Clip(uint32_t mode, const zinterp::ClipPath& path) override {
        auto& steps = mux_.gdiClip_;
        size_t ops = path.path.ops.size();
        for (const auto& step : steps) ops += step.second.path.ops.size();
        if (mode == ZORA_CLIP_OFF || mode == ZORA_CLIP_PATH || steps.size() >= kMaxClipSteps || ops > kMaxClipOps)
            steps.clear();
        if (mode != ZORA_CLIP_OFF) steps.push_back({steps.empty() ? uint32_t{ZORA_CLIP_PATH} : mode, path});
        if (mux_.owner_ == ClipOwner::Gdi) mux_.out_.Clip(mode, path);
    }
    void Text(const zinterp::PlacedRun& run) override {
        if (Take()) mux_.out_.Text(run);
    }
    void Picture(const zinterp::PictureRef& picture) override {
        if (Take()) mux_.out_.Picture(picture);
    }
    void Note(const std::string& what) override { mux_.out_.Note(what); }

private:
    // Whether the GDI drawing shows now; the GDI clip is set again when
    // EMF+ had the device's.
    bool Take() {
        if (!mux_.GdiDraws()) return false;
        if (mux_.owner_ != ClipOwner::Gdi) {
            mux_.owner_ = ClipOwner::Gdi;
            if (mux_.player_) mux_.player_->ClipTaken();
            mux_.out_.Clip(ZORA_CLIP_OFF, {});
            for (const auto& [mode, path] : mux_.gdiClip_) mux_.out_.Clip(mode, path);
        }
        return true;
    }
    Mux& mux_;
};

// The device the player draws on: the output, with the clip marked EMF+'s.
class Mux::PlusSide : public zinterp::Device {
public:
    explicit PlusSide(Mux& mux) : mux_(mux) {}
    bool Draws() const override { return mux_.out_.Draws(); }
    void Figure(const zinterp::Path& path, bool fill, bool stroke, const zinterp::DrawState& state) override {
        Own();
        if (mux_.out_.Draws()) mux_.out_.Figure(path, fill, stroke, state);
    }
    void Clip(uint32_t mode, const zinterp::ClipPath& path) override {
        mux_.owner_ = ClipOwner::Plus;
        mux_.out_.Clip(mode, path);
    }
    void Text(const zinterp::PlacedRun& run) override {
        Own();
        mux_.out_.Text(run);
    }
    void Embedded(const zinterp::EmbeddedPicture& picture) override {
        Own();
        if (mux_.out_.Draws()) mux_.out_.Embedded(picture);
    }
    void Note(const std::string& what) override { mux_.out_.Note(what); }

private:
    // EMF+ drawing while GDI's clip is on the device: no EMF+ clip yet, so none.
    void Own() {
        if (mux_.owner_ == ClipOwner::Plus) return;
        mux_.owner_ = ClipOwner::Plus;
        mux_.out_.Clip(ZORA_CLIP_OFF, {});
        if (mux_.player_) mux_.player_->ClipTaken();
    }
    Mux& mux_;
};

Mux::Mux(const zinterp::PageSetup& setup, zinterp::Device& out, ReadAt read, ResumeAt resume)
    : out_(out),
      read_(std::move(read)),
      resume_(std::move(resume)),
      gate_(std::make_unique<Gate>(*this)),
      plusSide_(std::make_unique<PlusSide>(*this)),
      gdi_(setup, *gate_) {}

Mux::~Mux() = default;

bool Mux::GdiDraws() const {
    if (!player_) return true;
    // The fallback draws once the EMF+ stream has stopped short, and
    // EmfPlusGetDC hands the drawing to the GDI records after it.
    return player_->InGetDC() || player_->Stats().damaged || !player_->Stats().header;
}

int32_t Mux::Call(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes, uint32_t nbytes) {
    if (newStretch_ && player_ && resume_) {
        newStretch_ = false;
        StretchBegins(resume_());
    }
    if (routine == ZORA_ID_SoSignalBreak && nints > 0) {
        if (ints[0] == ZORA_BREAK_RECORD) newStretch_ = true;
        // EMR_EOF: what lies before it is played before the picture ends.
        if (ints[0] == ZORA_BREAK_EOF) Finish();
    }
    return gdi_.Call(routine, ints, nints, bytes, nbytes);
}

void Mux::StretchBegins(uint64_t start) {
    PlayTo(start);
    PlayLeading();
}

void Mux::Finish() {
    if (!player_ || ended_) return;
    PlayTo(UINT64_MAX);
    ended_ = true;
}

// One record's header at `at`: false when there is none to step over (the
// file ends, or a size that cannot be a record's, which ends the walk).
bool Mux::Step(uint64_t at, bool* comment, uint32_t* type, uint64_t* next) {
    if (walkEnded_) return false;
    uint8_t h[16];
    const size_t got = read_(at, h, sizeof h);
    if (got < 8) return false;
    *type = Le32(h);
    const uint32_t size = Le32(h + 4);
    if (size < 8 || (size & 3) != 0) {
        walkEnded_ = true;
        out_.Note("EMF+: a record's size ends the walk of the comments");
        return false;
    }
    *comment = *type == kEmrGdiComment && got == sizeof h && size >= kCommentHeader && Le32(h + 12) == kSignature;
    *next = at + size;
    return true;
}

void Mux::PlayComment(uint64_t at, uint32_t size) {
    uint8_t h[12];
    if (read_(at, h, sizeof h) != sizeof h) return;
    // The data after the signature, no larger than the record.
    const uint32_t data = std::min(Le32(h + 8), size - 12);
    if (data < 4 || data - 4 > kMaxComment) return;
    buffer_.resize(data - 4);
    const size_t got = read_(at + kCommentHeader, buffer_.data(), buffer_.size());
    ++summary_.comments;
    const bool wasDamaged = player_->Stats().damaged;
    player_->Play(buffer_.data(), got);
    if (!wasDamaged && player_->Stats().damaged)
        out_.Note("EMF+: the records are damaged: the GDI records draw from there");
}

void Mux::PlayTo(uint64_t end) {
    while (cursor_ < end) {
        bool comment = false;
        uint32_t type = 0;
        uint64_t next = 0;
        if (!Step(cursor_, &comment, &type, &next)) {
            cursor_ = end;
            return;
        }
        if (comment) PlayComment(cursor_, static_cast<uint32_t>(next - cursor_));
        cursor_ = next;
        if (type == kEmrEof) {
            walkEnded_ = true;
            return;
        }
    }
}

void Mux::PlayLeading() {
    for (;;) {
        bool comment = false;
        uint32_t type = 0;
        uint64_t next = 0;
        if (!Step(cursor_, &comment, &type, &next) || !QuietRecord(type)) return;
        if (comment) PlayComment(cursor_, static_cast<uint32_t>(next - cursor_));
        cursor_ = next;
    }
}

Summary Mux::Result() const {
    Summary s = summary_;
    if (player_) {
        s.emfPlus = player_->Stats().header;
        s.dual = player_->Stats().dual;
        s.damaged = player_->Stats().damaged;
        s.records = player_->Stats().records;
    }
    return s;
}

}  // namespace zemfplus
