// SPDX-License-Identifier: MIT
// zora_doc_read_all and its bound: a document read in pieces of at most
// ZORA_OPT_MAX_READS reads says that it stopped short, and reads on to the
// same calls as one read to the end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emf_writer.h"
#include "zorez_ora.h"
#include "zorez_ora/host_kit.h"

namespace {

int32_t CountCall(void* user, uint32_t, const int32_t*, uint32_t, const uint8_t*, uint32_t) {
    ++*static_cast<uint32_t*>(user);
    return 0;
}

TEST(KitReading, ReadAllSaysWhenItsReadLimitCameBeforeTheEnd) {
    zora_kit* kit = nullptr;
    ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit), ZORA_KIT_OK) << zora_last_message();
    emfw::Writer w;
    w.Header();
    for (int i = 0; i < 6; ++i) w.Rectangle({i, i, i + 10, i + 10});
    w.Eof();
    const std::vector<uint8_t> file = w.Bytes();

    // With every record break answered 1, each read ends after one record.
    auto read = [&](std::vector<int64_t> limits, std::vector<int>* results) {
        uint32_t calls = 0;
        zora_doc* doc = nullptr;
        EXPECT_EQ(zora_doc_new(kit, &doc), ZORA_KIT_OK);
        zora_doc_on_all(doc, &CountCall, &calls);
        EXPECT_EQ(zora_doc_set_option(doc, ZORA_OPT_BREAK_ANSWER, 1), ZORA_KIT_OK);
        EXPECT_EQ(zora_doc_open_memory(doc, file.data(), file.size()), ZORA_KIT_OK) << zora_last_message();
        for (const int64_t limit : limits) {
            EXPECT_EQ(zora_doc_set_option(doc, ZORA_OPT_MAX_READS, limit), ZORA_KIT_OK);
            const int r = zora_doc_read_all(doc);
            results->push_back(r);
            EXPECT_EQ(zora_doc_finished(doc), r == ZORA_KIT_OK ? 1 : 0) << "limit " << limit;
            if (r == ZORA_KIT_E_UNFINISHED) {
                EXPECT_NE(std::string(zora_last_message()).find(std::to_string(limit) + " reads"), std::string::npos)
                    << zora_last_message();
            }
        }
        zora_doc_free(doc);
        return calls;
    };
    std::vector<int> whole;
    const uint32_t all = read({1000}, &whole);
    EXPECT_EQ(whole, (std::vector<int>{ZORA_KIT_OK}));
    EXPECT_GT(all, 6u);

    std::vector<int> pieces;
    EXPECT_EQ(read({1, 2, 1000}, &pieces), all) << "reading on after the limit misses nothing";
    EXPECT_EQ(pieces, (std::vector<int>{ZORA_KIT_E_UNFINISHED, ZORA_KIT_E_UNFINISHED, ZORA_KIT_OK}));

    EXPECT_STRNE(zora_strerror(ZORA_KIT_E_UNFINISHED), zora_strerror(-1)) << "the result has a name";
    zora_kit_free(kit);
}

}  // namespace
