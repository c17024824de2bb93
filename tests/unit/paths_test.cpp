// SPDX-License-Identifier: MIT
// paths_test.cpp: paths with their look-ahead bounds, abandoned and aborted
// paths, and the clipping records, seen through the commands the host
// receives; and the look-ahead's end on malformed input.
#include <gtest/gtest.h>

#include <algorithm>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"

namespace {

using zt::Hex32s;
using zt::Attr;
using zt::Draw;
using zt::Line;

using namespace zora;
using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;


std::string PathBegin(int32_t l, int32_t t, int32_t r, int32_t b) { return Draw(GC_PATH_BEGIN, {24, l, t, r, b, 0}); }

struct Played {
    explicit Played(const Writer& w, int32_t breakAnswer = 0) : d(w.Bytes()) {
        d.Start();
        d.rec.breakAnswer = breakAnswer;
        d.ReadAll();
    }
    // Drawing and attribute commands, failures and break offers, in order.
    Lines Output() const {
        Lines out;
        for (const auto& l : d.Lines()) {
            if (l.rfind("SoDraw", 0) == 0 || l.rfind("SoAttr", 0) == 0 || l.rfind("SoFail", 0) == 0 ||
                l == "SoSignalBreak 10 0")
                out.push_back(l);
        }
        return out;
    }
    Lines Draws() const { return d.LinesOf("SoDraw"); }
    const EmfState& State() const { return static_cast<ProcBlock*>(d.block)->state; }
    zt::Doc d;
};

Writer Doc() {
    Writer w;
    w.Header();
    return w;
}

Writer& Bare(Writer& w, uint32_t type) { return w.Record(type, {}); }
Writer& BoundsRecord(Writer& w, uint32_t type, ZoraBox b) {
    return w.Record(type, {uint32_t(b.left), uint32_t(b.top), uint32_t(b.right), uint32_t(b.bottom)});
}

TEST(Paths, BoundsComeFromTheRecordThatUsesThePath) {
    Writer w = Doc();
    Bare(w, emfw::EMR_BEGINPATH).MoveTo(5, 6).GdiComment(100).LineTo(7, 8).LineTo(9, 10);
    Bare(w, emfw::EMR_CLOSEFIGURE);
    Bare(w, emfw::EMR_ENDPATH);
    BoundsRecord(w, emfw::EMR_STROKEANDFILLPATH, {1, 2, 3, 4}).Eof();
    const Lines expected = {PathBegin(1, 2, 3, 4), Draw(GC_MOVE_TO, {5, 6}), Draw(GC_LINE_TO, {7, 8}),
                            Draw(GC_LINE_TO, {9, 10}), Draw(GC_CLOSE_FIGURE), Draw(GC_PATH_END),
                            Draw(GC_PATH_DRAW, {3})};
    Played once(w);
    EXPECT_EQ(once.Draws(), expected);
    EXPECT_EQ(once.d.InputFailures(), 0);
    EXPECT_EQ(once.State().r.inPath, 0);

    // Handing control back at every break (inside the path too) and resuming
    // gives the same commands: the scan's seek back leaves nothing behind.
    Played paused(w, 1);
    EXPECT_EQ(paused.Draws(), expected);
}

TEST(Paths, EachDrawRecordHasItsMode) {
    const std::pair<uint32_t, int32_t> cases[] = {
        {emfw::EMR_FILLPATH, 2}, {emfw::EMR_STROKEANDFILLPATH, 3}, {emfw::EMR_STROKEPATH, 1}};
    for (const auto& [type, mode] : cases) {
        Writer w = Doc();
        Bare(w, emfw::EMR_BEGINPATH);
        Bare(w, emfw::EMR_ENDPATH);
        BoundsRecord(w, type, {0, 0, 1, 1}).Eof();
        Played r(w);
        EXPECT_EQ(r.Output(), (Lines{PathBegin(0, 0, 1, 1), Draw(GC_PATH_END), Draw(GC_PATH_DRAW, {mode}),
                                     "SoSignalBreak 10 0"}))
            << type;
    }
}

TEST(Paths, AbortPathInsidePathSkipsItUnread) {
    Writer w = Doc();
    Bare(w, emfw::EMR_BEGINPATH).LineTo(1, 1).Rectangle({0, 0, 5, 5});
    Bare(w, emfw::EMR_ABORTPATH).Rectangle({1, 2, 3, 4});
    // A path after the abandoned one is drawn: abandoning is not aborting.
    Bare(w, emfw::EMR_BEGINPATH);
    Bare(w, emfw::EMR_ENDPATH);
    BoundsRecord(w, emfw::EMR_FILLPATH, {0, 0, 9, 9}).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws(), (Lines{Draw(GC_RECTANGLE, {1, 2, 3, 4}), PathBegin(0, 0, 9, 9), Draw(GC_PATH_END),
                                Draw(GC_PATH_DRAW, {2})}));
    EXPECT_EQ(r.d.InputFailures(), 0);
}

TEST(Paths, AbandonedPathResumesAfterEightBytesOfTheAbortRecord) {
    // An EMR_ABORTPATH that claims 16 bytes: the loop goes on 8 bytes into
    // it, where this one holds an EMR_CLOSEFIGURE header.
    Writer w = Doc();
    Bare(w, emfw::EMR_BEGINPATH).LineTo(1, 1);
    w.Record(emfw::EMR_ABORTPATH, {emfw::EMR_CLOSEFIGURE, 8}).Rectangle({1, 2, 3, 4}).Eof();
    Played r(w);
    EXPECT_EQ(r.Draws(), (Lines{Draw(GC_CLOSE_FIGURE), Draw(GC_RECTANGLE, {1, 2, 3, 4})}));
    EXPECT_EQ(r.d.InputFailures(), 0);
    EXPECT_TRUE(r.d.ended);
}

// EMR_ABORTPATH outside a path discards a path the device does not have:
// every later path is drawn as if it were not there.
TEST(Paths, AbortPathOutsidePathChangesNothing) {
    Writer w = Doc();
    Bare(w, emfw::EMR_ABORTPATH);
    for (int i = 0; i < 2; ++i) {
        Bare(w, emfw::EMR_BEGINPATH).LineTo(2, 3);
        Bare(w, emfw::EMR_ENDPATH);
        BoundsRecord(w, emfw::EMR_FILLPATH, {0, 0, 4, 4});
        Bare(w, emfw::EMR_ABORTPATH);
    }
    w.Eof();
    Played r(w);
    const Lines path = {PathBegin(0, 0, 4, 4), Draw(GC_LINE_TO, {2, 3}), Draw(GC_PATH_END), Draw(GC_PATH_DRAW, {2})};
    Lines twice = path;
    twice.insert(twice.end(), path.begin(), path.end());
    EXPECT_EQ(r.Draws(), twice);
    EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10").size(), 4u) << "line-to and the draw records offer breaks";
    EXPECT_EQ(r.d.InputFailures(), 0);
}

TEST(Paths, PathRunningIntoEofIsBegun) {
    Writer w = Doc();
    Bare(w, emfw::EMR_BEGINPATH).LineTo(1, 1).Eof();
    Played r(w);
    // The bounds lie 16 bytes into EMR_EOF: its nSizeLast (20), then twelve
    // bytes past the data, which read as 0xFF and are reported.
    EXPECT_EQ(r.Draws(), (Lines{PathBegin(20, -1, -1, -1), Draw(GC_LINE_TO, {1, 1})}));
    EXPECT_EQ(r.d.InputFailures(), 12) << "one per missing byte of the bounds";
    EXPECT_TRUE(r.d.ended);
}

// Whatever follows EMR_BEGINPATH, the scan ends, reporting the input it
// could not step over before the path is begun; the path is begun once.
TEST(Paths, LookAheadEndsOnMalformedInput) {
    auto rec = [](uint32_t type, uint32_t size) { return Payload().U32(type).U32(size).Data(); };
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"record size 0", rec(emfw::EMR_GDICOMMENT, 0)},
        {"record size 4", rec(emfw::EMR_GDICOMMENT, 4)},
        {"type 0", rec(0, 8)},
        {"type 0xFFFFFFFF", rec(0xFFFFFFFF, 8)},
        {"size past the largest offset", rec(emfw::EMR_GDICOMMENT, 0x7FFFFFF8)},
        {"size past the data", rec(emfw::EMR_GDICOMMENT, 0x10000)},
        {"data ends inside a type field", {0x46, 0x00}},
        {"data ends after the path", {}},
    };
    for (const auto& [what, after] : cases) {
        Writer w = Doc();
        Bare(w, emfw::EMR_BEGINPATH).Raw(after);
        Played r(w);
        const Lines out = r.Output();
        ASSERT_EQ(r.d.LinesOf("SoDraw 778").size(), 1u) << what;
        const auto begin = std::find(out.begin(), out.end(), r.d.LinesOf("SoDraw 778")[0]);
        EXPECT_NE(std::find(out.begin(), begin, "SoFail 9"), begin) << what << ": reported before the path";
        EXPECT_EQ(r.d.lastRead, 0) << what;
    }
}

TEST(Paths, BoundsAreReadWhereTheScanStopped) {
    // A size of 4 stops the scan at that record; the bounds are read 16 bytes
    // into it, as after a stopping record of 8 bytes.
    Writer w = Doc();
    Bare(w, emfw::EMR_BEGINPATH)
        .Raw(Payload().U32(emfw::EMR_GDICOMMENT).U32(4).U32(0).U32(0).I32(7).I32(8).I32(9).I32(10));
    Played r(w);
    const Lines out = r.Output();
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], "SoFail 9");
    EXPECT_EQ(out[1], PathBegin(7, 8, 9, 10));
}

TEST(ClipPath, ModesTable) {
    const std::pair<uint32_t, int32_t> sent[] = {{1, 0x11}, {2, 0x12}, {3, 0x13}, {4, 0x14}, {5, 1}};
    for (const auto& [mode, value] : sent) {
        Writer w = Doc();
        w.Record(emfw::EMR_SELECTCLIPPATH, {mode}).Eof();
        Played r(w);
        EXPECT_EQ(r.Output(), (Lines{Attr(GA_CLIP_MODE, {value}), "SoSignalBreak 10 0"})) << mode;
    }
    for (const uint32_t mode : {0u, 6u, 0x105u}) {
        Writer w = Doc();
        w.Record(emfw::EMR_SELECTCLIPPATH, {mode}).Eof();
        Played r(w);
        EXPECT_TRUE(r.Output().empty()) << mode << ": nothing and no break";
    }
}

// EMR_EXTSELECTCLIPRGN: cbRgnData, iMode, then the region data (an
// RGNDATAHEADER of 32 bytes: dwSize, iType, nCount, nRgnSize, rcBound; then
// nCount rectangles). The region is in device units: it goes to the host
// under the identity transform, the document's transform again after it.
std::vector<uint32_t> Region(uint32_t mode, std::vector<ZoraBox> rects, uint32_t count = ~0u) {
    std::vector<uint32_t> p = {uint32_t(32 + 16 * rects.size()), mode, 32, 1,
                               count == ~0u ? uint32_t(rects.size()) : count, uint32_t(16 * rects.size()),
                               0, 0, 100, 100};
    for (const ZoraBox& b : rects)
        p.insert(p.end(), {uint32_t(b.left), uint32_t(b.top), uint32_t(b.right), uint32_t(b.bottom)});
    return p;
}

TEST(ClipRegion, TheRegionBecomesTheClipInDeviceUnits) {
    const std::string identity = Draw(GC_TRANSFORM, {1, 1, 0, 0, 0, 0, 0x00010001, 0x00010001, 1, 1, 0});
    auto clip = [&identity](std::vector<ZoraBox> rects, int32_t mode) {
        Lines l = {identity, PathBegin(0, 0, 100, 100)};
        for (const ZoraBox& b : rects) l.push_back(Draw(GC_RECTANGLE, {b.left, b.top, b.right, b.bottom}));
        l.insert(l.end(), {Draw(GC_PATH_END), Attr(GA_CLIP_MODE, {mode}), "SoSignalBreak 10 0"});
        return l;
    };
    const std::vector<ZoraBox> two = {{0, 0, 10, 10}, {20, 0, 30, 10}};
    struct Case {
        const char* what;
        std::vector<uint32_t> payload;  // after the header
        Lines expected;                 // before the rectangle that follows
    };
    const Case cases[] = {
        {"RGN_COPY without region data: default clipping", {0, 5}, {Attr(GA_CLIP_MODE, {0}), "SoSignalBreak 10 0"}},
        {"RGN_COPY without region data, trailing bytes", {0, 5, 0, 0}, {Attr(GA_CLIP_MODE, {0}), "SoSignalBreak 10 0"}},
        {"RGN_COPY with a region replaces the clip", Region(5, two), clip(two, 1)},
        {"RGN_AND intersects", Region(1, two), clip(two, 0x11)},
        {"RGN_OR", Region(2, two), clip(two, 0x12)},
        {"RGN_XOR", Region(3, two), clip(two, 0x13)},
        {"RGN_DIFF", Region(4, two), clip(two, 0x14)},
        {"an empty region clips everything away", Region(5, {}), clip({}, 1)},
        {"nCount beyond the data: the rectangles held", Region(5, two, 1000), clip(two, 1)},
        {"RGN_AND without region data", {0, 1}, {}},
        {"RGN_DIFF without region data", {0, 4}, {}},
        {"a mode beyond RGN_COPY", Region(6, two), {}},
        {"region data shorter than its header", {16, 5, 32, 1, 0, 0}, {}},
        {"region data beyond the record", {200, 5, 32, 1, 0, 0, 0, 0, 0, 0}, {}},
        {"too short to hold the mode", {0}, {}},
        {"no payload", {}, {}},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        Payload p;
        for (uint32_t v : c.payload) p.U32(v);
        w.Record(emfw::EMR_EXTSELECTCLIPRGN, p.Data()).Rectangle({1, 2, 3, 4}).Eof();
        Played r(w);
        Lines expected = c.expected;
        expected.insert(expected.end(), {Draw(GC_RECTANGLE, {1, 2, 3, 4}), "SoSignalBreak 10 0"});
        EXPECT_EQ(r.Output(), expected) << c.what;
        EXPECT_EQ(r.d.InputFailures(), 0) << c.what;
    }
}

// A record whose size and region size claim gigabytes the file does not
// hold: the rectangles present clip, the shortfall is reported, and the
// work is bounded by the file, not by the claim.
TEST(ClipRegion, ClaimsBeyondTheFileAreCutToWhatItHolds) {
    Writer w = Doc();
    std::vector<uint32_t> region = Region(5, {{0, 0, 10, 10}}, 0x7FFFFFF0u);
    region[0] = 0x7FFFFFF0u;  // cbRgnData
    Payload p;
    for (uint32_t v : region) p.U32(v);
    w.RecordSized(emfw::EMR_EXTSELECTCLIPRGN, 0x88000000u, p.Data());
    Played r(w);
    const Lines draws = r.Draws();
    EXPECT_EQ(std::count(draws.begin(), draws.end(), Draw(GC_RECTANGLE, {0, 0, 10, 10})), 1);
    EXPECT_LE(draws.size(), 8u);
    EXPECT_GT(r.d.InputFailures(), 0);
}

TEST(ClipRegion, TheDocumentsTransformComesBackAndPathsAreLeftAlone) {
    // Under a mapping, the transform is sent again after the region.
    Writer w = Doc();
    w.SetMapMode(8).SetWindowExt(200, 200);
    Payload p;
    for (uint32_t v : Region(5, {{0, 0, 10, 10}})) p.U32(v);
    w.Record(emfw::EMR_EXTSELECTCLIPRGN, p.Data()).Eof();
    Played r(w);
    const Lines draws = r.Draws();
    ASSERT_GE(draws.size(), 6u);
    const Lines tail(draws.end() - 5, draws.end());
    EXPECT_EQ(tail[0].rfind("SoDraw 265 44 01000000", 0), 0u) << tail[0];
    EXPECT_EQ(tail[4], draws[draws.size() - 6]) << "the mapping's transform, as before the region";
    // Inside a path the region would end the host's path: it is stepped over.
    Writer q = Doc();
    Bare(q, emfw::EMR_BEGINPATH).LineTo(1, 1);
    q.Record(emfw::EMR_EXTSELECTCLIPRGN, p.Data());
    Bare(q, emfw::EMR_ENDPATH);
    BoundsRecord(q, emfw::EMR_FILLPATH, {0, 0, 9, 9}).Eof();
    Played inPath(q);
    EXPECT_EQ(inPath.Draws(), (Lines{PathBegin(0, 0, 9, 9), Draw(GC_LINE_TO, {1, 1}), Draw(GC_PATH_END),
                                     Draw(GC_PATH_DRAW, {2})}));
}

TEST(ClipRect, EachRecordSendsTheWholeSequence) {
    Writer w = Doc();
    BoundsRecord(w, emfw::EMR_INTERSECTCLIPRECT, {0, 0, 10, 10});
    BoundsRecord(w, emfw::EMR_INTERSECTCLIPRECT, {0, 0, 10, 10}).Eof();
    Played r(w);
    const Lines one = {PathBegin(0, 0, 10, 10), Draw(GC_RECTANGLE, {0, 0, 10, 10}), Draw(GC_PATH_END),
                       Attr(GA_CLIP_MODE, {1}), "SoSignalBreak 10 0"};
    Lines both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(r.Output(), both);
}

}  // namespace
