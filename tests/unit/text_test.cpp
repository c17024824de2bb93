// text_test.cpp: the text records seen through the host's character and
// drawing calls: positions, options, spacing, special codes, double-byte
// decoding, rotation, text inside a path; and the character buffer's size
// limits and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"
#include "host.h"
#include "text/characters.h"

namespace {

using zt::Hex32s;
using zt::Attr;
using zt::Draw;
using zt::Line;

using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;

std::string Char(int code) { return "SoEmitChar " + std::to_string(code); }
std::string Special(int code) { return "SoEmitSpecial " + std::to_string(code); }
std::string Dx(int dx) { return "SoProperty 62 4 " + std::to_string(dx) + " 0"; }
std::string Position(int32_t x, int32_t y, int32_t align, int32_t count) {
    return Draw(GC_TEXT_POSITION, {x, y, align, count});
}

const std::string kUtf16 = "SoCharSet 347078656";  // 0x14B00000
const std::string kBegin = Draw(GC_TEXT_BEGIN), kEnd = Draw(GC_TEXT_END);
const std::string kBkWhite = Attr(GA_BK_COLOR, {0xFFFFFF}), kOpaque = Attr(GA_BK_MODE, {2});
const std::string kBreak = "SoSignalBreak 10 0";

Lines Clip(int32_t l, int32_t t, int32_t r, int32_t b) {
    return {Draw(GC_PATH_BEGIN, {24, l, t, r, b, 0}), Draw(GC_RECTANGLE, {l, t, r, b}), Draw(GC_PATH_END),
            Attr(GA_CLIP_MODE, {1})};
}
// ETO_OPAQUE's rectangle filled with the background colour (white), then the
// document's own brush (hollow, white) and pen (null) again.
Lines OpaqueFill(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t color = 0xFFFFFF) {
    return {Attr(GA_BRUSH, {0, int32_t(color), 0}), Attr(GA_PEN, {0, 1, 1, int32_t(color)}),
            Draw(GC_RECTANGLE, {l, t, r, b}), Attr(GA_BRUSH, {1, 0xFFFFFF, 0}), Attr(GA_PEN, {5, 1, 1, 0})};
}
// The default header's frame in device pixels.
const Lines kFrameReset = Clip(0, 0, 100, 100);

Lines Cat(std::initializer_list<Lines> parts) {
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
    uint32_t strings = 1;  // cStrings of EMR_POLYTEXTOUT
};

bool Poly(const Text& t) { return t.type == emfw::EMR_POLYTEXTOUTA || t.type == emfw::EMR_POLYTEXTOUTW; }
bool Wide(const Text& t) { return t.type == emfw::EMR_EXTTEXTOUTW || t.type == emfw::EMR_POLYTEXTOUTW; }

// EMR_EXTTEXTOUTA/W or EMR_POLYTEXTOUTA/W. The further EMRTEXTs of a
// POLYTEXTOUT name one 'Z' each, after the first string and its spacing.
Payload TextPayload(const Text& t) {
    const bool poly = Poly(t), wide = Wide(t);
    const uint32_t n = uint32_t(t.codes.size());
    const uint32_t stringAt = 8 + 28 + (poly ? 4 : 0) + 40 * (poly ? t.strings : 1);
    const uint32_t dxAt = stringAt + (n * (wide ? 2 : 1) + 3) / 4 * 4;
    const uint32_t zAt = dxAt + 4 * uint32_t(t.dx.size());
    Payload p;
    p.Box(t.bounds).U32(1).F32(1.0f).F32(1.0f);
    if (poly) p.U32(t.strings);
    auto emrText = [&p](ZoraPoint ref, uint32_t chars, uint32_t at, uint32_t options, ZoraBox clip, uint32_t dx) {
        p.Point(ref.x, ref.y).U32(chars).U32(at).U32(options).Box(clip).U32(dx);
    };
    emrText(t.ref, t.nChars == ~0u ? n : t.nChars, stringAt, t.options, t.clip, t.dx.empty() ? 0 : dxAt);
    for (uint32_t i = 1; poly && i < t.strings; ++i) emrText({50, 50}, 1, zAt, 0, {}, 0);
    for (uint16_t c : t.codes) wide ? p.U16(c) : p.U8(uint8_t(c));
    p.Pad4();
    for (uint32_t d : t.dx) p.U32(d);
    for (uint32_t i = 1; poly && i < t.strings; ++i) wide ? p.U16('Z').U16(0) : p.U8('Z').Fill(3, 0);
    return p;
}

Writer& AddText(Writer& w, const Text& t) { return w.Record(t.type, TextPayload(t)); }

std::vector<uint16_t> Codes(const std::string& s) { return std::vector<uint16_t>(s.begin(), s.end()); }

// EMR_EXTCREATEFONTINDIRECTW with handle 1, selected.
Writer& Font(Writer& w, int32_t height, int32_t orientation, uint8_t charSet) {
    Payload p;
    p.U32(1).I32(height).I32(0).I32(0).I32(orientation).I32(400);
    p.U8(0).U8(0).U8(0).U8(charSet).U8(0).U8(0).U8(0).U8(0).Fill(64, 0);
    return w.Record(emfw::EMR_EXTCREATEFONTINDIRECTW, p).SelectObject(1);
}

Writer& TextAlign(Writer& w, uint32_t align) { return w.Record(emfw::EMR_SETTEXTALIGN, {align}); }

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
    const EmfState& State() const { return static_cast<ProcBlock*>(d.block)->state; }
    zt::Doc d;
};

Writer Doc() {
    Writer w;
    w.Header();
    return w;
}

TEST(ExtTextOut, WideStringSequence) {
    Writer w = Doc();
    Text t;
    t.ref = {7, 9};
    t.codes = {0x41, 0x42};
    AddText(w, t).Eof();
    Played r(w);
    Lines all = r.d.Lines();
    ASSERT_GE(all.size(), 2u);
    all.resize(all.size() - 1);  // EMR_EOF's question
    EXPECT_EQ(all, (Lines{kBkWhite, Position(7, 9, 0, 2), kBegin, "SoCharAttr 8 2 0 0", "SoCharAttr 8 3 0 0",
                          "SoCharAttr 8 4 0 0", "SoCharAttr 8 12 0 0", "SoCharSet 350486784", kUtf16, Char(0x41),
                          Char(0x42), kEnd, Special(14), kBreak}))
        << "the font is announced between GC_TEXT_BEGIN and the first character";

    t.dx = {10, 12};
    Writer spaced = Doc();
    AddText(spaced, t).Eof();
    EXPECT_EQ(Played(spaced).Chars(), (Lines{Char(0x41), Dx(10), Char(0x42), Dx(12), Special(14)}));
}

TEST(ExtTextOut, TabsAndLineBreaksAreSpecials) {
    Writer w = Doc();
    Text t;
    t.type = emfw::EMR_EXTTEXTOUTA;
    t.codes = {0x41, 0x09, 0x42, 0x0D, 0x0A, 0x0B, 0x0C, 0x00};
    AddText(w, t).Eof();
    EXPECT_EQ(Played(w).Chars(), (Lines{Char(0x41), Special(1), Char(0x42), Special(5), Special(5), Special(5),
                                        Char(0x0C), Char(0), Special(14)}));
}

TEST(ExtTextOut, DoubleByteStrings) {
    struct Case {
        const char* what;
        uint8_t charSet;
        std::vector<uint16_t> bytes;
        std::vector<uint32_t> dx;
        Lines chars;
    };
    const Case cases[] = {
        {"Shift-JIS pair, spacing read once per character", 128, {0x82, 0xA0, 0x41}, {5, 6, 7},
         {Char(0x82A0), Dx(5), Char(0x41), Dx(6)}},
        {"0xAD is no Hangul lead byte", 129, {0xAD, 0x41}, {}, {Char(0xAD), Char(0x41)}},
        {"Hangul pair", 129, {0xB0, 0xA1}, {}, {Char(0xB0A1)}},
        {"GB2312 pair", 134, {0xF7, 0xFE}, {}, {Char(0xF7FE)}},
        {"Big5 pair", 136, {0xC9, 0x40}, {}, {Char(0xC940)}},
        {"a trailing lead byte is sent alone", 128, {0x41, 0x82}, {}, {Char(0x41), Char(0x82)}},
        {"ANSI has no pairs", 0, {0x82, 0xA0}, {}, {Char(0x82), Char(0xA0)}},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        Font(w, -12, 0, c.charSet);
        Text t;
        t.type = emfw::EMR_EXTTEXTOUTA;
        t.codes = c.bytes;
        t.dx = c.dx;
        AddText(w, t).Eof();
        Lines expected = c.chars;
        expected.push_back(Special(14));
        EXPECT_EQ(Played(w).Chars(), expected) << c.what;
    }

    // A wide string is never paired, whatever the font.
    Writer w = Doc();
    Font(w, -12, 0, 128);
    Text t;
    t.codes = {0x82, 0xA0};
    AddText(w, t).Eof();
    EXPECT_EQ(Played(w).Chars(), (Lines{Char(0x82), Char(0xA0), Special(14)}));
}

TEST(ExtTextOut, LeadByteRanges) {
    struct Range {
        uint8_t set;
        uint32_t lo, hi;
    };
    const Range ranges[] = {{128, 0x81, 0x9F}, {128, 0xE0, 0xFC}, {129, 0xA1, 0xAC}, {129, 0xB0, 0xC8},
                            {129, 0xCA, 0xFD}, {134, 0xA1, 0xA9}, {134, 0xB0, 0xF7}, {136, 0xA1, 0xC6},
                            {136, 0xC9, 0xF9}};
    for (const uint8_t set : {uint8_t(0), uint8_t(128), uint8_t(129), uint8_t(134), uint8_t(136), uint8_t(255)}) {
        for (uint32_t c = 0; c < 0x102; ++c) {
            bool expected = false;
            for (const Range& r : ranges) expected = expected || (r.set == set && c >= r.lo && c <= r.hi);
            EXPECT_EQ(EmfIsLeadByte(set, c), expected) << int(set) << " " << c;
        }
    }
}

TEST(ExtTextOut, OptionsComparedAsWholeValues) {
    struct Case {
        uint32_t options;
        Lines before;  // after the first GA_BK_COLOR, before the position
        bool frameReset;
    };
    const Case cases[] = {
        {0, {}, false},
        {2, Cat({{kBkWhite, kOpaque}, OpaqueFill(0, 0, 100, 20)}), false},
        {4, Clip(0, 0, 100, 20), true},
        {6, Cat({{kBkWhite, kOpaque}, Clip(0, 0, 100, 20), OpaqueFill(0, 0, 100, 20)}), true},
        {0x12, {}, false},
        {0x1004, {}, false},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        Text t;
        t.codes = {0x41};
        t.options = c.options;
        t.clip = {0, 0, 100, 20};
        AddText(w, t).Eof();
        const Lines expected = Cat({{kBkWhite}, c.before, {Position(0, 0, 0, 1), kBegin, kUtf16, Char(0x41), kEnd,
                                                            Special(14)},
                                    c.frameReset ? kFrameReset : Lines{}, {kBreak}});
        EXPECT_EQ(Played(w).Output(), expected) << c.options;
    }
}

TEST(TextOut, UpdateCpDrawsAtTheCurrentPosition) {
    // Programs write the current position as the reference point too: the
    // text goes to the current position itself, never to the sum of both,
    // and the position stays where the text was placed.
    struct Case {
        uint32_t type;
        ZoraPoint ref;
        int32_t count;  // in GC_TEXT_POSITION
    };
    const Case cases[] = {{emfw::EMR_EXTTEXTOUTW, {0, 0}, 1},
                          {emfw::EMR_EXTTEXTOUTW, {100, 50}, 1},
                          {emfw::EMR_EXTTEXTOUTA, {3, 4}, 1},
                          {emfw::EMR_POLYTEXTOUTW, {100, 50}, 0},
                          {emfw::EMR_POLYTEXTOUTA, {3, 4}, 0}};
    for (const Case& c : cases) {
        Writer w = Doc();
        TextAlign(w, 1).MoveTo(100, 50);
        Text t;
        t.type = c.type;
        t.ref = c.ref;
        t.codes = {0x41};
        AddText(w, t);
        AddText(w, t).Eof();  // a second run: still at the current position
        Played r(w);
        EXPECT_EQ(r.d.LinesOf("SoDraw 786"), (Lines{Position(100, 50, 1, c.count), Position(100, 50, 1, c.count)}))
            << c.type << " at " << c.ref.x << "," << c.ref.y;
        EXPECT_EQ(r.d.LinesOf("SoAttr 791").back(), Attr(GA_CURRENT_POSITION, {100, 50})) << c.type;
        EXPECT_EQ(r.State().r.currentPos.x, 100);
        EXPECT_EQ(r.State().r.currentPos.y, 50);
    }
    // Without the flag the reference point is the position, and the current
    // position neither moves the text nor is announced.
    Writer w = Doc();
    TextAlign(w, 0).MoveTo(100, 50);
    Text t;
    t.ref = {3, 4};
    t.codes = {0x41};
    AddText(w, t).Eof();
    Played r(w);
    EXPECT_EQ(r.d.LinesOf("SoDraw 786"), (Lines{Position(3, 4, 0, 1)}));
    EXPECT_TRUE(r.d.LinesOf("SoAttr 791").empty());
}

TEST(ExtTextOut, OpaqueRectangleIsFilledWithTheBackground) {
    struct Case {
        const char* what;
        uint32_t options;
        ZoraBox rcl;
        size_t chars;
        bool filled;
    };
    const Case cases[] = {
        {"opaque, no characters: a solid rectangle", 2, {10, 20, 30, 40}, 0, true},
        {"opaque and clipped, no characters", 6, {10, 20, 30, 40}, 0, true},
        {"opaque with text", 2, {10, 20, 30, 40}, 2, true},
        {"empty width", 2, {30, 20, 30, 40}, 0, false},
        {"empty height", 2, {10, 40, 30, 20}, 0, false},
        {"clipped only", 4, {10, 20, 30, 40}, 0, false},
        {"opaque with glyph indices is neither", 0x12, {10, 20, 30, 40}, 0, false},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        w.SetBkColor(0x00332211);
        Text t;
        t.codes = std::vector<uint16_t>(c.chars, 0x41);
        t.options = c.options;
        t.clip = c.rcl;
        AddText(w, t).Eof();
        const Lines out = Played(w).Output();
        const Lines fill = OpaqueFill(c.rcl.left, c.rcl.top, c.rcl.right, c.rcl.bottom, 0x00332211);
        const bool found = std::search(out.begin(), out.end(), fill.begin(), fill.end()) != out.end();
        EXPECT_EQ(found, c.filled) << c.what;
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.rfind("SoDraw 777", 0) == 0; }),
                  (c.filled ? 1 : 0) + (c.options == 4 || c.options == 6 ? 2 : 0))
            << c.what << ": the fill's rectangle, and the clip's and the frame reset's";
    }
    // EMR_POLYTEXTOUT keeps its opaque option to the background mode.
    Writer w = Doc();
    Text t;
    t.type = emfw::EMR_POLYTEXTOUTW;
    t.options = 2;
    t.clip = {10, 20, 30, 40};
    t.codes = {0x41};
    AddText(w, t).Eof();
    EXPECT_TRUE(Played(w).d.LinesOf("SoDraw 777").empty());
}

TEST(ExtTextOut, RotatedText) {
    Writer w = Doc();
    Font(w, -12, 900, 0);
    Text t;
    t.ref = {10, 40};
    t.bounds = {5, 20, 65, 45};
    t.codes = {0x41};
    AddText(w, t);
    t.codes = {};  // nChars 0: the end of the rotation without a rotation
    AddText(w, t).Eof();
    Played r(w);
    const std::string rotation = "SoDraw 804 56 " + Hex32s({10, 28, 22, 40, 20, 60, -900, 10, 40, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.Output(), (Lines{kBreak, kBreak, kBkWhite, rotation, kBegin, kUtf16, Char(0x41), kEnd, Draw(GC_TEXT_ROTATION_END),
                                 kBreak, kBkWhite, Draw(GC_TEXT_ROTATION_END), kBreak}))
        << "after the font's creation and selection";
}

TEST(ExtTextOut, TextInsideAPathBreaksIt) {
    Writer w = Doc();
    w.Record(emfw::EMR_BEGINPATH, {}).LineTo(1, 1);
    Text t;
    t.codes = {0x41};
    AddText(w, t).LineTo(2, 2).Record(emfw::EMR_ENDPATH, {}).Record(emfw::EMR_FILLPATH, {1, 2, 3, 4});
    // The next path is drawn again.
    w.Record(emfw::EMR_BEGINPATH, {}).Record(emfw::EMR_ENDPATH, {}).Record(emfw::EMR_FILLPATH, {1, 2, 3, 4}).Eof();
    Played r(w);
    const std::string begin = Draw(GC_PATH_BEGIN, {24, 1, 2, 3, 4, 0});
    EXPECT_EQ(r.d.LinesOf("SoDraw"),
              (Lines{begin, Draw(GC_LINE_TO, {1, 1}), Draw(GC_PATH_END), Position(0, 0, 0, 1), kBegin, kEnd, begin,
                     Draw(GC_LINE_TO, {2, 2}), Draw(GC_PATH_END), begin, Draw(GC_PATH_END), Draw(GC_PATH_DRAW, {2})}));
    EXPECT_EQ(r.State().r.pathBroken, 0);
}

TEST(ExtTextOut, CountsAndStringBounds) {
    struct Case {
        const char* what;
        uint32_t nChars;
        int chars;
        int failures;
    };
    const Case cases[] = {
        {"nChars 65536 sends no character", 65536, 0, 1},
        {"nChars 40000 sends no character", 40000, 0, 1},
        {"nChars 65538 sends two", 65538, 2, 1},
        {"a string past the record is reported and sent", 3, 3, 1},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        Text t;
        t.codes = {0x41, 0x42, 0x43};  // 8 bytes with padding: three units fit, four do not
        t.nChars = c.nChars;
        if (c.nChars == 3) t.codes.resize(2);
        AddText(w, t).Eof();
        Played r(w);
        EXPECT_EQ(int(r.d.LinesOf("SoEmitChar").size()), c.chars) << c.what;
        EXPECT_EQ(r.d.InputFailures(), c.failures) << c.what;
        EXPECT_EQ(r.d.LinesOf("SoDraw 786").size(), 1u) << c.what;
        EXPECT_EQ(r.d.LinesOf("SoDraw 1025").size(), 1u) << c.what;
        EXPECT_TRUE(r.d.ended) << c.what;
    }
}

TEST(PolyTextOut, OnlyTheFirstStringIsSent) {
    Writer w = Doc();
    Text t;
    t.type = emfw::EMR_POLYTEXTOUTW;
    t.codes = {0x41, 0x42};
    t.strings = 3;
    t.options = 6;
    t.clip = {0, 0, 100, 20};
    AddText(w, t).Eof();
    Played r(w);
    EXPECT_EQ(r.Output(), Cat({{kOpaque}, Clip(0, 0, 100, 20),
                               {Position(0, 0, 0, 0), kBegin, Char(0x41), Char(0x42), kEnd, Special(14)}, kFrameReset,
                               {kBreak}}))
        << "no GA_BK_COLOR, no UTF-16 set, a count of 0";
    EXPECT_EQ(r.State().r.pathBounds.right, 100) << "the frame stays in the path header";
}

// With offDx 0 the spacing array's offset is the record's start; the record
// still ends at its end and the next record is read.
TEST(PolyTextOut, NoSpacingArrayThenMoreRecords) {
    Writer w = Doc();
    Text t;
    t.type = emfw::EMR_POLYTEXTOUTA;
    t.codes = Codes("Hi");
    AddText(w, t).Rectangle({1, 2, 3, 4});
    AddText(w, t).Eof();
    Played r(w);
    EXPECT_EQ(r.d.InputFailures(), 0);
    EXPECT_EQ(r.d.LinesOf("SoDraw 777").size(), 1u);
    EXPECT_EQ(r.d.LinesOf("SoEmitChar").size(), 4u);
    EXPECT_TRUE(r.d.ended);
}

TEST(PolyTextOut, RotatedTextWithBaselineAlignment) {
    Writer w = Doc();
    Font(w, -12, 450, 0);
    TextAlign(w, 25);  // TA_BASELINE | TA_UPDATECP
    Text t;
    t.type = emfw::EMR_POLYTEXTOUTA;
    t.ref = {10, 40};
    t.bounds = {5, 20, 65, 45};
    t.codes = {0x41};
    AddText(w, t).Eof();
    Played r(w);
    EXPECT_EQ(r.d.LinesOf("SoDraw 804"),
              (Lines{"SoDraw 804 56 " + Hex32s({5, 20, 65, 45, 36, 0, -450, 5, 20, 0, 0, 0, 0, 0})}));
    EXPECT_EQ(r.d.LinesOf("SoAttr 791").back(), Attr(GA_CURRENT_POSITION, {16, 46}));
    EXPECT_TRUE(r.d.LinesOf("SoEmitSpecial").empty());
}

// EMR_SMALLTEXTOUT: x, y, cChars, fuOptions, iGraphicsMode, scales, the
// rectangle unless 0x100, the characters.
Payload Small(uint32_t count, uint32_t options, const std::vector<uint16_t>& codes, ZoraBox rect = {0, 0, 8, 9}) {
    Payload p;
    p.I32(3).I32(4).U32(count).U32(options).U32(1).F32(1.0f).F32(1.0f);
    if ((options & 0x100) == 0) p.Box(rect);
    for (uint16_t c : codes) (options & 0x200) ? p.U8(uint8_t(c)) : p.U16(c);
    return p.Pad4();
}

TEST(SmallTextOut, Sequences) {
    struct Case {
        const char* what;
        uint32_t options;
        Lines before;  // before GC_TEXT_POSITION
        Lines after;   // after SoEmitSpecial(14)
    };
    const Case cases[] = {
        {"bytes, no rectangle", 0x300, {}, {}},
        {"wide with a rectangle", 0, {}, {}},
        {"opaque and clipped", 0x206, Cat({{kOpaque}, Clip(0, 0, 8, 9)}), kFrameReset},
        {"clipped without a rectangle", 0x304, {}, kFrameReset},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        w.Record(emfw::EMR_SMALLTEXTOUT, Small(2, c.options, {0x41, 0x09})).Eof();
        Played r(w);
        EXPECT_EQ(r.Output(),
                  Cat({c.before, {Position(3, 4, 0, 0), kBegin, Char(0x41), Char(9), kEnd, Special(14)}, c.after}))
            << c.what << ": no specials, no UTF-16 set, no break";
    }
}

TEST(SmallTextOut, CountsBeyondTheRecord) {
    struct Case {
        const char* what;
        uint32_t count;
        int chars;
        int failures;
        bool text;  // anything sent
    };
    const Case cases[] = {
        {"cChars 0", 0, 0, 0, false},
        {"cChars 2^31 is refused", 0x80000000, 0, 1, false},
        {"cChars 0xFFFFFFFF is refused", 0xFFFFFFFF, 0, 1, false},
        {"cChars beyond the record is cut to it", 0x7FFFFFFF, 4, 1, true},
        {"cChars 5 in a record of 4", 5, 4, 1, true},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        w.Record(emfw::EMR_SMALLTEXTOUT, Small(c.count, 0x300, {0x41, 0x42, 0x43, 0x44})).Eof();
        host::MemReset();
        Played r(w);
        EXPECT_EQ(int(r.d.LinesOf("SoEmitChar").size()), c.chars) << c.what;
        EXPECT_EQ(r.d.InputFailures(), c.failures) << c.what;
        EXPECT_EQ(r.Output().size() > size_t(c.failures), c.text) << c.what;
        EXPECT_LE(host::MemAllocCalls(), 3u) << c.what;
        EXPECT_TRUE(r.d.ended) << c.what;
    }

    // A record that claims more than the data holds takes no more memory
    // than the data can fill.
    Writer w = Doc();
    w.RecordSized(emfw::EMR_SMALLTEXTOUT, 0x7FFFFFF0, Small(0x7FFFFF00, 0x300, {0x41, 0x42}));
    host::MemReset();
    {
        zt::Doc d(w.Bytes());
        d.Start();
        d.ReadAll();
        EXPECT_EQ(d.LinesOf("SoEmitChar").size(), 4u) << "the two characters and the padding";
    }
    EXPECT_TRUE(host::MemMisuse().empty());
}

// The character buffer of every record: when it cannot be had the host hears
// SoFail(461) and VwStreamRead returns 13 at once; nothing leaks.
TEST(TextBuffer, FailureStopsReadingAndLeaksNothing) {
    Text ext;
    ext.codes = {0x41};
    Text poly = ext;
    poly.type = emfw::EMR_POLYTEXTOUTW;
    struct Case {
        const char* what;
        std::function<void(Writer&)> records;
        Lines sentBefore;  // what the record had sent
    };
    const Case cases[] = {
        {"EXTTEXTOUT in a path",
         [&](Writer& w) { AddText(w.Record(emfw::EMR_BEGINPATH, {}), ext).Record(emfw::EMR_ENDPATH, {}); },
         {Draw(GC_PATH_BEGIN, {24, 1, 1, 2, 2, 0}), Draw(GC_PATH_END), kBkWhite}},
        {"POLYTEXTOUT", [&](Writer& w) { AddText(w, poly); }, {}},
        {"SMALLTEXTOUT", [](Writer& w) { w.Record(emfw::EMR_SMALLTEXTOUT, Small(1, 0x300, {0x41})); },
         {Position(3, 4, 0, 0)}},
    };
    for (const Case& c : cases) {
        for (void (*plan)(uint32_t) : {host::MemFailAlloc, host::MemFailLock}) {
            Writer w = Doc();
            c.records(w);
            w.Rectangle({1, 1, 2, 2}).Eof();
            host::MemReset();
            {
                zt::Doc d(w.Bytes());
                d.Start();
                const uint32_t live = host::MemLiveHandles();
                plan(1);
                EXPECT_EQ(d.Read(), ZORA_NO_MEMORY) << c.what;
                EXPECT_EQ(d.LinesOf("SoFail"), (Lines{"SoFail 461"})) << c.what;
                EXPECT_EQ(d.LinesOf("SoDraw 777").size(), 0u) << c.what << ": at once";
                EXPECT_TRUE(d.LinesOf("SoDraw 1024").empty()) << c.what;
                Lines sent;
                for (const auto& l : d.Lines()) {
                    if (l.rfind("SoDraw", 0) == 0 || l.rfind("SoAttr", 0) == 0) sent.push_back(l);
                }
                EXPECT_EQ(sent, c.sentBefore) << c.what;
                EXPECT_EQ(host::MemLiveHandles(), live) << c.what;
            }
            EXPECT_EQ(host::MemLiveHandles(), 0u) << c.what;
            EXPECT_TRUE(host::MemMisuse().empty()) << c.what;
            host::MemFailAlloc(0);
            host::MemFailLock(0);
        }
    }
}

TEST(TextBuffer, EveryRecordGivesItsBufferBack) {
    Writer w = Doc();
    Text t;
    t.codes = Codes("abc");
    AddText(w, t);
    t.type = emfw::EMR_POLYTEXTOUTA;
    AddText(w, t);
    w.Record(emfw::EMR_SMALLTEXTOUT, Small(3, 0x300, Codes("abc"))).Eof();
    host::MemReset();
    Played r(w);
    EXPECT_EQ(host::MemAllocCalls(), 2u + 3u) << "the block, the object table, one buffer per record";
    EXPECT_EQ(host::MemLiveHandles(), 2u);
    EXPECT_EQ(r.d.LinesOf("SoEmitChar").size(), 9u);
}

// Whatever the character count and the size field say, a tiny file ends
// quickly and gives back its buffer. EMR_EXTTEXTOUT and EMR_POLYTEXTOUT read
// at most 32767 characters; EMR_SMALLTEXTOUT no more than the data holds.
TEST(TextBuffer, ExtremeCountsStayCheap) {
    const uint32_t counts[] = {0, 1, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    const uint32_t types[] = {emfw::EMR_EXTTEXTOUTW, emfw::EMR_POLYTEXTOUTA, emfw::EMR_SMALLTEXTOUT};
    for (const uint32_t type : types) {
        for (const uint32_t n : counts) {
            for (const uint32_t sizeField : {0u, 0xFFFFFFF0u, 0x7FFFFFF0u}) {
                Payload p;
                if (type == emfw::EMR_SMALLTEXTOUT) {
                    p = Small(n, 0, {0x41, 0x42});
                } else {
                    Text t;
                    t.type = type;
                    t.codes = {0x41, 0x42};
                    t.nChars = n;
                    t.dx = {1, 2};
                    p = TextPayload(t);
                }
                Writer w = Doc();
                if (sizeField == 0) {
                    w.Record(type, p).Eof();
                } else {
                    w.RecordSized(type, sizeField, p);
                }
                host::MemReset();
                {
                    zt::Doc d(w.Bytes());
                    d.Start();
                    const uint32_t live = host::MemLiveHandles();
                    d.ReadAll();
                    // A size field that wraps to before the record leaves the
                    // loop at the record, which the second read meets again.
                    const size_t reads = sizeField == 0xFFFFFFF0u ? 2 : 1;
                    // Per character: itself, its spacing value, and the six
                    // missing bytes the two reads report.
                    const size_t limit = type == emfw::EMR_SMALLTEXTOUT ? 200 : reads * (32767 * 8 + 200);
                    EXPECT_LE(d.rec.calls.size(), limit) << type << " " << n << " " << sizeField;
                    EXPECT_LE(host::MemAllocCalls(), 2u + reads) << type << " " << n << " " << sizeField;
                    EXPECT_EQ(host::MemLiveHandles(), live);
                }
                EXPECT_TRUE(host::MemMisuse().empty());
            }
        }
    }
}

}  // namespace
