// SPDX-License-Identifier: MIT
// The kit's answer to option 112, the module's input buffer in KiB: 64 unless
// the document is told another size, or -1 for no answer at all. The answer
// is the process's, set when a document opens, and asked of the kit as the
// module asks it.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "emf_writer.h"
#include "zorez_ora.h"
#include "zorez_ora/host_kit.h"

namespace {

// What UTGetGlobalOption answers for option 112 now; nullopt when it fails.
std::optional<uint32_t> Answer() {
    uint8_t answer[8] = {};
    uint32_t size = sizeof answer;
    if (UTGetGlobalOption(ZORA_OPTION_BUFFER_KB, answer, &size) != 0) return std::nullopt;
    uint32_t kb = 0;
    std::memcpy(&kb, answer, 4);
    return kb;
}

TEST(KitOptions, OptionOneHundredTwelveIsAnsweredWithSixtyFourUnlessTold) {
    zora_kit* kit = nullptr;
    ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit), ZORA_KIT_OK) << zora_last_message();
    emfw::Writer w;
    w.Header().Eof();
    const std::vector<uint8_t> file = w.Bytes();
    struct Case {
        std::optional<int64_t> set;
        std::optional<uint32_t> answer;
    } cases[] = {
        {std::nullopt, 64u},
        {1, 1u},
        {1024, 1024u},
        {0, 0u},
        {-1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set ? std::to_string(*c.set) : "default");
        zora_doc* doc = nullptr;
        ASSERT_EQ(zora_doc_new(kit, &doc), ZORA_KIT_OK);
        if (c.set) {
            ASSERT_EQ(zora_doc_set_option(doc, ZORA_OPT_BUFFER_KB, *c.set), ZORA_KIT_OK);
        }
        ASSERT_EQ(zora_doc_open_memory(doc, file.data(), file.size()), ZORA_KIT_OK) << zora_last_message();
        EXPECT_EQ(Answer(), c.answer);
        EXPECT_EQ(zora_doc_read_all(doc), ZORA_KIT_OK);
        zora_doc_free(doc);
    }
    zora_kit_free(kit);
}

}  // namespace
