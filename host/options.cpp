// SPDX-License-Identifier: MIT
// options.cpp: the host's option store. The module asks for one option, the
// size of its input buffer in kilobytes; a host without the option makes the
// query fail and the module falls back to its default buffer. The store is
// the current context's (context.h): each document has the answer its host
// set for it.
#include <cstring>
#include <optional>

#include "context.h"

namespace host {

void OptSetBufferKb(std::optional<uint32_t> kb) {
    Context& c = Current();
    c.bufferKb = kb;
    c.optQueries = 0;
}

uint32_t OptQueries() { return Current().optQueries; }

}  // namespace host

extern "C" int32_t UTGetGlobalOption(uint32_t option, void* answer, uint32_t* size) {
    host::Context& o = host::Current();
    ++o.optQueries;
    if (option != ZORA_OPTION_BUFFER_KB || !o.bufferKb) return -1;
    if (answer == nullptr || size == nullptr || *size < sizeof(uint32_t)) return -1;
    const uint32_t kb = *o.bufferKb;
    std::memcpy(answer, &kb, sizeof kb);
    *size = sizeof kb;
    return 0;
}
