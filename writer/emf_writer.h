/* SPDX-License-Identifier: MIT */
// emf_writer.h: a small Enhanced Metafile writer for tests, the bundled
// sample and benchmarks.
//
// A Writer appends records one at a time, so a test builds exactly the bytes
// it needs, well-formed or broken on purpose. Records are little-endian: a
// u32 type, a u32 size that counts the whole record including those 8 bytes,
// then the payload. Record() pads a payload with zeros to a multiple of 4 and
// writes the matching size; RecordSized() and Raw() write whatever they are
// given, for malformed input.
//
// Header defaults: a reference device of 1024 x 768 pixels on 320 x 240 mm is
// 3.2 pixels per millimetre on both axes (81 pixels per inch), so the default
// frame of 3125 x 3125 hundredths of a millimetre is exactly 100 x 100 device
// pixels once converted (3125 * 1024 / 32000 = 100) and the initial window
// and viewport extents are 100 x 100.
#ifndef ZORA_WRITER_EMF_WRITER_H
#define ZORA_WRITER_EMF_WRITER_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "zorez_ora.h"

namespace emfw {

// Record type numbers by their published names: emfw::EMR_POLYLINE16 ...
enum RecordType : uint32_t {
#define ZORA_RECORD(type, name) name = type,
#include "zorez_ora/records.def"
#undef ZORA_RECORD
};

constexpr uint32_t kEmfSignature = 0x464D4520;  // the bytes " EMF"
constexpr uint32_t kSrcCopy = 0x00CC0020;       // dwRop: the bitmap copied
constexpr uint32_t kEmfVersion = 0x10000;
constexpr size_t kHeaderSize = 88;  // the classic EMR_HEADER, no extensions
constexpr size_t kEofSize = 20;

// Byte offsets of EMR_HEADER fields.
enum HeaderOffset : size_t {
    kOffBounds = 8,
    kOffFrame = 24,
    kOffSignature = 40,
    kOffVersion = 44,
    kOffBytes = 48,
    kOffRecords = 52,
    kOffHandles = 56,
    kOffDescriptionCount = 60,
    kOffDescriptionOffset = 64,
    kOffPalEntries = 68,
    kOffDevice = 72,
    kOffMillimeters = 80
};

struct HeaderLayout {
    ZoraBox bounds{0, 0, 100, 100};      // rclBounds, device pixels, inclusive
    ZoraBox frame{0, 0, 3125, 3125};     // rclFrame, 0.01 mm: 100 x 100 pixels
    int32_t devicePx[2]{1024, 768};      // szlDevice
    int32_t deviceMm[2]{320, 240};       // szlMillimeters
    uint16_t nHandles = 8;               // object table size; 0 means 128
    uint32_t signature = kEmfSignature;  // anything else is not a metafile
    uint32_t version = kEmfVersion;
    uint32_t nPalEntries = 0;
    std::u16string description;  // written after the 88 bytes when not empty
};

// Little-endian byte builder for record payloads.
class Payload {
public:
    Payload& U32(uint32_t v);
    Payload& I32(int32_t v);
    Payload& U16(uint16_t v);
    Payload& I16(int16_t v);
    Payload& U8(uint8_t v);
    Payload& F32(float v);  // IEEE single, as in world transforms and text scales
    Payload& Box(const ZoraBox& b);
    Payload& Point(int32_t x, int32_t y);
    Payload& Point16(int16_t x, int16_t y);
    Payload& Bytes(const std::vector<uint8_t>& bytes);
    Payload& Fill(size_t count, uint8_t value);
    Payload& Pad4();                       // zeros up to a multiple of 4
    Payload& Utf16(std::u16string_view s);  // UTF-16LE units, no terminator

    size_t Size() const { return bytes_.size(); }
    const std::vector<uint8_t>& Data() const { return bytes_; }
    operator const std::vector<uint8_t>&() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A device-independent bitmap: BITMAPINFOHEADER, colour table, bits.
struct Dib {
    int32_t width = 2;
    int32_t height = 2;  // positive: bottom-up rows
    uint16_t bitCount = 24;
    std::vector<uint32_t> colors;  // RGBQUAD entries, 0x00RRGGBB
    std::vector<uint8_t> bits;     // rows padded to 4 bytes
};
// A width x height 24-bit bitmap of one colour (0x00BBGGRR).
Dib SolidDib(int32_t width, int32_t height, uint32_t color);

// EMR_EXTTEXTOUTW contents.
struct TextOut {
    ZoraPoint reference{0, 0};
    std::u16string text;
    uint32_t options = 0;      // fOptions: 2 opaque, 4 clipped
    ZoraBox clip{0, 0, 0, 0};  // rcl
    std::vector<uint32_t> dx;  // spacing array; empty: offDx 0
    ZoraBox bounds{0, 0, 0, 0};
    uint32_t graphicsMode = 1;  // GM_COMPATIBLE
};

class Writer {
public:
    Writer& Header(const HeaderLayout& layout = {});
    Writer& Record(uint32_t type, std::initializer_list<uint32_t> payload);
    Writer& Record(uint32_t type, const std::vector<uint8_t>& payload);
    // The payload as given, unpadded, behind a size field of the caller's
    // choice, to frame a record wrongly on purpose.
    Writer& RecordSized(uint32_t type, uint32_t sizeField, const std::vector<uint8_t>& payload);
    // Bytes appended as they are; not counted in nRecords.
    Writer& Raw(const std::vector<uint8_t>& bytes);
    Writer& Eof();
    // Overwrites 4 bytes already written (offset + 4 <= Offset()).
    Writer& Patch32(size_t offset, uint32_t value);

    // Everything written; when the metafile began with Header(), nBytes is
    // the total length and nRecords the count of records framed by this
    // writer (Raw bytes excluded).
    std::vector<uint8_t> Bytes() const;
    size_t Offset() const { return bytes_.size(); }  // where the next record starts
    uint32_t Records() const { return records_; }

    // ---- Common records ----------------------------------------------------
    Writer& SetBkColor(uint32_t color);    // 0x00BBGGRR
    Writer& SetTextColor(uint32_t color);
    Writer& SetMapMode(uint32_t mode);
    Writer& SetBkMode(uint32_t mode);
    Writer& SetWindowExt(int32_t cx, int32_t cy);
    Writer& SetWindowOrg(int32_t x, int32_t y);
    Writer& SetViewportExt(int32_t cx, int32_t cy);
    Writer& SetViewportOrg(int32_t x, int32_t y);
    Writer& SaveDc();
    Writer& RestoreDc(int32_t relative);
    // An EMR_GDICOMMENT of `total` bytes (at least 12, a multiple of 4).
    Writer& GdiComment(uint32_t total, uint8_t fill = 0);
    Writer& CreatePen(uint32_t handle, uint32_t style, int32_t width, uint32_t color);
    Writer& CreateBrush(uint32_t handle, uint32_t style, uint32_t color, uint32_t hatch = 0);
    Writer& SelectObject(uint32_t handle);
    Writer& DeleteObject(uint32_t handle);
    Writer& MoveTo(int32_t x, int32_t y);
    Writer& LineTo(int32_t x, int32_t y);
    // Point-list records with 32-bit (Poly) or 16-bit (Poly16) points; the
    // bounds are those of the points.
    Writer& Poly(uint32_t type, const std::vector<ZoraPoint>& points);
    Writer& Poly16(uint32_t type, const std::vector<ZoraPoint>& points);
    Writer& Polyline(const std::vector<ZoraPoint>& points) { return Poly(EMR_POLYLINE, points); }
    Writer& Polyline16(const std::vector<ZoraPoint>& points) {
        return Poly16(EMR_POLYLINE16, points);
    }
    Writer& Rectangle(const ZoraBox& box);
    Writer& Ellipse(const ZoraBox& box);
    Writer& ExtTextOutW(const TextOut& text);
    // The whole bitmap stretched onto (x, y, cx, cy), DIB_RGB_COLORS, with
    // the raster operation dwRop.
    Writer& StretchDiBits(int32_t x, int32_t y, int32_t cx, int32_t cy, const Dib& dib,
                          uint32_t rop = kSrcCopy);
    // EMR_BITBLT of the whole bitmap onto (x, y, cx, cy), the source at its
    // origin under the identity transform, DIB_RGB_COLORS.
    Writer& BitBlt(int32_t x, int32_t y, int32_t cx, int32_t cy, const Dib& dib, uint32_t rop = kSrcCopy);
    // EMR_MASKBLT of the bitmap onto (x, y, cx, cy) through the monochrome
    // mask from its origin: rop4 is MAKEROP4(foreground, background), the
    // background's table in its high byte.
    Writer& MaskBlt(int32_t x, int32_t y, int32_t cx, int32_t cy, const Dib& dib, const Dib& mask, uint32_t rop4);
    // colors as 0x00BBGGRR; each entry's flags byte is 0.
    Writer& CreatePalette(uint32_t handle, const std::vector<uint32_t>& colors);
    Writer& SelectPalette(uint32_t handle);

private:
    void Put32(uint32_t v);

    std::vector<uint8_t> bytes_;
    uint32_t records_ = 0;
    bool hasHeader_ = false;
};

// Little-endian readers over written bytes, for tests.
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t offset);
uint16_t Get16(const std::vector<uint8_t>& bytes, size_t offset);

// Writes bytes to path; false when the file cannot be written.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace emfw

#endif  // ZORA_WRITER_EMF_WRITER_H
