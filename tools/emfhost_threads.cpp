// SPDX-License-Identifier: MIT
// emfhost_threads.cpp: --threads N, the inputs of one command converted by N
// threads of this process, each input's messages kept in a buffer of its own
// and shown whole when it ends, as the worker processes of -j show theirs.
// The host kit gives every document host memory of its own, so documents
// run side by side in one process; a thread pool spares each input the
// start of a process (the font libraries' set-up above all).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "emfhost.h"

namespace emfhost {
namespace {

// Initial-exec, in the static TLS block: this file is also linked into the
// render plugin, which is loaded at run time, and a thread-local there left
// to the general model stays unallocated in threads that never touch it,
// which the AddressSanitizer build's leak checker faults on at exit.
thread_local std::FILE* tErr __attribute__((tls_model("initial-exec"))) = nullptr;

}  // namespace

std::FILE* ErrStream() { return tErr != nullptr ? tErr : stderr; }

int RunThreads(size_t count, int threads, const std::function<int(size_t)>& convert) {
    std::vector<int> codes(count, kOk);
    std::atomic<size_t> next{0};
    std::mutex shown;  // one input's messages at a time on standard error
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) {
            char* text = nullptr;
            size_t size = 0;
            // No buffer to be had: its messages go straight to standard error.
            tErr = open_memstream(&text, &size);
            codes[i] = convert(i);
            if (tErr == nullptr) continue;
            std::fclose(tErr);
            tErr = nullptr;
            if (size != 0) {
                std::lock_guard<std::mutex> hold(shown);
                std::fwrite(text, 1, size, stderr);
                std::fflush(stderr);
            }
            std::free(text);
        }
    };
    std::vector<std::thread> pool;
    const size_t more = static_cast<size_t>(threads) < count ? static_cast<size_t>(threads) - 1 : count - 1;
    try {
        for (size_t t = 0; t < more; ++t) pool.emplace_back(work);
    } catch (...) {  // no more threads to be had: those there are do the work
    }
    work();
    for (std::thread& t : pool) t.join();
    for (int code : codes)
        if (code != kOk) return code;
    return kOk;
}

}  // namespace emfhost
