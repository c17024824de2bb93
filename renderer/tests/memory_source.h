// SPDX-License-Identifier: MIT
// memory_source.h: a metafile in memory as the renderer's Source, for the
// tests that draw what they wrote.
#ifndef ZORA_RENDERER_TESTS_MEMORY_SOURCE_H
#define ZORA_RENDERER_TESTS_MEMORY_SOURCE_H

#include <cstring>
#include <vector>

#include "render.h"

namespace zrender {

// The bytes must outlive the source.
inline Source MemorySource(const std::vector<uint8_t>& emf) {
    return Source{"memory", emf.size(), [&emf](uint64_t at, void* buf, size_t n) {
                      if (at > emf.size() || n > emf.size() - at) return false;
                      std::memcpy(buf, emf.data() + at, n);
                      return true;
                  }};
}

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_MEMORY_SOURCE_H
