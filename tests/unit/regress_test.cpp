// SPDX-License-Identifier: MIT
// regress_test.cpp: inputs that once broke the module, replayed through the
// fuzz host in the ordinary test build. Each file in tests/regress/ is a
// fuzz_document input: eight control bytes for the host, then the metafile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_host.h"

namespace {

TEST(Regressions, FuzzFindingsStayFixed) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ZORA_SOURCE_DIR) / "tests" / "regress";
    int replayed = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".bin") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t control = bytes.size() < kFuzzControlBytes ? bytes.size() : kFuzzControlBytes;
        FuzzDocument(bytes.data(), control, bytes.data() + control, bytes.size() - control);
        ++replayed;
    }
    SUCCEED() << replayed << " inputs replayed";
}

}  // namespace
