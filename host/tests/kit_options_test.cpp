// SPDX-License-Identifier: MIT
// The kit's answer to option 112, the module's input buffer in KiB: 64 unless
// the document is told another size, or -1 for no answer at all. The answer
// is the document's own, set when it opens, and asked of the kit as the
// module asks it: while the module runs for that document (from inside its
// callbacks), with all the documents open at once.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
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
    // Each document's answer, asked inside its first routine call.
    struct Open {
        zora_doc* doc = nullptr;
        std::optional<uint32_t> seen;
        bool asked = false;
    };
    std::vector<Open> open(std::size(cases));
    auto ask = [](void* user, uint32_t, const int32_t*, uint32_t, const uint8_t*, uint32_t) -> int32_t {
        auto* o = static_cast<Open*>(user);
        if (!o->asked) o->seen = Answer(), o->asked = true;
        return 0;
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.set ? std::to_string(*c.set) : "default");
        ASSERT_EQ(zora_doc_new(kit, &open[k].doc), ZORA_KIT_OK);
        if (c.set) {
            ASSERT_EQ(zora_doc_set_option(open[k].doc, ZORA_OPT_BUFFER_KB, *c.set), ZORA_KIT_OK);
        }
        ASSERT_EQ(zora_doc_open_memory(open[k].doc, file.data(), file.size()), ZORA_KIT_OK) << zora_last_message();
    }
    // Read in the reverse order of opening: no document's answer is another's.
    for (size_t k = std::size(cases); k-- > 0;) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.set ? std::to_string(*c.set) : "default");
        ASSERT_EQ(zora_doc_on_all(open[k].doc, ask, &open[k]), ZORA_KIT_OK);
        EXPECT_EQ(zora_doc_read_all(open[k].doc), ZORA_KIT_OK);
        EXPECT_TRUE(open[k].asked);
        EXPECT_EQ(open[k].seen, c.answer);
        zora_doc_free(open[k].doc);
    }
    zora_kit_free(kit);
}

}  // namespace
