/* SPDX-License-Identifier: MIT */
// families.h: large generated metafiles, one record family each, and a mix
// of them, written with the project's writer.
#ifndef ZORA_BENCH_FAMILIES_H
#define ZORA_BENCH_FAMILIES_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace families {

enum class Family {
    kPoints,      // EMR_POLYLINE16 and EMR_POLYPOLYGON, 16 to 20 points each
    kText,        // EMR_EXTTEXTOUTW of 24 characters with a spacing array
    kObjects,     // EMR_CREATEPEN / EMR_CREATEBRUSHINDIRECT, each selected
    kBitmaps,     // EMR_STRETCHDIBITS of 4 x 4 24-bit bitmaps
    kAttributes,  // EMR_SETBKCOLOR, EMR_SETTEXTCOLOR, EMR_SETBKMODE, EMR_SETROP2
    kMixed        // all but objects in turn, with a few objects made at the
                  // start and selected throughout, and balanced save/restore
};

inline constexpr Family kMeasured[] = {Family::kPoints, Family::kText, Family::kObjects,
                                       Family::kBitmaps, Family::kAttributes};

std::string_view Name(Family family);  // points, text, objects, bitmaps, attributes, mixed

// A metafile of that family of at least `bytes` bytes (the last group of
// records and EMR_EOF may pass the target by a little).
std::vector<uint8_t> Generate(Family family, size_t bytes);

}  // namespace families

#endif  // ZORA_BENCH_FAMILIES_H
