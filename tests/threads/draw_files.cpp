// SPDX-License-Identifier: MIT
// draw_files: draws files on N threads of one process through
// libzora_render, as `emfhost render --outdir DIR -f FMT` does with -j N
// processes, for the measurement of which serves many small files better
// (scripts/threads_throughput.sh). Not a test: it only draws.
//
//   draw_files --threads N --format png|svg --outdir DIR [--module PATH] FILE...
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zorez_ora/host_kit.h"
#include "zorez_ora/render.h"

int main(int argc, char** argv) {
    unsigned threads = 1;
    std::string format = "png", outdir = ".";
    const char* module = nullptr;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc) threads = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--format" && i + 1 < argc) format = argv[++i];
        else if (a == "--outdir" && i + 1 < argc) outdir = argv[++i];
        else if (a == "--module" && i + 1 < argc) module = argv[++i];
        else files.push_back(a);
    }
    if (threads == 0 || (format != "png" && format != "svg")) {
        std::fprintf(stderr, "usage: draw_files --threads N --format png|svg --outdir DIR FILE...\n");
        return 2;
    }
    zora_kit* kit = nullptr;
    if (zora_kit_load(module, &kit) != ZORA_KIT_OK) {
        std::fprintf(stderr, "cannot load the module: %s\n", zora_last_message());
        return 1;
    }
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    auto work = [&] {
        for (size_t k; (k = next.fetch_add(1)) < files.size();) {
            const std::string& in = files[k];
            const size_t slash = in.rfind('/');
            std::string stem = in.substr(slash == std::string::npos ? 0 : slash + 1);
            stem = stem.substr(0, stem.rfind('.'));
            const std::string out = outdir + "/" + stem + "." + format;
            zora_doc* doc = nullptr;
            int r = zora_render_open_file(kit, in.c_str(), nullptr, &doc);
            if (r == ZORA_KIT_OK) r = zora_render_file(doc, ZORA_FORMAT_AUTO, nullptr, out.c_str(), nullptr);
            if (r != ZORA_KIT_OK) {
                std::fprintf(stderr, "%s: %s\n", in.c_str(), zora_last_message());
                failed.fetch_add(1);
            }
            zora_doc_free(doc);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    zora_kit_free(kit);
    return failed.load() == 0 ? 0 : 1;
}
