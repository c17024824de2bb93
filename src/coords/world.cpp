// SPDX-License-Identifier: MIT
// world.cpp: the world transform records and the decoders of IEEE singles.
//
// EMF carries the world transform as an XFORM of six singles; the filter
// keeps it as a transform block of FracPairs and 32-bit translations, all in
// integer arithmetic. The block stores eM21 as its first cross coefficient
// and eM12 as its second; as a 3x3 matrix in row-vector layout (a point is
// the row (x, y, 1) on the left) it is the metafile's own XFORM matrix:
//
//     | scale x (eM11)         second cross (eM12)    0 |
//     | first cross (eM21)     scale y (eM22)         0 |
//     | translation x (eDx)    translation y (eDy)    1 |
//
// so x' = x eM11 + y eM21 + eDx and y' = x eM12 + y eM22 + eDy, where an
// entry whose flag bit is clear takes the identity value. Left and right
// multiplication compose two such matrices exactly in 64-bit fractions and
// reduce the result to 16-bit terms.
#include <cstdint>

#include "coords/xform.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

namespace {

// The integer part of the magnitude of a single with unbiased exponent e
// (e >= 0) and 24-bit significand m, modulo 2^64.
uint64_t IntegerPart(uint32_t m, int e) {
    if (e <= 23) return m >> (23 - e);
    if (e - 23 >= 64) return 0;
    return uint64_t{m} << (e - 23);
}

struct Fraction {
    int64_t n, d;
};

// The matrix entry (row, col) of a block; a zero denominator, which only a
// state restored from arbitrary bytes can hold, is read as 1.
Fraction Entry(const XformBlock& b, int row, int col) {
    const auto pair = [&](uint32_t flag, uint32_t value, int64_t identity) -> Fraction {
        if ((b.flags & flag) == 0) return {identity, 1};
        const int64_t d = FracDen(value);
        return {FracNum(value), d == 0 ? 1 : d};
    };
    if (row == 0) return col == 0 ? pair(0x10, b.scaleX, 1) : pair(0x80, b.cross2, 0);
    if (row == 1) return col == 0 ? pair(0x40, b.cross1, 0) : pair(0x20, b.scaleY, 1);
    if (col == 0) return {(b.flags & 0x04) != 0 ? int64_t{b.translateX} : 0, 1};
    return {(b.flags & 0x08) != 0 ? int64_t{b.translateY} : 0, 1};
}

// Column 2 of a block is (0, 0, 1) whatever its flags.
Fraction Entry3(const XformBlock& b, int row, int col) {
    if (col < 2) return Entry(b, row, col);
    return {row == 2 ? 1 : 0, 1};
}

Fraction Product(const XformBlock& a, const XformBlock& b, int row, int col) {
    Fraction acc{0, 1};
    for (int k = 0; k < 3; ++k) {
        const Fraction x = Entry3(a, row, k), y = Entry(b, k, col);
        const int64_t p = x.n * y.n, q = x.d * y.d;
        const Fraction term = p % q == 0 ? Fraction{p / q, 1} : Fraction{p, q};
        acc = {acc.n * term.d + term.n * acc.d, acc.d * term.d};
        if (acc.n % acc.d == 0) acc = {acc.n / acc.d, 1};
        // Rows 0 and 1 become FracPairs: halve until both terms fit. The
        // filter's own denominators are positive; testing the magnitude keeps
        // a negative one from a restored state bounded too.
        if (row < 2) {
            while (acc.n > 32767 || acc.n < -32767 || acc.d > 32767 || acc.d < -32767) {
                acc.n /= 2;
                acc.d /= 2;
                if (acc.d == 0) acc.d = 1;
            }
        }
    }
    return acc;
}

// The four fraction terms of a world block: scaleX, cross1, cross2, scaleY.
struct Terms {
    uint32_t scaleX, cross1, cross2, scaleY;
};

// A world block of the given terms and translation, anchored at the window
// origin the way every world block is sent.
XformBlock AtWindowOrigin(const ResumeState& r, uint32_t flags, const Terms& t, int32_t tx, int32_t ty) {
    return XformBlock{flags, r.windowOrg.x, r.windowOrg.y, tx, ty, t.scaleX, t.scaleY, t.cross1, t.cross2, 0};
}

}  // namespace

int32_t EmfFloatToInt(uint32_t bits) {
    const int e = static_cast<int>((bits >> 23) & 0xFF) - 127;
    if (e < 0) return 0;
    const uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
    auto v = static_cast<uint32_t>(IntegerPart(m, e));
    if (bits & 0x80000000u) v = 0u - v;
    return static_cast<int32_t>(v);
}

uint32_t EmfFloatToFrac(uint32_t bits) {
    const int e = static_cast<int>((bits >> 23) & 0xFF) - 127;
    const uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
    int64_t n = 0, d = 1;
    if (e >= 14) {
        // Whole numbers: the low 15 bits of the integer part; infinities and
        // NaNs (exponent 128) shift everything out and give 0.
        n = static_cast<int64_t>(IntegerPart(m, e) & 0x7FFF);
    } else if (e >= 0) {
        // The first 15 significant bits over 2^(14 - e), in lowest terms.
        n = m >> 9;
        d = int64_t{1} << (14 - e);
        while (d > 1 && (n & 1) == 0) {
            n >>= 1;
            d >>= 1;
        }
    } else if (e >= -14) {
        // Truncated to a multiple of 2^-14: k / 2^14, k >= 1. With the lowest
        // set bit of k at z, the denominator is 2^(15 - z) and the numerator
        // the even (k >> z) x 2; for z = 0 both halve to k / 16384.
        const uint32_t k = m >> (9 - e);
        int z = 0;
        while (((k >> z) & 1) == 0) ++z;
        if (z == 0) {
            n = k;
            d = 16384;
        } else {
            n = int64_t{k >> z} * 2;
            d = int64_t{1} << (15 - z);
        }
    } else if (e == -15) {
        n = 0;
        d = 16384;
    }
    if (bits & 0x80000000u) n = -n;
    return FracPair(static_cast<int32_t>(n), static_cast<int32_t>(d));
}

int32_t EmfReadFloatInt(const ProcBlock& pb) { return EmfFloatToInt(EmfReadQuad(pb)); }

uint32_t EmfReadFloatFrac(const ProcBlock& pb) { return EmfFloatToFrac(EmfReadQuad(pb)); }

void EmfComposeXform(EmfState& st, const XformBlock& a, const XformBlock& b) {
    XformBlock& w = st.r.worldXform;
    const auto pack = [&](int row, int col) {
        const Fraction f = Product(a, b, row, col);
        return FracPair(static_cast<int32_t>(f.n), static_cast<int32_t>(f.d));
    };
    const auto whole = [&](int col) {
        const Fraction f = Product(a, b, 2, col);
        return static_cast<int32_t>(static_cast<uint32_t>(f.n / f.d));
    };
    const uint32_t scaleX = pack(0, 0), cross2 = pack(0, 1), cross1 = pack(1, 0), scaleY = pack(1, 1);
    const int32_t tx = whole(0), ty = whole(1);
    w = AtWindowOrigin(st.r, w.flags, {scaleX, cross1, cross2, scaleY}, tx, ty);
}

// EMR_SETWORLDTRANSFORM and EMR_MODIFYWORLDTRANSFORM. Neither offers a break.
RecordResult EmfWorldXform(ProcBlock& pb) {
    EmfState& st = pb.state;
    const uint32_t m11 = EmfReadFloatFrac(pb), m12 = EmfReadFloatFrac(pb);
    const uint32_t m21 = EmfReadFloatFrac(pb), m22 = EmfReadFloatFrac(pb);
    const int32_t tx = EmfReadFloatInt(pb);
    const int32_t ty = EmfReadFloatInt(pb);
    const XformBlock next = AtWindowOrigin(st.r, kXformWorld, {m11, m21, m12, m22}, tx, ty);

    XformBlock& world = st.r.worldXform;
    uint32_t mode = 4;  // EMR_SETWORLDTRANSFORM acts as MWT_SET
    if (st.recordType == EMR_MODIFYWORLDTRANSFORM) mode = EmfReadU32(pb);
    const bool identity = world.flags == kXformIdentity;
    switch (mode) {
        case 1:  // MWT_IDENTITY: zero cross pairs in their 0/-1 form
            world = XformBlock{0, 0, 0, 0, 0, 0x00010001, 0x00010001, 0x0000FFFF, 0x0000FFFF, 0};
            break;
        case 2:  // MWT_LEFTMULTIPLY: the record's transform applies first
            if (identity) world = next;
            else EmfComposeXform(st, next, XformBlock(world));
            break;
        case 3:  // MWT_RIGHTMULTIPLY
            if (identity) world = next;
            else EmfComposeXform(st, XformBlock(world), next);
            break;
        case 4:  // MWT_SET
            world = next;
            break;
        default:
            return kNoBreak;
    }
    world.flags = kXformWorld;
    EmfSendXform(pb);
    return kNoBreak;
}

}  // namespace zora
