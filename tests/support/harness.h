/* SPDX-License-Identifier: MIT */
// harness.h: running documents through the module in tests.
//
// Doc walks one document through the entry points step by step, so a test
// can look at the calls of each step, copy the resumable state out and in,
// or fail a host allocation at a chosen point. Lines() gives the recorded
// calls in the canonical trace format, which keeps expectations readable.
#ifndef ZORA_TESTS_HARNESS_H
#define ZORA_TESTS_HARNESS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "host.h"

namespace zt {

// The module under test: loaded with dlopen by the boundary tests, or made of
// the statically linked functions by the unit tests.
const host::Module& TheModule();

// The routine names of the trace, for expectations.
std::vector<std::string> Lines(const std::vector<host::Call>& calls);
// Only the lines that begin with the given routine name.
std::vector<std::string> LinesOf(const std::vector<host::Call>& calls, const std::string& name);

class Doc {
public:
    // Prepares a document over the bytes: block, stream, routines installed.
    explicit Doc(const std::vector<uint8_t>& bytes, bool offer64 = true);
    ~Doc();
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;

    int32_t Open();     // VwStreamOpen with a FileInfo buffer (fileInfo())
    int32_t Section();  // VwStreamSection
    int32_t Read();     // one VwStreamRead
    void Close();       // VwStreamClose
    // Open and Section, then clear the recorded calls.
    void Start();
    // Reads until the document ends (EOF answered non-zero), a read makes no
    // progress or fails, or maxReads calls were made; returns the read count.
    int ReadAll(int maxReads = 100000);

    uint32_t ResumeOffset();                  // first u32 of VwGetData
    std::vector<uint8_t> GetData();           // the 248 bytes
    void SetData(const std::vector<uint8_t>& state);

    std::vector<std::string> Lines() const { return zt::Lines(rec.calls); }
    std::vector<std::string> LinesOf(const std::string& name) const {
        return zt::LinesOf(rec.calls, name);
    }
    // Recorded SoFail calls with code 9.
    int InputFailures() const;

    void* block = nullptr;
    void* stream = nullptr;
    host::IoObject* io = nullptr;
    host::Recorder rec;
    std::vector<uint8_t> fileInfo = std::vector<uint8_t>(256, 0xAB);
    int32_t lastRead = 0;
    bool ended = false;  // EOF was answered non-zero

private:
    bool closed_ = false;
};

// Closes the document (VwStreamClose) and tells whether the module then
// holds no host memory but its block and misused none, as the kit reports
// the host memory (zora_host_live_handles, zora_host_misuse): a block the
// module left locked shows as a free of a locked handle, one it lost track
// of as a live handle.
::testing::AssertionResult ClosesClean(Doc& d);

// The standard small document: the writer's default header, then whatever the
// caller adds, then EOF when eof is true.
std::vector<uint8_t> HeaderThen(const std::vector<std::vector<uint8_t>>& records, bool eof = true);

// The corpus of real metafiles beside the project, or "" when absent.
std::string CorpusDir();
// The .emf files of one corpus folder, sorted; none when it is absent.
std::vector<std::filesystem::path> CorpusFiles(const std::string& folder);
std::vector<uint8_t> Slurp(const std::filesystem::path& path);

// Trace text as the recorder prints it: bytes as lowercase hex, 32-bit
// fields as their little-endian bytes, and a whole SoDraw / SoAttr line.
std::string Hex(const void* bytes, size_t size);
std::string Hex32s(std::initializer_list<int32_t> values);
std::string Line(const char* routine, int code, std::initializer_list<int32_t> payload);
// The lines of SoDraw and SoAttr calls, for expectations.
inline std::string Draw(int code, std::initializer_list<int32_t> payload = {}) { return Line("SoDraw", code, payload); }
inline std::string Attr(int code, std::initializer_list<int32_t> payload) { return Line("SoAttr", code, payload); }

}  // namespace zt

#endif  // ZORA_TESTS_HARNESS_H
