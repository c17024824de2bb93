// SPDX-License-Identifier: MIT
// options.cpp: the host's option store. The module asks for one option, the
// size of its input buffer in kilobytes; a host without the option makes the
// query fail and the module falls back to its default buffer.
#include <cstring>
#include <optional>

#include "host.h"

namespace host {
namespace {

struct Options {
    std::optional<uint32_t> bufferKb;
    uint32_t queries = 0;
};

Options& O() {
    static Options options;
    return options;
}

}  // namespace

void OptSetBufferKb(std::optional<uint32_t> kb) {
    O().bufferKb = kb;
    O().queries = 0;
}

uint32_t OptQueries() { return O().queries; }

}  // namespace host

extern "C" int32_t UTGetGlobalOption(uint32_t option, void* answer, uint32_t* size) {
    host::Options& o = host::O();
    ++o.queries;
    if (option != ZORA_OPTION_BUFFER_KB || !o.bufferKb) return -1;
    if (answer == nullptr || size == nullptr || *size < sizeof(uint32_t)) return -1;
    const uint32_t kb = *o.bufferKb;
    std::memcpy(answer, &kb, sizeof kb);
    *size = sizeof kb;
    return 0;
}
