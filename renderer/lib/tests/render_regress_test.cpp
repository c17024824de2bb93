// SPDX-License-Identifier: MIT
// render_regress_test.cpp: the metafiles in tests/regress/render/, each
// once found by fuzz_render, drawn and read again with its checks
// (fuzz/render_check.h) in the ordinary test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "render_check.h"

namespace {

TEST(RenderRegressions, FuzzFindingsStayFixed) {
    namespace fs = std::filesystem;
    zora_kit* kit = nullptr;
    ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit), ZORA_KIT_OK) << zora_last_message();
    int replayed = 0;
    for (const auto& e : fs::directory_iterator(fs::path(ZORA_SOURCE_DIR) / "tests" / "regress" / "render")) {
        if (e.path().extension() != ".emf") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(zfuzz::CheckRender(kit, bytes.data(), bytes.size()), "") << e.path().filename();
        ++replayed;
    }
    zora_kit_free(kit);
    EXPECT_GT(replayed, 0);
}

}  // namespace
