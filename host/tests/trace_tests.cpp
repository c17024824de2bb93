// SPDX-License-Identifier: MIT
// Tests of the recorder: the canonical trace line of every routine shape,
// the host's answers, streaming, and the CRC-32 of image checksums.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host.h"

namespace {

// ---- Trace lines -------------------------------------------------------------

// A module stand-in that only keeps what VwSetSoRtn and VwSetUser receive.
struct Slots {
    // Indexed directly by routine id, so the array needs one element past the highest id. A null
    // entry means nothing was installed for that id.
    void* routine[ZORA_ROUTINE_ID_MAX + 1] = {};
    void* u1 = nullptr;
    void* u2 = nullptr;
};

// The lambdas capture nothing, so the Slots they fill must reach them through the block argument.
host::Module CaptureModule() {
    host::Module m;
    m.VwSetSoRtn = [](uint16_t id, void* r, void* block) {
        auto* s = static_cast<Slots*>(block);
        // An id above the maximum is dropped here instead of being written past the end of the
        // array.
        if (id <= ZORA_ROUTINE_ID_MAX) s->routine[id] = r;
    };
    m.VwSetUser = [](void* u1, void* u2, void* block) {
        static_cast<Slots*>(block)->u1 = u1;
        static_cast<Slots*>(block)->u2 = u2;
    };
    return m;
}

// Each test calls the recorder the way the module would: SetUp lets it install its routines into
// slots_, R fetches one by id, and the result is read back from rec_.
class Trace : public ::testing::Test {
protected:
    void SetUp() override { rec_.Install(CaptureModule(), &slots_); }
    template <typename Fn>
    Fn R(uint16_t id) {
        // The cast is unchecked: Fn must be the typedef that belongs to this id, or the call
        // through it is undefined.
        return reinterpret_cast<Fn>(slots_.routine[id]);
    }
    void* U1() { return slots_.u1; }
    Slots slots_;
    host::Recorder rec_;
};

// The scan collects ids in ascending order, so the comparison also requires routines.def to list
// them ascending and without duplicates.
TEST_F(Trace, InstallsEveryRoutineWithTheRecordersRouterAsUserWord) {
    std::vector<uint16_t> installed;
    for (uint16_t id = 0; id <= ZORA_ROUTINE_ID_MAX; ++id)
        if (slots_.routine[id]) installed.push_back(id);
    std::vector<uint16_t> listed;
#define ZORA_ROUTINE(id, name) listed.push_back(id);
#include "zorez_ora/routines.def"
#undef ZORA_ROUTINE
    EXPECT_EQ(installed, listed);
    EXPECT_EQ(listed.size(), 25u);
    EXPECT_EQ(slots_.u1, rec_.UserWord());
    EXPECT_EQ(slots_.u2, nullptr);
}

TEST_F(Trace, LineOfEachArgumentShape) {
    // As little-endian bytes these are 02000000 and fdffffff. The draw case passes all 8 bytes,
    // the attr case only the first 4.
    const int32_t two[2] = {2, -3};
    // Sized for the largest fixed record, SoImageInfo. Byte i holds i modulo 256, so a wrong start
    // or length shows up in the hex.
    uint8_t big[1208];
    for (size_t i = 0; i < sizeof big; ++i) big[i] = static_cast<uint8_t>(i);
    uint32_t id = 0;
    void* u = U1();
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string line;
    };
    // The calls run later, in the loop, and use the locals above by reference. For the signed
    // case, 0xA0090000 is 2684944384, and subtracting 2^32 gives -1610022912. The font face prints
    // its five letters without the terminating NUL.
    const std::vector<Case> cases = {
        {"one int", [&] { R<SoEmitCharFn>(1)(0x41, u, nullptr); }, "SoEmitChar 65"},
        {"ints read as signed 32-bit",
         [&] { R<SoObjectBeginFn>(49)(0xA0090000u, 3, 0, u, nullptr); },
         "SoObjectBegin -1610022912 3 0"},
        {"sign-extended palette component",
         [&] { R<SoPaletteColorFn>(28)(-56, 0, 127, u, nullptr); }, "SoPaletteColor -56 0 127"},
        {"four ints", [&] { R<SoPropertyFn>(99)(62, 4, 0xFFFFFFF6u, 0, u, nullptr); },
         "SoProperty 62 4 -10 0"},
        {"name alone", [&] { R<SoSpecialRefEndFn>(148)(u, nullptr); }, "SoSpecialRefEnd"},
        {"name alone", [&] { R<SoPaletteBeginFn>(27)(u, nullptr); }, "SoPaletteBegin"},
        {"draw with payload", [&] { R<SoDrawFn>(38)(775, 8, two, u, nullptr); },
         "SoDraw 775 8 02000000fdffffff"},
        {"draw without payload", [&] { R<SoDrawFn>(38)(776, 0, nullptr, u, nullptr); },
         "SoDraw 776 0 -"},
        {"attr", [&] { R<SoAttrFn>(39)(263, 4, two, u, nullptr); }, "SoAttr 263 4 02000000"},
        {"font face", [&] { R<SoFontFaceFn>(32)(3, "Arial", u, nullptr); },
         "SoFontFace 3 417269616c"},
        {"empty font face", [&] { R<SoFontFaceFn>(32)(1, "", u, nullptr); }, "SoFontFace 1 -"},
        {"break", [&] { R<SoSignalBreakFn>(5)(10, 0, u, nullptr); }, "SoSignalBreak 10 0"},
        {"ints then record", [&] { R<SoMonoPatternFn>(91)(1, 40, 1, big, &id, u, nullptr); },
         "SoMonoPattern 1 40 1 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e"
         "1f2021222324252627"},
        {"code then record", [&] { R<SoGradientBeginFn>(92)(178, big, &id, u, nullptr); },
         "SoGradientBegin 178 000102030405060708090a0b0c0d0e0f10111213"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's call, so the count of one below belongs to this case alone.
        rec_.Clear();
        c.call();
        ASSERT_EQ(rec_.calls.size(), 1u);
        EXPECT_EQ(rec_.calls[0].line, c.line);
    }
}

// Records passed by pointer print exactly their fixed size.
TEST_F(Trace, FixedRecordsPrintTheirSize) {
    uint8_t big[1208];
    for (size_t i = 0; i < sizeof big; ++i) big[i] = static_cast<uint8_t>(i);
    void* u = U1();
    struct Case {
        std::function<void()> call;
        std::string head;  // the line up to the hex
        size_t size;
    };
    // These routines take no length argument, so the recorder itself has to know how many bytes to
    // copy from each pointer.
    const std::vector<Case> cases = {
        {[&] { R<SoGraphicsHeaderFn>(37)(big, u, nullptr); }, "SoGraphicsHeader ", 48},
        {[&] { R<SoImageInfoFn>(44)(big, u, nullptr); }, "SoImageInfo ", 1208},
        {[&] { R<SoImageHeaderFn>(45)(big, u, nullptr); }, "SoImageHeader ", 196},
        {[&] { R<SoImagePrepareFn>(96)(big, u, nullptr); }, "SoImagePrepare ", 36},
        {[&] { R<SoPlaceObjectFn>(75)(0, 7, big, u, nullptr); }, "SoPlaceObject 0 7 ", 188},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        rec_.Clear();
        c.call();
        ASSERT_EQ(rec_.calls.size(), 1u);
        const host::Call& call = rec_.calls[0];
        // Each byte prints as two hex digits: SoGraphicsHeader has a 17-character head and 48
        // bytes, giving 113 characters.
        EXPECT_EQ(call.line.size(), c.head.size() + 2 * c.size);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(call.line.rfind(c.head + "00010203", 0), 0u);
        EXPECT_EQ(call.bytes, std::vector<uint8_t>(big, big + c.size));
    }
}

// Code 10 is answered from breakAnswer and code 2 from eofAnswer. The recorder counts as ended
// only once code 2 has got a non-zero answer.
TEST_F(Trace, AnswersOfTheHost) {
    void* u = U1();
    auto brk = R<SoSignalBreakFn>(5);
    rec_.breakAnswer = 7;
    rec_.eofAnswer = 0;
    EXPECT_EQ(brk(10, 0, u, nullptr), 7);
    EXPECT_EQ(brk(2, 0, u, nullptr), 0);
    EXPECT_FALSE(rec_.ended);
    rec_.eofAnswer = 1;
    EXPECT_EQ(brk(2, 0, u, nullptr), 1);
    EXPECT_TRUE(rec_.ended);
    // The callback takes precedence over breakAnswer, which is still 7: code 10 now yields 1000.
    rec_.answerBreak = [](int32_t code) { return code * 100; };
    EXPECT_EQ(brk(10, 0, u, nullptr), 1000);

    // Pattern and gradient ids count separately from 1.
    uint8_t block[40] = {};
    std::vector<uint32_t> ids;
    uint32_t id = 0;
    R<SoMonoPatternFn>(91)(1, 40, 1, block, &id, u, nullptr);
    ids.push_back(id);
    R<SoGradientBeginFn>(92)(178, block, &id, u, nullptr);
    ids.push_back(id);
    R<SoMonoPatternFn>(91)(1, 40, 1, block, &id, u, nullptr);
    ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 1, 2}));
    // Clear also restarts the id counters; without that the next gradient would get 2.
    rec_.Clear();
    R<SoGradientBeginFn>(92)(178, block, &id, u, nullptr);
    EXPECT_EQ(id, 1u);
}

// Turning keepCalls off stops the storing of calls but not onCall, which still receives each
// formatted line in order.
TEST_F(Trace, StreamingWithoutKeepingCalls) {
    std::string seen;
    rec_.keepCalls = false;
    rec_.onCall = [&](const host::Call& c) { seen += c.line + "\n"; };
    R<SoFailFn>(20)(9, U1(), nullptr);
    R<SoCharSetFn>(90)(0x14B00000, U1(), nullptr);
    EXPECT_TRUE(rec_.calls.empty());
    EXPECT_EQ(seen, "SoFail 9\nSoCharSet 347078656\n");
}

TEST(Crc32, ZlibCheckValueAndChaining) {
    const std::string s = "123456789";
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    EXPECT_EQ(host::Crc32(p, s.size()), 0xcbf43926u);
    // Crc32 inverts its start value on entry and its result on exit, so a finished CRC can be
    // passed back in: "1234" followed by "56789" equals one pass over all nine digits.
    EXPECT_EQ(host::Crc32(p + 4, 5, host::Crc32(p, 4)), 0xcbf43926u);
    // With no bytes the two inversions cancel, leaving the default start value of 0.
    EXPECT_EQ(host::Crc32(p, 0), 0u);
}

}  // namespace
