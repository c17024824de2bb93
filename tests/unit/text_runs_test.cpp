// SPDX-License-Identifier: MIT
// text_runs_test.cpp: EMR_POLYTEXTOUT and EMR_SMALLTEXTOUT, and the character
// buffer's size limits and failures.
#include <gtest/gtest.h>

#include "text_fixture.h"

namespace {

using namespace zt_text;

// Plays poly and small text records and checks the calls they cause, then checks how the character
// buffer behaves under false counts and failing memory. Poly records come from the shared Text
// description, small ones from Small, which writes whatever count it is given. The sequence tests
// compare the filtered log as a whole. The memory tests reset the host's counters before the
// document is created, and those that check for leaks or misuse after its end keep it in an inner
// scope.
TEST(PolyTextOut, OnlyTheFirstStringIsSent) {
    Writer w = Doc();
    Text t;
    t.type = emfw::EMR_POLYTEXTOUTW;
    t.codes = {0x41, 0x42};
    t.strings = 3;
    // 6 is opaque (2) and clipped (4) together. The expected output has a clip path and the opaque
    // mode but no filled rectangle, unlike EMR_EXTTEXTOUT with the same options.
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
    // The rectangle between the two text records is the proof that reading went on at the right
    // place after the first of them.
    EXPECT_EQ(r.d.LinesOf("SoDraw 777").size(), 1u);
    EXPECT_EQ(r.d.LinesOf("SoEmitChar").size(), 4u);
    EXPECT_TRUE(r.d.ended);
}

TEST(PolyTextOut, RotatedTextWithBaselineAlignment) {
    Writer w = Doc();
    // 450 is in tenths of a degree. The expected rotation carries it negated, and its point 5, 20
    // is the upper left corner of the bounds, not the reference point 10, 40.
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
    // Unrotated text closes with SoEmitSpecial(14); rotated text does not.
    EXPECT_TRUE(r.d.LinesOf("SoEmitSpecial").empty());
}

// EMR_SMALLTEXTOUT: x, y, cChars, fuOptions, iGraphicsMode, scales, the
// rectangle unless 0x100, the characters.
Payload Small(uint32_t count, uint32_t options, const std::vector<uint16_t>& codes, ZoraBox rect = {0, 0, 8, 9}) {
    Payload p;
    // count is written as given and not checked against codes, so a test can claim more characters
    // than follow. The point 3, 4 is what the expected positions repeat.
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
    // 0x100 leaves out the rectangle, 0x200 makes the characters bytes, 2 is opaque and 4 is
    // clipped. In 0x304 there is no rectangle to clip to, so nothing precedes the text, yet the
    // frame reset still follows it.
    const Case cases[] = {
        {"bytes, no rectangle", 0x300, {}, {}},
        {"wide with a rectangle", 0, {}, {}},
        {"opaque and clipped", 0x206, Cat({{kOpaque}, Clip(0, 0, 8, 9)}), kFrameReset},
        {"clipped without a rectangle", 0x304, {}, kFrameReset},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        // The second character is a tab. A small record sends it as a plain character 9, where
        // EMR_EXTTEXTOUT would send SoEmitSpecial(1).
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
    // Counts from 2^31 up are refused as a whole, so no character is sent. Smaller ones that are
    // too large are cut to the four bytes present and reported once.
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
        // Output keeps the SoFail lines, so a log longer than the number of failures shows that
        // something besides them was sent.
        EXPECT_EQ(r.Output().size() > size_t(c.failures), c.text) << c.what;
        // Three covers the block, the object table and one character buffer, so a huge count must
        // not lead to further attempts.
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
    // Checked after the inner scope, so that what the document does with memory in its destructor
    // counts too.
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
    // The expected lines pin down when the buffer is asked for. An ext record has by then closed
    // the open path and sent the background colour, a poly record has sent nothing, and a small
    // record has already sent its position. The lambdas hold ext and poly by reference, so both
    // must outlive this table.
    const Case cases[] = {
        {"EXTTEXTOUT in a path",
         [&](Writer& w) { AddText(w.Record(emfw::EMR_BEGINPATH, {}), ext).Record(emfw::EMR_ENDPATH, {}); },
         {Draw(GC_PATH_BEGIN, {24, 1, 1, 2, 2, 0}), Draw(GC_PATH_END), kBkWhite}},
        {"POLYTEXTOUT", [&](Writer& w) { AddText(w, poly); }, {}},
        {"SMALLTEXTOUT", [](Writer& w) { w.Record(emfw::EMR_SMALLTEXTOUT, Small(1, 0x300, {0x41})); },
         {Position(3, 4, 0, 0)}},
    };
    for (const Case& c : cases) {
        // A failing lock comes after the memory was obtained, so this run also checks that the
        // handle is given back on that way out.
        for (host::FaultSite plan : {host::FaultSite::kAlloc, host::FaultSite::kLock}) {
            Writer w = Doc();
            c.records(w);
            w.Rectangle({1, 1, 2, 2}).Eof();
            host::MemReset();
            {
                zt::Doc d(w.Bytes());
                d.Start();
                const uint32_t live = host::MemLiveHandles();
                // Armed after Start, so that the failure hits the text record's buffer and not the
                // memory Start itself takes. The live count is taken at the same point for the
                // same reason.
                host::FaultArm({plan, 1, false});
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
            // With the document gone even the handles from Start must be released.
            EXPECT_EQ(host::MemLiveHandles(), 0u) << c.what;
            EXPECT_TRUE(host::MemMisuse().empty()) << c.what;
            // Keeps a fault that never fired from reaching the next round.
            host::FaultDisarmAll();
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
    // The document is still alive here, so its block and object table remain; a third handle would
    // be a buffer left behind.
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
            // 0 stands for an ordinary record with its true size and an EMR_EOF after it. The
            // other two values are written into the size field as they are, and nothing follows
            // the record.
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
                    // For the ext and poly types the limit is 32767 * 8 + 200 = 262336 calls for
                    // one read and 524672 for two.
                    EXPECT_LE(d.rec.calls.size(), limit) << type << " " << n << " " << sizeField;
                    // Two allocations belong to the document, and each read of the record may add
                    // one buffer.
                    EXPECT_LE(host::MemAllocCalls(), 2u + reads) << type << " " << n << " " << sizeField;
                    EXPECT_EQ(host::MemLiveHandles(), live);
                }
                EXPECT_TRUE(host::MemMisuse().empty());
            }
        }
    }
}

}  // namespace
