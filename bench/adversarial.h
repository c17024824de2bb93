/* SPDX-License-Identifier: MIT */
// adversarial.h: well-formed metafiles whose naive reading takes time that
// grows with the square of their size.
//
// Each generator writes a header, n repetitions of its pattern and EMR_EOF.
// A reader whose work is linear in the input takes about four times as long
// at 4n as at n; the benchmark in adversarial_bench.cpp prints both times,
// and tests may drive the same files and compare host-independent counts.
#ifndef ZORA_BENCH_ADVERSARIAL_H
#define ZORA_BENCH_ADVERSARIAL_H

#include <cstdint>
#include <string_view>
#include <vector>

namespace adversarial {

enum class Kind {
    kPensOneHandle,     // n x (EMR_CREATEPEN under handle 1, EMR_SELECTOBJECT 1)
    kOpenPaths,         // n x EMR_BEGINPATH, never an EMR_ENDPATH
    kPaletteChanges,    // one palette, n x (EMR_SETPALETTEENTRIES, EMR_SELECTPALETTE)
    kSaveRestore,       // n x EMR_SAVEDC, then n x EMR_RESTOREDC(-1)
    kPolyPolylineFigures  // one EMR_POLYPOLYLINE16 with n figures of 2 points
};

inline constexpr Kind kAllKinds[] = {Kind::kPensOneHandle, Kind::kOpenPaths,
                                     Kind::kPaletteChanges, Kind::kSaveRestore,
                                     Kind::kPolyPolylineFigures};

// A short lowercase name: pens, paths, palette, savedc, polypolyline.
std::string_view Name(Kind kind);

// The metafile of that kind with n repetitions (n >= 1).
std::vector<uint8_t> Generate(Kind kind, uint32_t n);

// The generators one by one.
std::vector<uint8_t> PensOneHandle(uint32_t n);
std::vector<uint8_t> OpenPaths(uint32_t n);
std::vector<uint8_t> PaletteChanges(uint32_t n);
std::vector<uint8_t> SaveRestore(uint32_t n);
std::vector<uint8_t> PolyPolylineFigures(uint32_t n);

}  // namespace adversarial

#endif  // ZORA_BENCH_ADVERSARIAL_H
