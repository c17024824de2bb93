/* SPDX-License-Identifier: MIT */
// text_fixture.h: building and playing text records, for text_test.cpp and
// text_runs_test.cpp.
#ifndef ZORA_TESTS_UNIT_TEXT_FIXTURE_H
#define ZORA_TESTS_UNIT_TEXT_FIXTURE_H

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"
#include "host.h"
#include "text/characters.h"

namespace zt_text {

using zt::Hex32s;
using zt::Attr;
using zt::Draw;
using zt::Line;
using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;

// Describes text records as plain values, lays them out as metafile bytes and plays those bytes,
// so that a test can compare the host's call log with expected lines. The string helpers spell
// single log lines, and Clip, OpaqueFill and Cat join them into longer sequences. On the input
// side a Text goes through TextPayload and AddText into a Writer. Played reads the whole document
// in its constructor, so the Writer has to be complete by then, and Output and Chars filter the
// finished log without changing its order.
inline std::string Char(int code) { return "SoEmitChar " + std::to_string(code); }
inline std::string Special(int code) { return "SoEmitSpecial " + std::to_string(code); }
inline std::string Dx(int dx) { return "SoProperty 62 4 " + std::to_string(dx) + " 0"; }
// The tests expect count to be the string's character count for EMR_EXTTEXTOUT and 0 for
// EMR_POLYTEXTOUT and EMR_SMALLTEXTOUT.
inline std::string Position(int32_t x, int32_t y, int32_t align, int32_t count) {
    return Draw(GC_TEXT_POSITION, {x, y, align, count});
}

inline const std::string kUtf16 = "SoCharSet 347078656";  // 0x14B00000
inline const std::string kBegin = Draw(GC_TEXT_BEGIN), kEnd = Draw(GC_TEXT_END);
inline const std::string kBkWhite = Attr(GA_BK_COLOR, {0xFFFFFF}), kOpaque = Attr(GA_BK_MODE, {2});
inline const std::string kBreak = "SoSignalBreak 10 0";

inline Lines Clip(int32_t l, int32_t t, int32_t r, int32_t b) {
    return {Draw(GC_PATH_BEGIN, {24, l, t, r, b, 0}), Draw(GC_RECTANGLE, {l, t, r, b}), Draw(GC_PATH_END),
            Attr(GA_CLIP_MODE, {1})};
}
// ETO_OPAQUE's rectangle filled with the background colour (white), then the
// document's own brush (the device's white) and pen (its black) again.
inline Lines OpaqueFill(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color = 0xFFFFFF) {
    // Brush and pen get the same colour, so the rectangle's outline does not stand out from its
    // fill.
    return {Attr(GA_BRUSH, {0, int32_t(color), 0}), Attr(GA_PEN, {0, 1, 1, int32_t(color)}),
            Draw(GC_RECTANGLE, {l, t, r, b}), Attr(GA_BRUSH, {0, 0xFFFFFF, 0}), Attr(GA_PEN, {0, 0, 0, 0})};
}
// The default header's frame in device pixels.
inline const Lines kFrameReset = Clip(0, 0, 100, 100);

// An empty part adds nothing, which lets a table of cases pass {} for a step that does not occur.
inline Lines Cat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One text record's string and EMRTEXT fields.
struct Text {
    uint32_t type = emfw::EMR_EXTTEXTOUTW;
    ZoraPoint ref{0, 0};
    std::vector<uint16_t> codes;  // bytes for the single-byte types
    uint32_t nChars = ~0u;        // ~0u: the number of codes
    uint32_t options = 0;
    ZoraBox clip{0, 0, 0, 0};
    std::vector<uint32_t> dx;
    ZoraBox bounds{0, 0, 0, 0};
    // At least 1 for the poly types: TextPayload writes the first EMRTEXT in any case, but
    // computes its offsets from this count.
    uint32_t strings = 1;  // cStrings of EMR_POLYTEXTOUT
};

inline bool Poly(const Text& t) { return t.type == emfw::EMR_POLYTEXTOUTA || t.type == emfw::EMR_POLYTEXTOUTW; }
inline bool Wide(const Text& t) { return t.type == emfw::EMR_EXTTEXTOUTW || t.type == emfw::EMR_POLYTEXTOUTW; }

// EMR_EXTTEXTOUTA/W or EMR_POLYTEXTOUTA/W. The further EMRTEXTs of a
// POLYTEXTOUT name one 'Z' each, after the first string and its spacing.
inline Payload TextPayload(const Text& t) {
    const bool poly = Poly(t), wide = Wide(t);
    const uint32_t n = uint32_t(t.codes.size());
    // Offsets count from the record's start: 8 bytes of type and size, 28 of bounds, graphics mode
    // and scales, 4 for cStrings, 40 per EMRTEXT. A single string starts at 8 + 28 + 40 = 76, the
    // first of three poly strings at 160.
    const uint32_t stringAt = 8 + 28 + (poly ? 4 : 0) + 40 * (poly ? t.strings : 1);
    // Rounded up to four bytes, which has to agree with the Pad4 after the characters. Three wide
    // codes take 6 bytes, so the spacing starts 8 bytes after the string.
    const uint32_t dxAt = stringAt + (n * (wide ? 2 : 1) + 3) / 4 * 4;
    const uint32_t zAt = dxAt + 4 * uint32_t(t.dx.size());
    Payload p;
    p.Box(t.bounds).U32(1).F32(1.0f).F32(1.0f);
    if (poly) p.U32(t.strings);
    auto emrText = [&p](ZoraPoint ref, uint32_t chars, uint32_t at, uint32_t options, ZoraBox clip, uint32_t dx) {
        p.Point(ref.x, ref.y).U32(chars).U32(at).U32(options).Box(clip).U32(dx);
    };
    // nChars may differ from the codes really written, while the offsets follow the real codes;
    // this is how a test makes a record lie about its length.
    emrText(t.ref, t.nChars == ~0u ? n : t.nChars, stringAt, t.options, t.clip, t.dx.empty() ? 0 : dxAt);
    for (uint32_t i = 1; poly && i < t.strings; ++i) emrText({50, 50}, 1, zAt, 0, {}, 0);
    for (uint16_t c : t.codes) wide ? p.U16(c) : p.U8(uint8_t(c));
    p.Pad4();
    for (uint32_t d : t.dx) p.U32(d);
    for (uint32_t i = 1; poly && i < t.strings; ++i) wide ? p.U16('Z').U16(0) : p.U8('Z').Fill(3, 0);
    return p;
}

inline Writer& AddText(Writer& w, const Text& t) { return w.Record(t.type, TextPayload(t)); }

inline std::vector<uint16_t> Codes(const std::string& s) { return std::vector<uint16_t>(s.begin(), s.end()); }

// EMR_EXTCREATEFONTINDIRECTW with handle 1, selected.
inline Writer& Font(Writer& w, int32_t height, int32_t orientation, uint8_t charSet) {
    Payload p;
    // The angle goes into lfOrientation; the 0 before it is lfEscapement.
    p.U32(1).I32(height).I32(0).I32(0).I32(orientation).I32(400);
    p.U8(0).U8(0).U8(0).U8(charSet).U8(0).U8(0).U8(0).U8(0).Fill(64, 0);
    return w.Record(emfw::EMR_EXTCREATEFONTINDIRECTW, p).SelectObject(1);
}

inline Writer& TextAlign(Writer& w, uint32_t align) { return w.Record(emfw::EMR_SETTEXTALIGN, {align}); }

struct Played {
    explicit Played(const Writer& w) : d(w.Bytes()) {
        d.Start();
        d.ReadAll();
    }
    // The text records' output without the font announcement (kept: the
    // UTF-16 SoCharSet of wide strings).
    Lines Output() const {
        Lines out;
        for (const auto& l : d.Lines()) {
            // No line can match two of these prefixes, nor a prefix and one of the whole lines
            // below, so a call is copied at most once.
            for (const char* p : {"SoDraw", "SoAttr", "SoEmitChar", "SoEmitSpecial", "SoProperty", "SoFail"}) {
                if (l.rfind(p, 0) == 0) out.push_back(l);
            }
            if (l == kUtf16 || l == kBreak) out.push_back(l);
        }
        return out;
    }
    Lines Chars() const {
        Lines out;
        for (const auto& l : d.Lines()) {
            if (l.rfind("SoEmitChar", 0) == 0 || l.rfind("SoEmitSpecial", 0) == 0 || l.rfind("SoProperty 62", 0) == 0)
                out.push_back(l);
        }
        return out;
    }
    // The reference points into the played document's block, so do not take it from a temporary
    // Played.
    const EmfState& State() const { return static_cast<ProcBlock*>(d.block)->state; }
    zt::Doc d;
};

// Inside this namespace Doc means this function, which is why the class is spelled zt::Doc. The
// caller appends the records and Eof.
inline Writer Doc() {
    Writer w;
    w.Header();
    return w;
}

}  // namespace zt_text

#endif  // ZORA_TESTS_UNIT_TEXT_FIXTURE_H
