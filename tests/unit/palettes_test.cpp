// SPDX-License-Identifier: MIT
// palettes_test.cpp: palette records noted by offset, replayed at selection,
// and the colour table that palette-index colours read.
#include <gtest/gtest.h>

#include <functional>

#include "emf_writer.h"
#include "frame/state.h"
#include "harness.h"

namespace {

using namespace zora;
using emfw::Writer;
using Colors = std::vector<uint32_t>;

// The count field is taken from the list itself, so it agrees with the colours that follow; the
// cases below vary the index range and the handle, not the record's consistency.
Writer& SetEntries(Writer& w, uint32_t handle, uint32_t first, const Colors& colors) {
    emfw::Payload p;
    p.U32(handle).U32(first).U32(uint32_t(colors.size()));
    for (uint32_t c : colors) p.U32(c);
    return w.Record(emfw::EMR_SETPALETTEENTRIES, p.Data());
}

Writer& Resize(Writer& w, uint32_t handle, uint32_t n) {
    return w.Record(emfw::EMR_RESIZEPALETTE, {handle, n});
}

// Consecutive values make an entry show its own index: Ramp(300, 0x100) cut to 256 colours must
// end at 0x1FF.
Colors Ramp(uint32_t n, uint32_t base) {
    Colors c;
    for (uint32_t i = 0; i < n; ++i) c.push_back(base + i);
    return c;
}

// The constructor plays the whole document, and d stays a member because the palette state lives
// in the document's block and is read after the play.
struct Played {
    explicit Played(const Writer& w) : d(w.Bytes()) {
        d.Start();
        d.ReadAll();
    }
    EmfState& State() { return static_cast<ProcBlock*>(d.block)->state; }
    // Copies as many entries as paletteColorCount says, so a comparison checks the count as well
    // as the colours; with nothing selected the result must be empty.
    Colors Table() {
        const EmfState& st = State();
        return Colors(st.paletteColors, st.paletteColors + st.paletteColorCount);
    }
    zt::Doc d;
};

// The 8 handles are the limit the handle cases lean on: 8 itself still works as a palette, 9 does
// not.
Writer Doc() {
    Writer w;
    w.Header();  // 8 object handles
    return w;
}

TEST(Palette, SelectionLoadsAndReplays) {
    struct Case {
        const char* what;
        std::function<void(Writer&)> records;
        Colors table;
    };
    const Colors four = {0x010101, 0x020202, 0x030303, 0x040404};
    const Case cases[] = {
        {"at most 256 colours", [](Writer& w) { w.CreatePalette(1, Ramp(300, 0x100)).SelectPalette(1); },
         Ramp(256, 0x100)},
        {"entries set beyond the valid colours stay invalid",
         [&](Writer& w) {
             w.CreatePalette(1, four);
             // Four colours from index 2 aim at entries 2 to 5, but the palette has only 0 to 3,
             // so 0xC and 0xD must be dropped and not lengthen the table.
             SetEntries(w, 1, 2, {0xA, 0xB, 0xC, 0xD});
             w.SelectPalette(1);
         },
         {0x010101, 0x020202, 0xA, 0xB}},
        {"a resize grows with black first, then the entries are set",
         [&](Writer& w) {
             w.CreatePalette(1, four);
             // Growing from 4 to 8 adds entries 4 to 7 as black. The next record then covers 2 to
             // 5, which leaves 6 and 7 at 0.
             Resize(w, 1, 8);
             SetEntries(w, 1, 2, {0xA, 0xB, 0xC, 0xD});
             w.SelectPalette(1);
         },
         {0x010101, 0x020202, 0xA, 0xB, 0xC, 0xD, 0, 0}},
        {"a smaller resize changes nothing",
         [&](Writer& w) {
             w.CreatePalette(1, four);
             Resize(w, 1, 2);
             w.SelectPalette(1);
         },
         four},
        {"entries stop at index 255",
         [&](Writer& w) {
             w.CreatePalette(1, Ramp(256, 0));
             // Of the three colours 0xA lands at 254 and 0xB at 255; 0xC would need index 256. The
             // record after it starts at 256 and so must change nothing at all.
             SetEntries(w, 1, 254, {0xA, 0xB, 0xC});
             SetEntries(w, 1, 256, {0xE});
             w.SelectPalette(1);
         },
         [] {
             Colors c = Ramp(256, 0);
             c[254] = 0xA, c[255] = 0xB;
             return c;
         }()},
        {"a change after the selection waits for the next one",
         [&](Writer& w) {
             w.CreatePalette(1, four).SelectPalette(1);
             SetEntries(w, 1, 0, {0xE});
         },
         four},
        {"the next selection applies it",
         [&](Writer& w) {
             w.CreatePalette(1, four).SelectPalette(1);
             SetEntries(w, 1, 0, {0xE});
             w.SelectPalette(1);
         },
         {0xE, 0x020202, 0x030303, 0x040404}},
        {"the latest palette of a handle wins",
         [&](Writer& w) { w.CreatePalette(1, four).CreatePalette(1, {0x9}).SelectPalette(1); }, {0x9}},
        {"a change for another handle is not noted",
         [&](Writer& w) {
             w.CreatePalette(1, four);
             SetEntries(w, 2, 0, {0xE});
             w.SelectPalette(1);
         },
         four},
        {"the handle equal to the table size is a palette",
         [&](Writer& w) { w.CreatePalette(8, four).SelectPalette(8); }, four},
        {"a larger handle selects nothing",
         [&](Writer& w) { w.CreatePalette(9, four).SelectPalette(9); }, {}},
        {"handle 0 selects nothing", [&](Writer& w) { w.CreatePalette(0, four).SelectPalette(0); }, {}},
        {"a selection before the palette selects nothing",
         [&](Writer& w) { w.SelectPalette(1).CreatePalette(1, four); }, {}},
        {"25 changes outgrow the first offset array",
         [&](Writer& w) {
             w.CreatePalette(1, Ramp(30, 0));
             // Change k writes 0x100 + k at index k, so a lost or misplaced offset shows up in its
             // own entry. Entries 25 to 29 are never set and keep the ramp's values.
             for (uint32_t k = 0; k < 25; ++k) SetEntries(w, 1, k, {0x100 + k});
             w.SelectPalette(1);
         },
         [] {
             Colors c = Ramp(30, 0x100);
             for (uint32_t k = 25; k < 30; ++k) c[k] = k;
             return c;
         }()},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        c.records(w);
        // This record is the probe for the input position. Selection goes back to earlier records
        // by offset; if the reader were not returned to where it was, the background colour would
        // be missing or sent more than once.
        w.SetBkColor(0x0000FF).Eof();
        Played r(w);
        EXPECT_EQ(r.Table(), c.table) << c.what;
        EXPECT_EQ(r.d.LinesOf("SoSignalBreak 10"), std::vector<std::string>{}) << c.what << ": no breaks";
        EXPECT_EQ(r.d.LinesOf("SoAttr 264"), std::vector<std::string>{"SoAttr 264 4 ff000000"})
            << c.what << ": the input is back at the next record";
    }
}

// The colour reader resolves palette indexes through the table and reads
// indexes beyond it as grey.
TEST(Palette, IndexColoursReadTheTable) {
    Writer w = Doc();
    w.CreatePalette(1, {0x0000FF, 0x00FF00, 0xFF0000}).SelectPalette(1);
    // The high byte 0x01 marks a palette index. Index 2 is the third colour, 0xFF0000, sent as the
    // bytes 00 00 ff 00; index 5 lies beyond the three entries and becomes the grey 0x050505.
    w.SetTextColor(0x01000002).SetTextColor(0x01000005).Eof();
    Played r(w);
    EXPECT_EQ(r.d.LinesOf("SoAttr 262"),
              (std::vector<std::string>{"SoAttr 262 4 0000ff00", "SoAttr 262 4 05050500"}));
}

// Reading again from an earlier break notes nothing twice, and the offset
// tests keep the later notes out of earlier selections.
TEST(Palette, ReadingAgainAfterARestore) {
    Writer w = Doc();
    w.CreatePalette(1, {0x1, 0x2}).SetBkMode(1);  // the break to resume at
    SetEntries(w, 1, 0, {0xE});
    w.SelectPalette(1).CreatePalette(2, {0x3}).Eof();
    zt::Doc d(w.Bytes());
    d.Start();
    // Answering 1 makes Read return at the background mode's break, so the saved data marks a
    // point after palette 1 and before its change.
    d.rec.breakAnswer = 1;
    d.Read();
    const auto saved = d.GetData();
    d.rec.breakAnswer = 0;
    d.ReadAll();
    EmfState& st = static_cast<ProcBlock*>(d.block)->state;
    ASSERT_EQ(st.paletteCount, 2);
    // The creation record is noted as an offset too, so one creation and one change make 2.
    EXPECT_EQ(st.palettes[0].offsetCount, 2);
    // From here the change, the selection and the second palette pass the reader a second time.
    d.SetData(saved);
    d.ReadAll();
    ASSERT_EQ(st.paletteCount, 2) << "no palette noted twice";
    EXPECT_EQ(st.palettes[0].offsetCount, 2) << "no change noted twice";
    EXPECT_EQ(st.palettes[1].offsetCount, 1);
    EXPECT_EQ(Colors(st.paletteColors, st.paletteColors + st.paletteColorCount), (Colors{0xE, 0x2}));
}

// Every allocation, resize and lock of the palette list and the offset
// arrays may fail: the document's memory goes back, SoFail(30) says so once,
// and the records after it run on without palettes.
TEST(Palette, EachHostMemoryFailureReleasesTheDocument) {
    Writer w = Doc();
    w.CreatePalette(1, {0x1, 0x2});
    for (uint32_t k = 0; k < 11; ++k) SetEntries(w, 1, 0, {0x10 + k});  // the offsets outgrow 10
    w.CreatePalette(2, {0x3}).CreatePalette(3, {0x4});                    // the list grows twice
    w.SelectPalette(1).SetTextColor(0x01000001).SelectPalette(3).Eof();
    const auto bytes = w.Bytes();

    // Pairs a fault site with the counter of the same kind of call, so that a clean run can tell
    // how many failures there are to try.
    struct Kind {
        const char* what;
        host::FaultSite site;
        uint32_t (*calls)();
    };
    const Kind kinds[] = {{"allocation", host::FaultSite::kAlloc, host::MemAllocCalls},
                          {"resize", host::FaultSite::kRealloc, host::MemReallocCalls},
                          {"lock", host::FaultSite::kLock, host::MemLockCalls}};
    for (const Kind& k : kinds) {
        uint32_t made = 0;
        {
            zt::Doc d(bytes);
            d.Start();
            // Counted from after Start, as the fault is armed after Start below; the calls made
            // while opening the document are left out of both.
            const uint32_t before = k.calls();
            d.ReadAll();
            made = k.calls() - before;
        }
        ASSERT_GT(made, 0u) << k.what;
        // Plays a new document for each call the clean run made, failing the first, then the
        // second, up to the last.
        for (uint32_t n = 1; n <= made; ++n) {
            host::MemReset();
            {
                zt::Doc d(bytes);
                d.Start();
                host::FaultArm({k.site, n, false});
                d.ReadAll();
                // Disarmed inside the scope, so the document is closed without a fault and the
                // handle count after it measures only what the failure left behind.
                host::FaultDisarmAll();
                EXPECT_EQ(d.LinesOf("SoFail 30").size(), 1u) << k.what << " " << n;
                EXPECT_TRUE(d.ended) << k.what << " " << n << ": read to the end";
            }
            EXPECT_EQ(host::MemLiveHandles(), 0u) << k.what << " " << n;
            EXPECT_TRUE(host::MemMisuse().empty())
                << k.what << " " << n << ": " << (host::MemMisuse().empty() ? "" : host::MemMisuse()[0]);
        }
    }
}

}  // namespace
