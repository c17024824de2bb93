// SPDX-License-Identifier: MIT
// corpus_threads: the corpus drawn and read on many threads at once gives
// what it gives on one, byte for byte. Through the public C APIs only
// (host_kit.h, render.h), as a host that converts in parallel would use them.
//
//   corpus_threads [--threads N] [--every K] [--module PATH] FOLDER
//
// Each file of FOLDER (every K-th, sorted) gives five outputs, each from a
// document of its own: PNG, SVG and PDF pictures, the text items, and the
// trace (every output routine call and host step with its arguments and
// bytes). All are made first on one thread, then again with N threads taking
// the (file, output) pairs from one queue, so that documents of different
// files and kinds run side by side; half the threads share one kit, the
// others have a kit each. Every document must give its host memory back and
// see no misuse, and the process's totals must show nothing left.
// Exit 0 and "N passed, 0 failed"; 1 on any difference; 77 (skipped) when
// FOLDER is absent.
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zorez_ora/host_kit.h"
#include "zorez_ora/render.h"

namespace {

enum Kind { kPng, kSvg, kPdf, kText, kTrace, kKinds };
const char* const kKindNames[kKinds] = {"png", "svg", "pdf", "text", "trace"};

struct Output {
    std::string bytes;
    std::string error;  // what went wrong with the document, "" when nothing
};

void Append(std::string* out, const void* data, size_t n) { out->append(static_cast<const char*>(data), n); }
template <class T>
void Put(std::string* out, T v) {
    Append(out, &v, sizeof v);
}
void PutString(std::string* out, const char* s) {
    const size_t n = s != nullptr ? std::strlen(s) : 0;
    Put(out, n);
    Append(out, s, n);
}

int32_t Write(void* user, const void* data, size_t size) {
    Append(static_cast<std::string*>(user), data, size);
    return 0;
}

int32_t OnCall(void* user, uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes,
               uint32_t nbytes) {
    auto* out = static_cast<std::string*>(user);
    Put(out, routine);
    Put(out, nints);
    Append(out, ints, nints * sizeof *ints);
    Put(out, nbytes);
    Append(out, bytes, nbytes);
    return 0;  // the kit answers breaks and numbers patterns and gradients itself
}

void OnStep(void* user, uint32_t step, int32_t result, uint32_t resume) {
    auto* out = static_cast<std::string*>(user);
    Put(out, uint32_t{0xFFFFFFFF});
    Put(out, step);
    Put(out, result);
    Put(out, resume);
}

int32_t OnText(void* user, const zora_text_item* it) {
    auto* out = static_cast<std::string*>(user);
    Put(out, it->kind);
    Put(out, it->index);
    Put(out, it->line);
    Put(out, it->record);
    PutString(out, it->text);
    for (double v : {it->x, it->y, it->angle, it->width, it->height}) Put(out, v);
    Put(out, it->measured);
    PutString(out, it->face);
    Put(out, it->weight);
    Put(out, it->italic);
    Put(out, it->color);
    return 0;
}

// cairo dates a PDF when it is made: the one field that differs between
// two drawings of the same picture. Its digits are blanked.
void BlankPdfDate(std::string* pdf) {
    for (const char* key : {"/CreationDate (D:", "/ModDate (D:"}) {
        size_t at = pdf->find(key);
        if (at == std::string::npos) continue;
        for (at += std::strlen(key); at < pdf->size() && (*pdf)[at] != ')'; ++at) (*pdf)[at] = '0';
    }
}

Output Make(zora_kit* kit, const std::string& path, Kind kind) {
    Output o;
    zora_doc* doc = nullptr;
    int r = zora_doc_new(kit, &doc);
    if (r == ZORA_KIT_OK) r = zora_doc_open_file(doc, path.c_str());
    if (r == ZORA_KIT_OK || (kind == kTrace && r != ZORA_KIT_E_ARGUMENT && doc != nullptr)) {
        zora_render_options opt;
        zora_render_options_init(&opt);
        switch (kind) {
            case kPng: r = zora_render_write(doc, ZORA_FORMAT_PNG, &opt, &Write, &o.bytes, nullptr); break;
            case kSvg: r = zora_render_write(doc, ZORA_FORMAT_SVG, &opt, &Write, &o.bytes, nullptr); break;
            case kPdf:
                r = zora_render_write(doc, ZORA_FORMAT_PDF, &opt, &Write, &o.bytes, nullptr);
                BlankPdfDate(&o.bytes);
                break;
            case kText: r = zora_text(doc, 96, &OnText, &o.bytes); break;
            default:
                zora_doc_on_all(doc, &OnCall, &o.bytes);
                zora_doc_on_step(doc, &OnStep, &o.bytes);
                if (r == ZORA_KIT_OK) r = zora_doc_read_all(doc);
                break;
        }
    }
    // The result and message are part of what must agree.
    Put(&o.bytes, r);
    PutString(&o.bytes, r == ZORA_KIT_OK ? "" : zora_last_message());
    if (doc != nullptr) {
        zora_doc_close(doc);
        const uint32_t live = zora_doc_live_handles(doc), misuse = zora_doc_misuse_count(doc);
        if (live != 0 || misuse != 0)
            o.error = std::to_string(live) + " handles left, " + std::to_string(misuse) + " misuse (" +
                      zora_doc_misuse(doc, 0) + ")";
    }
    zora_doc_free(doc);
    return o;
}

struct Job {
    size_t file;
    Kind kind;
};

}  // namespace

int main(int argc, char** argv) {
    unsigned threads = 8, every = 1;
    const char* module = nullptr;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc) threads = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--every" && i + 1 < argc) every = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--module" && i + 1 < argc) module = argv[++i];
        else folder = argv[i];
    }
    if (folder == nullptr || threads == 0 || every == 0) {
        std::fprintf(stderr, "usage: corpus_threads [--threads N] [--every K] [--module PATH] FOLDER\n");
        return 2;
    }
    std::vector<std::string> files;
    if (DIR* d = opendir(folder)) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".emf") == 0) files.push_back(name);
        }
        closedir(d);
    } else {
        std::printf("no corpus folder %s: skipped\n", folder);
        return 77;
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> paths;
    for (size_t k = 0; k < files.size(); k += every) paths.push_back(std::string(folder) + "/" + files[k]);

    zora_kit* shared = nullptr;
    if (zora_kit_load(module, &shared) != ZORA_KIT_OK) {
        std::fprintf(stderr, "cannot load the module: %s\n", zora_last_message());
        return 1;
    }
    std::vector<Job> jobs;
    for (int k = 0; k < kKinds; ++k)
        for (size_t f = 0; f < paths.size(); ++f) jobs.push_back({f, static_cast<Kind>(k)});
    // Kinds interleaved: neighbours in the queue are different work.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.file < b.file; });

    std::vector<Output> one(jobs.size()), many(jobs.size());
    for (size_t j = 0; j < jobs.size(); ++j) one[j] = Make(shared, paths[jobs[j].file], jobs[j].kind);

    std::atomic<size_t> next{0};
    std::mutex failLock;
    std::vector<std::string> failures;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            zora_kit* kit = shared;
            if (t % 2 == 1 && zora_kit_load(module, &kit) != ZORA_KIT_OK) {
                std::lock_guard<std::mutex> hold(failLock);
                failures.push_back(std::string("a thread's own kit: ") + zora_last_message());
                return;
            }
            for (size_t j; (j = next.fetch_add(1)) < jobs.size();) many[j] = Make(kit, paths[jobs[j].file], jobs[j].kind);
            if (kit != shared) zora_kit_free(kit);
        });
    for (std::thread& t : pool) t.join();

    size_t passed = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const std::string what = paths[jobs[j].file] + " " + kKindNames[jobs[j].kind];
        std::string why;
        if (!one[j].error.empty()) why = "on one thread: " + one[j].error;
        else if (!many[j].error.empty()) why = "on " + std::to_string(threads) + " threads: " + many[j].error;
        else if (one[j].bytes != many[j].bytes)
            why = "differs on " + std::to_string(threads) + " threads (" + std::to_string(one[j].bytes.size()) +
                  " and " + std::to_string(many[j].bytes.size()) + " bytes)";
        if (why.empty()) ++passed;
        else failures.push_back(what + ": " + why);
    }
    zora_kit_free(shared);
    if (zora_host_live_handles() != 0 || zora_host_misuse_count() != 0)
        failures.push_back("the process holds " + std::to_string(zora_host_live_handles()) + " handles, " +
                           std::to_string(zora_host_misuse_count()) + " misuse lines");
    for (const std::string& f : failures) std::printf("FAILED %s\n", f.c_str());
    std::printf("%zu documents of %zu files on %u threads\n", jobs.size(), paths.size(), threads);
    std::printf("%zu passed, %zu failed\n", passed, failures.size());
    return failures.empty() ? 0 : 1;
}
