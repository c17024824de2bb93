/* SPDX-License-Identifier: MIT */
// corpus.h: the real-world corpus in memory and the three walks over it
// that the corpus benchmarks compare (corpus_bench.cpp) and corpus_pass
// counts instructions of under callgrind.
//
// The files are every regular file of the corpus directory (ZORA_CORPUS_DIR
// at build time, or the environment variable ZORA_CORPUS_DIR), read into
// memory once. Files the module does not open as metafiles are left out of
// all three walks, so all measure the same bytes.
#ifndef ZORA_BENCH_CORPUS_H
#define ZORA_BENCH_CORPUS_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench_host.h"

namespace bench {

struct Corpus {
    std::string dir;
    std::string absent;  // why there is nothing to measure, or empty
    std::vector<Document> files;
    std::vector<host::IoObject*> ios;  // one memory IO object per file
    uint64_t bytes = 0, records = 0;
    uint32_t leftOut = 0;  // files the module does not open
};

// The corpus, loaded on first use.
const Corpus& TheCorpus(const host::Module& m);

// Every file through the module and the null host, one document after
// another, each from VwAllocProc to VwFreeProc. false with a message when a
// document fails.
bool ModulePass(const host::Module& m, const Corpus& c, std::string* error);

// libUEMF's walk with its checks on every record of every file:
// U_emf_record_sizeok (the record fits before the end of the buffer and its
// size suits its type) and U_emf_record_safe (the record's own fields stay
// inside it), stopping at EMR_EOF or at the first record that fails a check.
// Returns the records that passed both checks, EMR_EOF included.
uint64_t UemfPass(const Corpus& c);

// The minimal loop: what any filter with this host protocol pays per record
// and nothing more. It reads each file through the same memory IO object as
// the module, into a 2 KB buffer (the module's default, so the host copies
// the same bytes), takes each 8-byte header from the buffer, sends one
// SoDraw through a routine pointer (the module's own SODummy, as the null
// host leaves it) and asks SoSignalBreak (the null host's) after every
// record, with code 2 at EMR_EOF, and moves to the record's end. No field is
// read, no state kept, no record checked beyond the framing. Returns the
// records visited.
uint64_t MinimalPass(const host::Module& m, const Corpus& c);

}  // namespace bench

#endif  // ZORA_BENCH_CORPUS_H
