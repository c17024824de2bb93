// corpus_bench: the module against libUEMF's checked record walk, over the
// same bytes in the same run.
//
// The files are every regular file of the real-world corpus directory
// (ZORA_CORPUS_DIR at build time, or the environment variable
// ZORA_CORPUS_DIR), read into memory once. Files the module does not open as
// metafiles are left out of both benchmarks, so both measure the same bytes.
//
// BM_Corpus/module: every file through the null host of bench_host.h, one
// document after another, each from VwAllocProc to VwFreeProc.
// BM_Corpus/libuemf: for every file, libUEMF's walk with its checks on every
// record: U_emf_record_sizeok (the record fits before the end of the buffer
// and its size suits its type)
// and U_emf_record_safe (the record's own fields stay inside it), stopping at
// EMR_EOF or at the first record that fails a check.
//
// Both report the bytes of all files as bytes processed, so the ratio of
// their MB/s is the ratio of their times; bench_main.cpp prints it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>

#include "bench_host.h"

namespace {

struct Corpus {
    std::string dir;
    std::string absent;  // why there is nothing to measure, or empty
    std::vector<bench::Document> files;
    std::vector<host::IoObject*> ios;  // one memory IO object per file
    uint64_t bytes = 0, records = 0;
    uint32_t leftOut = 0;  // files the module does not open
};

std::vector<uint8_t> ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const Corpus& TheCorpus(const host::Module& m) {
    static const Corpus corpus = [&m] {
        Corpus c;
        const char* env = std::getenv("ZORA_CORPUS_DIR");
        c.dir = env && *env ? env : ZORA_CORPUS_DIR;
        std::error_code ec;
        if (!std::filesystem::is_directory(c.dir, ec)) {
            c.absent = "corpus directory absent: " + c.dir;
            return c;
        }
        std::vector<std::filesystem::path> paths;
        for (const auto& e : std::filesystem::directory_iterator(c.dir, ec))
            if (e.is_regular_file()) paths.push_back(e.path());
        std::sort(paths.begin(), paths.end());
        for (const auto& p : paths) {
            bench::Document d;
            d.bytes = ReadWhole(p);
            if (d.bytes.empty() || !bench::Opens(m, d.bytes)) {
                ++c.leftOut;
                continue;
            }
            d.records = bench::CountRecords(d.bytes);
            c.bytes += d.bytes.size();
            c.records += d.records;
            c.ios.push_back(host::IoFromMemory(d.bytes));
            c.files.push_back(std::move(d));
        }
        if (c.files.empty()) c.absent = "no metafile in the corpus directory " + c.dir;
        return c;
    }();
    return corpus;
}

void Report(benchmark::State& state, const Corpus& c) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * c.records), benchmark::Counter::kIsRate);
    state.counters["files"] = static_cast<double>(c.files.size());
    state.counters["MB"] = static_cast<double>(c.bytes) / (1 << 20);
}

void BM_CorpusModule(benchmark::State& state) {
    const host::Module* m = bench::ModuleFor(state);
    if (!m) return;
    std::string error;
    host::OptSetBufferKb(std::nullopt);
    const Corpus& c = TheCorpus(*m);
    if (!c.absent.empty()) {
        state.SkipWithError(c.absent.c_str());
        return;
    }
    for (auto _ : state) {
        for (size_t i = 0; i < c.files.size(); ++i) {
            const auto size = static_cast<uint32_t>(c.files[i].bytes.size());
            if (!bench::RunDocument(*m, c.ios[i], size, false, &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
    }
    Report(state, c);
    state.counters["left out"] = c.leftOut;
}

// One file: the number of records that passed both checks, EMR_EOF included.
uint64_t UemfWalk(const std::vector<uint8_t>& bytes) {
    const char* record = reinterpret_cast<const char*>(bytes.data());
    const char* blimit = record + bytes.size();
    uint64_t passed = 0;
    while (record < blimit) {
        uint32_t nSize = 0, iType = 0;
        // The last argument says in which byte order the record lies: 1
        // ("native to reversed") reads its header as it is, which is right
        // for a little-endian file on this little-endian machine; 0
        // ("reversed to native") would swap the type and size first.
        if (!U_emf_record_sizeok(record, blimit, &nSize, &iType, 1)) break;
        if (!U_emf_record_safe(record)) break;
        ++passed;
        if (iType == U_EMR_EOF) break;
        record += nSize;
    }
    return passed;
}

void BM_CorpusUemf(benchmark::State& state) {
    const host::Module* m = bench::ModuleFor(state);
    if (!m) return;
    std::string error;
    const Corpus& c = TheCorpus(*m);
    if (!c.absent.empty()) {
        state.SkipWithError(c.absent.c_str());
        return;
    }
    uint64_t passed = 0;
    for (auto _ : state) {
        passed = 0;
        for (const bench::Document& d : c.files) passed += UemfWalk(d.bytes);
        benchmark::DoNotOptimize(passed);
    }
    Report(state, c);
    // Records that passed the checks, of all records framed in the files:
    // below 1 when the walk stopped early in some file.
    state.counters["checked share"] =
        c.records ? static_cast<double>(passed) / static_cast<double>(c.records) : 0.0;
}

// Repeated, and the summary takes the fastest run of each: the two are
// compared on a machine that may be running other work.
BENCHMARK(BM_CorpusModule)->Name("BM_Corpus/module")->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_CorpusUemf)->Name("BM_Corpus/libuemf")->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace
