// SPDX-License-Identifier: MIT
// mux.h: a document's GDI and EMF+ drawing interleaved in file order.
//
// The module steps over EMR_GDICOMMENT records, so the EMF+ records inside
// them are read from the file by the host. A Mux stands between the
// module's calls and a device: the calls go to a GDI interpreter as they
// always do, and the EMF+ records go to a Player, each comment at its place
// among the GDI records. The place comes from the module's breaks: the
// document is read one break at a time, so that when a call arrives the
// resume offset says where the records of this stretch begin. Before the
// stretch's first call the mux plays the comments left over from the last
// stretch and those at the head of this one (the comments before the first
// record that may offer a break), so the EMF+ drawing lands between the
// GDI records it lies between.
//
// In a file with EMF+ the GDI records are its fallback: their drawing is
// dropped, except after EmfPlusGetDC up to the next EMF+ record, and from
// the point where a damaged EMF+ stream stops on. Their device context is
// still followed, so that what they draw there is drawn right. With EMF+
// off the mux is not made and the file draws from its GDI records.
#ifndef ZORA_INTERP_EMFPLUS_MUX_H
#define ZORA_INTERP_EMFPLUS_MUX_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interpreter.h"
#include "player.h"

namespace zemfplus {

// Reads up to `n` bytes of the file at `offset`; how many it read.
using ReadAt = std::function<size_t(uint64_t offset, void* buf, size_t n)>;
// The module's resume offset now: where the stretch being read began.
using ResumeAt = std::function<uint32_t()>;

// Whether the file carries EMF+: an EmfPlusHeader in the comment right
// after EMR_HEADER, where every EMF+ writer puts it. One read of the
// header's size and one of the next record's first bytes.
bool HasEmfPlus(const ReadAt& read);

// What was drawn, for info and --verbose.
struct Summary {
    bool emfPlus = false, dual = false, damaged = false;
    uint64_t comments = 0, records = 0;
};

class Mux {
public:
    Mux(const zinterp::PageSetup& setup, zinterp::Device& out, ReadAt read, ResumeAt resume);
    ~Mux();
    Mux(const Mux&) = delete;
    Mux& operator=(const Mux&) = delete;

    // One of the module's calls (as Interpreter::Call).
    int32_t Call(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes, uint32_t nbytes);
    // The reading ended: the comments not yet played are played.
    void Finish();

    const zinterp::Interpreter& Gdi() const { return gdi_; }
    Summary Result() const;

private:
    class Gate;
    class PlusSide;
    void StretchBegins(uint64_t start);
    void PlayTo(uint64_t end);
    void PlayLeading();
    bool Step(uint64_t at, bool* comment, uint32_t* type, uint64_t* next);
    void PlayComment(uint64_t at, uint32_t size);
    bool GdiDraws() const;

    zinterp::Device& out_;
    ReadAt read_;
    ResumeAt resume_;
    std::unique_ptr<Gate> gate_;
    std::unique_ptr<PlusSide> plusSide_;
    std::unique_ptr<Player> player_;
    zinterp::Interpreter gdi_;
    uint64_t cursor_ = 0;
    bool newStretch_ = true, walkEnded_ = false, ended_ = false;
    Summary summary_;
    std::vector<uint8_t> buffer_;
    friend class Gate;
    friend class PlusSide;
    enum class ClipOwner { Gdi, Plus } owner_ = ClipOwner::Gdi;
    std::vector<std::pair<uint32_t, zinterp::ClipPath>> gdiClip_;
};

}  // namespace zemfplus

#endif  // ZORA_INTERP_EMFPLUS_MUX_H
