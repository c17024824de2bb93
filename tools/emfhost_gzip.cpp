// SPDX-License-Identifier: MIT
// emfhost_gzip.cpp: gzip-compressed metafiles (.emz, .emf.gz) inflated with
// zlib into memory, which the module then reads by offset as it reads
// standard input, with a bound on what a small file may inflate to.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {

bool IsGzip(const uint8_t* head, size_t n) { return n >= 2 && head[0] == 0x1f && head[1] == 0x8b; }

uint64_t GzipBound(uint64_t compressed) {
    return std::min(kGzipCap, std::max(kGzipFloor, compressed * kGzipRatio));
}

namespace {

// Ends the stream on every way out.
struct Inflater {
    z_stream z{};
    bool ready = false;
    Inflater() { ready = inflateInit2(&z, 15 + 16) == Z_OK; }  // 16: a gzip wrapper only
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
};

}  // namespace

bool Gunzip(const GzipSource& next, uint64_t compressedSize, std::vector<uint8_t>* out, std::string* why) {
    const uint64_t bound = GzipBound(compressedSize);
    Inflater inf;
    if (!inf.ready) return *why = "zlib cannot start", false;
    std::vector<uint8_t> in(1 << 16);
    bool ended = false;  // at the end of a member, none begun after it
    try {
        for (;;) {
            const long got = next(in.data(), in.size());
            if (got < 0) return *why = std::strerror(errno), false;
            if (got == 0) break;
            inf.z.next_in = in.data();
            inf.z.avail_in = static_cast<uInt>(got);
            for (;;) {
                if (ended) {
                    if (inf.z.avail_in == 0) break;
                    // Only another member may follow (concatenated gzip files).
                    if (inf.z.next_in[0] != 0x1f) return *why = "corrupt gzip data (bytes after its end)", false;
                    inflateReset(&inf.z);
                    ended = false;
                }
                const size_t have = out->size();
                out->resize(static_cast<size_t>(std::min<uint64_t>(have + (1 << 18), bound + 1)));
                inf.z.next_out = out->data() + have;
                inf.z.avail_out = static_cast<uInt>(out->size() - have);
                const int r = inflate(&inf.z, Z_NO_FLUSH);
                out->resize(out->size() - inf.z.avail_out);
                if (out->size() > bound)
                    return *why = "it inflates to more than " + std::to_string(bound >> 20) + " MiB (the bound for " +
                                  std::to_string(compressedSize) + " compressed bytes)",
                           false;
                if (r == Z_STREAM_END) {
                    ended = true;
                    continue;
                }
                if (r == Z_MEM_ERROR) throw std::bad_alloc();
                if (r != Z_OK && r != Z_BUF_ERROR)
                    return *why = std::string("corrupt gzip data (") + (inf.z.msg != nullptr ? inf.z.msg : "bad data") +
                                  ")",
                           false;
                // All taken in and room left over: the next chunk is needed.
                if (inf.z.avail_in == 0 && inf.z.avail_out != 0) break;
            }
        }
    } catch (const std::bad_alloc&) {
        *out = {};
        return *why = "the inflated metafile does not fit in memory", false;
    }
    if (!ended) return *why = "the gzip data is truncated", false;
    out->shrink_to_fit();
    return true;
}

}  // namespace emfhost
