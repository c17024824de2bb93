// SPDX-License-Identifier: MIT
// record_loop_test.cpp: framing, skipping, break points, the end of the loop
// on any input, and resuming from a copied state.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "emf_writer.h"
#include "harness.h"

namespace {

using Lines = std::vector<std::string>;
using emfw::Payload;
using emfw::Writer;

// This is the shortest complete document: a header and an EMR_EOF. One read reports nothing but
// the end-of-file question, and the resume offset lands exactly on the file size.
TEST(RecordLoop, HeaderThenEof) {
    const auto bytes = zt::HeaderThen({});
    zt::Doc d(bytes);
    d.Start();
    EXPECT_EQ(d.Read(), 0);
    EXPECT_EQ(d.Lines(), (Lines{"SoSignalBreak 2 0"})) << "the header record is skipped silently";
    EXPECT_EQ(d.ResumeOffset(), bytes.size());
}

// EMR_POLYLINE offers a break, EMR_SETBKCOLOR and EMR_GDICOMMENT do not.
std::vector<uint8_t> PolylineThenBkColor(size_t* bkColorAt) {
    Writer w;
    w.Header().Polyline({{1, 2}, {3, 4}});
    *bkColorAt = w.Offset();
    // The offset was taken just before this record was added, so it marks both the end of the
    // polyline and the start of EMR_SETBKCOLOR, the place where an accepted break must resume.
    w.SetBkColor(0x102030).GdiComment(100).Eof();
    return w.Bytes();
}

TEST(RecordLoop, AcceptedBreakHandsControlBackAfterTheRecord) {
    size_t bkColorAt = 0;
    const auto bytes = PolylineThenBkColor(&bkColorAt);
    zt::Doc d(bytes);
    d.rec.breakAnswer = 1;
    d.Start();
    ASSERT_EQ(d.Read(), 0);
    EXPECT_EQ(d.LinesOf("SoSignalBreak"), (Lines{"SoSignalBreak 10 0"}));
    EXPECT_EQ(d.ResumeOffset(), bkColorAt);
    // The first read's break is dropped here while breakAnswer stays 1. Any offer from the
    // remaining records would therefore be accepted and show up in the second read's lines.
    d.rec.Clear();
    ASSERT_EQ(d.Read(), 0);
    EXPECT_EQ(d.LinesOf("SoSignalBreak"), (Lines{"SoSignalBreak 2 0"}))
        << "EMR_SETBKCOLOR and the comment offer no break";
    EXPECT_EQ(d.ResumeOffset(), bytes.size());
}

// Same bytes as the accepted-break test, but the offer after the polyline is declined, so one read
// has to show both questions, code 10 and then code 2, and reach the end.
TEST(RecordLoop, DeclinedBreaksReadTheWholeFileInOneCall) {
    size_t bkColorAt = 0;
    const auto bytes = PolylineThenBkColor(&bkColorAt);
    zt::Doc d(bytes);
    d.Start();
    ASSERT_EQ(d.Read(), 0);
    EXPECT_EQ(d.LinesOf("SoSignalBreak"), (Lines{"SoSignalBreak 10 0", "SoSignalBreak 2 0"}));
    EXPECT_EQ(d.ResumeOffset(), bytes.size());
    EXPECT_EQ(d.InputFailures(), 0);
}

TEST(RecordLoop, EofAnsweredZeroReadsOn) {
    Writer w;
    w.Header().Eof();
    const size_t afterFirstEof = w.Offset();
    w.GdiComment(16).Eof();
    const auto bytes = w.Bytes();
    zt::Doc d(bytes);
    // The counter lives in the lambda, hence mutable: the first code 2 question gets 0, later ones
    // get 1, and other codes get 0. Without the later 1 the second EMR_EOF would not end the
    // document.
    d.rec.answerBreak = [n = 0](int32_t code) mutable { return code == 2 ? (n++ == 0 ? 0 : 1) : 0; };
    d.Start();
    ASSERT_EQ(d.Read(), 0);
    EXPECT_EQ(d.LinesOf("SoSignalBreak"), (Lines{"SoSignalBreak 2 0", "SoSignalBreak 2 0"}));
    EXPECT_EQ(d.ResumeOffset(), bytes.size());
    // Guards the test's own input: there must be bytes behind the first EMR_EOF, or a resume
    // offset at the file end would not prove that reading went on.
    EXPECT_GT(bytes.size(), afterFirstEof);
}

TEST(RecordLoop, FramingFaultsAreReportedAndHandled) {
    struct Case {
        const char* what;
        std::vector<uint8_t> records;  // after the header
        int failures;                  // SoFail(9) reports
        Lines breaks;                  // SoSignalBreak calls
        // Zero means the whole file was consumed. The last case expects -12: its record has 8
        // bytes of type and size plus 12 of payload, so the position stays right behind those
        // first 8 bytes.
        int64_t resumeFromEnd;         // resume offset relative to the file end
    };
    // The size field is written as given, independent of the payload length. That lets a case
    // declare 0 or 0x80000000 while holding only a few real bytes.
    const auto rec = [](uint32_t type, uint32_t size, std::vector<uint8_t> payload = {}) {
        return Writer().RecordSized(type, size, payload).Bytes();
    };
    const auto cat = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // Appended where the record under test is skipped and something else must end the document.
    // The cases built on type 14 are themselves an EMR_EOF and go without it.
    const auto eof = Writer().Eof().Bytes();
    const Case cases[] = {
        {"a comment is skipped", cat({Writer().GdiComment(100).Bytes(), eof}), 0, {"SoSignalBreak 2 0"}, 0},
        {"type 121 is invalid, skipped by its size", cat({rec(121, 16, std::vector<uint8_t>(8, 7)), eof}),
         1, {"SoSignalBreak 2 0"}, 0},
        {"type 0 is invalid, skipped by its size", cat({rec(0, 12, std::vector<uint8_t>(4, 0)), eof}),
         1, {"SoSignalBreak 2 0"}, 0},
        {"a valid type above 120 is invalid too", cat({rec(122, 8), eof}), 1, {"SoSignalBreak 2 0"}, 0},
        // EMR_EOF of size 0: reported for the header, then again because its
        // handler's position (start + 8) lies past start + 0.
        {"handled record of size 0", rec(14, 0), 2, {"SoSignalBreak 2 0"}, 0},
        // A handler that reads less than its record: the loop seeks the rest.
        {"EMR_EOF of 32 bytes", rec(14, 32, std::vector<uint8_t>(24, 0)), 0, {"SoSignalBreak 2 0"}, 0},
        // A record whose end wraps below 0 as a 32-bit value.
        {"EMR_EOF whose end is negative", rec(14, 0x80000000u, std::vector<uint8_t>(12, 0)), 1,
         {"SoSignalBreak 2 0"}, -12},
    };
    for (const Case& c : cases) {
        // No EMR_EOF is added here, since each case brings its own ending; a second one would
        // shift the file end that resumeFromEnd is measured from.
        auto bytes = zt::HeaderThen({c.records}, false);
        zt::Doc d(bytes);
        d.Start();
        ASSERT_EQ(d.Read(), 0) << c.what;
        EXPECT_EQ(d.InputFailures(), c.failures) << c.what;
        EXPECT_EQ(d.LinesOf("SoSignalBreak"), c.breaks) << c.what;
        // Both sides are widened to signed 64 bits so that a negative resumeFromEnd subtracts
        // instead of wrapping.
        EXPECT_EQ(int64_t{d.ResumeOffset()}, int64_t(bytes.size()) + c.resumeFromEnd) << c.what;
    }
}

// Whatever the bytes, a VwStreamRead call ends, reports a bounded number of
// failures, and a host that calls again while the resume offset moves stops
// after a few calls.
TEST(RecordLoop, AlwaysEnds) {
    struct Case {
        const char* what;
        std::vector<uint8_t> after;  // bytes after the header
        // This is a limit for one read, not for the document; the check below multiplies it by the
        // number of reads made.
        int maxFailures;
    };
    const Case cases[] = {
        {"data ends without EMR_EOF", Writer().SetBkColor(0).Bytes(), 8},
        {"data ends inside a header", {70, 0, 0, 0, 12}, 8},
        {"a skipped record of size 0", Writer().RecordSized(70, 0, {}).Bytes(), 2},
        {"a header of all 0xFF bytes", std::vector<uint8_t>(8, 0xFF), 3},
        {"0xFF bytes to the end", std::vector<uint8_t>(64, 0xFF), 3},
        {"zero bytes to the end", std::vector<uint8_t>(64, 0), 16},
    };
    for (const Case& c : cases) {
        for (const int32_t breakAnswer : {0, 1}) {
            // With an answer of 0 the end-of-file question never marks the document as ended, so
            // ReadAll has to stop on a failed read or on a resume offset that no longer moves.
            for (const int32_t eofAnswer : {0, 1}) {
                zt::Doc d(zt::HeaderThen({c.after}, false));
                d.rec.breakAnswer = breakAnswer;
                d.rec.eofAnswer = eofAnswer;
                d.Start();
                // The cap of 50 is far above the 3 reads allowed, so a document that keeps moving
                // fails the check instead of hanging the test.
                const int reads = d.ReadAll(50);
                EXPECT_LE(reads, 3) << c.what;
                EXPECT_LE(d.InputFailures(), c.maxFailures * reads) << c.what;
            }
        }
    }
}

TEST(RecordLoop, RandomBytesAlwaysEnd) {
    // The fixed seed makes the sequence the same on each run, so a round number in a failure
    // message is enough to reproduce its bytes.
    std::mt19937 rng(20261222);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> after(rng() % 300);
        for (auto& b : after) {
            // Small values make plausible types and sizes; the rest is noise.
            const uint32_t r = rng();
            // One value in four keeps its full byte, the others are reduced to 0..23. For r =
            // 0x1903 the remainder by 4 is 3, so 0x19 = 25 becomes 1; for r = 0x1900 the byte
            // stays 25.
            b = static_cast<uint8_t>(r % 4 == 0 ? r >> 8 : (r >> 8) % 24);
        }
        zt::Doc d(zt::HeaderThen({after}, false));
        d.rec.breakAnswer = static_cast<int32_t>(round % 2);
        // Taken with breakAnswer's cycle of two, this cycle of three covers all four pairs of
        // answers within six rounds.
        d.rec.eofAnswer = static_cast<int32_t>(round % 3 != 0);
        d.Start();
        const int reads = d.ReadAll(100000);
        EXPECT_LT(reads, 400) << "round " << round;
    }
}

TEST(Resume, StateRightAfterSectionStartsAtZero) {
    zt::Doc d(zt::HeaderThen({}));
    d.Start();
    const auto s = d.GetData();
    // The first four bytes hold the resume offset; OR-ing them gives 0 only if each one is 0,
    // whatever the byte order.
    EXPECT_EQ(s[0] | s[1] | s[2] | s[3], 0);
}

TEST(Resume, CopyFromAnEarlierBreakRestartsThere) {
    size_t bkColorAt = 0;
    const auto bytes = PolylineThenBkColor(&bkColorAt);
    zt::Doc d(bytes);
    d.rec.breakAnswer = 1;
    d.Start();
    ASSERT_EQ(d.Read(), 0);
    // The copy is taken while the document waits at the break. Reading on to the end before
    // restoring it shows that the state, not the current position, decides where the next read
    // starts.
    const auto atBreak = d.GetData();
    ASSERT_EQ(d.ResumeOffset(), bkColorAt);
    d.rec.breakAnswer = 0;
    ASSERT_EQ(d.Read(), 0);
    ASSERT_EQ(d.ResumeOffset(), bytes.size());

    d.SetData(atBreak);
    EXPECT_EQ(d.ResumeOffset(), bkColorAt);
    // Clearing removes the polyline's earlier break from the record, so a code 10 line after this
    // point could only come from reading the polyline again.
    d.rec.Clear();
    ASSERT_EQ(d.Read(), 0);
    EXPECT_EQ(d.LinesOf("SoSignalBreak"), (Lines{"SoSignalBreak 2 0"}))
        << "the polyline before the restored point is not read again";
    EXPECT_EQ(d.ResumeOffset(), bytes.size());
}

TEST(Resume, GetThenSetChangesNothing) {
    zt::Doc d(zt::HeaderThen({}));
    d.Start();
    d.ReadAll();
    const auto* p = static_cast<const uint8_t*>(d.block);
    // A copy of the whole block, not just of the resumable part, so the comparison also catches a
    // restore that touches bytes outside it. p keeps pointing at the live block and is read again
    // afterwards.
    const std::vector<uint8_t> before(p, p + ZORA_EMF_STATE_SIZE);
    d.SetData(d.GetData());
    EXPECT_EQ(std::vector<uint8_t>(p, p + ZORA_EMF_STATE_SIZE), before);
}

TEST(Resume, AnyBytesAreAcceptedAndReadSafely) {
    // A resume offset in the middle of a record, or beyond the data.
    const auto bytes = zt::HeaderThen({Writer().GdiComment(40).Bytes()});
    // Offset 3 is not even aligned to a record field, the third lies 100 bytes past the data, and
    // 0xFFFFFFF0 is -16 when taken as a signed 32-bit value.
    for (uint32_t offset : {uint32_t{3}, uint32_t{90}, uint32_t(bytes.size() + 100), 0xFFFFFFF0u}) {
        zt::Doc d(bytes);
        d.Start();
        auto s = d.GetData();
        // Only the offset is replaced; the other bytes stay as the module wrote them, so the
        // outcome depends on the position alone.
        std::memcpy(s.data(), &offset, 4);
        d.SetData(s);
        EXPECT_LE(d.ReadAll(10), 3) << offset;
    }
}

}  // namespace
