// SPDX-License-Identifier: MIT
// text_out.cpp: EMR_EXTTEXTOUTA and EMR_EXTTEXTOUTW, EMR_POLYTEXTOUTA and
// EMR_POLYTEXTOUTW, EMR_SMALLTEXTOUT.
//
// Each record first settles background and clipping, then says where its
// text goes (GC_TEXT_POSITION, or GC_TEXT_ROTATION for a rotated font), and
// sends one run: GC_TEXT_BEGIN, the current font, one call per character,
// GC_TEXT_END, and SoEmitSpecial(14) or GC_TEXT_ROTATION_END to close the
// record's text. The filter measures nothing: the host lays the characters
// out from the reference point, the alignment flags and the spacing values.
//
// Clipped text leaves the clipping at the frame rectangle afterwards: the
// filter keeps no clipping of its own to go back to.
#include <cstdint>

#include "frame/wrap.h"
#include "graphics/emit.h"
#include "input/handlers.h"
#include "input/readers.h"
#include "text/characters.h"
#include "text/fonts.h"

namespace zora {

namespace {

enum : uint32_t {
    // fOptions of an EMRTEXT, compared as whole values: ETO_OPAQUE, ETO_CLIPPED
    // and both. Any other value (ETO_GLYPH_INDEX or ETO_PDY among the flags,
    // for instance) is neither opaque nor clipped.
    kOpaque = 2,
    kClipped = 4,
    kOpaqueClipped = 6,
    // fuOptions of EMR_SMALLTEXTOUT, tested bit by bit
    kSmallOpaque = 0x0002,
    kSmallClipped = 0x0004,
    kSmallNoRect = 0x0100,
    kSmallBytes = 0x0200,
    kUtf16CharSet = 0x14B00000,  // SoCharSet of UTF-16 strings (code page 1200)
    kBkOpaque = 2,
    kUpdateCp = 1,             // TA_UPDATECP
    kBaselineAlign = 23,       // a textAlign above this has TA_BASELINE among its flags
    kRotationByHeight = 20,    // GC_TEXT_ROTATION variants
    kRotationByBounds = 36,
    kLargestCount = 0x7FFFFFFF  // EMR_SMALLTEXTOUT: larger counts do not fit doubled in 32 bits
};

// The fields of an EMR_EXTTEXTOUT or of the first EMRTEXT of an
// EMR_POLYTEXTOUT.
struct TextRecord {
    uint32_t start;  // offset of the record's first byte
    uint32_t graphicsMode;
    ZoraPoint ref;  // the reference point, as the position step leaves it
    uint32_t nChars;
    uint32_t offString;
    uint32_t offDx;  // 0: no spacing array
    bool wide;       // UTF-16 string
    bool poly;       // EMR_POLYTEXTOUT
    bool clip;       // clipped to the record's rectangle
    bool opaque;     // drawn on its background: GA_BK_MODE 2 was sent
};

void Seek(const ProcBlock& pb, uint32_t offset) {
    EmfSeek(pb.state.inStream, static_cast<int32_t>(offset), kSeekSet);
}

// The frame of the graphics header as a clipping rectangle. The two text
// records that keep it do so in the path header, where later records find it.
void FrameReset(ProcBlock& pb, bool intoPathHeader) {
    const GraphicsHeader& h = pb.state.header;
    const ZoraBox frame{h.frameLeft, h.frameTop, h.frameRight, h.frameBottom};
    if (intoPathHeader) pb.state.r.pathBounds = frame;
    EmfClipRect(pb, frame);
}

void EndOfText(const ProcBlock& pb) {
    if (pb.state.r.fontOrientation == 0) {
        EmfEmitSpecial(pb, ZORA_SPECIAL_END_OF_TEXT);
    } else {
        EmfDrawCmd<GC_TEXT_ROTATION_END>(pb);
    }
}

void SetCurrentPosition(ProcBlock& pb, ZoraPoint p) {
    pb.state.r.currentPos = p;
    EmfAttrCmd<GA_CURRENT_POSITION>(pb, pb.state.r.currentPos);
}

// The string must lie inside the record, offString + its length in bytes
// computed in 32 bits; one that does not is reported and read all the same
// from where offString points.
// An opaque record is drawn on its background whatever the background mode
// is; the mode EMR_SETBKMODE set holds again after it (none set: the host
// keeps opaque, as the device's default is).
void BkModeBack(ProcBlock& pb) {
    const uint16_t mode = pb.state.r.bkMode;
    if (mode != 0 && mode != kBkOpaque) EmfAttrU32<GA_BK_MODE>(pb, mode);
}

void CheckStringBounds(const ProcBlock& pb, const TextRecord& t) {
    const uint32_t bytes = t.wide ? t.nChars * 2u : t.nChars;
    if (t.offString + bytes > pb.state.recordSize) EmfFail(pb, ZORA_FAIL_INPUT);
}

// Reads the record up to offDx, settling background and clipping on the way,
// and leaves the input at the string.
TextRecord ReadTextRecord(ProcBlock& pb, bool poly) {
    EmfState& st = pb.state;
    TextRecord t{};
    t.start = EmfPosition(pb) - 8u;
    t.poly = poly;
    t.wide = st.recordType == (poly ? EMR_POLYTEXTOUTW : EMR_EXTTEXTOUTW);
    st.r.textBounds = EmfReadBox(pb);
    t.graphicsMode = EmfReadU32(pb);
    EmfSkip(pb, 8);             // exScale, eyScale
    if (poly) EmfSkip(pb, 4);   // cStrings: only the first string is output
    t.ref.x = EmfReadI32(pb);
    t.ref.y = EmfReadI32(pb);
    t.nChars = EmfReadU32(pb);
    t.offString = EmfReadU32(pb);
    const uint32_t options = EmfReadU32(pb);
    CheckStringBounds(pb, t);
    const bool opaque = options == kOpaque || options == kOpaqueClipped;
    t.opaque = opaque;
    if (opaque) {
        if (!poly) EmfAttrCmd<GA_BK_COLOR>(pb, st.r.bkColor);
        EmfAttrU32<GA_BK_MODE>(pb, kBkOpaque);
    }
    t.clip = options == kClipped || options == kOpaqueClipped;
    const bool fill = opaque && !poly;
    if (t.clip || fill) {
        const ZoraBox rcl = EmfReadBox(pb);
        if (t.clip) EmfClipRect(pb, rcl);
        // ETO_OPAQUE fills rcl with the background colour before the text,
        // with or without characters: programs use an empty string this way
        // to fill a rectangle with a solid colour.
        if (fill && rcl.right > rcl.left && rcl.bottom > rcl.top) EmfFillSolidRect(pb, rcl, st.r.bkColor);
    } else {
        EmfSkip(pb, 16);  // rcl
    }
    t.offDx = EmfReadU32(pb);
    Seek(pb, t.start + t.offString);
    return t;
}

// Rotated text: EMR_EXTTEXTOUT gives the host a box one font height square
// above the reference point and the record's width; EMR_POLYTEXTOUT gives the
// record's bounds, and with baseline alignment moves the reference point by
// half the font height for the current-position step. The current position
// never moves rotated text.
void SendRotation(ProcBlock& pb, TextRecord& t) {
    EmfState& st = pb.state;
    const ResumeState& r = st.r;
    TextRotation& rot = st.textRotation;
    rot = TextRotation{};
    rot.orientation = EmfSub32(0, r.fontOrientation);
    if (!t.poly) {
        const int32_t h = r.fontHeight < 0 ? EmfSub32(0, r.fontHeight) : r.fontHeight;
        rot.box = ZoraBox{t.ref.x, EmfSub32(t.ref.y, h), EmfAdd32(t.ref.x, h), t.ref.y};
        rot.variant = kRotationByHeight;
        rot.width = EmfSub32(r.textBounds.right, r.textBounds.left);
        rot.point = t.ref;
    } else {
        rot.box = r.textBounds;
        rot.variant = kRotationByBounds;
        rot.point = ZoraPoint{r.textBounds.left, r.textBounds.top};
        if (r.textAlign > kBaselineAlign) {
            t.ref.x = EmfAdd32(t.ref.x, r.fontHeight / 2);
            t.ref.y = EmfAdd32(t.ref.y, r.fontHeight / 2);
        }
    }
    EmfDrawCmd<GC_TEXT_ROTATION>(pb, rot);
}

// With TA_UPDATECP the text is drawn at the current position and the
// record's reference point is not used: programs write the current position
// there too, so adding the two would double every coordinate.
// EMR_POLYTEXTOUT announces no character count.
void SendPosition(ProcBlock& pb, TextRecord& t) {
    EmfState& st = pb.state;
    const ResumeState& r = st.r;
    if (r.fontOrientation != 0) {
        SendRotation(pb, t);
        return;
    }
    if ((r.textAlign & kUpdateCp) != 0) t.ref = r.currentPos;
    st.textPosition = TextPosition{t.ref, r.textAlign, t.poly ? 0u : t.nChars};
    EmfDrawCmd<GC_TEXT_POSITION>(pb, st.textPosition);
}

// The characters of the record, from the position to GC_TEXT_END. Only the
// low 16 bits of nChars count, as a signed number: 0 or negative reads and
// sends no character, though the buffer is still taken and the run still
// sent. So the buffer holds at most 32767 codes, exactly those read into it.
// Returns false when the buffer cannot be had.
bool SendText(ProcBlock& pb, TextRecord& t) {
    if (t.nChars == 0) return true;
    const auto signedCount = static_cast<int16_t>(t.nChars & 0xFFFFu);
    const uint32_t n = signedCount > 0 ? static_cast<uint32_t>(signedCount) : 0;
    CharBuffer b{};
    if (!EmfCharsTake(b, n)) {
        EmfFail(pb, ZORA_FAIL_WORKING);
        return false;
    }
    EmfCharsRead(pb, b, n, t.wide);
    SendPosition(pb, t);
    Seek(pb, t.start + t.offDx);  // the spacing array, if any
    EmfDrawCmd<GC_TEXT_BEGIN>(pb);
    EmfFontAttrs(pb, t.graphicsMode);
    if (t.wide && !t.poly) EmfCharSet(pb, kUtf16CharSet);
    EmfSendChars(pb, b, t.wide, t.offDx != 0);
    EmfDrawCmd<GC_TEXT_END>(pb);
    EmfCharsRelease(b);
    return true;
}

// The characters of an EMR_SMALLTEXTOUT string that its record and the data
// hold. cChars counts on 32 bits; a count beyond the record or the end of the
// data is reported once and cut to them, so the buffer never takes more
// memory than the file can fill.
uint32_t HeldChars(const ProcBlock& pb, uint32_t start, uint32_t count, bool wide) {
    const uint32_t unit = wide ? 2u : 1u;
    const uint64_t used = uint64_t{EmfPosition(pb)} - start;
    const uint64_t size = pb.state.recordSize;
    const uint64_t room = size > used ? (size - used) / unit : 0;
    uint32_t n = count < room ? count : static_cast<uint32_t>(room);
    const uint32_t held = EmfAvailable(pb.state.inStream, n * unit) / unit;
    if (held < n) n = held;
    if (n < count) EmfFail(pb, ZORA_FAIL_INPUT);
    return n;
}

// EMR_SMALLTEXTOUT after its fixed fields, for a count of 1 to 2^31 - 1.
// Returns false when the buffer cannot be had.
bool SmallText(ProcBlock& pb, uint32_t start, ZoraPoint ref, uint32_t count, uint32_t options,
               uint32_t graphicsMode) {
    EmfState& st = pb.state;
    if ((options & kSmallOpaque) != 0) EmfAttrU32<GA_BK_MODE>(pb, kBkOpaque);
    if ((options & (kSmallNoRect | kSmallClipped)) == kSmallClipped) {
        EmfClipRect(pb, EmfReadBox(pb));
    } else if ((options & kSmallNoRect) == 0) {
        EmfSkip(pb, 16);  // the rectangle
    }
    // The current position is neither added nor changed.
    st.textPosition = TextPosition{ref, st.r.textAlign, 0};
    EmfDrawCmd<GC_TEXT_POSITION>(pb, st.textPosition);
    const bool wide = (options & kSmallBytes) == 0;
    CharBuffer b{};
    if (!EmfCharsTake(b, HeldChars(pb, start, count, wide))) {
        EmfFail(pb, ZORA_FAIL_WORKING);
        return false;
    }
    EmfCharsRead(pb, b, b.capacity, wide);
    EmfDrawCmd<GC_TEXT_BEGIN>(pb);
    EmfFontAttrs(pb, graphicsMode);
    EmfSendPlainChars(pb, b);
    EmfDrawCmd<GC_TEXT_END>(pb);
    EmfCharsRelease(b);
    EmfEmitSpecial(pb, ZORA_SPECIAL_END_OF_TEXT);
    // Clipped with or without a rectangle in the record.
    if ((options & kSmallClipped) != 0) FrameReset(pb, true);
    if ((options & kSmallOpaque) != 0) BkModeBack(pb);
    return true;
}

}  // namespace

// Text inside a path ends the path first (and marks it broken, so the record
// that would draw it draws nothing) and begins a new one with the same header
// afterwards, in which the host collects the rest of the path.
RecordResult EmfTextOut(ProcBlock& pb) {
    EmfState& st = pb.state;
    ResumeState& r = st.r;
    if (r.inPath != 0) {
        r.pathBroken = 1;
        EmfPathEnd(pb);
    }
    EmfAttrCmd<GA_BK_COLOR>(pb, r.bkColor);
    TextRecord t = ReadTextRecord(pb, false);
    if (!SendText(pb, t)) return kOutOfMemory;
    Seek(pb, t.start + st.recordSize);
    if ((r.textAlign & kUpdateCp) != 0) SetCurrentPosition(pb, t.ref);
    EndOfText(pb);
    if (t.clip) FrameReset(pb, false);
    if (t.opaque) BkModeBack(pb);
    if (r.inPath != 0) EmfPathBegin(pb, r.pathBounds);
    return kOfferBreak;
}

// Only the record's first string is output. The handler ends at the record's
// end, after the characters and their spacing values, like EMR_EXTTEXTOUT:
// the input is then past the spacing array, and with offDx 0 at the string,
// never back at the record's start, which the loop would take for a record
// that does not move forward.
RecordResult EmfPolyTextOut(ProcBlock& pb) {
    EmfState& st = pb.state;
    TextRecord t = ReadTextRecord(pb, true);
    if (!SendText(pb, t)) return kOutOfMemory;
    Seek(pb, t.start + st.recordSize);
    EndOfText(pb);
    if (t.clip) FrameReset(pb, true);
    if ((st.r.textAlign & kUpdateCp) != 0) SetCurrentPosition(pb, t.ref);
    if (t.opaque) BkModeBack(pb);
    return kOfferBreak;
}

// A cChars of 2^31 or more would not fit a 32-bit buffer size when doubled:
// the record is refused with SoFail(9) and sends nothing, like one whose
// count is 0 but reported.
RecordResult EmfSmallTextOut(ProcBlock& pb) {
    EmfState& st = pb.state;
    const uint32_t start = EmfPosition(pb) - 8u;
    ZoraPoint ref;
    ref.x = EmfReadI32(pb);
    ref.y = EmfReadI32(pb);
    const uint32_t count = EmfReadU32(pb);
    const uint32_t options = EmfReadU32(pb);
    const uint32_t graphicsMode = EmfReadU32(pb);
    EmfSkip(pb, 8);  // exScale, eyScale
    if (count > kLargestCount) {
        EmfFail(pb, ZORA_FAIL_INPUT);
    } else if (count != 0 && !SmallText(pb, start, ref, count, options, graphicsMode)) {
        return kOutOfMemory;
    }
    Seek(pb, start + st.recordSize);
    return kNoBreak;
}

}  // namespace zora
