// SPDX-License-Identifier: MIT
// Tests of the driver: the order of the host's steps, the read loop's
// stopping rules and the image path, against a scripted stand-in for the
// module; then one small document through the real module when it is built.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host.h"

namespace {

// ---- A scripted module --------------------------------------------------------

struct ReadStep {
    // Any non-zero result ends the read loop, but only after the step's offset has been recorded:
    // {13, 40} still adds a 40 to the offsets.
    int32_t result;
    uint32_t resume;  // resume offset after the call
    bool eof;         // ask SoSignalBreak(2) during the call
};

// What the fake module does during one run. SetUp puts a default Script back, in which the open
// succeeds and no reads are planned, so a test sets only what differs.
struct Script {
    int32_t openResult = 0;
    std::vector<ReadStep> reads;
    bool announceImage = false;  // first read sends SoSpecialRef / SoSpecialRefEnd
    int32_t doSpecialResult = 0;
    std::vector<uint8_t> image;
};

// The document block that VwAllocProc hands out. Every entry that gets it back as a void pointer
// casts it to this type, so the two must stay in step.
struct FakeBlock {
    // Indexed directly by routine id, so the highest id needs one element more than its value.
    void* routine[ZORA_ROUTINE_ID_MAX + 1] = {};
    void* u1 = nullptr;
    void* u2 = nullptr;
    uint32_t resume = 0;
    uintptr_t docHandle = 0;  // host memory the open holds until close
};

// The lambdas in FakeModule capture nothing, so the script, the block and the read position have
// to live at namespace scope for them to reach.
Script g_script;
FakeBlock g_block;
// Index of the next step in g_script.reads. Only VwStreamRead advances it and SetUp sets it back;
// left over from an earlier run it would skip steps.
size_t g_nextRead = 0;
int g_stream = 0;  // its address is the stream
// Owns the image objects made by VwDoSpecial. They outlive the run so that a test can look at
// their read counts, and TearDown destroys them.
std::vector<host::IoObject*> g_images;

// Turns a stored routine back into its function type. Nothing checks that Fn fits the id or that
// the routine was registered, so each caller must name the matching pair.
template <typename Fn>
Fn Routine(uint16_t id) {
    return reinterpret_cast<Fn>(g_block.routine[id]);
}

// Builds a module whose entries all work on the globals above. The struct is returned by value, so
// a test can replace a single entry in its own copy, as the tests for a missing block and for left
// handles do.
host::Module FakeModule() {
    host::Module m;
    m.VwGetRtns = [](void** table, uint16_t) { table[0] = nullptr; };
    m.VwAllocProc = []() -> void* {
        // A new document starts without the routines and user values of the last one. The address
        // stays the same, so only one document can be open at a time.
        g_block = FakeBlock{};
        return &g_block;
    };
    m.VwFreeProc = [](void*) {};
    // The fake never touches the IO object. It hands out an address that its other entries ignore.
    m.VwLocalUp = [](HostIo*, void** out, void*) { *out = &g_stream; };
    m.VwLocalDown = [](void*, HostIo** io) { *io = nullptr; };
    m.VwSetUser = [](void* u1, void* u2, void* b) {
        static_cast<FakeBlock*>(b)->u1 = u1;
        static_cast<FakeBlock*>(b)->u2 = u2;
    };
    m.VwSetSoRtn = [](uint16_t id, void* r, void* b) {
        static_cast<FakeBlock*>(b)->routine[id] = r;
    };
    m.VwStreamOpen = [](void*, intptr_t, intptr_t, void*, void* b) {
        auto* fb = static_cast<FakeBlock*>(b);
        // The handle is taken only when the open succeeds. After a failed open docHandle stays 0,
        // so the close that follows has nothing to free.
        if (g_script.openResult == 0) fb->docHandle = SYSNativeAlloc(64);
        return g_script.openResult;
    };
    m.VwStreamSection = [](void*, void*) {
        // Called from within VwStreamSection, so its trace line comes before the "=
        // VwStreamSection 0" line.
        Routine<SoDeclareSectionFn>(18)(6, 0, 0, g_block.u1, g_block.u2);
        return 0;
    };
    m.VwStreamRead = [](void*, void*) {
        // g_nextRead is still 0 only before the first step is taken, which limits the announcement
        // to the first read.
        if (g_script.announceImage && g_nextRead == 0) {
            // The 100 and 148 given here come back as base and locator in VwDoSpecial. This 148 is
            // a locator; the 148 on the next line is the id of the SoSpecialRefEnd routine.
            Routine<SoSpecialRefFn>(147)(256, 100, 148, g_block.u1, g_block.u2);
            Routine<SoSpecialRefEndFn>(148)(g_block.u1, g_block.u2);
        }
        // Past the end of the script a read succeeds but leaves the resume offset as it was, which
        // the driver takes as no progress.
        if (g_nextRead >= g_script.reads.size()) return 0;
        const ReadStep& s = g_script.reads[g_nextRead++];
        // The break is signalled while the read is still running and its answer is dropped here,
        // so acting on the answer is left to the driver.
        if (s.eof) Routine<SoSignalBreakFn>(5)(2, 0, g_block.u1, g_block.u2);
        g_block.resume = s.resume;
        return s.result;
    };
    m.VwStreamClose = [](void*, intptr_t, void* b) {
        auto* fb = static_cast<FakeBlock*>(b);
        if (fb->docHandle) SYSNativeFree(fb->docHandle);
        fb->docHandle = 0;
    };
    m.VwGetData = [](void* buf, void* b) {
        // The state is filled with 0xEE before the offset goes into its first four bytes, so an
        // offset taken from any other place would come out as nonsense.
        std::memset(buf, 0xEE, ZORA_RESUME_STATE_SIZE);
        std::memcpy(buf, &static_cast<FakeBlock*>(b)->resume, 4);
    };
    m.VwDoSpecial = [](void*, uint32_t base, void** result, uint32_t locator, intptr_t, intptr_t,
                       void*) {
        // The driver has to pass on the numbers from the announcement unchanged.
        EXPECT_EQ(base, 100u);
        EXPECT_EQ(locator, 148u);
        // A scripted failure returns before an image object exists, and *result stays unwritten.
        if (g_script.doSpecialResult != 0) return g_script.doSpecialResult;
        g_images.push_back(host::IoFromMemory(g_script.image));
        *result = g_images.back();
        return 0;
    };
    return m;
}

class Driver : public ::testing::Test {
protected:
    // MemReset comes first because live handles and misuse are counted globally and would
    // otherwise carry over from the test before. The document's bytes are empty since the fake
    // does not read them.
    void SetUp() override {
        host::MemReset();
        g_script = Script{};
        g_nextRead = 0;
        io_ = host::IoFromMemory({});
    }
    // Also called by hand between table cases. Clearing the list keeps the next call from
    // destroying the same images twice.
    void TearDown() override {
        host::IoDestroy(io_);
        for (host::IoObject* o : g_images) host::IoDestroy(o);
        g_images.clear();
    }
    // The recorder is the fixture's and keeps its lines from run to run, so a test that runs more
    // than once has to clear it in between.
    host::DriveResult Run(host::DriveOptions opt = {}) {
        return host::DriveDocument(FakeModule(), io_, rec_, opt);
    }
    host::IoObject* io_ = nullptr;
    host::Recorder rec_;
};

TEST_F(Driver, ReadLoopStopsWhereTheHostProtocolSays) {
    struct Case {
        const char* what;
        std::vector<ReadStep> reads;
        int32_t eofAnswer;
        std::vector<uint32_t> resumes;
    };
    // The steps with offset 99 must never be reached; if the loop ran on, 99 would show up in the
    // offsets. In the second case the refused end of file at 40 lets the loop go on to 60, and the
    // second 60 stops it because the offset did not move.
    const std::vector<Case> cases = {
        {"ends when the end of file is accepted",
         {{0, 40, false}, {0, 60, true}, {0, 99, false}},
         1,
         {40, 60}},
        {"goes on past a declined end of file until no progress",
         {{0, 40, true}, {0, 60, false}, {0, 60, false}, {0, 99, false}},
         0,
         {40, 60, 60}},
        {"stops at a failed read", {{0, 40, false}, {13, 40, false}, {0, 99, false}}, 1, {40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_script.reads = c.reads;
        rec_.Clear();
        host::DriveOptions opt;
        opt.eofAnswer = c.eofAnswer;
        const host::DriveResult r = Run(opt);
        EXPECT_EQ(r.resumeOffsets, c.resumes);
        EXPECT_EQ(r.liveHandlesAfterClose, 0u);
        EXPECT_TRUE(r.misuse.empty());
        // Puts the read position, the handle table and the IO object back for the next case. The
        // SetUp after it leaves a fresh object for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(Driver, HostStepsAreInterleavedWithTheCalls) {
    g_script.reads = {{0, 30, false}, {0, 52, true}};
    host::DriveOptions opt;
    opt.bufferKb = 4;
    const host::DriveResult r = Run(opt);
    EXPECT_TRUE(r.loaded);
    // Lines with "=" are written when an entry has returned, so the routines called inside an
    // entry stand above its result. A read line shows the result and then the resume offset.
    EXPECT_EQ(rec_.Trace(),
              "= VwStreamOpen 0\n"
              "SoDeclareSection 6 0 0\n"
              "= VwStreamSection 0\n"
              "= VwStreamRead 0 30\n"
              "SoSignalBreak 2 0\n"
              "= VwStreamRead 0 52\n"
              "= VwStreamClose\n");
    EXPECT_EQ(r.readResults, (std::vector<int32_t>{0, 0}));
}

TEST_F(Driver, FailedOpenStillClosesAndReleasesNothingTwice) {
    g_script.openResult = ZORA_NOT_EMF;
    const host::DriveResult r = Run();
    EXPECT_EQ(r.openResult, ZORA_NOT_EMF);
    // After a failed open the section and the reads are left out, but the close still happens.
    EXPECT_EQ(rec_.Trace(), "= VwStreamOpen 9\n= VwStreamClose\n");
    EXPECT_TRUE(r.misuse.empty());
    EXPECT_TRUE(r.readResults.empty());
}

TEST_F(Driver, NoBlockMeansNoMemory) {
    host::Module m = FakeModule();
    m.VwAllocProc = []() -> void* { return nullptr; };
    const host::DriveResult r = host::DriveDocument(m, io_, rec_, {});
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.openResult, ZORA_NO_MEMORY);
    EXPECT_TRUE(rec_.calls.empty());
}

TEST_F(Driver, LeftHandlesAreCounted) {
    host::Module m = FakeModule();
    // The 64-byte handle taken by the open therefore stays live, which gives the count of 1.
    m.VwStreamClose = [](void*, intptr_t, void*) {};  // forgets the document's handle
    g_script.reads = {{0, 10, true}};
    EXPECT_EQ(host::DriveDocument(m, io_, rec_, {}).liveHandlesAfterClose, 1u);
    host::MemReset();  // give back what the forgetful module left
}

TEST_F(Driver, ImagesAreReadInsideTheAnnouncement) {
    const std::string nine = "123456789";
    g_script.image.assign(nine.begin(), nine.end());
    // The nine digits at the front differ from the filler, so pieces joined in the wrong order
    // would change the checksum.
    g_script.image.resize(9000, 'x');  // more than two reads of 4096
    g_script.announceImage = true;
    g_script.reads = {{0, 10, true}};
    host::DriveOptions opt;
    opt.images = true;
    std::vector<std::string> streamed;
    rec_.onCall = [&](const host::Call& c) { streamed.push_back(c.line); };
    Run(opt);
    const uint32_t crc = host::Crc32(g_script.image.data(), g_script.image.size());
    // Eight digits, with leading zeros, and the terminator.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    // The image line stands between SoSpecialRefEnd and SoSignalBreak, which both come from the
    // same VwStreamRead. The image was therefore read while that call was still running.
    const std::vector<std::string> expected = {
        "= VwStreamOpen 0",    "SoDeclareSection 6 0 0",
        "= VwStreamSection 0", "SoSpecialRef 256 100 148",
        "SoSpecialRefEnd",     std::string("= image 100 148 0 9000 ") + hex,
        "SoSignalBreak 2 0",   "= VwStreamRead 0 10",
        "= VwStreamClose"};
    EXPECT_EQ(streamed, expected);
    ASSERT_EQ(g_images.size(), 1u);
    EXPECT_EQ(g_images[0]->reads, 4u);            // 4096, 4096, 808, then the empty read
    EXPECT_TRUE(static_cast<bool>(rec_.onCall));  // the caller's hook is back
}

TEST_F(Driver, FailedImageOpenPrintsItsResult) {
    g_script.announceImage = true;
    g_script.doSpecialResult = ZORA_NO_MEMORY;
    g_script.reads = {{0, 10, true}};
    host::DriveOptions opt;
    opt.images = true;
    Run(opt);
    // The fields are base, locator, result, size and checksum. With no image opened the last two
    // are zero.
    EXPECT_NE(rec_.Trace().find("SoSpecialRefEnd\n= image 100 148 13 0 00000000\n"),
              std::string::npos)
        << rec_.Trace();
}

// ---- The real module ---------------------------------------------------------

// A header record (88 bytes, frame 0,0,2000,1000, device 1000x500 px, 100x50
// mm) followed by EMR_EOF.
std::vector<uint8_t> TinyMetafile() {
    std::vector<uint8_t> f;
    // Writes the low byte first whatever the machine's own order, so 0x464D4520 becomes the bytes
    // 20 45 4D 46, which is " EMF".
    auto u32 = [&f](uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(1), u32(88);
    u32(0), u32(0), u32(100), u32(50);                // bounds
    u32(0), u32(0), u32(2000), u32(1000);             // frame, 0.01 mm
    // The 108 is the header's 88 bytes plus the 20 of the end record. Adding a record means
    // changing both this size and the record count.
    u32(0x464D4520), u32(0x10000), u32(108), u32(2);  // signature, version, bytes, records
    u32(1), u32(0), u32(0), u32(0);                   // handles, reserved, description
    u32(1000), u32(500), u32(100), u32(50);           // device px, mm
    u32(14), u32(20), u32(0), u32(16), u32(20);       // EMR_EOF
    return f;
}

TEST(RealModule, TinyDocumentEndsCleanly) {
    host::Module m;
    std::string error;
    // A build without the module skips this test instead of failing it.
    if (!host::ModuleLoad(host::ModuleBesideExecutable(), &m, &error))
        GTEST_SKIP() << "module not available: " << error;
    host::MemReset();
    const std::vector<uint8_t> file = TinyMetafile();
    host::IoObject* io = host::IoFromMemory(file);
    host::Recorder rec;
    const host::DriveResult r = host::DriveDocument(m, io, rec, {});
    EXPECT_EQ(r.openResult, 0);
    // Has to stop the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(r.resumeOffsets.empty());
    EXPECT_EQ(r.resumeOffsets.back(), file.size());
    EXPECT_EQ(r.liveHandlesAfterClose, 0u);
    EXPECT_TRUE(r.misuse.empty());
    EXPECT_EQ(rec.Of(ZORA_ID_SoSignalBreak).size(), 1u);
    host::IoDestroy(io);
    ModuleUnload(&m);
}

TEST(RealModule, LoaderNamesTheProblem) {
    host::Module m;
    std::string error;
    EXPECT_FALSE(host::ModuleLoad("/nonexistent/zorez_ora.so", &m, &error));
    EXPECT_NE(error.find("/nonexistent/zorez_ora.so"), std::string::npos) << error;
    // A failed load leaves no handle, so there is nothing to unload.
    EXPECT_EQ(m.handle, nullptr);
}

}  // namespace
