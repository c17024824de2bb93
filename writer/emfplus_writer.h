// SPDX-License-Identifier: MIT
// emfplus_writer.h: EMF+ records for the test writer.
//
// EMF+ records ride in EMR_GDICOMMENT records: the comment's data size, the
// signature "EMF+", then records of a u16 type, u16 flags, u32 size (the
// whole record) and u32 data size. A Plus collects records; Comment()
// writes them as one comment of a Writer. The helpers write the objects and
// records fixtures need; Record() writes anything, damaged on purpose too.
#ifndef ZORA_WRITER_EMFPLUS_WRITER_H
#define ZORA_WRITER_EMFPLUS_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "emf_writer.h"

namespace emfw {

struct PlusRect {
    float x, y, w, h;
};
struct PlusPoint {
    float x, y;
};

enum PlusObject : uint8_t { kPlusBrush = 1, kPlusPen, kPlusPath, kPlusRegion, kPlusImage, kPlusFont, kPlusFormat };

class Plus {
public:
    // A record: the header, then `data`.
    Plus& Record(uint16_t type, uint16_t flags, const std::vector<uint8_t>& data);
    // EmfPlusHeader: dual (the file carries GDI records too) and the
    // reference resolution (the writer's default device: 81 dpi).
    Plus& Header(bool dual, uint32_t dpi = 81);
    Plus& EndOfFile() { return Record(0x4002, 0, {}); }
    Plus& GetDC() { return Record(0x4004, 0, {}); }
    // Objects, in slot `id`.
    Plus& Object(uint8_t id, PlusObject type, const std::vector<uint8_t>& body, bool continued = false,
                 uint32_t total = 0);
    Plus& SolidBrush(uint8_t id, uint32_t argb);
    Plus& Pen(uint8_t id, float width, uint32_t argb, uint32_t unit = 2, int32_t dashStyle = -1);
    // A path of points and EMF+ point types (0 start, 1 line, 3 Bézier, 0x80 close).
    Plus& Path(uint8_t id, const std::vector<PlusPoint>& points, const std::vector<uint8_t>& types);
    Plus& Font(uint8_t id, float em, uint32_t unit, const std::u16string& family, uint32_t style = 0);
    // Drawing, with a colour (solid) or a brush object for the fills.
    Plus& FillRects(uint32_t brush, bool color, const std::vector<PlusRect>& rects);
    Plus& DrawRects(uint8_t pen, const std::vector<PlusRect>& rects);
    Plus& FillEllipse(uint32_t brush, bool color, const PlusRect& box);
    Plus& DrawLines(uint8_t pen, const std::vector<PlusPoint>& points, bool closed = false);
    Plus& FillPath(uint8_t path, uint32_t brush, bool color);
    Plus& DrawString(uint8_t font, uint32_t argb, const std::u16string& text, const PlusRect& layout);
    Plus& SetWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy);
    Plus& SetClipRect(const PlusRect& r, uint32_t combine = 0);
    Plus& ResetClip() { return Record(0x4031, 0, {}); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // The records as one EMR_GDICOMMENT of `w`.
    Writer& Comment(Writer& w) const;

private:
    std::vector<uint8_t> bytes_;
};

// One single's bytes, for records written by hand.
Payload& PlusRectTo(Payload& p, const PlusRect& r);

}  // namespace emfw

#endif  // ZORA_WRITER_EMFPLUS_WRITER_H
