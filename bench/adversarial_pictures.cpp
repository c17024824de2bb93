// SPDX-License-Identifier: MIT
// adversarial_pictures.cpp: the generators of adversarial_pictures.h.
#include "adversarial_pictures.h"

#include <zlib.h>

#include <initializer_list>

#include "emf_writer.h"

namespace adversarial {
namespace {

using emfw::Payload;
using emfw::Writer;

constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr int32_t kSide = kPictureSide;
constexpr int32_t kBig = kBitmapSide;

// A 96-dpi reference device and a frame of kSide x kSide of its pixels.
Writer PageWriter() {
    emfw::HeaderLayout layout;
    layout.bounds = {0, 0, kSide - 1, kSide - 1};
    layout.devicePx[0] = layout.devicePx[1] = 960;
    layout.deviceMm[0] = layout.deviceMm[1] = 254;
    const int32_t frame = kSide * 2540 / 96;  // hundredths of a millimetre
    layout.frame = {0, 0, frame, frame};
    Writer w;
    w.Header(layout);
    return w;
}

void SolidBrush(Writer& w, uint32_t color) {
    w.CreateBrush(1, 0, color);  // BS_SOLID
    w.SelectObject(1);
}

// BITMAPINFOHEADER of a kBig x kBig bitmap.
void BigInfo(Payload& p, uint16_t bitCount, uint32_t compression, uint32_t sizeImage, uint32_t colors) {
    p.U32(40).I32(kBig).I32(kBig).U16(1).U16(bitCount);
    p.U32(compression).U32(sizeImage).I32(3780).I32(3780).U32(colors).U32(0);
}

// EMR_STRETCHDIBITS of the whole kBig x kBig bitmap onto the page.
void StretchOntoPage(Writer& w, const std::vector<uint8_t>& info, const std::vector<uint8_t>& bits) {
    constexpr uint32_t kBmiAt = 80;
    const auto bmi = static_cast<uint32_t>(info.size());
    Payload p;
    p.Box({0, 0, kSide - 1, kSide - 1});
    p.I32(0).I32(0).I32(0).I32(0).I32(kBig).I32(kBig);
    p.U32(kBmiAt).U32(bmi).U32(kBmiAt + bmi).U32(static_cast<uint32_t>(bits.size()));
    p.U32(0).U32(kSrcCopy).I32(kSide).I32(kSide);
    p.Bytes(info).Bytes(bits);
    w.Record(emfw::EMR_STRETCHDIBITS, p);
}

// RLE8 runs: a few rows of two colours, then the end of the bitmap.
std::vector<uint8_t> FewRuns() {
    Payload p;
    for (int row = 0; row < 4; ++row) p.U8(255).U8(row & 1).U8(255).U8(1 - (row & 1)).U8(0).U8(0);
    p.U8(0).U8(1);
    return p.Data();
}

void Put32Be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    Put32Be(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32Be(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A kBig x kBig one-bit grey PNG of bands 256 rows high, a few kilobytes.
std::vector<uint8_t> BandedPng() {
    const size_t row = 1 + kBig / 8;
    std::vector<uint8_t> raw(row * kBig, 0);
    for (size_t y = 0; y < static_cast<size_t>(kBig); ++y)
        if ((y / 256) % 2)
            for (size_t x = 1; x < row; ++x) raw[y * row + x] = 0xF0;
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(packed);
    compress2(z.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), 9);
    z.resize(packed);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32Be(ihdr, kBig), Put32Be(ihdr, kBig);
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});  // 1 bit, grey, deflate, no filter, not interlaced
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

uint32_t Next(uint32_t* seed) { return *seed = *seed * 1664525u + 1013904223u; }

// n triangles of points drawn at random in a 100 x 100 area of the page.
std::vector<int16_t> Triangles(uint32_t n) {
    std::vector<int16_t> xy;
    xy.reserve(size_t{6} * n);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < 3 * n; ++i) {
        xy.push_back(static_cast<int16_t>(100 + (Next(&seed) >> 8) % 100));
        xy.push_back(static_cast<int16_t>(100 + (Next(&seed) >> 8) % 100));
    }
    return xy;
}

std::vector<uint8_t> DeclaredImages(uint32_t n) {
    const std::vector<uint8_t> bits = FewRuns();
    Payload info;
    BigInfo(info, 8, 1, static_cast<uint32_t>(bits.size()), 2);  // BI_RLE8
    info.U32(0x000000FF).U32(0x00FFFF00);
    Writer w = PageWriter();
    for (uint32_t i = 0; i < n; ++i) StretchOntoPage(w, info, bits);
    return w.Eof().Bytes();
}

std::vector<uint8_t> PngImages(uint32_t n) {
    const std::vector<uint8_t> png = BandedPng();
    Payload info;
    BigInfo(info, 0, 5, static_cast<uint32_t>(png.size()), 0);  // BI_PNG
    Writer w = PageWriter();
    for (uint32_t i = 0; i < n; ++i) StretchOntoPage(w, info, png);
    return w.Eof().Bytes();
}

std::vector<uint8_t> PatternBrushes(uint32_t n) {
    Writer w = PageWriter();
    for (uint32_t i = 0; i < n; ++i) {
        Payload p;
        const std::vector<uint8_t> bits = {0xF0, 0x0F, 0xAA, 0x55, 0xCC, 0x33, 0x00, 0xFF};
        p.U32(1).U32(0).U32(32).U32(48).U32(80).U32(static_cast<uint32_t>(bits.size()));
        BigInfo(p, 8, 0, static_cast<uint32_t>(bits.size()), 2);
        p.U32(0x00000000).U32(0x00FFFFFF).Bytes(bits);
        w.Record(emfw::EMR_CREATEDIBPATTERNBRUSHPT, p);
        w.SelectObject(1);
        w.Rectangle({0, 0, kSide, kSide});
    }
    return w.Eof().Bytes();
}

// Even records start and end on the page, their control points 2^30 away;
// odd ones lie wholly far off the page.
std::vector<uint8_t> FarCurves(uint32_t n) {
    constexpr int32_t kFar = 1 << 27;
    Writer w = PageWriter();
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t s = i % 4 < 2 ? 1 : -1;
        const int32_t off = i % 2 ? kFar / 2 : 0;
        const int32_t c = static_cast<int32_t>(100 + i % 400);
        Payload p;
        p.Box({0, 0, kSide, kSide}).U32(7);
        p.Point(c + off, c + off).Point(s * kFar, -s * kFar).Point(-s * kFar, s * kFar).Point(c + 40 + off, c + off);
        p.Point(s * kFar, s * kFar).Point(-s * (kFar / 2), kFar).Point(c + off, c + 40 + off);
        w.Record(emfw::EMR_POLYBEZIER, p);
    }
    return w.Eof().Bytes();
}

std::vector<uint8_t> TrianglesPolyPolygon(uint32_t n, uint32_t fillMode) {
    const std::vector<int16_t> xy = Triangles(n);
    Payload p;
    p.Box({100, 100, 200, 200}).U32(n).U32(3 * n);
    for (uint32_t i = 0; i < n; ++i) p.U32(3);
    for (size_t k = 0; k + 1 < xy.size(); k += 2) p.Point16(xy[k], xy[k + 1]);
    Writer w = PageWriter();
    SolidBrush(w, 0x00336699);
    w.Record(emfw::EMR_SETPOLYFILLMODE, {fillMode});
    w.Record(emfw::EMR_POLYPOLYGON16, p);
    return w.Eof().Bytes();
}

std::vector<uint8_t> TrianglesRecords(uint32_t n, bool path) {
    const std::vector<int16_t> xy = Triangles(n);
    Writer w = PageWriter();
    SolidBrush(w, 0x00336699);
    if (path) w.Record(emfw::EMR_BEGINPATH, std::initializer_list<uint32_t>{});
    for (uint32_t i = 0; i < n; ++i) {
        Payload p;
        p.Box({100, 100, 200, 200}).U32(3);
        for (size_t k = 6 * size_t{i}; k < 6 * size_t{i} + 6; k += 2) p.Point16(xy[k], xy[k + 1]);
        w.Record(emfw::EMR_POLYGON16, p);
    }
    if (path) {
        w.Record(emfw::EMR_ENDPATH, std::initializer_list<uint32_t>{});
        w.Record(emfw::EMR_FILLPATH, {100, 100, 200, 200});
    }
    return w.Eof().Bytes();
}

std::vector<uint8_t> HugeCountPolygon(uint32_t n) {
    Payload p;
    p.Box({0, 0, kSide, kSide}).U32(0xFFFFFFFFu);
    uint32_t seed = 777;
    for (uint32_t i = 0; i < n; ++i)
        p.Point(static_cast<int32_t>((Next(&seed) >> 8) % kSide), static_cast<int32_t>((Next(&seed) >> 8) % kSide));
    Writer w = PageWriter();
    SolidBrush(w, 0x00993366);
    w.Record(emfw::EMR_POLYGON, p);
    return w.Eof().Bytes();
}

}  // namespace

std::string_view Name(Picture kind) {
    switch (kind) {
        case Picture::kDeclaredImages: return "bigimages";
        case Picture::kPngImages: return "pngimages";
        case Picture::kPatternBrushes: return "patterns";
        case Picture::kFarCurves: return "farcurves";
        case Picture::kTrianglesPolyPolygon: return "polypolygon";
        case Picture::kTrianglesWinding: return "winding";
        case Picture::kTrianglesRecords: return "triangles";
        case Picture::kTrianglesPath: return "trianglepath";
        case Picture::kHugeCountPolygon: return "hugecount";
    }
    return "?";
}

std::vector<uint8_t> Generate(Picture kind, uint32_t n) {
    switch (kind) {
        case Picture::kDeclaredImages: return DeclaredImages(n);
        case Picture::kPngImages: return PngImages(n);
        case Picture::kPatternBrushes: return PatternBrushes(n);
        case Picture::kFarCurves: return FarCurves(n);
        case Picture::kTrianglesPolyPolygon: return TrianglesPolyPolygon(n, 1);
        case Picture::kTrianglesWinding: return TrianglesPolyPolygon(n, 2);
        case Picture::kTrianglesRecords: return TrianglesRecords(n, false);
        case Picture::kTrianglesPath: return TrianglesRecords(n, true);
        case Picture::kHugeCountPolygon: return HugeCountPolygon(n);
    }
    return {};
}

}  // namespace adversarial
