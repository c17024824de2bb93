// SPDX-License-Identifier: MIT
// objects.cpp: the object table, pens, brushes and pattern brushes.
//
// The table is one block of host memory, locked while the document is open:
// 8-byte entries of {handle, offset of the creating record}, handle 0 marking
// a free entry. Section start frees every entry and nothing else does
// (EMR_DELETEOBJECT is skipped), so each creation takes an entry and a
// selection picks the latest creation of its handle that lies before the
// selecting record. That offset test keeps a resumed read consistent: entries
// noted by records after the restored point are never used by records
// before them.
#include "graphics/objects.h"

#include <cstring>

#include "frame/memory.h"
#include "graphics/color.h"
#include "graphics/emit.h"
#include "graphics/object_index.h"
#include "input/field_readers.h"
#include "input/handlers.h"
#include "input/readers.h"
#include "text/fonts.h"

namespace zora {

namespace {

enum : uint32_t { kPatternObject = 0xA0150000 };

struct StockObject {
    bool brush;
    uint32_t a, b, c, d;  // {style, colour, hatch} or {style, width x, width y, colour}
};

// WHITE_BRUSH to NULL_PEN, by handle - 0x80000000.
constexpr StockObject kStock[9] = {
    {true, 0, 0x00FFFFFF, 0, 0}, {true, 0, 0x00C0C0C0, 0, 0}, {true, 0, 0x00808080, 0, 0},
    {true, 0, 0x00404040, 0, 0}, {true, 0, 0, 0, 0},          {true, 1, 0x00FFFFFF, 0, 0},
    {false, 0, 0, 0, 0x00FFFFFF}, {false, 0, 0, 0, 0},        {false, 5, 0, 0, 0x00FFFFFF},
};

// Scales a pen width by a block's x scale. The product
// wraps in unsigned 32 bits and the quotient is truncated. A negative
// numerator (a mirrored axis) scales by its magnitude, so the width never
// turns negative; a zero denominator, which only a restored state can hold,
// leaves the width alone.
int32_t ScaleWidth(int32_t width, const XformBlock& b) {
    const auto n = static_cast<int16_t>(b.scaleX >> 16);
    const uint32_t d = b.scaleX & 0xFFFFu;
    if (d == 0) return width;
    const uint32_t magnitude = n < 0 ? static_cast<uint32_t>(-int32_t{n}) : static_cast<uint32_t>(n);
    return static_cast<int32_t>(magnitude * static_cast<uint32_t>(width) / d);
}

[[gnu::always_inline]] inline void SetPen(ProcBlock& pb, uint32_t style, int32_t widthX, int32_t widthY,
                                          uint32_t color) {
    EmfState& st = pb.state;
    // World scaling first, then the mapping's, on the width x each left.
    int32_t w = widthX;
    if ((st.r.worldXform.flags & 0x30) != 0) widthX = widthY = w = ScaleWidth(w, st.r.worldXform);
    if ((st.r.mapXform.flags & 0x30) != 0) widthX = widthY = ScaleWidth(w, st.r.mapXform);
    st.pen = PenRecord{style, widthX, widthY, color};
    EmfSendPen(pb);
}

// The pen, brush and font creations are read into CreationFields, with the
// field readers of either kind, and applied from there: when they are noted
// from the buffer, or when a selection reads them from the file.

template <typename Fields>
void ReadCreatePen(Fields& in, CreationFields& f) {
    in.Skip(4);  // ihPen
    const uint32_t low = static_cast<uint32_t>(in.U16()) & 0xFFFFu;
    in.Skip(2);  // the high half of lopnStyle does not count
    f.v[0] = low >= 1 && low <= 6 ? low : 0;
    f.v[1] = in.U32();
    f.v[2] = in.U32();
    f.v[3] = in.Quad();
}

// Only the style, width and colour of the EXTLOGPEN count; the style array
// and the brush of a geometric pen are not read.
template <typename Fields>
void ReadExtCreatePen(Fields& in, CreationFields& f) {
    in.Skip(20);  // ihPen, offBmi, cbBmi, offBits, cbBits
    const uint32_t style = in.U32() & 15;
    const uint32_t width = in.U32();
    in.Skip(4);  // elpBrushStyle
    f.v[0] = style <= 6 ? style : 0;
    f.v[1] = f.v[2] = width;
    f.v[3] = in.Quad();
}

template <typename Fields>
void ReadCreateBrush(Fields& in, CreationFields& f) {
    in.Skip(4);  // ihBrush
    f.v[0] = in.U32() & 0xFFFFu;
    f.v[1] = in.Quad();
    f.v[2] = in.U32();
}

// Reads the fields of the creating record whose type the reader stands
// after (at its size), when it is a pen, brush or font. Returns false for the
// pattern brushes, which are read and applied in one go through the stream,
// and for a record that creates nothing.
template <typename Fields>
bool ReadFields(Fields& in, CreationFields& f) {
    in.Skip(4);  // size
    switch (f.type) {
        case EMR_CREATEPEN: ReadCreatePen(in, f); return true;
        case EMR_CREATEBRUSHINDIRECT: ReadCreateBrush(in, f); return true;
        case EMR_EXTCREATEPEN: ReadExtCreatePen(in, f); return true;
        case EMR_EXTCREATEFONTINDIRECTW: {
            ResumeState font;
            EmfLoadFont(in, font);
            std::memcpy(f.font, &font.fontHeight, kFontFieldBytes);
            return true;
        }
        default: return false;
    }
}

[[gnu::always_inline]] inline void ApplyPen(ProcBlock& pb, const CreationFields& f) {
    SetPen(pb, f.v[0], static_cast<int32_t>(f.v[1]), static_cast<int32_t>(f.v[2]), EmfColorRef(pb.state, f.v[3]));
}

[[gnu::always_inline]] inline void ApplyBrush(ProcBlock& pb, const CreationFields& f) {
    const uint32_t style = f.v[0], hatch = f.v[2];
    // BS_SOLID and BS_HATCHED; BS_NULL and every pattern style are hollow here.
    pb.state.brush = BrushRecord{style == 0 ? 0u : style == 2 ? 2u : 1u, EmfColorRef(pb.state, f.v[1]),
                                 hatch >= 1 && hatch <= 5 ? hatch : 0};
    EmfSendBrush(pb);
}

struct MonoPattern {
    uint32_t one, width, height, two, one2, one3;
    uint16_t rows[8];  // top row first
};
static_assert(sizeof(MonoPattern) == 40, "the monochrome pattern block");

// A 1-bit pattern: its 0 bits take the text colour, its 1 bits the
// background (the colour table's two entries for DIB_RGB_COLORS, else the
// background colour). The rows of the bottom-up bitmap are stored top first.
void MonoPatternBrush(ProcBlock& pb, uint32_t start, uint32_t usage, uint32_t offBits, uint32_t width,
                      uint32_t height) {
    EmfState& st = pb.state;
    uintptr_t handle = 0;
    auto* block = static_cast<MonoPattern*>(EmfAllocLocked(sizeof(MonoPattern), &handle));
    if (block == nullptr) {
        EmfReleaseDocument(pb);
        return;
    }
    *block = MonoPattern{1, width, height, 2, 1, 1, {}};
    EmfSkip(pb, 24);  // to the colour table after a 40-byte header
    uint32_t background = st.r.bkColor;
    if (usage == 0) {  // DIB_RGB_COLORS
        st.r.textColor = EmfReadColor(pb, 1);
        background = EmfReadColor(pb, 1);
    }
    EmfSeek(st.inStream, static_cast<int32_t>(start + offBits), kSeekSet);
    for (int k = 0; k < 8; ++k) block->rows[7 - k] = static_cast<uint16_t>(EmfReadU32(pb));
    uint32_t id = 0;
    EmfMonoPattern(pb, 1, 40, 1, block, &id);
    st.brush = BrushRecord{3, st.r.textColor, id};
    EmfAttrCmd<GA_BK_COLOR>(pb, background);
    EmfSendBrush(pb);
    EmfFreeLocked(handle);
}

// Any other bitmap: an image object whose data the host finds in the file
// from the offsets of the image record; the filter reads no bits itself.
void ImagePatternBrush(ProcBlock& pb, uint32_t bmi, uint32_t length, uint32_t width, uint32_t height) {
    EmfState& st = pb.state;
    ZoraImageInfo record{};
    record.size = sizeof record;
    record.one8 = 1;
    record.format = 5009;
    record.height = record.height48 = height;
    record.width = record.width52 = width;
    record.four156 = 4;
    record.bmiOffset = bmi;
    record.packedLength = length;
    const uint32_t index = st.r.imageIndex;
    EmfObjectBegin(pb, kPatternObject, index);
    EmfImageInfo(pb, &record);
    EmfObjectEnd(pb, kPatternObject, index);
    st.brush = BrushRecord{8, st.r.textColor, index};
    EmfSendBrush(pb);
    st.r.imageIndex = index + 1;
}

// EMR_CREATEMONOBRUSH and EMR_CREATEDIBPATTERNBRUSHPT alike: the bitmap's bit
// count decides.
void PatternBrush(ProcBlock& pb, uint32_t start) {
    EmfSkip(pb, 4);  // ihBrush
    const uint32_t usage = EmfReadU32(pb);
    const uint32_t offBmi = EmfReadU32(pb), cbBmi = EmfReadU32(pb);
    const uint32_t offBits = EmfReadU32(pb), cbBits = EmfReadU32(pb);
    EmfSeek(pb.state.inStream, static_cast<int32_t>(start + offBmi), kSeekSet);
    EmfSkip(pb, 4);  // biSize
    const uint32_t width = EmfReadU32(pb), height = EmfReadU32(pb);
    EmfSkip(pb, 2);  // biPlanes
    const uint32_t bitCount = static_cast<uint32_t>(EmfReadU16(pb)) & 0xFFFFu;
    if (bitCount == 1) {
        MonoPatternBrush(pb, start, usage, offBits, width, height);
    } else {
        ImagePatternBrush(pb, start + offBmi, cbBmi + cbBits, width, height);
    }
}

// Selects what the fields create.
[[gnu::always_inline]] inline void ApplyFields(ProcBlock& pb, const CreationFields& f) {
    switch (f.type) {
        case EMR_CREATEPEN:
        case EMR_EXTCREATEPEN: ApplyPen(pb, f); break;
        case EMR_CREATEBRUSHINDIRECT: ApplyBrush(pb, f); break;
        default: std::memcpy(&pb.state.r.fontHeight, f.font, kFontFieldBytes); break;  // the font
    }
}

// Reads the creating record at `start`, the stream standing there, and
// selects what it creates; the fields read are left in f (type 0 when there
// are none to keep).
void ReadCreation(ProcBlock& pb, uint32_t start, CreationFields& f) {
    StreamFields in{pb};
    f.type = in.U32();
    if (ReadFields(in, f)) {
        ApplyFields(pb, f);
        return;
    }
    if (f.type == EMR_CREATEMONOBRUSH || f.type == EMR_CREATEDIBPATTERNBRUSHPT) PatternBrush(pb, start);
    // any other type: the offset no longer names a creating record
    f.type = 0;
}

}  // namespace

void EmfSelectStock(ProcBlock& pb, uint32_t handle) {
    const uint32_t i = handle - 0x80000000u;
    if (i >= 9) return;  // stock fonts, the stock palette, 0: nothing
    const StockObject& o = kStock[i];
    EmfState& st = pb.state;
    if (o.brush) {
        st.brush = BrushRecord{o.a, o.b, o.c};
        EmfSendBrush(pb);
    } else {
        st.pen = PenRecord{o.a, static_cast<int32_t>(o.b), static_cast<int32_t>(o.c), o.d};
        EmfSendPen(pb);
    }
}

void EmfSelectByHandle(ProcBlock& pb, uint32_t handle) {
    EmfState& st = pb.state;
    const uint32_t here = EmfPosition(pb);
    if (st.objects == nullptr) return;  // the table was given back after a failure
    // The index gives the highest entry that holds the handle; reading
    // forward, that one was created before the selection. Only when the host
    // resumed at an earlier record does the search go on below it.
    const uint32_t top = EmfIndexFind(st, handle);
    if (top == 0) return;
    uint32_t i = top == kIndexOff || top > st.objectCount ? st.objectCount : top;
    while (i-- > 0) {
        const ObjectEntry& e = st.objects[i];
        if (e.handle == handle && uint64_t{e.offset} + 11 < here) break;
    }
    if (i >= st.objectCount) return;
    const uint32_t start = st.objects[i].offset;
    InStream* in = st.inStream;
    SideStream side;
    CreationFields fields;
    if (CreationSlot* kept = EmfCreationFind(st, handle, start)) {
        if (kept->fields.type != 0) {  // read when noted or at an earlier selection
            ApplyFields(pb, kept->fields);
            return;
        }
        // A pattern brush: read through a window loaded with a copy of the
        // kept bytes. Not the kept bytes themselves: the read may go beyond
        // them and refill its window, and a pattern block that cannot be had
        // gives back the document's memory, the memo with it.
        EmfSideOpen(side, in, start, kept->bytes);
        const SideReading reading(st, side);
        ReadCreation(pb, start, fields);
        return;
    }
    if (EmfBuffered(in, start, kSideWindow)) {  // close behind: move within the buffer
        EmfSeek(in, static_cast<int32_t>(start), kSeekSet);
        ReadCreation(pb, start, fields);
        EmfSeek(st.inStream, static_cast<int32_t>(here), kSeekSet);
        // Read whole from the buffer: the fields serve later selections.
        if (fields.type != 0) EmfCreationKeep(st, handle, start, nullptr, fields);
        return;
    }
    EmfSideOpen(side, in, start);
    {
        const SideReading reading(st, side);
        ReadCreation(pb, start, fields);
    }
    // A window the read loaded whole and did not move on from is kept for
    // the next selection of the same creation, with the fields read from it.
    if (side.view.base == int64_t{start} && side.view.filled == kSideWindow)
        EmfCreationKeep(st, handle, start, side.window, fields);
}

// Creation records are only noted. A full table grows by one entry, unless
// the record lies at or before the last entry's: then it is being read again
// after the host resumed at an earlier point, and was noted the first time.
RecordResult EmfNoteObject(ProcBlock& pb) {
    EmfState& st = pb.state;
    const uint32_t handle = EmfReadU32(pb);
    const uint32_t start = EmfPosition(pb) - 12u;
    if (st.objects != nullptr) {
        // The search for the first free entry starts at the hint, so a file
        // that creates objects into a full table costs no scan per record.
        uint32_t i = st.objectFirstFree < st.objectCount ? st.objectFirstFree : st.objectCount;
        while (i < st.objectCount && st.objects[i].handle != 0) ++i;
        st.objectFirstFree = i;
        // A creation the buffer holds whole is decoded now, from the
        // buffer, so its selections need not go back to the file.
        InStream* in = st.inStream;
        if (EmfBuffered(in, start, kSideWindow)) {
            const uint8_t* bytes = in->cursor - 12;
            ByteFields fields{bytes};
            CreationFields f;
            f.type = fields.U32();
            if (!ReadFields(fields, f)) f.type = 0;
            EmfCreationKeep(st, handle, start, bytes, f);
        }
        if (i < st.objectCount) {
            st.objects[i] = ObjectEntry{handle, start};
            EmfIndexNote(st, handle, i);
            if (handle != 0) st.objectFirstFree = i + 1;  // a handle of 0 leaves its entry free
        } else if (start > st.objects[st.objectCount - 1].offset) {
            const uint32_t count = st.objectCount + 1;
            auto* grown = static_cast<ObjectEntry*>(
                count < 0x20000000u ? EmfResizeLocked(&st.objectTable, count * 8u) : nullptr);
            if (grown == nullptr) {
                EmfReleaseDocument(pb);  // later records run as if the table had no entries
            } else {
                st.objects = grown;
                st.objectCount = count;
                st.objects[count - 1] = ObjectEntry{handle, start};
                EmfIndexNote(st, handle, count - 1);
                st.objectFirstFree = handle != 0 ? count : count - 1;
            }
        }
    }
    EmfSkip(pb, static_cast<int32_t>(st.recordSize - 12u));
    return kOfferBreak;
}

// The selection of a pen, brush or font whose fields the creation memo
// holds, the common case: the fields kept for the entry the index names,
// when that entry was created before the selecting record. Null sends the
// selection down the full search of EmfSelectByHandle, which finds the same
// entry whenever this finds one.
[[gnu::always_inline]] inline const CreationFields* KeptSelection(const EmfState& st, uint32_t handle) {
    const uint32_t top = EmfIndexFind(st, handle);
    if (top - 1u >= st.objectCount || st.objects == nullptr) return nullptr;  // none, kIndexOff or past the table
    const ObjectEntry& e = st.objects[top - 1u];
    if (e.handle != handle || uint64_t{e.offset} + 11 >= EmfTell(st.inStream)) return nullptr;
    const CreationSlot* kept = EmfCreationFind(st, handle, e.offset);
    return kept != nullptr && kept->fields.type != 0 ? &kept->fields : nullptr;
}

RecordResult EmfSelectObject(ProcBlock& pb) {
    const uint32_t handle = EmfReadU32(pb);
    if (handle == 0 || handle >= pb.state.objectCount) {
        EmfSelectStock(pb, handle);
    } else if (const CreationFields* kept = KeptSelection(pb.state, handle)) {
        ApplyFields(pb, *kept);
    } else {
        EmfSelectByHandle(pb, handle);
    }
    return kOfferBreak;
}

}  // namespace zora
