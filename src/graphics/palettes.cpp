// SPDX-License-Identifier: MIT
// palettes.cpp: palette records and the palette colour table.
//
// Palettes follow the design of the other objects: EMR_CREATEPALETTE and the
// records that change a palette (EMR_SETPALETTEENTRIES, EMR_RESIZEPALETTE)
// are only noted by file offset when they are met. EMR_SELECTPALETTE seeks
// back to the creating record, loads its colours into the palette colour
// table, replays the noted changes that lie before the selecting record, and
// returns. The colour reader resolves palette-index colours from that table;
// palette colours are never sent to the host.
//
// The palette list holds one entry per creating record in file order, each
// with a growing array of offsets: the creating record's payload first, then
// every change record for its handle. Because entries are keyed by offset,
// reading again from an earlier break point neither notes a record twice nor
// lets a selection see changes that lie after it. The list stays locked
// while the document holds it, and so does each offset array.
#include <cstdint>

#include "frame/memory.h"
#include "frame/routines.h"
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {
namespace {

enum : uint32_t { kTableColors = 256 };
enum : uint16_t {
    kOffsetGrowth = 10,
    // Offset arrays grow by 10 up to the largest capacity a u16 holds; changes
    // of one palette beyond that many are not noted.
    kMaxOffsets = 65530,
    // The list counts its entries in a u16: later palettes are not noted.
    kMaxPalettes = 65535,
};

uint32_t FirstOffset(const PaletteEntry& e) { return static_cast<uint32_t>(e.offsets[0]); }
uint32_t LastOffset(const PaletteEntry& e) {
    return static_cast<uint32_t>(e.offsets[e.offsetCount - 1]);
}

// Grows the list by one entry. On failure the old entries must stay reachable
// for the release, which gives back their offset arrays: a failed resize
// keeps the old block, so it (or a grown block that could not be locked) is
// locked once more for the release; if even that fails the list is freed
// without its arrays.
bool GrowList(EmfState& st, uint32_t count) {
    const uint32_t bytes = count * static_cast<uint32_t>(sizeof(PaletteEntry));
    if (st.paletteList == 0) {
        st.palettes = static_cast<PaletteEntry*>(EmfAllocLocked(bytes, &st.paletteList));
        return st.palettes != nullptr;
    }
    SYSNativeUnlock(st.paletteList);
    st.palettes = nullptr;
    const uintptr_t grown = SYSNativeReAlloc(st.paletteList, bytes);
    if (grown != 0) {
        st.paletteList = grown;
        st.palettes = static_cast<PaletteEntry*>(SYSNativeLock(grown));
        if (st.palettes != nullptr) return true;
    }
    st.palettes = static_cast<PaletteEntry*>(SYSNativeLock(st.paletteList));
    if (st.palettes == nullptr) {
        SYSNativeFree(st.paletteList);
        st.paletteList = 0;
        st.paletteCount = 0;
    }
    return false;
}

// Adds an offset to an entry, growing its array by 10 when it is full.
bool AddOffset(PaletteEntry& e, uint32_t offset) {
    if (e.offsetCount == e.offsetCapacity) {
        const uint16_t capacity = static_cast<uint16_t>(e.offsetCapacity + kOffsetGrowth);
        e.offsets = static_cast<int32_t*>(
            EmfResizeLocked(&e.offsetMemory, uint32_t{capacity} * sizeof(int32_t)));
        if (e.offsets == nullptr) return false;
        e.offsetCapacity = capacity;
    }
    e.offsets[e.offsetCount++] = static_cast<int32_t>(offset);
    return true;
}

// The last entry noted for a handle, or null.
PaletteEntry* FindLatest(const EmfState& st, uint32_t handle) {
    for (uint32_t i = st.paletteCount; i-- > 0;)
        if (st.palettes[i].handle == handle) return &st.palettes[i];
    return nullptr;
}

// The last entry for a handle whose creating record lies before `before`.
const PaletteEntry* FindCreatedBefore(const EmfState& st, uint32_t handle, uint32_t before) {
    for (uint32_t i = st.paletteCount; i-- > 0;) {
        const PaletteEntry& e = st.palettes[i];
        if (e.handle == handle && FirstOffset(e) < before) return &e;
    }
    return nullptr;
}

// One PALETTEENTRY (red, green, blue, flags) as a colour; the flags are
// dropped.
uint32_t ReadEntry(const ProcBlock& pb) { return EmfReadU32(pb) & 0x00FFFFFFu; }

// Loads the creating record's colours, at most 256, into the table.
void LoadPalette(ProcBlock& pb, uint32_t payload) {
    EmfState& st = pb.state;
    EmfSeek(st.inStream, static_cast<int32_t>(payload), kSeekSet);
    EmfSkip(pb, 6);  // ihPal, palVersion
    uint32_t count = static_cast<uint32_t>(EmfReadU16(pb)) & 0xFFFFu;
    if (count > kTableColors) count = kTableColors;
    st.paletteColorCount = count;
    for (uint32_t k = 0; k < count; ++k) st.paletteColors[k] = ReadEntry(pb);
}

void ReplaySetEntries(ProcBlock& pb) {
    EmfState& st = pb.state;
    EmfSkip(pb, 4);  // ihPal
    const uint32_t first = EmfReadU32(pb), entries = EmfReadU32(pb);
    if (entries == 0 || first >= kTableColors) return;
    const uint64_t end = uint64_t{first} + entries;
    for (uint32_t k = first; k < end && k < kTableColors; ++k) st.paletteColors[k] = ReadEntry(pb);
}

// Growing makes the new entries black and valid; shrinking changes nothing.
void ReplayResize(ProcBlock& pb) {
    EmfState& st = pb.state;
    EmfSkip(pb, 4);  // ihPal
    uint32_t n = EmfReadU32(pb);
    if (n > kTableColors) n = kTableColors;
    if (n <= st.paletteColorCount) return;
    for (uint32_t k = st.paletteColorCount; k < n; ++k) st.paletteColors[k] = 0;
    st.paletteColorCount = n;
}

// Replays the noted changes from the `from`-th offset up to the selecting
// record, in file order; returns the index of the first offset not replayed.
uint32_t ReplayChanges(ProcBlock& pb, const PaletteEntry& e, uint32_t upTo, uint32_t from) {
    uint32_t i = from;
    for (; i < e.offsetCount; ++i) {
        const auto at = static_cast<uint32_t>(e.offsets[i]);
        if (at > upTo) break;
        EmfSeek(pb.state.inStream, static_cast<int32_t>(at), kSeekSet);
        const uint32_t type = EmfReadU32(pb);
        EmfReadU32(pb);  // size
        if (type == EMR_SETPALETTEENTRIES) ReplaySetEntries(pb);
        if (type == EMR_RESIZEPALETTE) ReplayResize(pb);
    }
    return i;
}

}  // namespace

RecordResult EmfNotePalette(ProcBlock& pb) {
    EmfState& st = pb.state;
    const uint32_t payload = EmfPosition(pb);
    if (st.paletteCount > 0) {
        const PaletteEntry& last = st.palettes[st.paletteCount - 1];
        if (payload <= FirstOffset(last)) return kNoBreak;  // noted before a resume
        if (st.paletteCount == kMaxPalettes) return kNoBreak;
    }
    const uint32_t handle = EmfReadU32(pb);
    if (!GrowList(st, st.paletteCount + 1u)) {
        EmfMemoryFailed(pb);
        return kNoBreak;
    }
    PaletteEntry& e = st.palettes[st.paletteCount++];
    e = PaletteEntry{handle, 0, 0, 0, nullptr};
    e.offsets = static_cast<int32_t*>(
        EmfAllocLocked(kOffsetGrowth * static_cast<uint32_t>(sizeof(int32_t)), &e.offsetMemory));
    if (e.offsets == nullptr) {
        EmfMemoryFailed(pb);
        return kNoBreak;
    }
    e.offsetCapacity = kOffsetGrowth;
    e.offsets[0] = static_cast<int32_t>(payload);
    e.offsetCount = 1;
    return kNoBreak;
}

RecordResult EmfNotePaletteChange(ProcBlock& pb) {
    EmfState& st = pb.state;
    const uint32_t start = EmfPosition(pb) - 8u;
    PaletteEntry* e = FindLatest(st, EmfReadU32(pb));
    if (e == nullptr || start < FirstOffset(*e) || start <= LastOffset(*e)) return kNoBreak;
    if (e->offsetCount == kMaxOffsets) return kNoBreak;
    if (!AddOffset(*e, start)) EmfMemoryFailed(pb);
    return kNoBreak;
}

// Handles up to the object table's entry count are palettes; 0 and larger
// values (the stock palette among them) select nothing.
RecordResult EmfSelectPalette(ProcBlock& pb) {
    EmfState& st = pb.state;
    const uint32_t payload = EmfPosition(pb);
    const uint32_t handle = EmfReadU32(pb);
    const PaletteEntry* e =
        handle == 0 || handle > st.objectCount ? nullptr : FindCreatedBefore(st, handle, payload);
    if (e != nullptr) {
        // The colour table still holds what the last selection made of this
        // same palette up to its own position; when this selection lies
        // further on, only the changes in between are replayed. A file that
        // changes and selects one palette over and over so costs each change
        // once, not once per selection after it. The memo is used only when
        // the reads it stands for reported nothing, so the output is the same.
        const auto entry = static_cast<uint32_t>(e - st.palettes) + 1;
        const bool memo = st.paletteMemoValid && st.paletteMemoEntry == entry && payload >= st.paletteMemoUpTo;
        const uint32_t reportsBefore = st.readerReports;
        uint32_t from = 1;
        if (memo) {
            from = st.paletteMemoNext;
        } else {
            LoadPalette(pb, FirstOffset(*e));
        }
        st.paletteMemoNext = ReplayChanges(pb, *e, payload, from);
        st.paletteMemoEntry = entry;
        st.paletteMemoUpTo = payload;
        st.paletteMemoValid = st.readerReports == reportsBefore;
    }
    EmfSeek(st.inStream, static_cast<int32_t>(payload - 8u + st.recordSize), kSeekSet);
    return kNoBreak;
}

}  // namespace zora
