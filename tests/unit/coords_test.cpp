// coords_test.cpp: mapping, world transform and device-context records, seen
// through the commands the host receives and the state they leave.
#include <gtest/gtest.h>

#include <cstring>

#include "coords/xform.h"
#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"

namespace {

using zt::Hex;

using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;

// The trace line of GC_TRANSFORM with these blocks.
std::string TransformLine(std::initializer_list<XformBlock> blocks) {
    std::vector<uint8_t> payload(4);
    const auto n = static_cast<uint32_t>(blocks.size());
    std::memcpy(payload.data(), &n, 4);
    for (const XformBlock& b : blocks) {
        const auto* p = reinterpret_cast<const uint8_t*>(&b);
        payload.insert(payload.end(), p, p + sizeof b);
    }
    return "SoDraw " + std::to_string(GC_TRANSFORM) + " " + std::to_string(payload.size()) + " " +
           Hex(payload.data(), payload.size());
}

XformBlock Mapping(uint32_t flags, uint32_t sx, uint32_t sy, ZoraPoint origin = {0, 0}, ZoraPoint translate = {0, 0}) {
    return {flags, origin.x, origin.y, translate.x, translate.y, sx, sy, 1, 1, 0};
}

XformBlock World(uint32_t sx, uint32_t sy, uint32_t c1, uint32_t c2, ZoraPoint t = {0, 0}, ZoraPoint origin = {0, 0}) {
    return {0xFC, origin.x, origin.y, t.x, t.y, sx, sy, c1, c2, 0};
}

struct Played {
    explicit Played(const Writer& w) : d(w.Bytes()) {
        d.Start();
        d.ReadAll();
    }
    Lines Transforms() const { return d.LinesOf("SoDraw 265"); }
    std::string LastTransform() const {
        const auto t = Transforms();
        return t.empty() ? "" : t.back();
    }
    const EmfState& State() const { return static_cast<ProcBlock*>(d.block)->state; }
    Lines Breaks() const { return d.LinesOf("SoSignalBreak 10"); }
    zt::Doc d;
};

Writer Doc() {
    Writer w;
    w.Header();  // frame 100 x 100 device pixels
    return w;
}

Writer& Scale(Writer& w, uint32_t type, int32_t xn, int32_t xd, int32_t yn, int32_t yd) {
    return w.Record(type, {uint32_t(xn), uint32_t(xd), uint32_t(yn), uint32_t(yd)});
}

Writer& Xform(Writer& w, uint32_t type, std::initializer_list<float> m, int mode = -1) {
    Payload p;
    for (float f : m) p.F32(f);
    if (mode >= 0) p.U32(uint32_t(mode));
    return w.Record(type, p.Data());
}

TEST(Mapping, FixedUnitModeSendsOneBlock) {
    Writer w = Doc();
    w.SetMapMode(6).Eof();  // MM_TWIPS
    Played r(w);
    EXPECT_EQ(r.Transforms(), (Lines{TransformLine({Mapping(0x30, 0x000105A0, 0x000105A0)})}));
    EXPECT_TRUE(r.Breaks().empty()) << "EMR_SETMAPMODE offers no break";
}

TEST(Mapping, ExtentRatiosReduceTo16Bits) {
    struct Case {
        const char* what;
        ZoraPoint window, viewport;
        uint32_t sx, sy;
    };
    const Case cases[] = {
        {"two halvings on x, sign to the numerator", {100000, 50}, {1000, -1000}, 0x00FA61A8, 0xFC180032},
        {"both negative", {-600, 5}, {-300, 5}, 0x012C0258, 0x00050005},
        {"window negative", {-50, 21}, {100, 100}, 0xFF9C0032, 0x00640015},
        {"INT32_MIN extents", {INT32_MIN, 3}, {INT32_MIN, INT32_MIN}, 0x40004000, 0xC0000001},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        w.SetMapMode(8).SetWindowExt(c.window.x, c.window.y).SetViewportExt(c.viewport.x, c.viewport.y).Eof();
        Played r(w);
        EXPECT_EQ(r.LastTransform(), TransformLine({Mapping(0x30, c.sx, c.sy)})) << c.what;
    }
}

TEST(Mapping, ExtentRecords) {
    struct Case {
        const char* what;
        std::function<void(Writer&)> records;
        int transforms;
        int breaks;
        std::string last;  // expected last transform, or "" for none
    };
    const Case cases[] = {
        {"window extent 1 takes the viewport extent",
         [](Writer& w) { w.SetMapMode(8).SetViewportExt(40, 30).SetWindowExt(1, 500); }, 3, 2,
         TransformLine({Mapping(0x30, 0x00280028, 0x001E001E)})},
        {"viewport extent 1 takes the frame size",
         [](Writer& w) { w.SetMapMode(8).SetViewportExt(40, 30).SetViewportExt(7, 1); }, 3, 2,
         TransformLine({Mapping(0x30, 0x00640064, 0x00640064)})},
        {"a zero viewport extent is ignored", [](Writer& w) { w.SetMapMode(8).SetViewportExt(0, 10); }, 1, 0,
         TransformLine({Mapping(0x30, 0x00640064, 0x00640064)})},
        {"extents are ignored outside modes 7 and 8",
         [](Writer& w) { w.SetWindowExt(50, 50).SetViewportExt(20, 20).SetMapMode(8); }, 1, 0,
         TransformLine({Mapping(0x30, 0x00640064, 0x00640064)})},
        {"an unchanged extent sends nothing but offers a break",
         [](Writer& w) { w.SetMapMode(8).SetWindowExt(100, 100); }, 1, 1, ""},
        {"the same mode again sends again", [](Writer& w) { w.SetMapMode(3).SetMapMode(3); }, 2, 0,
         TransformLine({Mapping(0x30, 0x000109EC, 0x000109EC)})},
        {"only the low 8 bits name the mode", [](Writer& w) { w.SetMapMode(0x107).SetWindowExt(50, 25); }, 2, 1,
         TransformLine({Mapping(0x30, 0x00640032, 0x00640019)})},
        {"an unknown mode scales by 1 and ignores extents",
         [](Writer& w) { w.SetMapMode(9).SetWindowExt(50, 25); }, 1, 0,
         TransformLine({Mapping(0x30, 0x00010001, 0x00010001)})},
        {"scaling the window extent truncates toward zero",
         [](Writer& w) {
             w.SetMapMode(8).SetWindowExt(-101, 7);
             Scale(w, emfw::EMR_SCALEWINDOWEXTEX, 1, 2, 3, 1);
         },
         3, 2, TransformLine({Mapping(0x30, 0xFF9C0032, 0x00640015)})},
        {"a viewport scaled by 0 keeps a denominator",
         [](Writer& w) {
             w.SetMapMode(8).SetWindowExt(70000, 100);
             Scale(w, emfw::EMR_SCALEVIEWPORTEXTEX, 0, 1, 1, 1);
         },
         3, 2, TransformLine({Mapping(0x30, 0x0000445C, 0x00640064)})},
        {"a zero denominator is ignored",
         [](Writer& w) {
             w.SetMapMode(8);
             Scale(w, emfw::EMR_SCALEVIEWPORTEXTEX, 2, 0, 1, 1);
             Scale(w, emfw::EMR_SCALEWINDOWEXTEX, 1, 1, 3, 0);
         },
         1, 0, TransformLine({Mapping(0x30, 0x00640064, 0x00640064)})},
        {"scaling INT32_MIN by -1 wraps",
         [](Writer& w) {
             w.SetMapMode(8).SetViewportExt(INT32_MIN, 100);
             Scale(w, emfw::EMR_SCALEVIEWPORTEXTEX, 1, -1, 1, 1);
         },
         3, 2, TransformLine({Mapping(0x30, 0xC0000001, 0x00640064)})},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        c.records(w);
        w.Eof();
        Played r(w);
        EXPECT_EQ(int(r.Transforms().size()), c.transforms) << c.what;
        EXPECT_EQ(int(r.Breaks().size()), c.breaks) << c.what;
        if (!c.last.empty()) {
            EXPECT_EQ(r.LastTransform(), c.last) << c.what;
        }
    }
}

TEST(Mapping, OriginsAndFlagGrowth) {
    Writer w = Doc();
    w.SetWindowOrg(0, 0).SetViewportOrg(0, 0);  // unchanged: nothing sent
    w.SetWindowOrg(10, 20).SetViewportOrg(5, 5).SetMapMode(1).SetWindowOrg(INT32_MIN, 0).Eof();
    Played r(w);
    EXPECT_EQ(r.Transforms(),
              (Lines{TransformLine({Mapping(0x0C, 0x00010001, 0x00010001, {10, 20}, {-10, -20})}),
                     TransformLine({Mapping(0x0C, 0x00010001, 0x00010001, {10, 20}, {-5, -15})}),
                     TransformLine({Mapping(0x3C, 0x00010001, 0x00010001, {10, 20}, {-5, -15})}),
                     TransformLine({Mapping(0x3C, 0x00010001, 0x00010001, {INT32_MIN, 0},
                                            {int32_t(5u - 0x80000000u), 5})})}));
    EXPECT_EQ(r.Breaks().size(), 3u) << "the window origin always offers a break, the viewport origin never";
}

TEST(World, SetModifyAndCompose) {
    const float r = 0.70710677f;
    struct Case {
        const char* what;
        std::function<void(Writer&)> records;
        Lines transforms;
        size_t breaks = 0;  // world records offer none; window origins do
    };
    const Case cases[] = {
        {"set before any mapping record: the world block alone",
         [](Writer& w) { Xform(w, emfw::EMR_SETWORLDTRANSFORM, {1, 0, 0, 1, 0, 0}); },
         {TransformLine({World(0x00010001, 0x00010001, 1, 1)})}},
        {"a 45 degree rotation, then the same again from the left",
         [r](Writer& w) {
             Xform(w, emfw::EMR_SETWORLDTRANSFORM, {r, r, -r, r, 0, 0});
             Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {r, r, -r, r, 0, 0}, 2);
         },
         {TransformLine({World(0x2D414000, 0x2D414000, 0xD2BF4000, 0x2D414000)}),
          TransformLine({World(0x00000001, 0x00000001, 0xC0024000, 0x3FFE4000)})}},
        {"large translations multiplied from the left",
         [](Writer& w) {
             Xform(w, emfw::EMR_SETWORLDTRANSFORM, {1, 0, 0, 1, 40000, -40000});
             Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {2, 0, 0, 0.5f, 10, 20}, 2);
         },
         {TransformLine({World(0x00010001, 0x00010001, 1, 1, {40000, -40000})}),
          TransformLine({World(0x00020001, 0x00020004, 1, 1, {40010, -39980})})}},
        {"and from the right",
         [](Writer& w) {
             Xform(w, emfw::EMR_SETWORLDTRANSFORM, {1, 0, 0, 1, 40000, -40000});
             Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {2, 0, 0, 0.5f, 10, 20}, 3);
         },
         {TransformLine({World(0x00010001, 0x00010001, 1, 1, {40000, -40000})}),
          TransformLine({World(0x00020001, 0x00020004, 1, 1, {80010, -19980})})}},
        {"rotate 30 degrees, then a translation from the left: the translation turns with the rotation",
         [](Writer& w) {
             Xform(w, emfw::EMR_SETWORLDTRANSFORM, {0.8660254f, 0.5f, -0.5f, 0.8660254f, 0, 0});
             Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {1, 0, 0, 1, 100, 0}, 2);
         },
         {TransformLine({World(0x1BB62000, 0x1BB62000, 0xFFFE0004, 0x00020004)}),
          TransformLine({World(0x1BB62000, 0x1BB62000, 0xFFFE0004, 0x00020004, {86, 50})})}},
        {"a shear (eM21) scaled from the left keeps its cross coefficient where the metafile has it",
         [](Writer& w) {
             Xform(w, emfw::EMR_SETWORLDTRANSFORM, {1, 0, 0.5f, 1, 0, 0});
             Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {2, 0, 0, 1, 0, 0}, 2);
         },
         {TransformLine({World(0x00010001, 0x00010001, 0x00020004, 1)}),
          TransformLine({World(0x00020001, 0x00010001, 0x00020004, 1)})}},
        {"and from the right the scale reaches the cross coefficient",
         [](Writer& w) {
             Xform(w, emfw::EMR_SETWORLDTRANSFORM, {1, 0, 0.5f, 1, 0, 0});
             Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {2, 0, 0, 1, 0, 0}, 3);
         },
         {TransformLine({World(0x00010001, 0x00010001, 0x00020004, 1)}),
          TransformLine({World(0x00020001, 0x00010001, 0x00010001, 1)})}},
        {"multiplying the identity block acts as a set",
         [](Writer& w) { Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {2, 0, 0, 2, 3, 4}, 2); },
         {TransformLine({World(0x00020001, 0x00020001, 1, 1, {3, 4})})}},
        {"modes 0 and 5 send nothing",
         [](Writer& w) {
             Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {2, 0, 0, 2, 3, 4}, 0);
             Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {2, 0, 0, 2, 3, 4}, 5);
         },
         {}},
        {"MWT_IDENTITY: zero cross pairs in their 0/-1 form",
         [](Writer& w) {
             w.SetWindowOrg(7, 8);
             Xform(w, emfw::EMR_MODIFYWORLDTRANSFORM, {2, 0, 0, 2, 3, 4}, 1);
         },
         {TransformLine({Mapping(0x0C, 0x00010001, 0x00010001, {7, 8}, {-7, -8})}),
          TransformLine({World(0x00010001, 0x00010001, 0x0000FFFF, 0x0000FFFF),
                         Mapping(0x0C, 0x00010001, 0x00010001, {7, 8}, {-7, -8})})},
         1},
        {"the origin records the window origin at the set",
         [](Writer& w) {
             w.SetMapMode(1).SetWindowOrg(3, 4);
             Xform(w, emfw::EMR_SETWORLDTRANSFORM, {1, 0, 0, 1, 0, 0});
         },
         {TransformLine({Mapping(0x30, 0x00010001, 0x00010001)}),
          TransformLine({Mapping(0x3C, 0x00010001, 0x00010001, {3, 4}, {-3, -4})}),
          TransformLine({World(0x00010001, 0x00010001, 1, 1, {0, 0}, {3, 4}),
                         Mapping(0x3C, 0x00010001, 0x00010001, {3, 4}, {-3, -4})})},
         1},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        c.records(w);
        w.Eof();
        Played run(w);
        EXPECT_EQ(run.Transforms(), c.transforms) << c.what;
        EXPECT_EQ(run.Breaks().size(), c.breaks) << c.what;
    }
}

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
        EXPECT_EQ(host::MemLockedHandles(), 2u) << c.what << ": only the block and the object table stay locked";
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
    for (const auto& [what, arm] : {std::pair<const char*, void (*)(uint32_t)>{"allocation", host::MemFailAlloc},
                                    {"resize", host::MemFailRealloc},
                                    {"lock", host::MemFailLock}}) {
        host::MemReset();
        Writer w = Doc();
        w.SaveDc().SaveDc().SaveDc().SetWindowOrg(5, 5).RestoreDc(-1).RestoreDc(-1).SaveDc().Eof();
        {
            zt::Doc d(w.Bytes());
            d.Start();
            // The first save allocates; the second resizes and locks twice.
            if (arm == host::MemFailAlloc) arm(1);
            if (arm == host::MemFailRealloc) arm(1);
            if (arm == host::MemFailLock) arm(2);
            d.ReadAll();
            EXPECT_EQ(d.LinesOf("SoFail 30").size(), 1u) << what;
            EXPECT_TRUE(d.ended) << what << ": the document reads on to its end";
            const EmfState& st = static_cast<ProcBlock*>(d.block)->state;
            EXPECT_EQ(st.objectTable, 0u) << what << ": the object table went back";
            EXPECT_EQ(st.objectCount, 0u) << what;
            d.Close();
            EXPECT_EQ(host::MemLiveHandles(), 1u) << what << ": only the block is left after close";
            host::MemFailAlloc(0);
            host::MemFailRealloc(0);
            host::MemFailLock(0);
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
