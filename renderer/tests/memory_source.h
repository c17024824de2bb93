// SPDX-License-Identifier: MIT
// memory_source.h: a metafile in memory as the renderer's Source, and its
// picture written into a string, for the tests that draw what they wrote.
#ifndef ZORA_RENDERER_TESTS_MEMORY_SOURCE_H
#define ZORA_RENDERER_TESTS_MEMORY_SOURCE_H

#include <cstring>
#include <string>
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

// The picture's bytes as `setup` draws them (its write is set here); the
// result's status, when asked for.
inline std::string Drawn(zora_kit* kit, const std::vector<uint8_t>& emf, CanvasSetup setup, Status* status = nullptr) {
    std::string out;
    setup.write = [&out](const unsigned char* d, size_t n) {
        out.append(reinterpret_cast<const char*>(d), n);
        return true;
    };
    const RenderResult r = Render(kit, MemorySource(emf), setup);
    if (status != nullptr) *status = r.status;
    return out;
}

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_MEMORY_SOURCE_H
