// SPDX-License-Identifier: MIT
// wire.h: the EMF+ wire: record types by name (records.def), the fixed
// layouts, and a reader that never reads past the bytes it was given.
//
// Every field of an EMF+ record is read through a Cursor over the record's
// own data: a field beyond it reads as zero and marks the cursor short, so
// that a damaged record is told from a good one without a read out of
// bounds. Counts are checked against the bytes left before anything is
// allocated for them.
#ifndef ZORA_INTERP_EMFPLUS_WIRE_H
#define ZORA_INTERP_EMFPLUS_WIRE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zemfplus {

enum class Type : uint16_t {
#define EMFPLUS_RECORD(number, name, family) name = number,
#include "records.def"
#undef EMFPLUS_RECORD
};

// The name of a record type ("EmfPlusFillRects"), or null for a number
// outside the table.
const char* TypeName(uint16_t type);

// "EMF+" after an EMR_GDICOMMENT's data size: the comment carries EMF+ records.
constexpr uint32_t kSignature = 0x2B464D45;
constexpr uint32_t kEmrGdiComment = 70;
constexpr uint32_t kEmrEof = 14;
constexpr uint32_t kEmrHeader = 1;

// Every EMF+ record starts with Type, Flags, Size (the whole record) and
// DataSize (what follows the header).
constexpr uint32_t kRecordHeader = 12;
// The EMR_GDICOMMENT around them: type, size, data size, then the signature.
constexpr uint32_t kCommentHeader = 16;

// The object table has 64 slots; an object's id is the low byte of the
// EmfPlusObject record's flags.
constexpr uint32_t kObjects = 64;

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};
static_assert(sizeof(RectF) == 16, "EmfPlusRectF is four singles");

struct PointF {
    float x = 0, y = 0;
};
static_assert(sizeof(PointF) == 8, "EmfPlusPointF is two singles");

class Cursor {
public:
    Cursor(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    size_t Left() const { return at_ < n_ ? n_ - at_ : 0; }
    size_t At() const { return at_; }
    bool Short() const { return short_; }
    const uint8_t* Here() const { return p_ + (at_ < n_ ? at_ : n_); }
    void Skip(size_t k) {
        if (k > Left()) short_ = true, at_ = n_;
        else at_ += k;
    }
    template <typename T>
    T Get() {
        T v{};
        if (sizeof(T) > Left()) {
            short_ = true;
            at_ = n_;
            return v;
        }
        std::memcpy(&v, p_ + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    uint32_t U32() { return Get<uint32_t>(); }
    int32_t I32() { return Get<int32_t>(); }
    uint16_t U16() { return Get<uint16_t>(); }
    int16_t I16() { return Get<int16_t>(); }
    uint8_t U8() { return Get<uint8_t>(); }
    // A single, with what is not a finite number read as 0, so that no NaN
    // or infinity reaches the drawing.
    double F32() {
        const float f = Get<float>();
        return std::isfinite(f) ? double(f) : 0.0;
    }
    // Whether `count` items of `each` bytes are still there.
    bool Holds(uint64_t count, uint64_t each) const { return each == 0 || count <= Left() / each; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
    bool short_ = false;
};

}  // namespace zemfplus

#endif  // ZORA_INTERP_EMFPLUS_WIRE_H
