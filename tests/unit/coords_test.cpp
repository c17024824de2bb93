// SPDX-License-Identifier: MIT
// coords_test.cpp: mapping and world transform records, seen through the
// transforms the host receives and the state they leave.
#include <gtest/gtest.h>

#include "coords_fixture.h"

namespace {

using namespace zt_coords;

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

}  // namespace
