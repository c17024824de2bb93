// SPDX-License-Identifier: MIT
// stream.cpp: refill and seek over the host's IO object.
//
// The stream knows the IO object and nothing else of the host: running out of
// data is a return value here, and the readers above decide what to report.
#include "input/stream.h"

#include <bit>
#include <cstring>


namespace zora {

static_assert(std::endian::native == std::endian::little,
              "payloads and fields are little-endian and copied as they stand");

namespace {

// The large-offset entries are used only when the host says they may be and
// offers both of them.
bool UseLargeOffsets(HostIo* io) {
    return io->getInfo(io, ZORA_IO_INFO_LARGE_OFFSETS, 0) == 0 && io->seek64 != nullptr &&
           io->tell64 != nullptr;
}

// Puts the host's position at base when someone moved it (a sub-stream read,
// a host that reads the file itself). Returns false when the seek fails.
bool PlaceHost(InStream* s) {
    HostIo* io = s->io;
    if (UseLargeOffsets(io)) {
        int64_t pos = 0;
        io->tell64(io, &pos);
        return pos == s->base || io->seek64(io, kSeekSet, s->base) == 0;
    }
    uint32_t pos = 0;
    io->tell(io, &pos);
    const auto target = static_cast<uint32_t>(s->base);
    return pos == target || io->seek(io, kSeekSet, static_cast<int32_t>(target)) == 0;
}

int RefillFailed(InStream* s) {
    s->filled = 0;
    s->left = 0;
    s->cursor = s->buffer + 1;
    return -1;
}

}  // namespace

int EmfRefill(InStream* s) {
    s->base += s->filled;  // the buffer given up ends here
    s->filled = 0;
    if (!PlaceHost(s)) return RefillFailed(s);
    uint32_t got = 0;
    if (s->io->read(s->io, s->buffer, s->capacity, &got) != 0) return RefillFailed(s);
    // A host that claims more than it was asked for is held to the buffer.
    if (got > s->capacity) got = s->capacity;
    s->filled = got;
    s->cursor = s->buffer + 1;
    if (got == 0) {
        s->left = 0;
        return -1;
    }
    s->left = static_cast<int32_t>(got - 1);
    return s->buffer[0];
}

int EmfSeek(InStream* s, int32_t offset, uint16_t whence) {
    uint32_t target;
    if (whence == kSeekCur) {
        target = EmfTell(s) + static_cast<uint32_t>(offset);
    } else if (whence == kSeekEnd) {
        HostIo* io = s->io;
        if (io->seek(io, kSeekEnd, offset) != 0) return -1;
        if (io->tell(io, &target) != 0) return -1;
    } else {
        target = static_cast<uint32_t>(offset);
    }
    const auto t = static_cast<int64_t>(target);
    if (s->base <= t && t < s->base + s->filled) {
        const auto inside = static_cast<uint32_t>(t - s->base);
        s->left = static_cast<int32_t>(s->filled - inside);
        s->cursor = s->buffer + inside;
        return 0;
    }
    s->filled = 0;
    s->left = 0;
    const int32_t rc = s->io->seek(s->io, kSeekSet, static_cast<int32_t>(target));
    s->base = static_cast<int32_t>(target);
    return rc == 0 ? 0 : -1;
}

uint32_t EmfAvailable(InStream* s, uint32_t want) {
    if (static_cast<uint32_t>(s->left) >= want) return want;
    const uint32_t here = EmfTell(s);
    if (EmfSeek(s, 0, kSeekEnd) != 0) {
        EmfSeek(s, static_cast<int32_t>(here), kSeekSet);
        return want;
    }
    const uint32_t end = EmfTell(s);
    EmfSeek(s, static_cast<int32_t>(here), kSeekSet);
    if (end <= here) return 0;
    return end - here < want ? end - here : want;
}

}  // namespace zora
