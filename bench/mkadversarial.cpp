// SPDX-License-Identifier: MIT
// mkadversarial: writes one of the adversarial pictures of
// adversarial_pictures.h (bench/memory.sh draws them).
//
//     mkadversarial KIND N FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adversarial_pictures.h"
#include "emf_writer.h"

int main(int argc, char** argv) {
    std::string kinds;
    for (adversarial::Picture k : adversarial::kAllPictures) kinds += (kinds.empty() ? "" : "|") + std::string(Name(k));
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkadversarial %s N FILE\n", kinds.c_str());
        return 2;
    }
    const long n = std::strtol(argv[2], nullptr, 10);
    if (n <= 0 || n > 100000000) {
        std::fprintf(stderr, "mkadversarial: N must be 1 to 100000000\n");
        return 2;
    }
    for (adversarial::Picture k : adversarial::kAllPictures) {
        if (Name(k) != argv[1]) continue;
        if (!emfw::WriteFile(argv[3], adversarial::Generate(k, static_cast<uint32_t>(n)))) {
            std::fprintf(stderr, "mkadversarial: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "mkadversarial: unknown kind %s (%s)\n", argv[1], kinds.c_str());
    return 2;
}
