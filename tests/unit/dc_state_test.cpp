// SPDX-License-Identifier: MIT
// dc_state_test.cpp: device-context records -- saved and restored states,
// modes, colours and the text alignment -- seen through the commands the host
// receives and the state they leave.
#include <gtest/gtest.h>

#include "coords_fixture.h"

namespace {

using namespace zt_coords;

TEST(DcState, SaveAndRestore) {
    struct Case {
        const char* what;
        std::function<void(Writer&)> records;
        uint16_t level, count;
        int breaks;
    };
    const Case cases[] = {
        {"save, change, restore one level", [](Writer& w) { w.SaveDc().SetWindowOrg(10, 10).RestoreDc(-1); }, 1, 0, 2},
        {"two saves, restore level 1", [](Writer& w) { w.SaveDc().SaveDc().RestoreDc(1); }, 1, 1, 1},
        {"restore without a save", [](Writer& w) { w.RestoreDc(-1); }, 1, 0, 0},
        {"restore 0", [](Writer& w) { w.SaveDc().RestoreDc(0); }, 2, 1, 0},
        {"a level never saved", [](Writer& w) { w.SaveDc().SaveDc().RestoreDc(5); }, 5, 1, 1},
        {"deeper than the saves clamps to 0", [](Writer& w) { w.SaveDc().RestoreDc(-3); }, 0, 0, 1},
    };
    for (const Case& c : cases) {
        host::MemReset();
        Writer w = Doc();
        c.records(w);
        w.Eof();
        Played r(w);
        EXPECT_EQ(r.State().r.dcLevel, c.level) << c.what;
        EXPECT_EQ(r.State().savedDcCount, c.count) << c.what;
        EXPECT_EQ(int(r.Breaks().size()), c.breaks) << c.what;
        EXPECT_TRUE(zt::ClosesClean(r.d)) << c.what << ": the saved states are given back unlocked";
    }
}

TEST(DcState, RestoreBringsBackTheSavedState) {
    Writer w = Doc();
    w.SetTextColor(0x0000FF).SaveDc().SetWindowOrg(10, 10).SetTextColor(0x00FF00).RestoreDc(-1).Eof();
    Played r(w);
    const Lines restore = [&] {
        Lines all = r.d.Lines();
        auto at = std::find(all.begin(), all.end(), zt::Attr(GA_CLIP_MODE, {0}));
        return Lines(at, all.end());
    }();
    ASSERT_GE(restore.size(), 3u);
    EXPECT_EQ(restore[1], zt::Attr(GA_TEXT_COLOR, {255})) << "the saved text colour";
    EXPECT_EQ(restore[2], TransformLine({Mapping(0x3C, 0x00010001, 0x00010001)}))
        << "scale and translation recomputed from the restored origin";
    EXPECT_EQ(r.State().r.windowOrg.x, 0);
}

TEST(DcState, RestoreFindsTheNewestEntryOfTheLevel) {
    // Two saves, back to level 1 (one entry left counted), a new save appends
    // after it, and a restore of one level finds that newest level-1 entry.
    Writer w = Doc();
    w.SetWindowOrg(1, 1).SaveDc().SetWindowOrg(2, 2).SaveDc().RestoreDc(1);
    w.SetWindowOrg(3, 3).SaveDc().SetWindowOrg(4, 4).RestoreDc(-1).Eof();
    Played r(w);
    EXPECT_EQ(r.State().r.windowOrg.x, 3);
    EXPECT_EQ(r.State().r.dcLevel, 1);
}

TEST(DcState, ModeAndColourRecords) {
    struct Case {
        const char* what;
        std::function<void(Writer&)> records;
        Lines attrs;  // SoAttr lines after section start
        int breaks;
    };
    const Case cases[] = {
        {"background mode", [](Writer& w) { w.SetBkMode(2); }, {zt::Attr(GA_BK_MODE, {2})}, 1},
        {"polygon fill mode, forwarded whole",
         [](Writer& w) { w.Record(emfw::EMR_SETPOLYFILLMODE, {0x102}); },
         {zt::Attr(GA_POLY_FILL_MODE, {258})},
         0},
        {"raster operation", [](Writer& w) { w.Record(emfw::EMR_SETROP2, {7}); }, {zt::Attr(GA_ROP2, {7})}, 0},
        {"brush origin with the frame size",
         [](Writer& w) {
             w.Record(emfw::EMR_SETBRUSHORGEX, {5, uint32_t(-7)});
         },
         {zt::Attr(GA_BRUSH_ORIGIN, {12, 100, 100, 5, -7})},
         0},
        {"background colour", [](Writer& w) { w.SetBkColor(0x00332211); }, {zt::Attr(GA_BK_COLOR, {0x00332211})}, 0},
        {"palette index without a palette reads as grey",
         [](Writer& w) { w.SetBkColor(0x01000005); },
         {zt::Attr(GA_BK_COLOR, {0x00050505})},
         0},
        {"palette-relative colour",
         [](Writer& w) { w.SetTextColor(0x02332211); },
         {zt::Attr(GA_TEXT_COLOR, {0x02332211})},
         0},
        {"other flag bytes are dropped",
         [](Writer& w) { w.SetTextColor(0x7F332211); },
         {zt::Attr(GA_TEXT_COLOR, {0x00332211})},
         0},
        {"arc direction and text alignment send nothing",
         [](Writer& w) { w.Record(emfw::EMR_SETARCDIRECTION, {2}).Record(emfw::EMR_SETTEXTALIGN, {0x18}); },
         {},
         0},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        c.records(w);
        w.Eof();
        Played r(w);
        EXPECT_EQ(r.d.LinesOf("SoAttr"), c.attrs) << c.what;
        EXPECT_EQ(int(r.Breaks().size()), c.breaks) << c.what;
    }
}

TEST(DcState, TextAlignReplacesTheAlignment) {
    // Starting from the baseline flags, each value and the alignment after
    // it: a zero group is TA_TOP, TA_LEFT or no update, not the group kept
    // from before; only the low 8 bits count.
    const std::pair<uint32_t, uint8_t> steps[] = {{0x18, 0x18}, {0, 0}, {2, 2}, {8, 8}, {1, 1}, {0x106, 6},
                                                  {0x19, 0x19}, {0x18, 0x18}};
    // The records offer no break, so each step is read as its own prefix.
    for (size_t n = 1; n <= std::size(steps); ++n) {
        Writer p = Doc();
        for (size_t i = 0; i < n; ++i) p.Record(emfw::EMR_SETTEXTALIGN, {steps[i].first});
        p.Eof();
        Played r(p);
        EXPECT_EQ(r.State().r.textAlign, steps[n - 1].second) << "after value " << steps[n - 1].first;
    }
}

TEST(DcState, TextColourResendsAMonochromePatternBrush) {
    for (const uint32_t style : {3u, 0u}) {
        Writer w = Doc();
        w.SetTextColor(0x0000FF).Eof();
        zt::Doc d(w.Bytes());
        d.Start();
        auto& st = static_cast<ProcBlock*>(d.block)->state;
        st.brush = BrushRecord{style, 0x123456, 7};
        d.ReadAll();
        const Lines expected = style == 3 ? Lines{zt::Attr(GA_TEXT_COLOR, {255}), zt::Attr(GA_BRUSH, {3, 255, 7})}
                                          : Lines{zt::Attr(GA_TEXT_COLOR, {255})};
        EXPECT_EQ(d.LinesOf("SoAttr"), expected) << "brush style " << style;
    }
}

TEST(DcState, SavedListAllocationFailureReleasesTheDocument) {
    // The first save allocates; the second resizes and locks twice.
    const host::FaultPlan plans[] = {{host::FaultSite::kAlloc, 1, false},
                                     {host::FaultSite::kRealloc, 1, false},
                                     {host::FaultSite::kLock, 2, false}};
    for (const host::FaultPlan& plan : plans) {
        const char* what = plan.site == host::FaultSite::kAlloc     ? "allocation"
                           : plan.site == host::FaultSite::kRealloc ? "resize"
                                                                    : "lock";
        host::MemReset();
        Writer w = Doc();
        w.SaveDc().SaveDc().SaveDc().SetWindowOrg(5, 5).RestoreDc(-1).RestoreDc(-1).SaveDc().Eof();
        {
            zt::Doc d(w.Bytes());
            d.Start();
            host::FaultArm(plan);
            d.ReadAll();
            EXPECT_EQ(d.LinesOf("SoFail 30").size(), 1u) << what;
            EXPECT_TRUE(d.ended) << what << ": the document reads on to its end";
            const EmfState& st = static_cast<ProcBlock*>(d.block)->state;
            EXPECT_EQ(st.objectTable, 0u) << what << ": the object table went back";
            EXPECT_EQ(st.objectCount, 0u) << what;
            d.Close();
            EXPECT_EQ(host::MemLiveHandles(), 1u) << what << ": only the block is left after close";
            host::FaultDisarmAll();
        }
        EXPECT_EQ(host::MemLiveHandles(), 0u) << what;
        EXPECT_TRUE(host::MemMisuse().empty()) << what << ": " << (host::MemMisuse().empty() ? "" : host::MemMisuse()[0]);
    }
}

TEST(DcState, ResumingRestoresMappingColoursAndLevel) {
    Writer w = Doc();
    w.SetMapMode(8).SetTextColor(0x0000AA).SaveDc();
    w.SetWindowOrg(5, 5);  // break 1: the copy is taken here
    w.SetTextColor(0x00BB00).SaveDc().SetWindowExt(50, 50).SetWindowOrg(9, 9).Eof();
    zt::Doc d(w.Bytes());
    d.rec.breakAnswer = 1;
    d.Start();
    ASSERT_EQ(d.Read(), 0);
    const auto atFirstBreak = d.GetData();
    const EmfState& st = static_cast<ProcBlock*>(d.block)->state;
    const ResumeState then = st.r;
    ASSERT_EQ(then.windowOrg.x, 5);
    ASSERT_EQ(then.dcLevel, 2);
    d.rec.breakAnswer = 0;
    d.ReadAll();
    ASSERT_TRUE(d.ended);
    EXPECT_EQ(st.r.windowOrg.x, 9);
    EXPECT_EQ(st.r.windowExt.x, 50);
    EXPECT_EQ(st.r.textColor, 0x00BB00u);
    EXPECT_EQ(st.r.dcLevel, 3);
    ASSERT_EQ(st.savedDcCount, 2u);

    d.SetData(atFirstBreak);
    EXPECT_EQ(std::memcmp(&st.r, &then, sizeof then), 0) << "mapping, colours and level of the break";
    EXPECT_EQ(st.r.textColor, 0x0000AAu);
    EXPECT_EQ(st.r.windowExt.x, 100);
    EXPECT_EQ(st.r.mapMode, 8);
    d.rec.Clear();
    d.ended = false;
    d.ReadAll();
    // The second EMR_SAVEDC is read again: it is in the list already, so the
    // level rises but nothing is stored twice.
    EXPECT_EQ(st.r.dcLevel, 3);
    EXPECT_EQ(st.savedDcCount, 2u);
    EXPECT_EQ(d.LinesOf("SoAttr 262"), (Lines{zt::Attr(GA_TEXT_COLOR, {0x0000BB00})}));
    EXPECT_EQ(d.LinesOf("SoDraw 265").size(), 2u) << "the window extent and origin again";
}

}  // namespace
