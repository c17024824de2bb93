// SPDX-License-Identifier: MIT
// document_test.cpp: open, section start and close of a metafile document,
// seen through the calls a host receives and the memory it lends.
#include <gtest/gtest.h>

#include <cstring>

#include "emf_writer.h"
#include "harness.h"

namespace {

using zt::Hex;

using Lines = std::vector<std::string>;

// Follows a metafile document through opening, section start and closing. Each test builds its
// bytes in memory, mostly with emfw::Writer, hands them to a zt::Doc and calls Open and then,
// where needed, Section and the reads. It then compares the recorded host calls, the graphics
// header or the host's counts of handles, allocations and locks. SentHeader finds a header only
// after Section, which is what sends it. Tests that look at those counts reset the host memory
// before they make the Doc, because the counts outlive a single document.
GraphicsHeader SentHeader(const zt::Doc& d) {
    for (const auto& c : d.rec.calls) {
        if (c.routine != ZORA_ID_SoGraphicsHeader) continue;
        GraphicsHeader h;
        EXPECT_EQ(c.bytes.size(), sizeof h);
        std::memcpy(&h, c.bytes.data(), sizeof h);
        return h;
    }
    ADD_FAILURE() << "no graphics header sent";
    return {};
}

TEST(Open, FrameAndResolutionFromTheReferenceDevice) {
    struct Case {
        ZoraBox frame;
        int32_t px[2], mm[2];
        // Each edge is frame * pixels plus half the divisor, divided by millimetres * 100. For
        // -500 that is (-512000 + 16000) / 32000 = -15.5, cut towards zero to -15. The resolution
        // is (1024 * 254 + 5) / 3200 = 81.28, cut to 81.
        ZoraBox expectFrame;
        uint32_t resX, resY;
    };
    // In the last case the cast to int32_t applies before the division. INT32_MAX * 1024 wraps to
    // -1024, and 14976 / 32000 gives 0. INT32_MIN * 768 wraps to 0, and 12000 / 24000 gives 0 as
    // well, so all four edges are expected to be 0.
    const Case cases[] = {
        // 21520000 / 32000 = 672.5 and 22821600 / 24000 = 950.9, truncated
        {{0, 0, 21000, 29700}, {1024, 768}, {320, 240}, {0, 0, 672, 950}, 81, 81},
        // the rounding term is added before the division whatever the sign
        {{-500, 0, 21000, 29700}, {1024, 768}, {320, 240}, {-15, 0, 672, 950}, 81, 81},
        // a missing millimetre size keeps the frame in 0.01 mm
        {{0, 0, 21000, 29700}, {1024, 768}, {0, 240}, {0, 0, 21000, 29700}, 0, 0},
        {{1, 2, 3, 4}, {0, 768}, {320, 240}, {1, 2, 3, 4}, 0, 0},
        // 2^30 mm times 100 is 0 in 32 bits: treated as missing
        {{1, 2, 3, 4}, {1024, 768}, {1 << 30, 240}, {1, 2, 3, 4}, 0, 0},
        // products wrap to 32 bits instead of faulting
        {{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}, {1024, 768}, {320, 240},
         {(int32_t)((uint32_t)INT32_MAX * 1024u + 16000u) / 32000,
          (int32_t)((uint32_t)INT32_MIN * 768u + 12000u) / 24000,
          (int32_t)((uint32_t)INT32_MAX * 1024u + 16000u) / 32000,
          (int32_t)((uint32_t)INT32_MIN * 768u + 12000u) / 24000},
         81, 81},
    };
    for (const Case& c : cases) {
        emfw::HeaderLayout layout;
        layout.frame = c.frame;
        layout.devicePx[0] = c.px[0];
        layout.devicePx[1] = c.px[1];
        layout.deviceMm[0] = c.mm[0];
        layout.deviceMm[1] = c.mm[1];
        emfw::Writer w;
        w.Header(layout).Eof();
        zt::Doc d(w.Bytes());
        ASSERT_EQ(d.Open(), 0);
        ASSERT_EQ(d.Section(), 0);
        const GraphicsHeader h = SentHeader(d);
        EXPECT_EQ(h.size, 48u);
        EXPECT_EQ(h.frameLeft, c.expectFrame.left);
        EXPECT_EQ(h.frameTop, c.expectFrame.top);
        EXPECT_EQ(h.frameRight, c.expectFrame.right);
        EXPECT_EQ(h.frameBottom, c.expectFrame.bottom);
        EXPECT_EQ(h.resolutionX, c.resX);
        EXPECT_EQ(h.resolutionY, c.resY);
        EXPECT_EQ(h.one, 1u);
        EXPECT_EQ(h.white, 0x00FFFFFFu);
        // The 12 bytes print as 24 hex digits, so this one comparison covers the whole zero field.
        EXPECT_EQ(Hex(h.zero, 12), std::string(24, '0'));
    }
}

TEST(Open, RefusesWhatIsNotAnEnhancedMetafile) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    emfw::HeaderLayout swapped;
    // In the file this becomes 45 4D 46 20, while a real metafile has 20 45 4D 46. The letters are
    // all there, so only a check of the exact order refuses it.
    swapped.signature = 0x20464D45;  // the same four bytes in another order
    auto notHeader = emfw::Writer().Header().Bytes();
    // Changes the low byte of the first record's type from 1, the header record, to 2. The rest of
    // the record stays valid.
    notHeader[0] = 2;
    const Case cases[] = {
        {"signature bytes in another order", emfw::Writer().Header(swapped).Eof().Bytes()},
        {"first record is not a header", notHeader},
        {"empty input", {}},
        {"ends inside the signature", std::vector<uint8_t>(notHeader.begin(), notHeader.begin() + 42)},
    };
    for (const Case& c : cases) {
        host::MemReset();
        zt::Doc d(c.bytes);
        // Counted after the Doc is made, so the block is already included and any difference comes
        // from Open.
        const uint32_t liveBefore = host::MemLiveHandles();
        EXPECT_EQ(d.Open(), ZORA_NOT_EMF) << c.what;
        EXPECT_EQ(host::MemLiveHandles(), liveBefore) << c.what << ": nothing allocated";
        // FileInfo is filled in even when Open refuses the input: the kind, the version and, from
        // byte 24, the name. Bytes 8 to 23 must keep their 0xAB fill.
        uint32_t kind, ver;
        std::memcpy(&kind, d.fileInfo.data(), 4);
        std::memcpy(&ver, d.fileInfo.data() + 4, 4);
        EXPECT_EQ(kind, 6u) << c.what;
        EXPECT_EQ(ver, 0x00030100u) << c.what;
        EXPECT_STREQ(reinterpret_cast<const char*>(d.fileInfo.data() + 24), "Enhanced Windows Metafile");
        for (int i = 8; i < 24; ++i) EXPECT_EQ(d.fileInfo[i], 0xAB) << "FileInfo byte " << i << " is the host's";
    }
}

TEST(Open, ShortHeaderReportsEachMissingByte) {
    // The signature is complete at 44 bytes; everything after it is missing.
    auto bytes = emfw::Writer().Header().Bytes();
    // The frame lies before the signature and survives the cut, which is why its default values
    // still turn up in the results below.
    bytes.resize(44);
    zt::Doc d(bytes);
    EXPECT_EQ(d.Open(), 0) << "open goes on with 0xFF for the missing bytes";
    // nHandles (2 bytes) and the four device sizes (16 bytes) are missing.
    EXPECT_EQ(d.InputFailures(), 18);
    // Drops what Open recorded, so the header examined next must come from Section.
    d.rec.Clear();
    ASSERT_EQ(d.Section(), 0);
    const GraphicsHeader h = SentHeader(d);
    // Every device size reads as -1: (-254 + 5) / -10 = 24 pixels per inch,
    // and the default frame of 3125 hundredths becomes (3125 * -1 - 50) / -100.
    EXPECT_EQ(h.resolutionX, 24u);
    EXPECT_EQ(h.resolutionY, 24u);
    // -3175 / -100 is 31.75, cut to 31. A left edge of 0 gives -50 / -100, which is cut to 0.
    EXPECT_EQ(h.frameRight, 31);
    EXPECT_EQ(h.frameLeft, 0);
}

TEST(Open, ObjectTableSizeFromTheHeader) {
    // Covers no handles, a small count and the largest 16-bit value. Even a count of 0 costs
    // exactly one allocation, so opening and closing take the same path for each.
    for (const uint16_t nHandles : {0, 2, 0xFFFF}) {
        host::MemReset();
        emfw::HeaderLayout layout;
        layout.nHandles = nHandles;
        zt::Doc d(emfw::Writer().Header(layout).Eof().Bytes());
        // Read after the Doc is made, to keep the block's own allocation out of the difference.
        const uint32_t allocsBefore = host::MemAllocCalls();
        ASSERT_EQ(d.Open(), 0);
        EXPECT_EQ(host::MemAllocCalls(), allocsBefore + 1);
        EXPECT_EQ(host::MemLiveHandles(), 2u) << "the block and the object table";
        EXPECT_TRUE(zt::ClosesClean(d)) << "close gives the table back";
    }
}

// The table is locked once, when the document opens, and stays locked while
// it is open: records that make, select and delete objects lock nothing.
TEST(Open, TheObjectTableIsLockedOnceForTheDocument) {
    host::MemReset();
    emfw::HeaderLayout layout;
    // Index 0 of a metafile's handle table is reserved, so 4 leaves room for the objects 1, 2 and
    // 3 made below.
    layout.nHandles = 4;
    emfw::Writer w;
    w.Header(layout).CreatePen(1, 0, 1, 0x00112233).SelectObject(1).CreateBrush(2, 0, 0x00445566);
    // Pen 1 is still the selected pen when it is deleted, as selecting brush 2 replaces only the
    // brush. Deleting a selected object must not lock the table again either.
    w.SelectObject(2).DeleteObject(1).CreatePen(3, 0, 2, 0).SelectObject(3).Eof();
    zt::Doc d(w.Bytes());
    const uint32_t locksBefore = host::MemLockCalls();
    ASSERT_EQ(d.Open(), 0);
    EXPECT_EQ(host::MemLockCalls(), locksBefore + 1) << "the table, locked as it is made";
    const uint32_t locksOpen = host::MemLockCalls();
    d.Section();
    // Section start sends a default pen as SoAttr 257 too. Without the clearing, the count below
    // would be three instead of two.
    d.rec.Clear();
    d.ReadAll();
    EXPECT_EQ(d.LinesOf("SoAttr 257").size(), 2u) << "both pens were selected";
    EXPECT_EQ(host::MemLockCalls(), locksOpen);
    EXPECT_TRUE(zt::ClosesClean(d));
}

TEST(Section, SendsTheStartSequence) {
    zt::Doc d(zt::HeaderThen({}));
    ASSERT_EQ(d.Open(), 0);
    ASSERT_EQ(d.Section(), 0);
    const Lines all = d.Lines();
    // One section declaration, one graphics header, the palette's begin, its 256 colours and its
    // end, then six attributes: 266 lines. It is an ASSERT because the fixed indices below depend
    // on it.
    ASSERT_EQ(all.size(), 1u + 1u + 1u + 256u + 1u + 6u);
    EXPECT_EQ(all[0], "SoDeclareSection 6 0 0");
    // Only the routine's name is compared here, since the header's contents depend on the frame
    // and device sizes and have their own test.
    EXPECT_EQ(all[1].rfind("SoGraphicsHeader ", 0), 0u);
    EXPECT_EQ(all[2], "SoPaletteBegin");
    EXPECT_EQ(all[3], "SoPaletteColor 0 0 0");
    EXPECT_EQ(all[3 + 127], "SoPaletteColor 127 127 127");
    // Entry n is at index 3 + n and holds the grey n as a signed byte, so from 128 on the value is
    // n - 256. The end of the palette follows at 3 + 256 = 259.
    EXPECT_EQ(all[3 + 128], "SoPaletteColor -128 -128 -128");
    EXPECT_EQ(all[3 + 200], "SoPaletteColor -56 -56 -56") << "entry 200 as a sign-extended byte";
    EXPECT_EQ(all[3 + 255], "SoPaletteColor -1 -1 -1");
    EXPECT_EQ(all[259], "SoPaletteEnd");
    const Lines attrs(all.begin() + 260, all.end());
    EXPECT_EQ(attrs, (Lines{
                         "SoAttr 264 4 ffffff00",                          // GA_BK_COLOR white
                         "SoAttr 262 4 00000000",                          // GA_TEXT_COLOR black
                         "SoAttr 791 8 0000000000000000",                  // GA_CURRENT_POSITION
                         "SoAttr 267 4 00000000",                          // GA_SECTION_RESET
                         "SoAttr 258 12 00000000ffffff0000000000",         // GA_BRUSH white
                         "SoAttr 257 16 00000000000000000000000000000000",  // GA_PEN black
                     }));
    EXPECT_EQ(d.ResumeOffset(), 0u) << "reading starts at the header record";
}

TEST(Close, ReleasesEverythingOnceEvenWhenCalledTwice) {
    host::MemReset();
    {
        zt::Doc d(zt::HeaderThen({}));
        d.Start();
        d.ReadAll();
        d.Close();
        d.Close();
        // The inner scope matters: the block belongs to the Doc and is released when it is
        // destroyed, so one handle is left here and none after the brace.
        EXPECT_EQ(host::MemLiveHandles(), 1u) << "only the block itself";
    }
    EXPECT_EQ(host::MemLiveHandles(), 0u);
    EXPECT_TRUE(host::MemMisuse().empty());
}

// Every host allocation and lock that these steps make, failed in turn.
TEST(FaultInjection, EachAllocationAndLockFailsCleanly) {
    const auto bytes = zt::HeaderThen({});
    struct Plan {
        const char* what;
        host::FaultSite site;
        // Counts calls of that kind from the reset. The first allocation and the first lock belong
        // to the block, the second of each to the object table.
        uint32_t nth;
        bool blockMade;
        int32_t open;
    };
    const Plan plans[] = {
        {"block allocation", host::FaultSite::kAlloc, 1, false, 0},
        {"block lock", host::FaultSite::kLock, 1, false, 0},
        {"object table allocation", host::FaultSite::kAlloc, 2, true, ZORA_NO_MEMORY},
        {"object table lock", host::FaultSite::kLock, 2, true, ZORA_NO_MEMORY},
    };
    for (const Plan& p : plans) {
        host::MemReset();
        // Must come before the Doc is made, as making it already uses up the first allocation and
        // the first lock.
        host::FaultArm({p.site, p.nth, false});
        {
            zt::Doc d(bytes);
            // Where the block itself fails there is nothing to open, so the open column of those
            // two plans is not used.
            ASSERT_EQ(d.block != nullptr, p.blockMade) << p.what;
            if (d.block != nullptr) {
                EXPECT_EQ(d.Open(), p.open) << p.what;
                // For the failed table lock this shows that the table, already allocated by then,
                // was given back.
                EXPECT_EQ(host::MemLiveHandles(), 1u) << p.what << ": only the block is left";
                // Closing after a failed open must be harmless; the checks after the scope would
                // show a handle left over or misused.
                d.Close();
            }
        }
        EXPECT_EQ(host::MemLiveHandles(), 0u) << p.what;
        EXPECT_TRUE(host::MemMisuse().empty()) << p.what << ": " << (host::MemMisuse().empty() ? "" : host::MemMisuse()[0]);
        // Keeps an armed fault from carrying over into the next plan or a later test.
        host::FaultDisarmAll();
    }
}

}  // namespace
