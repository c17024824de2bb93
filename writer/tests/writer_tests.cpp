// SPDX-License-Identifier: MIT
// Tests of the metafile writer: the bytes it produces are what every other
// test feeds the module, so field offsets and record framing must be exact.
#include <gtest/gtest.h>

#include <cstring>

#include "emf_writer.h"

namespace {

using emfw::Get16;
using emfw::Get32;

int32_t GetI32(const std::vector<uint8_t>& b, size_t off) {
    return static_cast<int32_t>(Get32(b, off));
}

TEST(WriterHeader, FieldsLandAtTheirOffsets) {
    emfw::HeaderLayout layout;
    layout.bounds = {1, 2, 3, 4};
    layout.frame = {-5, 6, 21000, 29700};
    layout.devicePx[0] = 1920;
    layout.devicePx[1] = 1080;
    layout.deviceMm[0] = 508;
    layout.deviceMm[1] = 286;
    layout.nHandles = 0xBEEF;
    const auto b = emfw::Writer().Header(layout).Bytes();
    ASSERT_EQ(b.size(), emfw::kHeaderSize);

    struct Field {
        size_t offset;
        uint32_t value;
    } fields[] = {
        {0, 1},           {4, 88},         {8, 1},       {12, 2},      {16, 3},
        {20, 4},          {24, 0xFFFFFFFB}, {28, 6},      {32, 21000},  {36, 29700},
        {40, 0x464D4520}, {44, 0x10000},   {48, 88},     {52, 1},      {60, 0},
        {64, 0},          {68, 0},         {72, 1920},   {76, 1080},   {80, 508},
        {84, 286},
    };
    for (const Field& f : fields) EXPECT_EQ(Get32(b, f.offset), f.value) << "offset " << f.offset;
    EXPECT_EQ(Get16(b, 56), 0xBEEF);
    EXPECT_EQ(Get16(b, 58), 0);  // sReserved
    EXPECT_EQ(std::memcmp(&b[40], " EMF", 4), 0);
}

TEST(WriterHeader, DefaultFrameIsOneHundredDevicePixels) {
    // The module converts the frame with (v * px + mm * 50) / (mm * 100).
    const auto b = emfw::Writer().Header().Bytes();
    for (int axis = 0; axis < 2; ++axis) {
        const int64_t px = GetI32(b, 72 + 4 * axis), mm = GetI32(b, 80 + 4 * axis);
        const int64_t right = GetI32(b, 32 + 4 * axis);
        EXPECT_EQ((right * px + mm * 50) / (mm * 100), 100) << "axis " << axis;
        EXPECT_EQ(GetI32(b, 24 + 4 * axis), 0);
    }
}

TEST(WriterHeader, DescriptionFollowsTheFixedFields) {
    emfw::HeaderLayout layout;
    layout.description = u"abc";  // 3 units + NUL = 8 bytes
    const auto b = emfw::Writer().Header(layout).Eof().Bytes();
    EXPECT_EQ(Get32(b, 4), 96u);
    EXPECT_EQ(Get32(b, 60), 4u);
    EXPECT_EQ(Get32(b, 64), 88u);
    EXPECT_EQ(Get16(b, 88), u'a');
    EXPECT_EQ(Get16(b, 94), 0);
    EXPECT_EQ(Get32(b, 96), emfw::EMR_EOF);
}

TEST(WriterFraming, PayloadsArePaddedToFourBytes) {
    struct Case {
        size_t payload;
        uint32_t size;
    } cases[] = {{0, 8}, {1, 12}, {2, 12}, {3, 12}, {4, 12}, {5, 16}, {8, 16}};
    for (const Case& c : cases) {
        emfw::Writer w;
        w.Record(emfw::EMR_GDICOMMENT, std::vector<uint8_t>(c.payload, 0xAB));
        const auto b = w.Bytes();
        ASSERT_EQ(b.size(), c.size) << "payload " << c.payload;
        EXPECT_EQ(w.Offset(), c.size);
        EXPECT_EQ(Get32(b, 0), emfw::EMR_GDICOMMENT);
        EXPECT_EQ(Get32(b, 4), c.size);
        for (size_t i = 8; i < b.size(); ++i)
            EXPECT_EQ(b[i], i - 8 < c.payload ? 0xAB : 0) << "payload " << c.payload << " byte " << i;
    }
}

TEST(WriterFraming, WordsRecordAndWrongSizes) {
    emfw::Writer w;
    w.Record(emfw::EMR_SETBKCOLOR, {0x00123456});
    w.RecordSized(emfw::EMR_SETTEXTCOLOR, 3, {1, 2, 3});  // unpadded, size as given
    w.Raw({0xEE});
    const auto b = w.Bytes();
    ASSERT_EQ(b.size(), 12u + 11u + 1u);
    EXPECT_EQ(Get32(b, 4), 12u);
    EXPECT_EQ(Get32(b, 8), 0x00123456u);
    EXPECT_EQ(Get32(b, 12), emfw::EMR_SETTEXTCOLOR);
    EXPECT_EQ(Get32(b, 16), 3u);
    EXPECT_EQ(b[22], 3);
    EXPECT_EQ(b[23], 0xEE);
    EXPECT_EQ(w.Records(), 2u);  // Raw bytes are not a record
}

TEST(WriterFraming, BytesPatchesTotalsEachTime) {
    emfw::Writer w;
    w.Header().SetBkColor(1).Raw({0, 0, 0, 0});
    auto b = w.Bytes();
    EXPECT_EQ(Get32(b, 48), 88u + 12u + 4u);
    EXPECT_EQ(Get32(b, 52), 2u);
    w.Eof();
    b = w.Bytes();
    EXPECT_EQ(Get32(b, 48), b.size());
    EXPECT_EQ(Get32(b, 52), 3u);
    const size_t eof = b.size() - emfw::kEofSize;
    EXPECT_EQ(Get32(b, eof), emfw::EMR_EOF);
    EXPECT_EQ(Get32(b, eof + 4), 20u);
    EXPECT_EQ(Get32(b, eof + 16), 20u);  // nSizeLast

    // Without a leading header nothing is patched.
    const auto noHeader = emfw::Writer().Raw(std::vector<uint8_t>(60, 0x11)).Bytes();
    EXPECT_EQ(Get32(noHeader, 48), 0x11111111u);
}

TEST(WriterRecords, EveryHelperFramesItsRecord) {
    emfw::Writer w;
    w.Header();
    std::vector<uint32_t> types;
    auto note = [&](uint32_t type) { types.push_back(type); };
    note(emfw::EMR_HEADER);
    w.SetBkColor(1), note(emfw::EMR_SETBKCOLOR);
    w.SetTextColor(2), note(emfw::EMR_SETTEXTCOLOR);
    w.SetMapMode(8), note(emfw::EMR_SETMAPMODE);
    w.SetBkMode(1), note(emfw::EMR_SETBKMODE);
    w.SetWindowExt(10, 20), note(emfw::EMR_SETWINDOWEXTEX);
    w.SetWindowOrg(1, 2), note(emfw::EMR_SETWINDOWORGEX);
    w.SetViewportExt(10, 20), note(emfw::EMR_SETVIEWPORTEXTEX);
    w.SetViewportOrg(1, 2), note(emfw::EMR_SETVIEWPORTORGEX);
    w.SaveDc(), note(emfw::EMR_SAVEDC);
    w.RestoreDc(-1), note(emfw::EMR_RESTOREDC);
    w.GdiComment(100), note(emfw::EMR_GDICOMMENT);
    w.CreatePen(1, 0, 3, 0xFF), note(emfw::EMR_CREATEPEN);
    w.CreateBrush(2, 0, 0xFF00), note(emfw::EMR_CREATEBRUSHINDIRECT);
    w.SelectObject(1), note(emfw::EMR_SELECTOBJECT);
    w.DeleteObject(1), note(emfw::EMR_DELETEOBJECT);
    w.MoveTo(1, 1), note(emfw::EMR_MOVETOEX);
    w.LineTo(2, 2), note(emfw::EMR_LINETO);
    w.Polyline({{1, 2}, {3, 4}, {5, 6}}), note(emfw::EMR_POLYLINE);
    w.Polyline16({{1, 2}, {3, 4}, {5, 6}}), note(emfw::EMR_POLYLINE16);
    w.Rectangle({1, 2, 3, 4}), note(emfw::EMR_RECTANGLE);
    w.Ellipse({1, 2, 3, 4}), note(emfw::EMR_ELLIPSE);
    w.ExtTextOutW({{5, 6}, u"abc", 0, {}, {7, 8, 9}, {}, 1}), note(emfw::EMR_EXTTEXTOUTW);
    w.StretchDiBits(0, 0, 4, 4, emfw::SolidDib(3, 2, 0xFF)), note(emfw::EMR_STRETCHDIBITS);
    w.BitBlt(0, 0, 4, 4, emfw::SolidDib(3, 2, 0xFF), 0x008800C6), note(emfw::EMR_BITBLT);
    w.MaskBlt(0, 0, 3, 2, emfw::SolidDib(3, 2, 0xFF), emfw::SolidDib(3, 2, 0), 0xAACC0020), note(emfw::EMR_MASKBLT);
    w.CreatePalette(3, {0x010203, 0x040506}), note(emfw::EMR_CREATEPALETTE);
    w.SelectPalette(3), note(emfw::EMR_SELECTPALETTE);
    w.Eof(), note(emfw::EMR_EOF);
    const auto b = w.Bytes();

    size_t pos = 0, i = 0;
    while (pos < b.size()) {
        ASSERT_LT(i, types.size());
        const uint32_t size = Get32(b, pos + 4);
        EXPECT_EQ(Get32(b, pos), types[i]) << "record " << i;
        ASSERT_GE(size, 8u) << "record " << i;
        EXPECT_EQ(size % 4, 0u) << "record " << i;
        pos += size;
        ++i;
    }
    EXPECT_EQ(pos, b.size());
    EXPECT_EQ(i, types.size());
    EXPECT_EQ(Get32(b, 52), types.size());
}

// Records the module reads at fixed offsets: the fields must be where the
// published layouts put them.
TEST(WriterRecords, PayloadLayouts) {
    {  // EMR_GDICOMMENT: DataSize then the data
        const auto b = emfw::Writer().GdiComment(100, 7).Bytes();
        EXPECT_EQ(b.size(), 100u);
        EXPECT_EQ(Get32(b, 8), 88u);
        EXPECT_EQ(b[99], 7);
    }
    {  // EMR_POLYLINE16: bounds of the points, count, 16-bit pairs
        const auto b = emfw::Writer().Polyline16({{3, -4}, {-1, 9}}).Bytes();
        ASSERT_EQ(b.size(), 28u + 8u);
        EXPECT_EQ(GetI32(b, 8), -1);
        EXPECT_EQ(GetI32(b, 12), -4);
        EXPECT_EQ(GetI32(b, 16), 3);
        EXPECT_EQ(GetI32(b, 20), 9);
        EXPECT_EQ(Get32(b, 24), 2u);
        EXPECT_EQ(Get16(b, 28), 3);
        EXPECT_EQ(Get16(b, 30), 0xFFFC);
    }
    {  // EMR_CREATEPEN: ihPen, style, width (x, y), colour
        const auto b = emfw::Writer().CreatePen(4, 2, 7, 0x00ABCDEF).Bytes();
        ASSERT_EQ(b.size(), 28u);
        EXPECT_EQ(Get32(b, 8), 4u);
        EXPECT_EQ(Get32(b, 12), 2u);
        EXPECT_EQ(Get32(b, 16), 7u);
        EXPECT_EQ(Get32(b, 24), 0x00ABCDEFu);
    }
    {  // EMR_EXTTEXTOUTW: string at 76, spacing array after it padded to 4
        emfw::TextOut t;
        t.reference = {11, 12};
        t.text = u"Hi!";
        t.options = 4;
        t.clip = {1, 2, 3, 4};
        t.dx = {5, 6, 7};
        const auto b = emfw::Writer().ExtTextOutW(t).Bytes();
        EXPECT_EQ(Get32(b, 36), 11u);
        EXPECT_EQ(Get32(b, 40), 12u);
        EXPECT_EQ(Get32(b, 44), 3u);
        EXPECT_EQ(Get32(b, 48), 76u);
        EXPECT_EQ(Get32(b, 52), 4u);
        EXPECT_EQ(Get32(b, 56), 1u);
        EXPECT_EQ(Get32(b, 72), 84u);
        EXPECT_EQ(Get16(b, 76), u'H');
        EXPECT_EQ(Get16(b, 80), u'!');
        EXPECT_EQ(Get32(b, 84), 5u);
        EXPECT_EQ(Get32(b, 4), 96u);
    }
    {  // EMR_BITBLT: dwRop at 40, the four bitmap fields at 84, BITMAPINFOHEADER at 100
        const auto dib = emfw::SolidDib(3, 2, 0x00112233);
        const auto b = emfw::Writer().BitBlt(10, 20, 30, 40, dib, 0x00660046).Bytes();
        EXPECT_EQ(GetI32(b, 24), 10);
        EXPECT_EQ(GetI32(b, 36), 40);
        EXPECT_EQ(Get32(b, 40), 0x00660046u);
        EXPECT_EQ(Get32(b, 52), 0x3F800000u);  // eM11 1.0
        EXPECT_EQ(Get32(b, 84), 100u);
        EXPECT_EQ(Get32(b, 88), 40u);
        EXPECT_EQ(Get32(b, 92), 140u);
        EXPECT_EQ(Get32(b, 96), 24u);
        EXPECT_EQ(GetI32(b, 104), 3);
        EXPECT_EQ(b.size(), 164u);
        EXPECT_EQ(Get32(emfw::Writer().StretchDiBits(0, 0, 1, 1, dib, 0x008800C6).Bytes(), 68), 0x008800C6u);
    }
    {  // EMR_MASKBLT: the bitmap at 128, the mask's fields at 100 to 127 and its bitmap after the bits
        const auto dib = emfw::SolidDib(3, 2, 0x00112233);
        const auto b = emfw::Writer().MaskBlt(10, 20, 3, 2, dib, dib, 0xAACC0020).Bytes();
        EXPECT_EQ(Get32(b, 40), 0xAACC0020u);
        EXPECT_EQ(Get32(b, 84), 128u);
        EXPECT_EQ(Get32(b, 112), 128u + 40 + 24);
        EXPECT_EQ(Get32(b, 116), 40u);
        EXPECT_EQ(Get32(b, 120), 128u + 40 + 24 + 40);
        EXPECT_EQ(Get32(b, 124), 24u);
        EXPECT_EQ(b.size(), 128u + 2 * (40 + 24));
    }
    {  // EMR_STRETCHDIBITS: BITMAPINFOHEADER at 80, bits right after it
        const auto dib = emfw::SolidDib(3, 2, 0x00112233);  // 9 bytes a row, padded to 12
        const auto b = emfw::Writer().StretchDiBits(10, 20, 30, 40, dib).Bytes();
        EXPECT_EQ(GetI32(b, 24), 10);
        EXPECT_EQ(GetI32(b, 28), 20);
        EXPECT_EQ(GetI32(b, 40), 3);
        EXPECT_EQ(GetI32(b, 44), 2);
        EXPECT_EQ(Get32(b, 48), 80u);
        EXPECT_EQ(Get32(b, 52), 40u);
        EXPECT_EQ(Get32(b, 56), 120u);
        EXPECT_EQ(Get32(b, 60), 24u);
        EXPECT_EQ(GetI32(b, 72), 30);
        EXPECT_EQ(GetI32(b, 76), 40);
        EXPECT_EQ(Get32(b, 80), 40u);
        EXPECT_EQ(GetI32(b, 84), 3);
        EXPECT_EQ(GetI32(b, 88), 2);
        EXPECT_EQ(Get16(b, 94), 24);
        EXPECT_EQ(b.size(), 144u);
        EXPECT_EQ(b[120], 0x11);  // blue first
        EXPECT_EQ(b[122], 0x33);
        EXPECT_EQ(b[129], 0);     // row padding
    }
    {  // EMR_CREATEPALETTE: ihPal, version 0x300, count, entries
        const auto b = emfw::Writer().CreatePalette(5, {0x00030201}).Bytes();
        ASSERT_EQ(b.size(), 20u);
        EXPECT_EQ(Get16(b, 12), 0x300);
        EXPECT_EQ(Get16(b, 14), 1);
        EXPECT_EQ(b[16], 1);
        EXPECT_EQ(b[18], 3);
        EXPECT_EQ(b[19], 0);
    }
}

}  // namespace
