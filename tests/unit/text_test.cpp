// SPDX-License-Identifier: MIT
// text_test.cpp: EMR_EXTTEXTOUTW and EMR_EXTTEXTOUTA seen through the host's
// character and drawing calls: positions, options, spacing, special codes,
// double-byte decoding, rotation and text inside a path.
#include <gtest/gtest.h>

#include "text_fixture.h"

namespace {

using namespace zt_text;

// Plays text records after setting up font, alignment, path or background mode, and compares the
// host's calls with the expected sequence. Most tests use EMR_EXTTEXTOUT; poly and small records
// join in where the current position, the opaque fill and the background mode are concerned.
// Records act in file order, so a font or mode must be written before the text it applies to. The
// lead byte test plays nothing and calls EmfIsLeadByte directly.
TEST(ExtTextOut, WideStringSequence) {
    Writer w = Doc();
    Text t;
    t.ref = {7, 9};
    t.codes = {0x41, 0x42};
    AddText(w, t).Eof();
    Played r(w);
    // The unfiltered log, because Output would drop the font announcement that this test is about.
    Lines all = r.d.Lines();
    // Stops the test on a short log. On an empty one the size minus one below would wrap around to
    // a huge value.
    ASSERT_GE(all.size(), 2u);
    all.resize(all.size() - 1);  // EMR_EOF's question
    EXPECT_EQ(all, (Lines{kBkWhite, Position(7, 9, 0, 2), kBegin, "SoCharAttr 8 2 0 0", "SoCharAttr 8 3 0 0",
                          "SoCharAttr 8 4 0 0", "SoCharAttr 8 12 0 0", "SoCharSet 350486784", kUtf16, Char(0x41),
                          Char(0x42), kEnd, Special(14), kBreak}))
        << "the font is announced between GC_TEXT_BEGIN and the first character";

    // The same string again, now with spacing: each value follows the character it belongs to. A
    // new Writer is needed because the first already ends in EMR_EOF.
    t.dx = {10, 12};
    Writer spaced = Doc();
    AddText(spaced, t).Eof();
    EXPECT_EQ(Played(spaced).Chars(), (Lines{Char(0x41), Dx(10), Char(0x42), Dx(12), Special(14)}));
}

TEST(ExtTextOut, TabsAndLineBreaksAreSpecials) {
    Writer w = Doc();
    Text t;
    t.type = emfw::EMR_EXTTEXTOUTA;
    // Tab becomes special 1. 0x0D, 0x0A and 0x0B become special 5 one by one, so a carriage return
    // with line feed gives two breaks. 0x0C and 0x00 pass as ordinary characters and do not end
    // the string.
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
    // A lead byte forms the high half of the code: 0x82 and 0xA0 become 0x82A0. Spacing advances
    // per character sent, not per byte, so the pair takes 5, the letter takes 6 and the 7 is left
    // unread. A lead byte with nothing after it has no partner and goes out by itself.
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
    // Character set 128 would pair these two codes in a byte string; the type left at
    // EMR_EXTTEXTOUTW is what keeps them apart.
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
    // Both ends belong to the range. The gaps matter as much as the ranges: in set 129 the bytes
    // 0xAD to 0xAF and 0xC9 are not lead bytes.
    const Range ranges[] = {{128, 0x81, 0x9F}, {128, 0xE0, 0xFC}, {129, 0xA1, 0xAC}, {129, 0xB0, 0xC8},
                            {129, 0xCA, 0xFD}, {134, 0xA1, 0xA9}, {134, 0xB0, 0xF7}, {136, 0xA1, 0xC6},
                            {136, 0xC9, 0xF9}};
    // Sets 0 and 255 have no entry in the table, so false is expected for all their codes.
    for (const uint8_t set : {uint8_t(0), uint8_t(128), uint8_t(129), uint8_t(134), uint8_t(136), uint8_t(255)}) {
        // Runs past 0xFF to 0x101, since the function takes more than a byte; those two values
        // must give false as well.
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
    // 0x12 contains the opaque bit and 0x1004 the clip bit, yet both must behave like 0: testing
    // single bits would break these two cases. With 6 the clip path comes before the fill, and the
    // frame is restored after the text.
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
    // The alignment flag makes the reference point irrelevant. With 3, 4 and a current position of
    // 100, 50 the text goes to 100, 50; adding the two would give 103, 54.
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
        // Playing the record twice shows that drawing leaves the position alone; an advance by the
        // text's width would move the second run.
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
    // The fill depends on the rectangle, not on the text: it appears even without characters. It
    // is left out when the right edge is not beyond the left one (30 and 30) or the bottom lies
    // above the top (40 and 20).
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
        // A colour other than the default white, so that a fill that ignored the record's
        // background colour would not be found.
        w.SetBkColor(0x00332211);
        Text t;
        t.codes = std::vector<uint16_t>(c.chars, 0x41);
        t.options = c.options;
        t.clip = c.rcl;
        AddText(w, t).Eof();
        const Lines out = Played(w).Output();
        const Lines fill = OpaqueFill(c.rcl.left, c.rcl.top, c.rcl.right, c.rcl.bottom, 0x00332211);
        // The five lines of the fill must stand together and in order, so a call slipping in
        // between them fails the case.
        const bool found = std::search(out.begin(), out.end(), fill.begin(), fill.end()) != out.end();
        EXPECT_EQ(found, c.filled) << c.what;
        // Opaque and clipped together give three rectangles: one fill, one clip and one frame
        // reset.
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
    // A quarter turn, in tenths of a degree.
    Font(w, -12, 900, 0);
    Text t;
    t.ref = {10, 40};
    t.bounds = {5, 20, 65, 45};
    t.codes = {0x41};
    AddText(w, t);
    t.codes = {};  // nChars 0: the end of the rotation without a rotation
    AddText(w, t).Eof();
    Played r(w);
    // The first four numbers are a box 12 units wide and high, the size of the font, with the
    // reference point 10, 40 at its lower left corner. The angle is the font's 900 negated, and
    // here the reference point itself follows it.
    const std::string rotation = "SoDraw 804 56 " + Hex32s({10, 28, 22, 40, 20, 60, -900, 10, 40, 0, 0, 0, 0, 0});
    // The rotation stands in place of GC_TEXT_POSITION, and GC_TEXT_ROTATION_END in place of
    // SoEmitSpecial(14). The empty second string still sends that end, but neither begin, end nor
    // characters.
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
    // The box 1, 2, 3, 4 comes from EMR_FILLPATH, which stands later in the file than the path it
    // draws.
    const std::string begin = Draw(GC_PATH_BEGIN, {24, 1, 2, 3, 4, 0});
    // The text closes the path after the first line, and the path opens again for the second. Such
    // a broken path is not drawn, so GC_PATH_DRAW appears once, for the second, unbroken path.
    EXPECT_EQ(r.d.LinesOf("SoDraw"),
              (Lines{begin, Draw(GC_LINE_TO, {1, 1}), Draw(GC_PATH_END), Position(0, 0, 0, 1), kBegin, kEnd, begin,
                     Draw(GC_LINE_TO, {2, 2}), Draw(GC_PATH_END), begin, Draw(GC_PATH_END), Draw(GC_PATH_DRAW, {2})}));
    // The mark must be cleared again, or later paths would go undrawn too.
    EXPECT_EQ(r.State().r.pathBroken, 0);
}

TEST(ExtTextOut, CountsAndStringBounds) {
    struct Case {
        const char* what;
        uint32_t nChars;
        int chars;
        int failures;
    };
    // The results match a count cut to 16 bits and read as signed: 65536 becomes 0, 40000 becomes
    // -25536 and 65538 becomes 2.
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
        // Leaves two units, four bytes without padding, while the record still claims three. The
        // third unit is read from beyond the record.
        if (c.nChars == 3) t.codes.resize(2);
        AddText(w, t).Eof();
        Played r(w);
        EXPECT_EQ(int(r.d.LinesOf("SoEmitChar").size()), c.chars) << c.what;
        EXPECT_EQ(r.d.InputFailures(), c.failures) << c.what;
        // The position is sent once even when the count yields no character.
        EXPECT_EQ(r.d.LinesOf("SoDraw 786").size(), 1u) << c.what;
        EXPECT_EQ(r.d.LinesOf("SoDraw 1025").size(), 1u) << c.what;
        EXPECT_TRUE(r.d.ended) << c.what;
    }
}

}  // namespace

// An opaque record draws its background whatever the background mode is;
// the mode EMR_SETBKMODE set (and EMR_RESTOREDC brought back) holds again
// after it. Without one the host keeps opaque, the device's default.
TEST(ExtTextOut, TheBackgroundModeComesBackAfterOpaqueText) {
    constexpr uint32_t kSmallTextOut = 108;
    using Prelude = void (*)(Writer&);
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of these lambdas captures anything.
        Prelude prelude;
        uint32_t type, options;
        std::vector<int32_t> modes;  // every GA_BK_MODE, in order
    };
    auto transparent = [](Writer& w) { w.SetBkMode(1); };
    // An opaque record sends mode 2 and afterwards the document's own mode if that differs: 1, 2,
    // 1 for transparent, but 2, 2 when it was opaque already. In the last case the restore itself
    // sends nothing; the text sends 2 and then the restored 1.
    const Case cases[] = {
        {"no mode set", [](Writer&) {}, emfw::EMR_EXTTEXTOUTW, 2, {2}},
        {"transparent", transparent, emfw::EMR_EXTTEXTOUTW, 2, {1, 2, 1}},
        {"transparent, opaque and clipped", transparent, emfw::EMR_EXTTEXTOUTW, 6, {1, 2, 1}},
        {"transparent, text not opaque", transparent, emfw::EMR_EXTTEXTOUTW, 0, {1}},
        {"opaque already", [](Writer& w) { w.SetBkMode(2); }, emfw::EMR_EXTTEXTOUTW, 2, {2, 2}},
        {"poly text", transparent, emfw::EMR_POLYTEXTOUTW, 2, {1, 2, 1}},
        {"small text", transparent, kSmallTextOut, 0x0302, {1, 2, 1}},
        {"restored with the device context",
         [](Writer& w) { w.SetBkMode(1).SaveDc().SetBkMode(2).RestoreDc(-1); }, emfw::EMR_EXTTEXTOUTW, 2,
         {1, 2, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Writer w = Doc();
        c.prelude(w);
        if (c.type == kSmallTextOut) {
            // Built by hand with 0x0302: a byte string without a rectangle, opaque. The three zero
            // bytes after the letter fill the record up to a multiple of four.
            Payload p;
            p.I32(5).I32(6).U32(1).U32(c.options).U32(1).F32(1.0f).F32(1.0f).U8('A').Fill(3, 0);
            w.Record(c.type, p);
        } else {
            Text t;
            t.type = c.type;
            t.codes = {0x41};
            t.options = c.options;
            t.clip = {0, 0, 10, 10};
            AddText(w, t);
        }
        w.Eof();
        std::vector<int32_t> modes;
        const std::string bkMode = "SoAttr " + std::to_string(GA_BK_MODE) + " 4 ";
        // Output returns its lines by value, so they outlive the temporary Played that this loop
        // creates.
        for (const std::string& l : Played(w).Output())
            if (l.rfind(bkMode, 0) == 0) modes.push_back(std::stoi(l.substr(bkMode.size(), 2), nullptr, 16));
        EXPECT_EQ(modes, c.modes);
    }
}
