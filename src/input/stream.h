/* SPDX-License-Identifier: MIT */
// stream.h: the buffered input stream over the host's IO object.
//
// Every byte of every record passes through EmfReadByte. Its fast path is a
// decrement, a sign test and a load through the cursor, expanded in place at
// each use; EmfRefill, the only call, asks the host for the next buffer.
//
// Invariant between reads: 0 <= left <= filled, and cursor = buffer +
// (filled - left) whenever filled is not 0. The position is base + filled -
// left, kept in 32 bits: inputs are limited to 2147483647 bytes. Running out
// of data is not sticky: after a -1 the next read tries the host again.
#ifndef ZORA_INPUT_STREAM_H
#define ZORA_INPUT_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zorez_ora.h"

namespace zora {

struct InStream {
    int32_t left;       // unread bytes left in the buffer; < 0 once exhausted
    uint32_t filled;    // valid bytes in the buffer
    int64_t base;       // file position of buffer[0]
    uint8_t* cursor;    // next unread byte
    HostIo* io;         // the host's IO object
    uint8_t* buffer;    // capacity bytes from the process heap
    uint32_t capacity;  // buffer size in bytes
};
static_assert(offsetof(InStream, left) == 0 && offsetof(InStream, filled) == 4 &&
                  offsetof(InStream, base) == 8 && offsetof(InStream, cursor) == 16,
              "stream fields keep their order");

// Loads the next buffer and returns its first byte, or -1 at the end of the
// data or when the host's IO fails.
int EmfRefill(InStream* s);

// The next byte as 0..255, or -1 when none can be had. Reports nothing.
[[gnu::always_inline]] inline int EmfReadByte(InStream* s) {
    if (--s->left >= 0) return *s->cursor++;
    return EmfRefill(s);
}

[[gnu::always_inline]] inline uint32_t EmfTell(const InStream* s) {
    return static_cast<uint32_t>(static_cast<uint64_t>(s->base) + s->filled -
                                 static_cast<uint32_t>(s->left));
}

enum : uint16_t { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

// Moves to offset (whence 1: from the current position, 2: from the end of
// the data, anything else: from the start). Served from the buffer without a
// host call when the target lies inside it. 0 on success, -1 on failure; a
// failed host seek still leaves the stream at the target as far as it knows.
int EmfSeek(InStream* s, int32_t offset, uint16_t whence);

// EmfSeek by `offset` from the current position, done in place when the
// target lies ahead inside the buffer (the common skip over a field or a
// record's unread tail).
[[gnu::always_inline]] inline int EmfSeekAhead(InStream* s, int32_t offset) {
    if (offset >= 0 && offset < s->left) {
        s->cursor += offset;
        s->left -= offset;
        return 0;
    }
    return EmfSeek(s, offset, kSeekCur);
}

// A second, small window onto the same IO object, for reading a few fields
// far from the current position -- a selection reading its creating record
// -- without giving up the main buffer. Moving the main stream there and back
// would cost two refills of a whole buffer; the side window costs one small
// read, and the main stream is found exactly as it was left. The window is a
// complete InStream of its own, so a read or a seek beyond it simply refills
// it. The host's position moves; the main stream puts it back at its next
// refill, as it does after a sub-stream read.
inline constexpr uint32_t kSideWindow = 128;  // covers a pen, brush or font record

struct SideStream {
    InStream view;
    uint8_t window[kSideWindow];
};

// The window over `main`'s IO object, positioned at `at`: with nothing
// loaded yet, or loaded with a copy of the kSideWindow bytes that lie there
// when the caller has them.
inline void EmfSideOpen(SideStream& side, const InStream* main, uint32_t at, const uint8_t* loaded = nullptr) {
    side.view = InStream{0, 0, int64_t{at}, side.window, main->io, side.window, kSideWindow};
    if (loaded == nullptr) return;
    std::memcpy(side.window, loaded, kSideWindow);
    side.view.filled = kSideWindow;
    side.view.left = static_cast<int32_t>(kSideWindow);
}

// Whether the bytes [at, at + n) lie in the buffer as it is loaded now.
[[gnu::always_inline]] inline bool EmfBuffered(const InStream* s, uint32_t at, uint32_t n) {
    return s->base <= int64_t{at} && int64_t{at} + n <= s->base + s->filled;
}

// How many of the next `want` bytes the input holds. Served from the buffer
// when it holds them all; otherwise the end of the data is asked of the host
// once and the position put back. Handlers use it to size working memory by
// what the file really contains rather than by the counts it claims. When the
// host cannot say where the data ends, `want` is returned.
uint32_t EmfAvailable(InStream* s, uint32_t want);

}  // namespace zora

#endif  // ZORA_INPUT_STREAM_H
