// SPDX-License-Identifier: MIT
// harness.cpp: running documents through the module in tests.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "emf_writer.h"
#include "zorez_ora/host_kit.h"

namespace zt {

std::vector<std::string> Lines(const std::vector<host::Call>& calls) {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const auto& c : calls) out.push_back(c.line);
    return out;
}

std::vector<std::string> LinesOf(const std::vector<host::Call>& calls, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        // The added space keeps a name from matching a longer one: "SoFail 30" finds "SoFail 30
        // ..." but not "SoFail 301 ...".
        if (c.line == name || c.line.rfind(name + " ", 0) == 0) out.push_back(c.line);
    }
    return out;
}

Doc::Doc(const std::vector<uint8_t>& bytes, bool offer64) {
    const host::Module& m = TheModule();
    io = host::IoFromMemory(bytes, offer64);
    block = m.VwAllocProc();
    // An allocation fault can make this fail. Stream then stays unset and no recorder is
    // installed, so a caller that injects such faults must check block before opening.
    if (block == nullptr) return;
    m.VwLocalUp(&io->io, &stream, block);
    rec.Install(m, block);
}

// Teardown runs in reverse order of setup: close, detach the stream, free the block, then destroy
// the IO object, which must outlive the others because the stream refers to it.
Doc::~Doc() {
    const host::Module& m = TheModule();
    if (block != nullptr) {
        // A test may have closed the document already, as ClosesClean does; the flag prevents a
        // second close.
        if (!closed_) Close();
        if (stream != nullptr) {
            HostIo* back = nullptr;
            m.VwLocalDown(stream, &back);
            EXPECT_EQ(back, &io->io) << "VwLocalDown hands back the IO object";
        }
        m.VwFreeProc(block);
    }
    host::IoDestroy(io);
}

int32_t Doc::Open() {
    return TheModule().VwStreamOpen(stream, 0, 0, fileInfo.data(), block);
}

int32_t Doc::Section() { return TheModule().VwStreamSection(stream, block); }

int32_t Doc::Read() {
    rec.ended = false;
    lastRead = TheModule().VwStreamRead(stream, block);
    // The recorder notes a non-zero answer to the end-of-file question.
    if (rec.ended) ended = true;
    return lastRead;
}

void Doc::Close() {
    TheModule().VwStreamClose(stream, 0, block);
    closed_ = true;
}

::testing::AssertionResult ClosesClean(Doc& d) {
    d.Close();
    const uint32_t live = zora_host_live_handles(), misuse = zora_host_misuse_count();
    // The block is freed only by the destructor, so exactly one live handle is right at this
    // point; 0 would be as wrong as 2.
    if (live == 1 && misuse == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << live << " host handles live after close (1: the block), " << misuse
                                         << " misuse" << (misuse ? std::string(": ") + zora_host_misuse(0) : "");
}

void Doc::Start() {
    // A fatal assertion leaves only Start, not the calling test, which goes on with its next
    // statement.
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(Section(), 0);
    // Calls made while opening are dropped, so tests see only what the reads report.
    rec.Clear();
}

int Doc::ReadAll(int maxReads) {
    int reads = 0;
    uint32_t previous = ResumeOffset();
    while (reads < maxReads) {
        ++reads;
        if (Read() != 0 || ended) break;
        const uint32_t now = ResumeOffset();
        // An unmoved offset means another read would start from the same place, so the loop stops.
        // Offsets 0, 108, 108 give a result of 2, as the read that made no progress is counted
        // too.
        if (now == previous) break;
        previous = now;
    }
    return reads;
}

uint32_t Doc::ResumeOffset() {
    const auto s = GetData();
    uint32_t v;
    std::memcpy(&v, s.data(), 4);
    return v;
}

std::vector<uint8_t> Doc::GetData() {
    // Eight spare bytes filled with 0xCD follow the state; a changed one shows that the module
    // wrote past its end. They are cut off before the copy is returned.
    std::vector<uint8_t> s(ZORA_RESUME_STATE_SIZE + 8, 0xCD);
    TheModule().VwGetData(s.data(), block);
    for (size_t i = ZORA_RESUME_STATE_SIZE; i < s.size(); ++i)
        EXPECT_EQ(s[i], 0xCD) << "VwGetData writes exactly 248 bytes";
    s.resize(ZORA_RESUME_STATE_SIZE);
    return s;
}

void Doc::SetData(const std::vector<uint8_t>& state) { TheModule().VwSetData(state.data(), block); }

int Doc::InputFailures() const {
    int n = 0;
    // The routine is tested first, so at(0) is reached only for SoFail calls; other calls may have
    // no integers, and at would throw on those.
    for (const auto& c : rec.calls) n += c.routine == ZORA_ID_SoFail && c.ints.at(0) == 9;
    return n;
}

std::vector<uint8_t> HeaderThen(const std::vector<std::vector<uint8_t>>& records, bool eof) {
    emfw::Writer w;
    w.Header();
    // Records go in as raw bytes, so damaged sizes and cut-off headers reach the module unchanged.
    for (const auto& r : records) w.Raw(r);
    if (eof) w.Eof();
    return w.Bytes();
}

std::string CorpusDir() {
    // ZORA_CORPUS names the corpus; a name that is no folder is a mistake of
    // the run, not a reason to skip.
    if (const char* env = std::getenv("ZORA_CORPUS"); env != nullptr && *env != '\0') {
        // The error_code form returns false for a path that cannot be examined, where the other
        // overload would throw.
        std::error_code ec;
        if (std::filesystem::is_directory(env, ec)) return env;
        ADD_FAILURE() << "ZORA_CORPUS=" << env << " is not a folder";
        return "";
    }
    for (const char* candidate : {ZORA_SOURCE_DIR "/../shared/corpus", ZORA_SOURCE_DIR "/../../shared/corpus"}) {
        std::error_code ec;
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
    return "";
}

std::vector<std::filesystem::path> CorpusFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> out;
    const std::string dir = CorpusDir();
    std::error_code ec;
    // A missing corpus or subfolder gives an empty list, which callers use to skip or to run on
    // the sample alone.
    if (dir.empty() || !fs::is_directory(dir + "/" + folder, ec)) return out;
    for (const auto& e : fs::directory_iterator(dir + "/" + folder))
        if (e.is_regular_file() && e.path().extension() == ".emf") out.push_back(e.path());
    // Directory order is unspecified; sorting keeps runs comparable, also for callers that pick
    // files by index.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Hex(const void* bytes, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = static_cast<const uint8_t*>(bytes)[i];
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::string Hex32s(std::initializer_list<int32_t> values) {
    std::string s;
    // Bytes are shown in memory order, so on a little-endian machine the value 1 becomes
    // "01000000".
    for (const int32_t v : values) s += Hex(&v, 4);
    return s;
}

std::string Line(const char* routine, int code, std::initializer_list<int32_t> payload) {
    const std::string head = std::string(routine) + " " + std::to_string(code) + " ";
    // An empty payload is written as size 0 and a dash. Otherwise the size is in bytes: code 5
    // with the single value 1 ends in "5 4 01000000".
    if (payload.size() == 0) return head + "0 -";
    return head + std::to_string(payload.size() * 4) + " " + Hex32s(payload);
}

}  // namespace zt
