// SPDX-License-Identifier: MIT
// fuzz_substream.cpp: the image sub-stream's read, seek and tell against
// arbitrary arguments. The input gives the base and locator the host would
// have been told, a list of operations, and the file the object reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host.h"
#include "zorez_ora.h"

namespace {

struct Bytes {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    uint32_t U8() { return at < n ? p[at++] : 0; }
    uint32_t U32() { return U8() | U8() << 8 | U8() << 16 | U8() << 24; }
};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size < 64 ? size : 64};
    const uint32_t base = in.U8() * 4, locator = in.U8() * 4;
    const std::vector<uint8_t> file(data + in.n, data + size);

    host::MemReset();
    host::IoObject* io = host::IoFromMemory(file);
    void* block = VwAllocProc();
    void* stream = nullptr;
    VwLocalUp(&io->io, &stream, block);
    std::vector<uint8_t> info(256);
    VwStreamOpen(stream, 0, 0, info.data(), block);  // records the stream whatever the bytes

    void* object = nullptr;
    if (VwDoSpecial(stream, base, &object, locator, 0, 0, block) == 0) {
        auto* s = static_cast<HostIo*>(object);
        Check(s->seek64 == nullptr && s->tell64 == nullptr);
        uint32_t length = 0, pos = 0;
        Check(s->seek(s, 2, 0) == 0);
        Check(s->tell(s, &length) == 0);
        Check(s->seek(s, 0, 0) == 0);
        std::vector<uint8_t> buf(70000);
        while (in.at < in.n) {
            const uint32_t op = in.U8();
            uint32_t before = 0;
            s->tell(s, &before);
            Check(before <= length);
            if (op % 3 == 0) {
                const uint32_t count = (op >> 2) * 1024 + in.U8();
                uint32_t got = 0xFFFFFFFF;
                Check(s->read(s, buf.data(), count, &got) == 0);
                Check(got <= count && got <= length - before);
                s->tell(s, &pos);
                Check(pos == before + got);
            } else if (op % 3 == 1) {
                const auto offset = static_cast<int32_t>(in.U32());
                const int32_t r = s->seek(s, (op >> 2) % 5, offset);
                s->tell(s, &pos);
                Check(r == 0 || (r == -8 && pos == before));
                Check(pos <= length);
            } else {
                Check(s->getInfo(s, op, in.U8()) == -7);
            }
        }
        Check(s->close(s) == 0);
    }
    VwStreamClose(stream, 0, block);
    HostIo* back = nullptr;
    VwLocalDown(stream, &back);
    VwFreeProc(block);
    host::IoDestroy(io);
    Check(host::MemLiveHandles() == 0 && host::MemMisuse().empty());
    return 0;
}
