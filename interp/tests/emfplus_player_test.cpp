// SPDX-License-Identifier: MIT
// The EMF+ player on a recording device: the geometry each point form and
// transform makes, saved states and containers, and hostile records that
// must be refused within their bytes and bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "emfplus/player.h"
#include "emfplus_writer.h"
#include "recording_device.h"

namespace zemfplus {
namespace {

using emfw::Payload;
using emfw::Plus;

// A page whose device pixels are picture pixels.
zinterp::Page Page() {
    zinterp::Page p;
    p.width = p.height = 100;
    return p;
}

struct Played {
    zinterp::RecordingDevice device;
    Player player{device, Page()};
    bool ok = true;
    explicit Played(const Plus& records) { ok = player.Play(records.Bytes().data(), records.Bytes().size()); }
    // The points of figure `i` in order (the end point of each operation).
    std::vector<zinterp::Pt> Points(size_t i) const {
        std::vector<zinterp::Pt> out;
        for (const auto& op : device.figures.at(i).ops)
            if (op.kind != zinterp::PathOp::Close) out.push_back(op.kind == zinterp::PathOp::Curve ? op.p[2] : op.p[0]);
        return out;
    }
};

void ExpectPoints(const std::vector<zinterp::Pt>& got, const std::vector<zinterp::Pt>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << "point " << i;
    }
}

TEST(EmfPlusPlayer, PointFormsAndTransformsPlaceTheFigure) {
    struct Case {
        const char* what;
        std::function<void(Plus&)> records;
        std::vector<zinterp::Pt> points;
    } cases[] = {
        {"singles", [](Plus& p) { p.DrawLines(1, {{1.5f, 2}, {30, 40}}); }, {{1.5, 2}, {30, 40}}},
        {"16-bit integers",
         [](Plus& p) { p.Record(0x400D, 0x4001, Payload().U32(2).I16(-5).I16(7).I16(20).I16(30)); },
         {{-5, 7}, {20, 30}}},
        {"relative, 7 and 15 bits",
         // (10, -3), then +(0x0123, 64): 0x81 0x23 is 291, 0x80 0x40 is 64.
         [](Plus& p) { p.Record(0x400D, 0x0801, Payload().U32(2).U8(10).U8(0x7D).U8(0x81).U8(0x23).U8(0x80).U8(0x40).Pad4()); },
         {{10, -3}, {301, 61}}},
        {"a world transform",
         [](Plus& p) { p.SetWorldTransform(2, 0, 0, 3, 5, 6).DrawLines(1, {{1, 1}, {2, 2}}); },
         {{7, 9}, {9, 12}}},
        {"a translation appended after a scale",
         [](Plus& p) {
             p.Record(0x402E, 0, Payload().F32(2).F32(2));
             p.Record(0x402D, 0x2000, Payload().F32(10).F32(0));
             p.DrawLines(1, {{1, 1}, {2, 1}});
         },
         {{12, 2}, {14, 2}}},
        {"the page in points at 72 dpi",
         [](Plus& p) { p.Record(0x4030, 3, Payload().F32(2)).DrawLines(1, {{1, 1}, {5, 1}}); },
         {{2, 2}, {10, 2}}},
        {"a saved state restored",
         [](Plus& p) {
             p.Record(0x4025, 0, Payload().U32(7)).SetWorldTransform(1, 0, 0, 1, 50, 50);
             p.Record(0x4026, 0, Payload().U32(7)).DrawLines(1, {{1, 1}, {2, 2}});
         },
         {{1, 1}, {2, 2}}},
        {"a container's rectangles",
         [](Plus& p) {
             Payload b;
             emfw::PlusRectTo(b, {10, 10, 20, 20});
             emfw::PlusRectTo(b, {0, 0, 10, 10});
             p.Record(0x4027, 2, b.U32(1)).DrawLines(1, {{0, 0}, {10, 10}});
             p.Record(0x4029, 0, Payload().U32(1)).DrawLines(1, {{0, 0}, {10, 10}});
         },
         {{10, 10}, {30, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plus p;
        p.Header(false, 72).Pen(1, 1, 0xFF000000);
        c.records(p);
        Played played(p);
        ASSERT_TRUE(played.ok);
        ASSERT_FALSE(played.device.figures.empty());
        ExpectPoints(played.Points(0), c.points);
    }
}

TEST(EmfPlusPlayer, PathTypesRunLengthAndBeziers) {
    // Four points: a start, then a Bézier of three, its end closing the
    // figure; the types as a plain byte, a run of two and a plain byte.
    Payload path;
    path.U32(0xDBC01002).U32(4).U32(0x1000);
    for (float v : {0.f, 0.f, 10.f, 0.f, 10.f, 10.f, 0.f, 10.f}) path.F32(v);
    path.U8(0).U8(0x80 | 0x40 | 2).U8(3).U8(0x83).Pad4();
    Plus p;
    p.Header(false).Object(2, emfw::kPlusPath, path).FillPath(2, 0xFF00FF00, true);
    Played played(p);
    ASSERT_TRUE(played.ok);
    ASSERT_EQ(played.device.figures.size(), 1u);
    const auto& ops = played.device.figures[0].ops;
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].kind, zinterp::PathOp::Move);
    EXPECT_EQ(ops[1].kind, zinterp::PathOp::Curve);
    EXPECT_EQ(ops[2].kind, zinterp::PathOp::Close);
}

TEST(EmfPlusPlayer, HostileRecordsAreRefusedWithinTheirBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"a size below the header", Payload().U16(0x400A).U16(0).U32(8).U32(0), false},
        {"a size past the comment", Payload().U16(0x400A).U16(0).U32(4000).U32(0), false},
        {"data larger than the record", Payload().U16(0x400A).U16(0).U32(12).U32(4), false},
        {"a count of points the record does not hold",
         Payload().U16(0x400D).U16(1).U32(20).U32(8).U32(0x7FFFFFFF).U32(0), false},
        {"an object continued to 4 GB", Payload().U16(0x4008).U16(0x8101).U32(20).U32(8).U32(0xFFFFFFFF).U32(0), true},
        {"an unknown record type", Payload().U16(0x4999).U16(0).U32(12).U32(0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zinterp::RecordingDevice device;
        Player player(device, Page());
        EXPECT_EQ(player.Play(c.bytes.data(), c.bytes.size()), c.ok);
        EXPECT_EQ(player.Stats().damaged, !c.ok);
    }
}

TEST(EmfPlusPlayer, SavedStatesPastTheBoundForgetTheOldest) {
    // The first state saved under a transform, then more saves than are
    // kept: restoring the first finds nothing, so the line stays moved.
    Plus p;
    p.Header(false).Pen(1, 1, 0xFF000000).SetWorldTransform(1, 0, 0, 1, 0, 0);
    p.Record(0x4025, 0, Payload().U32(0)).SetWorldTransform(1, 0, 0, 1, 50, 0);
    for (uint32_t i = 1; i <= kMaxSavedStates + 10; ++i) p.Record(0x4025, 0, Payload().U32(i));
    p.Record(0x4026, 0, Payload().U32(0)).DrawLines(1, {{1, 1}, {2, 2}});
    Played played(p);
    ASSERT_TRUE(played.ok);
    EXPECT_GT(played.device.notes["EMF+: too many saved states: the oldest forgotten"], 0);
    ExpectPoints(played.Points(0), {{51, 1}, {52, 2}});
}

// EMF+ records that draw `inner` (an EMF+ only metafile) on (0, 0, 10, 10).
Plus Drawing(const std::vector<uint8_t>& inner) {
    Plus p;
    p.Header(false);
    p.Object(1, emfw::kPlusImage, Payload().U32(0xDBC01002).U32(2).U32(4).U32(uint32_t(inner.size())).Bytes(inner));
    Payload draw;
    draw.U32(0xFFFFFFFF).I32(2);
    emfw::PlusRectTo(draw, {0, 0, 10, 10});
    emfw::PlusRectTo(draw, {0, 0, 10, 10});
    return p.Record(0x401A, 1, draw);
}

TEST(EmfPlusPlayer, EmbeddedMetafilesAreDrawnToTheirDepthBound) {
    for (int depth : {1, kMaxMetafileDepth, kMaxMetafileDepth + 1}) {
        SCOPED_TRACE(depth);
        // The innermost fills; each level around it draws the one inside.
        emfw::Writer w;
        w.Header();
        Plus fill;
        fill.Header(false).FillRects(0xFFFF0000, true, {{0, 0, 10, 10}}).Comment(w);
        std::vector<uint8_t> emf = w.Eof().Bytes();
        for (int i = 1; i < depth; ++i) {
            emfw::Writer outer;
            outer.Header();
            Drawing(emf).Comment(outer);
            emf = outer.Eof().Bytes();
        }
        Played played(Drawing(emf));
        ASSERT_TRUE(played.ok);
        const bool drawn = depth <= kMaxMetafileDepth;
        EXPECT_EQ(played.device.figures.size(), drawn ? 1u : 0u);
        EXPECT_EQ(played.device.notes.count("EMF+: metafile embedded deeper than the bound not drawn"), drawn ? 0u : 1u);
    }
}

TEST(EmfPlusPlayer, MetafilesDrawnManyTimesInsideEachOtherStopAtTheBytesBound) {
    // Each level draws the one inside it 200 times: 200^4 drawings of the
    // innermost unless the bytes walked are bounded.
    emfw::Writer w;
    w.Header();
    Plus fill;
    fill.Header(false).FillRects(0xFFFF0000, true, {{0, 0, 10, 10}}).Comment(w);
    std::vector<uint8_t> emf = w.Eof().Bytes();
    Payload draw;
    draw.U32(0xFFFFFFFF).I32(2);
    emfw::PlusRectTo(draw, {0, 0, 10, 10});
    emfw::PlusRectTo(draw, {0, 0, 10, 10});
    Plus top;
    for (int level = 0; level < kMaxMetafileDepth; ++level) {
        Plus p = Drawing(emf);
        for (int i = 0; i < 199; ++i) p.Record(0x401A, 1, draw);
        if (level + 1 == kMaxMetafileDepth) {
            top = p;
            break;
        }
        emfw::Writer outer;
        outer.Header();
        p.Comment(outer);
        emf = outer.Eof().Bytes();
    }
    Played played(top);
    ASSERT_TRUE(played.ok);
    EXPECT_EQ(played.device.notes.count("EMF+: embedded metafiles past the bound of their bytes not drawn"), 1u);
    EXPECT_LT(played.device.figures.size(), size_t{1} << 20);
}

TEST(EmfPlusPlayer, RegionTreesDeeperThanTheBoundAreRefused) {
    // A chain of unions, each a rectangle on its right: depth n.
    auto chain = [](int depth) {
        Payload region;
        region.U32(0xDBC01002).U32(static_cast<uint32_t>(2 * depth + 1));
        for (int i = 0; i < depth; ++i) region.U32(1).U32(0x10000000).F32(0).F32(0).F32(1).F32(1);
        region.U32(0x10000003);
        Plus p;
        p.Header(false).Object(3, emfw::kPlusRegion, region).Record(0x4013, 0x8003, Payload().U32(0xFF000000));
        return p;
    };
    Played shallow(chain(10));
    EXPECT_EQ(shallow.device.figures.size(), 1u);  // a union with everything fills the page
    Played deep(chain(kMaxRegionDepth + 5));
    EXPECT_TRUE(deep.device.figures.empty());
    EXPECT_EQ(deep.device.notes.count("EMF+: damaged object not kept"), 1u);
}

}  // namespace
}  // namespace zemfplus
