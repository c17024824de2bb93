// SPDX-License-Identifier: MIT
// corpus_pass: walks the corpus of corpus.h once (or `passes` times) with
// one of the three walks and prints the records and bytes walked, so that an
// instruction count taken under callgrind can be divided into a count per
// record. Counted in the walk alone, the loading of the corpus left out:
//
//     valgrind --tool=callgrind --toggle-collect='bench::ModulePass*'
//         build-bench/bin/corpus_pass module   (one command line)
//     (bench::MinimalPass* for minimal, bench::UemfPass* for libuemf)
//
// Instruction counts do not depend on the machine's other load, so they
// compare two builds where timings on a busy machine cannot.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_host.h"
#include "corpus.h"

int main(int argc, char** argv) {
    const char* walk = argc > 1 ? argv[1] : "";
    const long passes = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1;
    if ((std::strcmp(walk, "module") != 0 && std::strcmp(walk, "minimal") != 0 &&
         std::strcmp(walk, "libuemf") != 0) ||
        passes < 1) {
        std::fprintf(stderr, "usage: corpus_pass module|minimal|libuemf [passes]\n");
        return 2;
    }
    std::string error;
    const host::Module* m = bench::LoadModule(&error);
    if (m == nullptr) {
        std::fprintf(stderr, "corpus_pass: %s\n", error.c_str());
        return 1;
    }
    const bench::Corpus& c = bench::TheCorpus(*m);
    if (!c.absent.empty()) {
        std::fprintf(stderr, "corpus_pass: %s\n", c.absent.c_str());
        return 1;
    }
    uint64_t walked = 0;
    for (long i = 0; i < passes; ++i) {
        if (std::strcmp(walk, "module") == 0) {
            if (!bench::ModulePass(*m, c, &error)) {
                std::fprintf(stderr, "corpus_pass: %s\n", error.c_str());
                return 1;
            }
            walked = c.records;
        } else if (std::strcmp(walk, "minimal") == 0) {
            walked = bench::MinimalPass(*m, c);
        } else {
            walked = bench::UemfPass(c);
        }
    }
    std::printf("%s: %ld pass(es) over %zu files, %llu bytes, %llu records framed, %llu walked per pass\n",
                walk, passes, c.files.size(), static_cast<unsigned long long>(c.bytes),
                static_cast<unsigned long long>(c.records), static_cast<unsigned long long>(walked));
    return 0;
}
