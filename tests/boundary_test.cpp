// SPDX-License-Identifier: MIT
// boundary_test.cpp: what a host sees of the module before any document:
// the exported names, the entry table, the information query, the
// identification record, the routine table and the block's lifecycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "emf_writer.h"
#include "harness.h"

namespace {

// Checks the module from the outside: its dynamic symbols and machine code, read by piping nm and
// objdump, and the behaviour of its entry points, called through the table that M() returns. Tests
// that need a document either make the raw calls themselves, in the order VwAllocProc, VwLocalUp,
// VwLocalDown, VwFreeProc, or leave part of the work to zt::Doc. Where a call must leave memory
// alone, the test first fills it with a marker or takes a snapshot, so that a stray write shows up
// as well as a wrong value.
const host::Module& M() { return zt::TheModule(); }

std::set<std::string> DynamicSymbols(const char* nmFlags) {
    const std::string cmd = std::string("nm -D ") + nmFlags + " '" + ZORA_MODULE_PATH + "'";
    FILE* p = popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr);
    std::set<std::string> names;
    if (p == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof line, p) != nullptr) {
        std::istringstream in(line);
        std::string a, b, c;
        in >> a >> b >> c;
        // A defined symbol has three fields (address, kind, name), an undefined one only two
        // (kind, name) because it has no address. An empty third field therefore moves both the
        // name and the kind one place to the left.
        const std::string& name = c.empty() ? b : c;
        const std::string& kind = c.empty() ? a : b;
        if (kind == "w" || kind == "v") continue;  // weak references of the C runtime
        if (name.rfind("__odr_asan", 0) == 0) continue;  // AddressSanitizer's own markers
        names.insert(name.substr(0, name.find('@')));
    }
    pclose(p);
    return names;
}

TEST(Boundary, ExportsExactlyTheHostInterface) {
    const std::set<std::string> expected = {
        "VwGetRtns", "VwAllocProc", "VwFreeProc", "VwLocalUp", "VwLocalDown", "VwSetUser",
        "VwSetSoRtn", "VwGetInfo", "VwStreamOpen", "VwStreamSection", "VwStreamRead",
        "VwStreamClose", "VwGetData", "VwSetData", "VwDoSpecial", "VwStreamTell",
        "VwStreamSeek", "VwStreamReadRecord", "VwGetSectionData", "VwSetSectionData", "SODummy",
        "EmfSpecialClose", "EmfSpecialRead", "EmfSpecialSeek", "EmfSpecialTell",
        "EmfSpecialGetInfo", "EmfId", "version"};
    // The sets are compared whole, so an extra export fails the test just as a missing one does.
    // The undefined names below are only checked for membership, since the module also imports
    // from the C library.
    EXPECT_EQ(DynamicSymbols("--defined-only"), expected);

    const auto undefined = DynamicSymbols("--undefined-only");
    for (const char* f : {"SYSNativeAlloc", "SYSNativeLock", "SYSNativeUnlock", "SYSNativeReAlloc",
                          "SYSNativeFree", "UTGetGlobalOption"})
        EXPECT_TRUE(undefined.count(f)) << f << " is resolved from the host process";
}

TEST(Boundary, EntryTableSlotsFollowTheCount) {
    // The marker is neither null nor an entry of the module, so a slot that was set to null can be
    // told from one that was never written.
    void* const untouched = reinterpret_cast<void*>(uintptr_t{0x5A5A5A5A});
    // For each count: the slots that must hold an entry or null after the
    // call; every other slot keeps what the host put there.
    struct Case {
        uint16_t count;
        int firstUntouched, lastUntouched;  // one untouched range (or -1)
        int secondFirst, secondLast;
    };
    // Counts between two steps act like the lower step: 22 still leaves slots 19 to 33 alone, as
    // 19 does, and 29 acts like 23. From 30 on no slot is left alone. Slots 34 and 35 lie outside
    // each untouched range, so they must be written even for a count of 0. A range of -1 to -1
    // matches nothing, as i starts at 0.
    const Case cases[] = {
        {0, 0, 33, -1, -1}, {18, 18, 33, -1, -1}, {19, 19, 33, -1, -1},
        {22, 19, 33, -1, -1}, {23, 23, 33, -1, -1}, {29, 23, 33, -1, -1},
        {30, -1, -1, -1, -1}, {0xFFFF, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        std::array<void*, ZORA_RTN_TABLE_SLOTS> table;
        table.fill(untouched);
        M().VwGetRtns(table.data(), c.count);
        for (int i = 0; i < ZORA_RTN_TABLE_SLOTS; ++i) {
            const bool keep = (i >= c.firstUntouched && i <= c.lastUntouched) ||
                              (i >= c.secondFirst && i <= c.secondLast);
            if (keep) {
                EXPECT_EQ(table[i], untouched) << "count " << c.count << " slot " << i;
            } else {
                EXPECT_NE(table[i], untouched) << "count " << c.count << " slot " << i;
            }
        }
        // With a count of 0 the slots compared below still hold the marker.
        if (c.count == 0) continue;
        EXPECT_EQ(table[ZORA_RTN_STREAM_READ], reinterpret_cast<void*>(M().VwStreamRead));
        EXPECT_EQ(table[ZORA_RTN_SET_SO_RTN], reinterpret_cast<void*>(M().VwSetSoRtn));
        EXPECT_EQ(table[15], nullptr);
        EXPECT_EQ(table[16], nullptr);
        if (c.count > 18) {
            EXPECT_EQ(table[ZORA_RTN_DO_SPECIAL], reinterpret_cast<void*>(M().VwDoSpecial));
        }
        EXPECT_EQ(table[34], nullptr);
        EXPECT_EQ(table[35], nullptr);
    }
}

TEST(Boundary, InformationQueries) {
    struct Case {
        uint16_t code;
        // The bytes are in little-endian order: code 4 answers 90 01, which is 400. An answer of
        // zeros, as for codes 10 and 11, still counts as written and returns 1, unlike the empty
        // answers of codes 0 and 14.
        std::vector<uint8_t> bytes;  // empty: nothing written, result 0
    };
    const Case cases[] = {
        {0, {}},
        {1, {248, 0}},
        {2, {0xF0, 0x0A}},
        {3, {0, 0}},
        {4, {0x90, 0x01}},
        {5, {0xB8, 0x01}},
        {6, {1, 0}},
        {7, {0x1C, 0x06}},
        {8, {'J', 'a', 'n', ' ', ' ', '2', ' ', '2', '0', '1', '9', 0}},
        {9, {'1', '0', ':', '1', '8', ':', '2', '7', 0}},
        {10, {0, 0}},
        {11, {0, 0}},
        {12, {0x78, 0x56, 0x34, 0x12}},
        {13, {0, 0, 0, 0}},
        {14, {}},
        {0xFFFF, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(32, 0xEE);
        const int32_t r = M().VwGetInfo(out.data(), c.code);
        EXPECT_EQ(r, c.bytes.empty() ? 0 : 1) << "code " << c.code;
        std::vector<uint8_t> expected = c.bytes;
        // Padding the expected bytes with the same 0xEE as the buffer makes the comparison cover
        // all 32 bytes, so an answer that runs past its length fails too.
        expected.resize(32, 0xEE);
        EXPECT_EQ(out, expected) << "code " << c.code;
    }
}

TEST(Boundary, IdentificationAndVersion) {
    const unsigned char* id = M().EmfId;
    uint16_t type;
    std::memcpy(&type, id, 2);
    EXPECT_EQ(type, ZORA_FILE_TYPE_ID);
    EXPECT_EQ(id[2], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(id + 3)), "Windows Enhanced Metafile");
    // The name starts at byte 3 and has 25 characters, so bytes 28 to 35 are its terminator and
    // the zero padding up to 36 bytes.
    for (int i = 3 + 25; i < 36; ++i) EXPECT_EQ(id[i], 0) << i;

    const char* v = *M().version;
    EXPECT_STREQ(v, "");
    EXPECT_STREQ(v + 1, "KVX_VER=8.5.4.9.1901010828");
}

// Returns a copy, so a snapshot stays as it was while later calls change the block. The handle is
// the last pointer-sized word, which lets a caller leave it out by stopping one pointer early.
std::vector<uint8_t> BlockBytes(void* block) {
    const auto* p = static_cast<const uint8_t*>(block);
    // The state, the routine table, the user words and the own handle.
    return {p, p + ZORA_EMF_STATE_SIZE + 146 * sizeof(void*) + 3 * sizeof(void*)};
}

// Only the address matters: it is a non-null value to find in the slots, and no document is opened
// while it is installed.
void Probe(uint32_t, void*, void*) {}

TEST(Boundary, RoutineSlotsAcceptOnlyKnownIds) {
    host::MemReset();
    void* block = M().VwAllocProc();
    ASSERT_NE(block, nullptr);
    const auto fresh = BlockBytes(block);
    EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end() - sizeof(void*), [](uint8_t b) { return b == 0; }))
        << "a new block is all zero apart from its own handle";

    host::IoObject* io = host::IoFromMemory({});
    void* stream = nullptr;
    M().VwLocalUp(&io->io, &stream, block);
    ASSERT_NE(stream, nullptr);
    // Taken after VwLocalUp, because that call puts the default routines into the slots. The
    // all-zero block from VwAllocProc would not do as the reference.
    const auto reset = BlockBytes(block);

    // Tries both ends outside the range 1 to 148 and the gap at 119 and 120.
    for (uint16_t id : {0, 119, 120, 149, 0xFFFF}) {
        M().VwSetSoRtn(id, reinterpret_cast<void*>(&Probe), block);
        EXPECT_EQ(BlockBytes(block), reset) << "id " << id << " has no slot";
    }
    // Each accepted id changes exactly one slot, and a null routine puts the
    // default back.
    std::set<size_t> slotsSeen;
    for (uint16_t id = 1; id <= 148; ++id) {
        if (id == 119 || id == 120) continue;
        M().VwSetSoRtn(id, reinterpret_cast<void*>(&Probe), block);
        const auto now = BlockBytes(block);
        std::vector<size_t> changed;
        // Turns differing bytes into word numbers counted from the start of the block. With 8-byte
        // pointers, bytes 800 to 807 all give 100. The numbers come out in ascending order, so
        // repeats are neighbours and unique is enough to reduce them to one.
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != reset[i]) changed.push_back(i / sizeof(void*));
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        ASSERT_EQ(changed.size(), 1u) << "id " << id;
        EXPECT_GE(changed[0] * sizeof(void*), size_t{ZORA_EMF_STATE_SIZE}) << "id " << id;
        EXPECT_TRUE(slotsSeen.insert(changed[0]).second) << "id " << id << " shares a slot";
        M().VwSetSoRtn(id, nullptr, block);
        // Each round must end in the reference state, or the next comparison would count this id's
        // slot as changed too.
        EXPECT_EQ(BlockBytes(block), reset) << "null installs the default for id " << id;
    }
    // 148 ids less the two in the gap.
    EXPECT_EQ(slotsSeen.size(), 146u);

    // VwLocalUp resets every installed routine to the default.
    for (uint16_t id = 1; id <= 148; ++id) M().VwSetSoRtn(id, reinterpret_cast<void*>(&Probe), block);
    HostIo* back = nullptr;
    M().VwLocalDown(stream, &back);
    M().VwLocalUp(&io->io, &stream, block);
    EXPECT_EQ(BlockBytes(block), reset);

    M().VwLocalDown(stream, &back);
    M().VwFreeProc(block);
    host::IoDestroy(io);
    EXPECT_EQ(host::MemLiveHandles(), 0u);
    EXPECT_TRUE(host::MemMisuse().empty());
}

TEST(Boundary, NullRoutineDropsItsOutput) {
    zt::Doc d(zt::HeaderThen({}));
    // Null selects the default routine, which passes nothing on to the host. The section start
    // still runs through, and the other routines get their calls, such as the 256 palette colours.
    M().VwSetSoRtn(ZORA_ID_SoAttr, nullptr, d.block);
    ASSERT_EQ(d.Open(), 0);
    ASSERT_EQ(d.Section(), 0);
    EXPECT_TRUE(d.LinesOf("SoAttr").empty());
    EXPECT_EQ(d.LinesOf("SoPaletteColor").size(), 256u);
}

TEST(Boundary, OnlyBreakRoutineInstalledStillReadsToTheEnd) {
    // A host with nothing but SoSignalBreak gets no output but a full read.
    const auto bytes = zt::HeaderThen({});
    zt::Doc d(bytes);
    for (uint16_t id = 1; id <= 148; ++id)
        if (id != ZORA_ID_SoSignalBreak) M().VwSetSoRtn(id, nullptr, d.block);
    ASSERT_EQ(d.Open(), 0);
    ASSERT_EQ(d.Section(), 0);
    ASSERT_EQ(d.Read(), 0);
    // The offset equals the file's length, so the records were read to the end although nearly all
    // output was dropped.
    EXPECT_EQ(d.ResumeOffset(), bytes.size());
    EXPECT_EQ(zt::Lines(d.rec.calls), (std::vector<std::string>{"SoSignalBreak 2 0"}));
}

TEST(Boundary, WithoutBreakRoutineTheDocumentEndsAtEof) {
    emfw::Writer w;
    // The colour record after EMR_EOF is there to be left unread. It takes 12 bytes (type, size
    // and colour, four each), hence the offset of 12 before the end.
    w.Header().SetBkColor(0x123456).Eof().SetBkColor(1);
    const auto bytes = w.Bytes();
    zt::Doc d(bytes);
    M().VwSetSoRtn(ZORA_ID_SoSignalBreak, nullptr, d.block);
    d.Start();
    ASSERT_EQ(d.Read(), 0);
    EXPECT_EQ(d.ResumeOffset(), bytes.size() - 12) << "stops after EMR_EOF";
}

}  // namespace

namespace {

// The module decodes the file's singles in integer arithmetic; no
// floating-point or vector instruction may appear in its code.
TEST(Boundary, NoFloatingPointInstructions) {
    const std::string cmd = std::string("objdump -d --no-show-raw-insn '") + ZORA_MODULE_PATH + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512];
    int lines = 0;
    std::vector<std::string> offending;
    while (std::fgets(line, sizeof line, p) != nullptr) {
        ++lines;
        const std::string s(line);
        // The patterns rely on objdump's default x86 syntax, where registers carry a percent sign
        // and a tab stands before the mnemonic. The tab keeps "fld" and "fst" from matching inside
        // a symbol name.
        const bool vector = s.find("%xmm") != std::string::npos || s.find("%ymm") != std::string::npos ||
                            s.find("%zmm") != std::string::npos;
        const bool x87 = s.find("%st") != std::string::npos || s.find("\tfld") != std::string::npos ||
                         s.find("\tfst") != std::string::npos;
        if ((vector || x87) && offending.size() < 5) offending.push_back(s);
    }
    pclose(p);
    // Guards against an empty pass: if objdump printed nothing, there would be no offending line
    // either.
    EXPECT_GT(lines, 100) << "objdump produced a disassembly";
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(offending.empty()) << offending.front();
}

}  // namespace
