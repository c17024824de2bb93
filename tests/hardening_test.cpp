// SPDX-License-Identifier: MIT
// hardening_test.cpp: the module against failing hosts, interrupted and
// resumed reading, and damaged input, over the bundled sample (which holds
// every record family) and the shared corpus when it is beside the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "emf_writer.h"
#include "faults.h"
#include "harness.h"

namespace {

using zt::Slurp;
using zt::CorpusFiles;

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::vector<uint8_t> Sample() { return Slurp(ZORA_SAMPLE_PATH); }

// ---- Host failures ------------------------------------------------------

struct Outcome {
    int32_t open = 0;
    std::vector<int32_t> reads;
    int fail30 = 0, fail461 = 0;
};

// One document to its end (or its failure), then closed and released; the
// host memory table must be empty and clean afterwards.
Outcome RunToEnd(const std::vector<uint8_t>& bytes, const std::function<void(zt::Doc&)>& arm) {
    Outcome o;
    {
        zt::Doc d(bytes);
        if (d.block == nullptr) return o;
        arm(d);
        o.open = d.Open();
        if (o.open == 0) {
            d.Section();
            uint32_t previous = d.ResumeOffset();
            for (int i = 0; i < 10000; ++i) {
                const int32_t r = d.Read();
                o.reads.push_back(r);
                if (r != 0 || d.ended) break;
                const uint32_t now = d.ResumeOffset();
                if (now == previous) break;
                previous = now;
            }
        }
        o.fail30 = static_cast<int>(d.LinesOf("SoFail 30").size());
        o.fail461 = static_cast<int>(d.LinesOf("SoFail 461").size());
    }
    EXPECT_EQ(host::MemLiveHandles(), 0u);
    EXPECT_TRUE(host::MemMisuse().empty()) << (host::MemMisuse().empty() ? "" : host::MemMisuse()[0]);
    return o;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> FaultFiles() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"sample", Sample()}};
    const auto real = CorpusFiles("real");
    for (size_t i = 0; i < real.size() && files.size() < 4; i += 17) files.push_back({real[i].string(), Slurp(real[i])});
    return files;
}

// The calls of the site a clean run of the document makes.
uint32_t SiteCalls(const std::vector<uint8_t>& bytes, host::FaultSite site) {
    host::MemReset();
    if (zt::IsMemory(site)) {
        RunToEnd(bytes, [](zt::Doc&) {});
        if (site == host::FaultSite::kAlloc) return host::MemAllocCalls();
        return site == host::FaultSite::kRealloc ? host::MemReallocCalls() : host::MemLockCalls();
    }
    zt::Doc d(bytes);
    d.Start();
    d.ReadAll();
    return site == host::FaultSite::kRead ? d.io->reads : d.io->seeks + d.io->seek64s;
}

// Every call that a document makes of the sites of the kinds chosen, failed
// in turn by each kind: the document ends cleanly, within the read budget,
// with no host memory left behind or misused. A memory fault gives the
// results its handler gives (open 13, SoFail 30 and reading on, or SoFail
// 461 and 13). Returns the documents run.
int FailEveryCall(bool memory) {
    int runs = 0;
    for (const zt::FaultKind& kind : zt::kFaultKinds) {
        if (zt::IsMemory(kind.site) != memory) continue;
        // IO faults with small buffers: many reads and seeks to fail.
        host::OptSetBufferKb(memory ? std::nullopt : std::optional<uint32_t>(1));
        for (const auto& [name, bytes] : FaultFiles()) {
            const uint32_t calls = SiteCalls(bytes, kind.site);
            // Seeks up to 300, then every 7th, to keep the run short.
            const bool sparse = kind.site == host::FaultSite::kSeek;
            for (uint32_t n = 1; n <= calls; n += sparse && n >= 300 ? 7 : 1) {
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(n) + " of " + name);
                host::MemReset();
                // A memory fault is armed before the document exists (its
                // block is host memory too), an IO fault once it has its IO.
                if (zt::IsMemory(kind.site)) host::FaultArm(kind.At(n));
                const Outcome o = RunToEnd(bytes, [&kind, n](zt::Doc&) {
                    if (!zt::IsMemory(kind.site)) host::FaultArm(kind.At(n));
                });
                if (kind.repeat) {
                    EXPECT_GT(host::FaultsStruck(kind.site), 0u) << "the fault struck";
                }
                host::FaultDisarmAll();
                ++runs;
                EXPECT_LT(o.reads.size(), 10000u) << "the document ends";
                if (!zt::IsMemory(kind.site)) continue;
                EXPECT_TRUE(o.open == 0 || o.open == ZORA_NO_MEMORY);
                for (size_t i = 0; i < o.reads.size(); ++i) {
                    const bool last = i + 1 == o.reads.size();
                    EXPECT_TRUE(o.reads[i] == 0 || (last && o.reads[i] == ZORA_NO_MEMORY));
                }
                EXPECT_TRUE(o.reads.empty() || o.reads.back() != ZORA_NO_MEMORY || o.fail461 == 1);
                // Failing once, at most the table and one record go without;
                // from then on every record that needs memory reports it, but
                // one that cannot go on ends the reading.
                if (!kind.repeat) {
                    EXPECT_LE(o.fail30 + o.fail461, 2);
                }
                EXPECT_LE(o.fail461, 1);
            }
        }
    }
    host::MemReset();
    host::OptSetBufferKb(std::nullopt);
    return runs;
}

TEST(FaultInjection, EveryAllocationReallocationAndLock) {
    const int runs = FailEveryCall(true);
    EXPECT_GT(runs, 20);
    std::printf("[ info     ] %d documents with host memory calls failing\n", runs);
}

TEST(FaultInjection, EveryReadAndSeekOnceAndFromThenOn) {
    const int runs = FailEveryCall(false);
    EXPECT_GT(runs, 20);
    std::printf("[ info     ] %d documents with host reads or seeks failing\n", runs);
}

// ---- Interrupted and resumed reading --------------------------------------

Lines ReadWhole(const std::vector<uint8_t>& bytes, int32_t breakAnswer) {
    zt::Doc d(bytes);
    d.rec.breakAnswer = breakAnswer;
    d.Start();
    d.ReadAll(1000000);
    return d.Lines();
}

// Lines whose content may legitimately differ when a document is read again
// from a restored state, because what they depend on lies outside the
// resumable state and keeps its latest value:
//   - GA_PEN and GA_BRUSH: the current pen and brush are those of the last
//     record read, not of the restored point, until the next selection; and
//     the host hands out new pattern and gradient ids;
//   - GA_TEXT_COLOR, GC_TRANSFORM and the break offer of EMR_RESTOREDC: the
//     saved-state list keeps its latest count, so a restore that matched an
//     entry the first time may find the list empty now, or the other way.
bool MayDiffer(const std::string& line) {
    for (const char* prefix : {"SoAttr 257 ", "SoAttr 258 ", "SoAttr 262 ", "SoDraw 265 ", "SoSignalBreak 10 "})
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// The two traces agree but for lines that may differ, skipped on either side.
::testing::AssertionResult SameApartFromCarriedState(const Lines& a, const Lines& b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (i < a.size() && MayDiffer(a[i])) {
            ++i;
        } else if (j < b.size() && MayDiffer(b[j])) {
            ++j;
        } else {
            return ::testing::AssertionFailure() << "first reading line " << i << " '" << (i < a.size() ? a[i] : "")
                                                 << "', second reading line " << j << " '"
                                                 << (j < b.size() ? b[j] : "") << "'";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Resumption, BreakingEverywhereChangesNothing) {
    auto files = CorpusFiles("real");
    if (files.empty()) GTEST_SKIP() << "no corpus beside the project";
    for (const auto& path : files) {
        const auto bytes = Slurp(path);
        EXPECT_EQ(ReadWhole(bytes, 1), ReadWhole(bytes, 0)) << path;
    }
}

TEST(Resumption, RestoringACopyFromTheMiddleRepeatsTheRest) {
    auto files = CorpusFiles("real");
    if (files.empty()) GTEST_SKIP() << "no corpus beside the project";
    for (const auto& path : files) {
        zt::Doc d(Slurp(path));
        d.rec.breakAnswer = 1;
        d.Start();
        std::vector<std::pair<size_t, std::vector<uint8_t>>> copies;  // calls so far, state
        uint32_t previous = d.ResumeOffset();
        for (int i = 0; i < 1000000; ++i) {
            if (d.Read() != 0 || d.ended) break;
            copies.push_back({d.rec.calls.size(), d.GetData()});
            if (d.ResumeOffset() == previous) break;
            previous = d.ResumeOffset();
        }
        ASSERT_TRUE(d.ended) << path;
        if (copies.size() < 2) continue;
        const auto& [at, state] = copies[copies.size() / 2];
        const Lines first = d.Lines();
        const Lines rest(first.begin() + static_cast<std::ptrdiff_t>(at), first.end());
        d.rec.Clear();
        d.ended = false;
        d.SetData(state);
        d.ReadAll(1000000);
        EXPECT_TRUE(d.ended) << path;
        EXPECT_TRUE(SameApartFromCarriedState(rest, d.Lines())) << path;
    }
}

// ---- Damaged input ----------------------------------------------------------

// A document with nothing but a break routine, to its end: no crash, no
// hang, every handle back.
void NullHostRun(const std::vector<uint8_t>& bytes) {
    const host::Module& m = zt::TheModule();
    host::IoObject* io = host::IoFromMemory(bytes);
    void* block = m.VwAllocProc();
    void* stream = nullptr;
    m.VwLocalUp(&io->io, &stream, block);
    m.VwSetSoRtn(ZORA_ID_SoSignalBreak,
                 reinterpret_cast<void*>(+[](int32_t code, int32_t, void*, void*) -> int32_t { return code == 2; }),
                 block);
    std::vector<uint8_t> info(256);
    if (m.VwStreamOpen(stream, 0, 0, info.data(), block) == 0) {
        m.VwStreamSection(stream, block);
        uint32_t previous = 0xFFFFFFFF;
        for (int i = 0; i < 100; ++i) {
            if (m.VwStreamRead(stream, block) != 0) break;
            uint8_t s[ZORA_RESUME_STATE_SIZE];
            m.VwGetData(s, block);
            uint32_t now;
            std::memcpy(&now, s, 4);
            if (now == previous) break;
            previous = now;
            ASSERT_LT(i, 99) << "the document did not end";
        }
    }
    m.VwStreamClose(stream, 0, block);
    HostIo* back;
    m.VwLocalDown(stream, &back);
    m.VwFreeProc(block);
    host::IoDestroy(io);
    ASSERT_EQ(host::MemLiveHandles(), 0u);
    ASSERT_TRUE(host::MemMisuse().empty());
}

TEST(DamagedInput, TruncatedAndCorruptedCorpusFiles) {
    std::vector<fs::path> files;
    for (const char* sub : {"real", "corrupted", "mapmodes"}) {
        const auto f = CorpusFiles(sub);
        files.insert(files.end(), f.begin(), f.end());
    }
    std::vector<std::vector<uint8_t>> inputs = {Sample()};
    for (const auto& p : files) inputs.push_back(Slurp(p));
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const auto& bytes : inputs) {
        host::MemReset();
        for (int k = 1; k <= 50; ++k) {
            NullHostRun(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * k / 51)));
            if (HasFatalFailure()) return;
        }
        for (int k = 0; k < 50 && !bytes.empty(); ++k) {
            auto damaged = bytes;
            damaged[next() % damaged.size()] = static_cast<uint8_t>(next());
            NullHostRun(damaged);
            if (HasFatalFailure()) return;
        }
    }
}

// The face name is sent as a C string from the resumable state: a copy the
// host made up, with no NUL in it, still gives a face of at most 32 bytes.
TEST(Resumption, ARestoredFaceNameStaysBounded) {
    emfw::Writer w;
    w.Header().Rectangle({0, 0, 1, 1});
    emfw::TextOut t;
    t.text.push_back(u'A');  // not u"A": g++ 12 with the sanitizers sees a false overlap in that copy
    w.ExtTextOutW(t).Eof();
    zt::Doc d(w.Bytes());
    d.rec.breakAnswer = 1;
    d.Start();
    ASSERT_EQ(d.Read(), 0);  // stops after the rectangle
    std::vector<uint8_t> state = d.GetData();
    // The face field (33 bytes at 137) and everything after it, but the
    // last bytes, made of letters.
    std::fill(state.begin() + 137, state.end() - 8, uint8_t('F'));
    d.SetData(state);
    d.rec.breakAnswer = 0;
    d.ReadAll(100);
    const Lines faces = d.LinesOf("SoFontFace");
    ASSERT_FALSE(faces.empty());
    std::string hex;  // the recorder shows the face's bytes in hex
    for (int i = 0; i < 32; ++i) hex += "46";
    for (const std::string& l : faces) EXPECT_EQ(l.substr(l.rfind(' ') + 1), hex);
}

// Records that move the position back without any report: a skipped record
// whose size of 0xFFFFFFF0 steps 16 bytes back (where the end check finds
// nothing wrong), and records of sizes 1 to 7. The loop still ends.
TEST(DamagedInput, PositionGoingBackwards) {
    for (const uint32_t size : {0xFFFFFFF0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        emfw::Writer w;
        w.Header().GdiComment(16).RecordSized(emfw::EMR_GDICOMMENT, size, std::vector<uint8_t>(8, 0)).Eof();
        for (const int32_t breakAnswer : {0, 1}) {
            zt::Doc d(w.Bytes());
            d.rec.breakAnswer = breakAnswer;
            d.rec.eofAnswer = 0;
            d.Start();
            EXPECT_LE(d.ReadAll(1000), 20) << size;
        }
    }
}

}  // namespace
