// SPDX-License-Identifier: MIT
// linear_test.cpp: inputs that a naive reading handles in quadratic time,
// read at n and 4n records. The work is measured by what the host sees
// (buffers it delivers) and by what the module sends, never by seconds: at 4n
// the host must not be asked for much more than four times as much. The
// same inputs check that the memos behind this keep the output exact.
#include <gtest/gtest.h>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"

namespace {

using Lines = std::vector<std::string>;
using emfw::Writer;

const std::vector<uint8_t> kNone;

uint32_t HostReads(const std::vector<uint8_t>& bytes) {
    zt::Doc d(bytes);
    d.rec.keepCalls = false;
    d.Start();
    d.ReadAll();
    EXPECT_TRUE(d.ended);
    return d.io->reads;
}

// n EMR_BEGINPATH records without EMR_ENDPATH: each looks ahead to EMR_EOF.
std::vector<uint8_t> OpenPaths(int n) {
    Writer w;
    w.Header();
    for (int i = 0; i < n; ++i) w.Record(emfw::EMR_BEGINPATH, kNone).LineTo(i, i);
    return w.Eof().Bytes();
}

// One palette changed and selected n times; each selection replays every
// change since the palette was created.
std::vector<uint8_t> PaletteChanges(int n) {
    Writer w;
    w.Header().CreatePalette(1, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF});
    for (int i = 0; i < n; ++i) {
        w.Record(emfw::EMR_SETPALETTEENTRIES, {1, uint32_t(i % 4), 1, uint32_t(i)});
        w.SelectPalette(1).SetBkColor(0x01000000u | uint32_t(i % 4));
    }
    return w.Eof().Bytes();
}

TEST(LinearWork, OpenPathsLookAheadOnce) {
    const uint32_t small = HostReads(OpenPaths(2000)), large = HostReads(OpenPaths(8000));
    EXPECT_LE(large, small * 9 / 2 + 4) << small << " reads at n, " << large << " at 4n";
}

TEST(LinearWork, PaletteSelectionsReplayEachChangeOnce) {
    const uint32_t small = HostReads(PaletteChanges(2000)), large = HostReads(PaletteChanges(8000));
    EXPECT_LE(large, small * 9 / 2 + 4) << small << " reads at n, " << large << " at 4n";
}

// The reused look-ahead sends what a fresh one would: each open path begins
// with the bounds read past EMR_EOF, and the twelve bytes missing there are
// reported every time.
TEST(LinearWork, ReusedLookAheadSendsTheSame) {
    zt::Doc d(OpenPaths(3));
    d.Start();
    d.ReadAll();
    const Lines begins = d.LinesOf("SoDraw 778");
    ASSERT_EQ(begins.size(), 3u);
    EXPECT_EQ(begins[0], begins[1]);
    EXPECT_EQ(begins[1], begins[2]);
    EXPECT_EQ(begins[0], "SoDraw 778 24 1800000014000000ffffffffffffffffffffffff00000000");
    EXPECT_EQ(d.InputFailures(), 3 * 12);
}

// A look-ahead is not reused across a break in the run of records: after a
// resume at an earlier record the path is scanned afresh, with the same result.
TEST(LinearWork, LookAheadAfterAResume) {
    zt::Doc d(OpenPaths(4));
    d.rec.breakAnswer = 1;
    d.Start();
    ASSERT_EQ(d.Read(), 0);  // stops after the first LineTo
    const auto copy = d.GetData();
    d.rec.breakAnswer = 0;
    d.ReadAll();
    const Lines first = d.LinesOf("SoDraw 778");
    d.rec.Clear();
    d.ended = false;
    d.SetData(copy);
    d.ReadAll();
    const Lines again = d.LinesOf("SoDraw 778");
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0], first[0]);
}

TEST(LinearWork, ReplayedPaletteGivesEachSelectionItsColours) {
    zt::Doc d(PaletteChanges(12));
    d.Start();
    d.ReadAll();
    const Lines colours = d.LinesOf("SoAttr 264");
    ASSERT_EQ(colours.size(), 12u);  // one per step
    for (int i = 0; i < 12; ++i) {
        // The entry just set holds i, as a PALETTEENTRY: red i, green 0, blue 0.
        char expect[32];
        std::snprintf(expect, sizeof expect, "SoAttr 264 4 %02x000000", i);
        EXPECT_EQ(colours[i], expect) << i;
    }
    // A selection read again after a resume at an earlier point replays only
    // the changes before it, whatever the table held.
    zt::Doc r(PaletteChanges(12));
    r.rec.breakAnswer = 1;
    r.Start();
    r.ReadAll();
    EXPECT_EQ(r.LinesOf("SoAttr 264"), colours);
}

}  // namespace
