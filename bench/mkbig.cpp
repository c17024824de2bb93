// SPDX-License-Identifier: MIT
// mkbig: writes a generated metafile of a given size for memory and
// throughput checks.
//
//     mkbig MEGABYTES FILE [FAMILY]
//
// FAMILY is one of points, text, objects, bitmaps, attributes, mixed
// (the default: all families but objects in turn, with a fixed set of
// objects made at the start and selected throughout).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emf_writer.h"
#include "families.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: mkbig MEGABYTES FILE [points|text|objects|bitmaps|attributes|mixed]\n");
        return 2;
    }
    const long mb = std::strtol(argv[1], nullptr, 10);
    if (mb <= 0 || mb > 2000) {
        std::fprintf(stderr, "mkbig: MEGABYTES must be 1 to 2000\n");
        return 2;
    }
    families::Family family = families::Family::kMixed;
    if (argc == 4) {
        bool found = false;
        for (families::Family f : {families::Family::kPoints, families::Family::kText,
                                   families::Family::kObjects, families::Family::kBitmaps,
                                   families::Family::kAttributes, families::Family::kMixed})
            if (families::Name(f) == argv[3]) family = f, found = true;
        if (!found) {
            std::fprintf(stderr, "mkbig: unknown family %s\n", argv[3]);
            return 2;
        }
    }
    const auto bytes = families::Generate(family, static_cast<size_t>(mb) << 20);
    if (!emfw::WriteFile(argv[2], bytes)) {
        std::fprintf(stderr, "mkbig: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[2], bytes.size());
    return 0;
}
