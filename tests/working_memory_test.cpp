// SPDX-License-Identifier: MIT
// working_memory_test.cpp: records that hold a list in working memory for
// the record alone, when the host has no memory for it, as a host sees them:
// SoFail 461 before anything of the record, VwStreamRead answering 13 with
// the state before the record, and the record drawn whole when the host
// reads on from that state with memory again.
#include <gtest/gtest.h>

#include <algorithm>

#include "emf_writer.h"
#include "harness.h"

namespace {

using emfw::Payload;
using Lines = std::vector<std::string>;

struct Record {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> payload;
};

std::vector<Record> Records() {
    auto polyPoly = [](bool wide) {
        Payload p;
        p.Box({0, 0, 9, 9}).U32(2).U32(5).U32(3).U32(2);
        for (int16_t i = 0; i < 5; ++i) wide ? p.Point(i, 2 * i) : p.Point16(i, static_cast<int16_t>(2 * i));
        return p.Data();
    };
    auto polyDraw = [](bool wide) {
        Payload p;
        p.Box({0, 0, 9, 9}).U32(3);
        for (int16_t i = 1; i <= 3; ++i) wide ? p.Point(i, i) : p.Point16(i, i);
        p.U8(6).U8(2).U8(3).Pad4();  // move to, line to, line to and close
        return p.Data();
    };
    return {
        {"EMR_POLYPOLYGON", emfw::EMR_POLYPOLYGON, polyPoly(true)},
        {"EMR_POLYPOLYLINE16", emfw::EMR_POLYPOLYLINE16, polyPoly(false)},
        {"EMR_POLYDRAW", emfw::EMR_POLYDRAW, polyDraw(true)},
        {"EMR_POLYDRAW16", emfw::EMR_POLYDRAW16, polyDraw(false)},
    };
}

// The calls of the reads after Start, host steps left out.
Lines Output(const zt::Doc& d) {
    Lines out;
    for (const auto& l : d.Lines())
        if (l.rfind("= ", 0) != 0) out.push_back(l);
    return out;
}

TEST(WorkingMemory, AFailedWorkingListStopsTheReadBeforeTheRecordAndReadingOnDrawsItWhole) {
    for (const Record& rec : Records()) {
        SCOPED_TRACE(rec.what);
        emfw::Writer w;
        w.Header().Rectangle({1, 1, 5, 5}).Record(rec.type, rec.payload).Rectangle({2, 2, 6, 6}).Eof();
        const std::vector<uint8_t> file = w.Bytes();

        host::MemReset();
        Lines clean;
        {
            zt::Doc d(file);
            d.Start();
            d.ReadAll();
            clean = Output(d);
        }
        const auto draws = std::count_if(clean.begin(), clean.end(), [](const std::string& l) { return l.rfind("SoDraw", 0) == 0; });
        ASSERT_GT(draws, 4) << "the record draws between the rectangles";

        // The host takes control after the first rectangle, then reads the
        // record with no memory to lend.
        host::MemReset();
        zt::Doc d(file);
        d.Start();
        d.rec.breakAnswer = 1;
        ASSERT_EQ(d.Read(), 0);
        const uint32_t atRecord = d.ResumeOffset();
        const uint32_t live = host::MemLiveHandles();
        d.rec.Clear();
        host::FaultArm({host::FaultSite::kAlloc, 1, false});
        EXPECT_EQ(d.Read(), ZORA_NO_MEMORY);
        host::FaultDisarmAll();
        EXPECT_EQ(Output(d), Lines{"SoFail 461"}) << "nothing of the record is sent";
        EXPECT_EQ(d.ResumeOffset(), atRecord) << "the state is left before the record";
        EXPECT_EQ(host::MemLiveHandles(), live) << "no working memory is kept";

        d.rec.Clear();
        d.rec.breakAnswer = 0;
        d.ReadAll();
        const auto firstBreak = std::find(clean.begin(), clean.end(), "SoSignalBreak 10 0");
        ASSERT_NE(firstBreak, clean.end());
        EXPECT_EQ(Output(d), Lines(firstBreak + 1, clean.end())) << "reading on draws the record and the rest";
        d.Close();
        EXPECT_EQ(host::MemLiveHandles(), 1u) << "only the block is left";
        EXPECT_TRUE(host::MemMisuse().empty());
    }
}

}  // namespace
