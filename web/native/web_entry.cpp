// SPDX-License-Identifier: MIT
// web_entry.cpp: the entry points of the WebAssembly core. For each
// document JavaScript calls zora_web_reset (every file of the last one
// gone), fills the arguments (an emfhost command line: each argument
// followed by a NUL) and the input through zora_web_buffer, calls
// zora_web_run, and reads standard output, standard error and the picture
// through zora_web_data and zora_web_size. The files live in the core's
// memory (web_files.cpp). Each run loads the kit, reads its document and
// frees both: no state is kept from one document to the next.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "emfhost.h"
#include "web_files.h"

namespace {

// The files JavaScript names by number.
const char* const kFiles[] = {"/job/args", "/job/input.emf", "/job/out", "/job/err", "/job/picture.svg"};
constexpr int kCount = sizeof kFiles / sizeof kFiles[0];

int Run() {
    const std::vector<uint8_t>* line = webfiles::File(kFiles[0], false);
    std::vector<std::string> args;
    if (line != nullptr) {
        std::string arg;
        for (uint8_t c : *line) {
            if (c != 0) {
                arg += static_cast<char>(c);
                continue;
            }
            args.push_back(arg);
            arg.clear();
        }
    }
    if (args.empty()) return emfhost::Report(emfhost::kUsage, "no command");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The module is linked in: the path is only the name it is shown by.
    return emfhost::RunCommand(static_cast<int>(args.size()), argv.data(), "zorez_ora.so");
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void zora_web_reset(void) { webfiles::Reset(kFiles[2], kFiles[3]); }

// The bytes of file `which`, made `size` long: where JavaScript writes them.
EMSCRIPTEN_KEEPALIVE uint8_t* zora_web_buffer(int which, size_t size) {
    if (which < 0 || which >= kCount) return nullptr;
    std::vector<uint8_t>* f = webfiles::File(kFiles[which], true);
    f->assign(size, 0);
    return f->data();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* zora_web_data(int which) {
    const std::vector<uint8_t>* f = which >= 0 && which < kCount ? webfiles::File(kFiles[which], false) : nullptr;
    return f != nullptr ? f->data() : nullptr;
}

// The size of file `which`; -1 when there is none.
EMSCRIPTEN_KEEPALIVE int64_t zora_web_size(int which) {
    const std::vector<uint8_t>* f = which >= 0 && which < kCount ? webfiles::File(kFiles[which], false) : nullptr;
    return f != nullptr ? static_cast<int64_t>(f->size()) : -1;
}

EMSCRIPTEN_KEEPALIVE int zora_web_run(void) {
    int code;
    try {
        code = Run();
    } catch (const std::bad_alloc&) {
        code = emfhost::Report(emfhost::kNoMemory, "out of memory");
    } catch (const std::exception& e) {  // anything else a command lets out
        code = emfhost::Report(emfhost::kFailed, e.what());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

}  // extern "C"
