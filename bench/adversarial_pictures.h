/* SPDX-License-Identifier: MIT */
// adversarial_pictures.h: small well-formed metafiles whose picture costs
// far more than the file when drawn naively: bitmaps declared much larger
// than the page shows them, curves at extreme coordinates, many
// overlapping polygons.
//
// Each generator writes a header for a page of 640 x 640 pixels at 96 dpi
// (MM_TEXT: a logical unit is a device pixel), n repetitions of its pattern
// and EMR_EOF. bench/memory.sh draws them with emfhost (mkadversarial
// writes them); tests drive the same files through the renderer and check
// what its painters are handed.
#ifndef ZORA_BENCH_ADVERSARIAL_PICTURES_H
#define ZORA_BENCH_ADVERSARIAL_PICTURES_H

#include <cstdint>
#include <string_view>
#include <vector>

namespace adversarial {

enum class Picture {
    kDeclaredImages,   // n x EMR_STRETCHDIBITS of an 8192 x 8192 RLE8 bitmap of a few runs, onto the page
    kPngImages,        // n x EMR_STRETCHDIBITS of one 8192 x 8192 BI_PNG bitmap, onto the page
    kPatternBrushes,   // n x (8192 x 8192 8-bit DIB pattern brush of a few bytes, EMR_RECTANGLE over the page)
    kFarCurves,        // n x EMR_POLYBEZIER of 7 points: curves from the page out to +-2^30 and back
    kTrianglesPolyPolygon,  // one EMR_POLYPOLYGON16 of n triangles in a 100 x 100 area, ALTERNATE
    kTrianglesWinding,      // the same, WINDING
    kTrianglesRecords,      // n x EMR_POLYGON16 of one triangle each
    kTrianglesPath,         // EMR_BEGINPATH, n x EMR_POLYGON16, EMR_ENDPATH, EMR_FILLPATH
    kHugeCountPolygon       // EMR_POLYGON whose count says 0xFFFFFFFF, then n points zigzagging over the page
};

inline constexpr Picture kAllPictures[] = {
    Picture::kDeclaredImages,     Picture::kPngImages,          Picture::kPatternBrushes,
    Picture::kFarCurves,          Picture::kTrianglesPolyPolygon, Picture::kTrianglesWinding,
    Picture::kTrianglesRecords,   Picture::kTrianglesPath,      Picture::kHugeCountPolygon};

// A short lowercase name: bigimages, pngimages, patterns, farcurves,
// polypolygon, winding, triangles, trianglepath, hugecount.
std::string_view Name(Picture kind);

// The metafile of that kind with n repetitions (n >= 1).
std::vector<uint8_t> Generate(Picture kind, uint32_t n);

// The side of the page, in pixels, and of the bitmaps the image kinds declare.
inline constexpr int kPictureSide = 640;
inline constexpr int kBitmapSide = 8192;

}  // namespace adversarial

#endif  // ZORA_BENCH_ADVERSARIAL_PICTURES_H
