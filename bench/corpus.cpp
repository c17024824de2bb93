// SPDX-License-Identifier: MIT
// corpus.cpp: the corpus of corpus.h and its three walks.
#include "corpus.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>

namespace bench {
namespace {

std::vector<uint8_t> ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// One file: the number of records that passed both checks, EMR_EOF included.
uint64_t UemfWalk(const std::vector<uint8_t>& bytes) {
    const char* record = reinterpret_cast<const char*>(bytes.data());
    const char* blimit = record + bytes.size();
    uint64_t passed = 0;
    while (record < blimit) {
        uint32_t nSize = 0, iType = 0;
        // The last argument says in which byte order the record lies: 1
        // ("native to reversed") reads its header as it is, which is right
        // for a little-endian file on this little-endian machine; 0
        // ("reversed to native") would swap the type and size first.
        if (!U_emf_record_sizeok(record, blimit, &nSize, &iType, 1)) break;
        if (!U_emf_record_safe(record)) break;
        ++passed;
        if (iType == U_EMR_EOF) break;
        record += nSize;
    }
    return passed;
}

// The minimal loop's host side: the two routines it calls, as the module
// keeps them, in a table read at each call.
struct MinimalRoutines {
    SoDrawFn draw;
    SoSignalBreakFn signalBreak;
    void* user1;
    void* user2;
};

constexpr uint32_t kMinimalBuffer = 2048;  // the module's default buffer
constexpr uint32_t kEof = 14;              // EMR_EOF

// One file through the minimal loop. The buffer holds the file's bytes
// [base, base + filled); a header that is not all in it is read with a new
// buffer from the header's first byte, the host moved there first when its
// position is elsewhere (after a record longer than what was left).
uint64_t MinimalWalk(HostIo* io, const MinimalRoutines* routines, uint8_t* buffer) {
    if (io->seek(io, 0, 0) != 0) return 0;
    uint64_t base = 0, pos = 0, records = 0;
    uint32_t filled = 0;
    for (;;) {
        if (pos + 8 > base + filled) {
            if (pos != base + filled && io->seek(io, 0, static_cast<int32_t>(pos)) != 0) break;
            uint32_t got = 0;
            if (io->read(io, buffer, kMinimalBuffer, &got) != 0 || got < 8) break;  // no whole header
            base = pos;
            filled = got;
        }
        const uint8_t* header = buffer + (pos - base);
        uint32_t type, size;
        std::memcpy(&type, header, 4);
        std::memcpy(&size, header + 4, 4);
        routines->draw(type, size, header, routines->user1, routines->user2);
        ++records;
        if (type == kEof) {
            if (routines->signalBreak(ZORA_BREAK_EOF, 0, routines->user1, routines->user2) != 0) break;
        } else if (routines->signalBreak(ZORA_BREAK_RECORD, 0, routines->user1, routines->user2) != 0) {
            break;
        }
        if (size < 8) break;  // a record that does not move on
        pos += size;
    }
    return records;
}

}  // namespace

const Corpus& TheCorpus(const host::Module& m) {
    static const Corpus corpus = [&m] {
        Corpus c;
        const char* env = std::getenv("ZORA_CORPUS_DIR");
        c.dir = env && *env ? env : ZORA_CORPUS_DIR;
        std::error_code ec;
        if (!std::filesystem::is_directory(c.dir, ec)) {
            c.absent = "corpus directory absent: " + c.dir;
            return c;
        }
        std::vector<std::filesystem::path> paths;
        for (const auto& e : std::filesystem::directory_iterator(c.dir, ec))
            if (e.is_regular_file()) paths.push_back(e.path());
        std::sort(paths.begin(), paths.end());
        for (const auto& p : paths) {
            Document d;
            d.bytes = ReadWhole(p);
            if (d.bytes.empty() || !Opens(m, d.bytes)) {
                ++c.leftOut;
                continue;
            }
            d.records = CountRecords(d.bytes);
            c.bytes += d.bytes.size();
            c.records += d.records;
            c.ios.push_back(host::IoFromMemory(d.bytes));
            c.files.push_back(std::move(d));
        }
        if (c.files.empty()) c.absent = "no metafile in the corpus directory " + c.dir;
        return c;
    }();
    return corpus;
}

bool ModulePass(const host::Module& m, const Corpus& c, std::string* error) {
    for (size_t i = 0; i < c.files.size(); ++i) {
        const auto size = static_cast<uint32_t>(c.files[i].bytes.size());
        if (!RunDocument(m, c.ios[i], size, false, error)) return false;
    }
    return true;
}

uint64_t UemfPass(const Corpus& c) {
    uint64_t passed = 0;
    for (const Document& d : c.files) passed += UemfWalk(d.bytes);
    return passed;
}

uint64_t MinimalPass(const host::Module& m, const Corpus& c) {
    const MinimalRoutines routines{reinterpret_cast<SoDrawFn>(dlsym(m.handle, "SODummy")), &NullBreak, nullptr,
                                   nullptr};
    if (routines.draw == nullptr) return 0;
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kMinimalBuffer]);
    uint64_t records = 0;
    for (host::IoObject* io : c.ios) records += MinimalWalk(&io->io, &routines, buffer.get());
    return records;
}

}  // namespace bench
