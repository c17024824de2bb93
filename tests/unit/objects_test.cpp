// SPDX-License-Identifier: MIT
// objects_test.cpp: the object table, stock objects, pens, brushes, pattern
// brushes and selections of creations far behind, seen through the
// attributes the host receives.
#include <gtest/gtest.h>

#include "objects_fixture.h"
#include "zorez_ora/host_kit.h"

namespace {

using namespace zt_objects;

TEST(Objects, SearchFromTheLastEntryPicksTheLatestCreation) {
    Writer w = Doc(2);
    w.CreatePen(1, 0, 1, 0x0000FF).CreateBrush(1, 0, 0x00FF00).SelectObject(1).Eof();
    EXPECT_EQ(Attrs(w), (Lines{zt::Attr(GA_BRUSH, {0, 0x0000FF00, 0})}));
}

TEST(Objects, FullTableGrowsByOneEntry) {
    Writer w = Doc(2);
    w.CreatePen(1, 0, 1, 1).CreatePen(1, 0, 1, 2).CreateBrush(1, 2, 0x0000FF, 4).SelectObject(1).Eof();
    zt::Doc d(w.Bytes());
    d.Start();
    d.ReadAll();
    const EmfState& st = static_cast<ProcBlock*>(d.block)->state;
    EXPECT_EQ(st.objectCount, 3u);
    EXPECT_EQ(host::MemSizeOf(st.objectTable), 24u);
    EXPECT_EQ(d.LinesOf("SoAttr"), (Lines{zt::Attr(GA_BRUSH, {2, 255, 4})}));
}

TEST(Objects, AHandleOfZeroLeavesItsEntryFree) {
    // The first creation names handle 0, so its entry still counts as free:
    // the next creation takes it, and the table has room for the third.
    Writer w = Doc(2);
    w.CreatePen(0, 0, 1, 0).CreatePen(1, 0, 1, 0x0000FF).CreateBrush(1, 0, 0x00FF00).Eof();
    zt::Doc d(w.Bytes());
    d.Start();
    d.ReadAll();
    const EmfState& st = static_cast<ProcBlock*>(d.block)->state;
    EXPECT_EQ(st.objectCount, 2u);
    EXPECT_EQ(st.objects[0].handle, 1u);
    EXPECT_EQ(st.objects[1].handle, 1u);
}

TEST(Objects, SelectionOnlySeesCreationsBeforeIt) {
    Writer w = Doc(4);
    w.SelectObject(2).CreatePen(2, 0, 3, 0).Eof();
    zt::Doc d(w.Bytes());
    d.Start();
    d.ReadAll();
    EXPECT_TRUE(d.LinesOf("SoAttr").empty());
    EXPECT_EQ(d.LinesOf("SoSignalBreak 10").size(), 2u) << "both records still offer a break";
}

TEST(Objects, StockObjects) {
    struct Case {
        uint32_t handle;
        Lines attrs;
    };
    const Case cases[] = {
        {0x80000000, {zt::Attr(GA_BRUSH, {0, 0x00FFFFFF, 0})}},
        {0x80000003, {zt::Attr(GA_BRUSH, {0, 0x00404040, 0})}},
        {0x80000005, {zt::Attr(GA_BRUSH, {1, 0x00FFFFFF, 0})}},
        {0x80000006, {zt::Attr(GA_PEN, {0, 0, 0, 0x00FFFFFF})}},
        {0x80000007, {zt::Attr(GA_PEN, {0, 0, 0, 0})}},
        {0x80000008, {zt::Attr(GA_PEN, {5, 0, 0, 0x00FFFFFF})}},
        {0x8000000A, {}},  // a stock font: nothing
        {0x80000009, {}},
        {0, {}},
        {8, {}},  // equal to the entry count: taken as a stock handle
    };
    for (const Case& c : cases) {
        Writer w = Doc(8);
        w.CreatePen(8, 0, 1, 0).SelectObject(c.handle).Eof();
        EXPECT_EQ(Attrs(w), c.attrs) << std::hex << c.handle;
    }
}

TEST(Objects, PenStylesWidthsAndColours) {
    struct Case {
        const char* what;
        std::function<void(Writer&)> create;
        std::function<void(Writer&)> before;
        std::string pen;
    };
    const auto none = [](Writer&) {};
    const Case cases[] = {
        {"PS_USERSTYLE becomes solid", [](Writer& w) { w.CreatePen(1, 7, 3, 0x00332211); }, none,
         "00000000"},
        {"only the low half of the style counts", [](Writer& w) { w.CreatePen(1, 0x00010005, 3, 0); }, none,
         "05000000"},
        {"geometric dash from the extended pen", [](Writer& w) { ExtCreatePen(w, 1, 0x00010001, 4, 0x00332211); },
         none, "01000000"},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        c.before(w);
        c.create(w);
        w.SelectObject(1).Eof();
        const Lines a = Attrs(w);
        ASSERT_EQ(a.size(), 1u) << c.what;
        EXPECT_EQ(a[0].substr(14, 8), c.pen) << c.what;
    }
}

TEST(Objects, PenWidthFollowsTheScales) {
    struct Case {
        const char* what;
        std::function<void(Writer&)> before;
        int32_t wx, wy;  // as created: CREATEPEN width x 5, width y 9
        int32_t sentX, sentY;
    };
    const Case cases[] = {
        {"identity leaves the widths", [](Writer&) {}, 5, 9, 5, 9},
        {"mapping scale 1/2 truncates, both widths from x",
         [](Writer& w) { w.SetMapMode(8).SetWindowExt(200, 200).SetViewportExt(100, 100); }, 5, 0, 2, 2},
        {"world scale 3 then mapping 1/2",
         [](Writer& w) {
             w.Record(emfw::EMR_SETWORLDTRANSFORM, Payload().F32(3).F32(0).F32(0).F32(1).F32(0).F32(0).Data());
             w.SetMapMode(8).SetWindowExt(200, 200).SetViewportExt(100, 100);
         },
         5, 9, 7, 7},
        {"a mirrored axis scales by the magnitude",
         [](Writer& w) { w.SetMapMode(8).SetWindowExt(-200, 200).SetViewportExt(100, 100); }, 5, 9, 2, 2},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        c.before(w);
        w.Record(emfw::EMR_CREATEPEN, {1, 0, uint32_t(c.wx), uint32_t(c.wy), 0x00332211}).SelectObject(1).Eof();
        const Lines a = Attrs(w);
        ASSERT_EQ(a.size(), 1u) << c.what;
        EXPECT_EQ(a[0], zt::Attr(GA_PEN, {0, c.sentX, c.sentY, 0x00332211})) << c.what;
    }
}

TEST(Objects, BrushStylesAndHatches) {
    struct Case {
        uint32_t style, hatch;
        int32_t sentStyle, sentHatch;
    };
    const Case cases[] = {
        {0, 3, 0, 3},                      // solid keeps a valid hatch value
        {2, 5, 2, 5},       {2, 6, 2, 0},  // hatch out of range
        {3, 1, 1, 1},                      // BS_PATTERN: hollow
        {0x10002, 1, 2, 1},                // only the low half
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        w.CreateBrush(1, c.style, 0x00FF0000, c.hatch).SelectObject(1).Eof();
        EXPECT_EQ(Attrs(w), (Lines{zt::Attr(GA_BRUSH, {c.sentStyle, 0x00FF0000, c.sentHatch})})) << c.style;
    }
}

TEST(Objects, MonochromePatternBrush) {
    for (const uint32_t usage : {0u, 1u}) {
        Writer w = Doc();
        w.SetBkColor(0x00ABCDEF);
        PatternBrush(w, emfw::EMR_CREATEMONOBRUSH, 1, usage, 1).SelectObject(1).Eof();
        zt::Doc d(w.Bytes());
        d.Start();
        const uint32_t live = zora_host_live_handles();
        d.ReadAll();
        const auto patterns = d.rec.Of(ZORA_ID_SoMonoPattern);
        ASSERT_EQ(patterns.size(), 1u);
        EXPECT_EQ(patterns[0].ints, (std::vector<int32_t>{1, 40, 1}));
        // 1, width, height, 2, 1, 1, then the rows top first: the last row
        // read (0x88) first.
        const std::string block = zt::Lines(patterns)[0].substr(std::string("SoMonoPattern 1 40 1 ").size());
        EXPECT_EQ(block, "01000000080000000800000002000000010000000100000088ab77ab66ab55ab44ab33ab22ab11ab");
        const Lines attrs = d.LinesOf("SoAttr");
        ASSERT_EQ(attrs.size(), 3u);
        if (usage == 0) {
            // The colour table: its first entry becomes the text colour (no
            // GA_TEXT_COLOR), the second the background.
            EXPECT_EQ(attrs[1], zt::Attr(GA_BK_COLOR, {0x00665544}));
            EXPECT_EQ(attrs[2], zt::Attr(GA_BRUSH, {3, 0x00332211, 1}));
        } else {
            EXPECT_EQ(attrs[1], zt::Attr(GA_BK_COLOR, {0x00ABCDEF}));
            EXPECT_EQ(attrs[2], zt::Attr(GA_BRUSH, {3, 0, 1}));
        }
        EXPECT_EQ(zora_host_live_handles(), live) << "the pattern block went back";
        EXPECT_TRUE(zt::ClosesClean(d));
    }
}

TEST(Objects, ImagePatternBrushesTakeImageIds) {
    Writer w = Doc();
    const size_t first = w.Offset();
    PatternBrush(w, emfw::EMR_CREATEDIBPATTERNBRUSHPT, 1, 0, 24);
    PatternBrush(w, emfw::EMR_CREATEDIBPATTERNBRUSHPT, 2, 0, 8);
    w.SelectObject(1).SelectObject(2).SelectObject(1).Eof();
    zt::Doc d(w.Bytes());
    d.Start();
    d.ReadAll();
    EXPECT_EQ(d.LinesOf("SoObjectBegin"), (Lines{"SoObjectBegin -1609236480 0 0", "SoObjectBegin -1609236480 1 0",
                                                 "SoObjectBegin -1609236480 2 0"}));
    EXPECT_EQ(d.LinesOf("SoAttr 258"),
              (Lines{zt::Attr(GA_BRUSH, {8, 0, 0}), zt::Attr(GA_BRUSH, {8, 0, 1}), zt::Attr(GA_BRUSH, {8, 0, 2})}));
    const auto infos = d.rec.Of(ZORA_ID_SoImageInfo);
    ASSERT_EQ(infos.size(), 3u);
    const auto& r = infos[0].bytes;
    ASSERT_EQ(r.size(), 1208u);
    EXPECT_EQ(emfw::Get32(r, 0), 1208u);
    EXPECT_EQ(emfw::Get32(r, 12), 5009u);
    EXPECT_EQ(emfw::Get32(r, 16), 8u);
    EXPECT_EQ(emfw::Get32(r, 156), 4u);
    EXPECT_EQ(emfw::Get32(r, 672), first + 32) << "the pattern's BITMAPINFO in the file";
    EXPECT_EQ(emfw::Get32(r, 676), 80u);
    EXPECT_EQ(static_cast<ProcBlock*>(d.block)->state.r.imageIndex, 3u);
}

TEST(Objects, FailuresReleaseTheDocumentAndLaterRecordsRunSafely) {
    struct Case {
        const char* what;
        host::FaultSite site;
        uint32_t nth;
        size_t patterns;  // SoMonoPattern calls before the failure
    };
    const Case cases[] = {
        {"table growth", host::FaultSite::kRealloc, 1, 1},
        {"table lock after growth", host::FaultSite::kLock, 2, 1},
        {"pattern block", host::FaultSite::kAlloc, 1, 0},
    };
    for (const Case& c : cases) {
        host::MemReset();
        // Two entries: a pen and a pattern brush under handle 1; the pattern
        // is selected (one allocation and lock of its block), then a third
        // creation grows the table.
        Writer w = Doc(2);
        w.CreatePen(1, 0, 1, 0);
        PatternBrush(w, emfw::EMR_CREATEMONOBRUSH, 1, 0, 1);
        w.SelectObject(1).CreatePen(1, 0, 1, 0).SelectObject(1).CreateBrush(1, 0, 0).SelectObject(1).Eof();
        {
            zt::Doc d(w.Bytes());
            d.Start();
            host::FaultArm({c.site, c.nth, false});
            d.ReadAll();
            EXPECT_TRUE(d.ended) << c.what;
            const EmfState& st = static_cast<ProcBlock*>(d.block)->state;
            EXPECT_EQ(st.objectTable, 0u) << c.what;
            EXPECT_EQ(st.objectCount, 0u) << c.what;
            EXPECT_EQ(d.LinesOf("SoMonoPattern").size(), c.patterns) << c.what;
            EXPECT_EQ(d.LinesOf("SoAttr 257").size(), 0u) << c.what << ": nothing selected after the failure";
        }
        EXPECT_EQ(host::MemLiveHandles(), 0u) << c.what;
        EXPECT_TRUE(host::MemMisuse().empty()) << c.what << ": " << host::MemMisuse().front();
        host::FaultDisarmAll();
    }
}

TEST(Objects, ReReadAfterResumeDoesNotGrowAFullTable) {
    Writer w = Doc(1);
    w.CreatePen(1, 0, 1, 0).CreatePen(2, 0, 2, 0).CreatePen(3, 0, 3, 0).Eof();
    zt::Doc d(w.Bytes());
    d.rec.breakAnswer = 1;
    d.Start();
    ASSERT_EQ(d.Read(), 0);
    const auto afterFirst = d.GetData();
    d.rec.breakAnswer = 0;
    d.ReadAll();
    const EmfState& st = static_cast<ProcBlock*>(d.block)->state;
    ASSERT_EQ(st.objectCount, 3u);
    d.SetData(afterFirst);
    d.ended = false;
    d.ReadAll();
    EXPECT_EQ(st.objectCount, 3u) << "the two later pens were noted the first time";
}


// ---- Selections of creations far behind --------------------------------------

// A pattern brush whose bitmap lies well past the fixed fields: reading it
// at a selection goes beyond the bytes a selection keeps of its creation.
Writer& DistantPatternBrush(Writer& w, uint32_t handle) {
    Payload p;
    p.U32(handle).U32(0).U32(200).U32(48).U32(248).U32(32);
    p.Fill(200 - 32, 0x5A);
    p.U32(40).I32(8).I32(8).U16(1).U16(1).U32(0).U32(32).U32(0).U32(0).U32(2).U32(0);
    p.U32(0x00102030).U32(0x00405060);
    for (uint32_t row = 1; row <= 8; ++row) p.U32(row * 0x21 | 0xCD00u);
    return w.Record(emfw::EMR_CREATEMONOBRUSH, p.Data());
}

// Every kind of creation, each selected again and again from far behind:
// the fillers between put the creating records out of any small buffer, at
// every alignment to it, and the handles 3 and 67 share a slot of the memo
// of recent creations. Whatever way a selection gets at its creation (from
// the buffer, through a window of its own, from the memo), the host sees
// what it sees when the whole file fits in one buffer.
Writer FarSelections(uint32_t pad) {
    Writer w = Doc(100);
    w.CreatePalette(9, {0x000000FF, 0x0000FF00, 0x00FF0000});
    w.SelectPalette(9);
    w.GdiComment(12 + pad);
    w.CreatePen(1, 2, 3, 0x00123456);
    ExtCreatePen(w, 2, 0x00010003, 5, 0x01000002);  // PALETTEINDEX(2)
    w.CreateBrush(3, 2, 0x00ABCDEF, 4);
    w.CreateBrush(67, 0, 0x02010203);  // PALETTERGB
    Font(w, 4, -24, 700, 1, 0, 0x22, u"Face");
    PatternBrush(w, emfw::EMR_CREATEMONOBRUSH, 5, 0, 1);
    PatternBrush(w, emfw::EMR_CREATEDIBPATTERNBRUSHPT, 6, 0, 24);
    DistantPatternBrush(w, 7);
    std::vector<ZoraPoint> points;
    for (int i = 0; i < 300; ++i) points.push_back(ZoraPoint{i, -i});
    for (int round = 0; round < 3; ++round) {
        w.GdiComment(1500 + 4 * uint32_t(round));
        for (const uint32_t h : {1u, 2u, 3u, 67u, 4u, 5u, 6u, 7u, 3u, 1u}) w.SelectObject(h);
        emfw::TextOut t;
        t.reference = ZoraPoint{round, 7};
        t.text = u"ab";
        w.ExtTextOutW(t);
        w.Polyline16(points).Polyline(points);
        if (round == 1) w.CreatePen(1, 0, 9, 0x00654321);  // handle 1 created again
    }
    w.Eof();
    return w;
}

TEST(Objects, SelectionsFarBehindSeeWhatOneBufferShows) {
    for (uint32_t pad = 0; pad < 64; pad += 4) {
        const std::vector<uint8_t> bytes = FarSelections(pad).Bytes();
        host::OptSetBufferKb(64);
        zt::Doc whole(bytes);
        whole.Start();
        whole.ReadAll();
        ASSERT_EQ(whole.LinesOf("SoFail"), Lines{});
        ASSERT_EQ(whole.LinesOf("SoAttr 258").size(), 3u * 6) << "every brush selection";
        // Both monochrome brushes, the same in every round; the distant one
        // with the rows of its own bitmap, the last row first.
        const Lines patterns = whole.LinesOf("SoMonoPattern");
        ASSERT_EQ(patterns.size(), 6u);
        for (size_t i = 2; i < 6; ++i) EXPECT_EQ(patterns[i], patterns[i - 2]);
        EXPECT_NE(patterns[1].find("08cd"
                                   "e7cdc6cda5cd84cd63cd42cd21cd"),
                  std::string::npos)
            << patterns[1];
        for (const uint32_t kb : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "pad " << pad << ", " << kb << " KB");
            host::OptSetBufferKb(kb);
            zt::Doc d(bytes);
            d.Start();
            d.ReadAll();
            EXPECT_EQ(d.Lines(), whole.Lines());
        }
    }
    host::OptSetBufferKb(std::nullopt);
}

// A selection takes what it needs of its creating record from the memo when
// the record was read whole: selecting a pen created 16 KB back costs no host
// read more than selecting a stock pen does.
TEST(Objects, SelectionsFarBehindCostNoHostReads) {
    const auto reads = [](bool ownPen) {
        Writer w = Doc(2);
        w.CreatePen(1, 0, 2, 0x00FF0000);
        for (int i = 0; i < 8; ++i) w.GdiComment(2048);
        for (int i = 0; i < 50; ++i) w.SelectObject(ownPen ? 1 : 0x80000007u).LineTo(i, i);
        w.Eof();
        host::OptSetBufferKb(1);
        zt::Doc d(w.Bytes());
        d.Start();
        d.ReadAll();
        host::OptSetBufferKb(std::nullopt);
        EXPECT_EQ(d.LinesOf("SoAttr 257").size(), 50u);
        return d.io->reads;
    };
    EXPECT_EQ(reads(true), reads(false));
}

}  // namespace
