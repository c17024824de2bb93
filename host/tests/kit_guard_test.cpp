// SPDX-License-Identifier: MIT
// No C++ exception leaves the kit's C API: with the C++ heap failing at any
// one allocation (or at every one from some point on) inside a zora_* call,
// the call returns ZORA_KIT_E_NO_MEMORY with a message, or succeeds, and
// leaves no host memory behind.
//
// The global operator new of this executable (failing_new.cpp) asks the
// kOperatorNew fault plan, so the kit's own C++ (linked in statically, as
// the kit is made of the same objects) fails where the plan says.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "emf_writer.h"
#include "host.h"
#include "zorez_ora/host_kit.h"

namespace {

using host::FaultSite;

// Text in a few runs and lines, so that zora_text has much to collect.
std::vector<uint8_t> TextFile() {
    emfw::Writer w;
    w.Header();
    for (int i = 0; i < 4; ++i) {
        emfw::TextOut t;
        t.reference = {10, 10 + 20 * (i / 2)};
        t.reference.x += 60 * (i % 2);
        t.text = u"words on a line";
        w.ExtTextOutW(t);
    }
    w.Eof();
    return w.Bytes();
}

int32_t Ignore(void*, const zora_text_item*) { return 0; }

struct Step {
    const char* what;
    bool opened;  // the step runs on a document opened beforehand
    std::function<int(zora_kit* kit, zora_doc* doc)> call;
};

class KitGuard : public ::testing::Test {
protected:
    void SetUp() override {
        host::MemReset();
        ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message();
        file_ = TextFile();
        path_ = (std::filesystem::temp_directory_path() / ("kit_guard_" + std::to_string(getpid()) + ".emf")).string();
        FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file_.data(), 1, file_.size(), f);
        std::fclose(f);
    }
    void TearDown() override {
        host::FaultDisarmAll();
        zora_kit_free(kit_);
        std::remove(path_.c_str());
    }

    // Runs the step with the plan armed around the call alone; false when the
    // plan did not strike (the step has no allocation left to fail).
    bool RunFailing(const Step& s, const host::FaultPlan& plan) {
        zora_doc* doc = nullptr;
        if (s.opened) {
            EXPECT_EQ(zora_doc_new(kit_, &doc), ZORA_KIT_OK);
            EXPECT_EQ(zora_doc_open_memory(doc, file_.data(), file_.size()), ZORA_KIT_OK);
        }
        host::FaultArm(plan);
        const int r = s.call(kit_, doc);
        host::FaultDisarmAll();
        const bool struck = host::FaultsStruck(plan.site) > 0 || r != ZORA_KIT_OK;
        EXPECT_TRUE(r == ZORA_KIT_OK || r == ZORA_KIT_E_NO_MEMORY) << zora_strerror(r) << ": " << zora_last_message();
        if (r == ZORA_KIT_E_NO_MEMORY) {
            EXPECT_STRNE(zora_last_message(), "");
        }
        zora_doc_free(doc);
        EXPECT_EQ(zora_host_live_handles(), 0u) << "the document gave its host memory back";
        EXPECT_EQ(zora_host_misuse_count(), 0u) << zora_host_misuse(0);
        return struck;
    }

    std::vector<Step> Steps() {
        return {
            {"zora_kit_load", false,
             [](zora_kit*, zora_doc*) {
                 zora_kit* kit = nullptr;
                 const int r = zora_kit_load(ZORA_MODULE_PATH, &kit);
                 zora_kit_free(kit);
                 return r;
             }},
            {"zora_doc_new", false,
             [](zora_kit* kit, zora_doc*) {
                 zora_doc* doc = nullptr;
                 const int r = zora_doc_new(kit, &doc);
                 EXPECT_EQ(doc != nullptr, r == ZORA_KIT_OK);
                 zora_doc_free(doc);
                 return r;
             }},
            {"zora_doc_open_memory", false,
             [this](zora_kit* kit, zora_doc*) {
                 zora_doc* doc = nullptr;
                 int r = zora_doc_new(kit, &doc);
                 if (r == ZORA_KIT_OK) r = zora_doc_open_memory(doc, file_.data(), file_.size());
                 zora_doc_free(doc);
                 return r;
             }},
            {"zora_doc_open_file", false,
             [this](zora_kit* kit, zora_doc*) {
                 zora_doc* doc = nullptr;
                 int r = zora_doc_new(kit, &doc);
                 if (r == ZORA_KIT_OK) r = zora_doc_open_file(doc, path_.c_str());
                 zora_doc_free(doc);
                 return r;
             }},
            {"zora_doc_set_option with its message", true,
             [](zora_kit*, zora_doc* doc) {
                 const int r = zora_doc_set_option(doc, ZORA_OPT_MAX_READS, 0);
                 return r == ZORA_KIT_E_ARGUMENT ? ZORA_KIT_OK : r;
             }},
            {"zora_doc_read_all", true, [](zora_kit*, zora_doc* doc) { return zora_doc_read_all(doc); }},
            {"zora_text", true, [](zora_kit*, zora_doc* doc) { return zora_text(doc, 96, &Ignore, nullptr); }},
        };
    }

    zora_kit* kit_ = nullptr;
    std::vector<uint8_t> file_;
    std::string path_;
};

TEST_F(KitGuard, EachAllocationOfTheKitFailsIntoANoMemoryResult) {
    for (const Step& s : Steps()) {
        SCOPED_TRACE(s.what);
        uint32_t n = 1;
        while (RunFailing(s, {FaultSite::kOperatorNew, n, false}) && n < 5000) ++n;
        EXPECT_LT(n, 5000u) << "the step ends";
        if (std::string(s.what) == "zora_text") {
            EXPECT_GT(n, 10u) << "the text allocates as it collects, inside the module's calls";
        }
    }
}

TEST_F(KitGuard, AHeapGoneForGoodStillGivesAResultAndAMessage) {
    for (const Step& s : Steps()) {
        SCOPED_TRACE(s.what);
        for (const uint32_t from : {1u, 2u, 7u}) RunFailing(s, {FaultSite::kOperatorNew, from, true});
    }
    // The message itself found no memory: a fixed one stands in.
    zora_doc* doc = nullptr;
    ASSERT_EQ(zora_doc_new(kit_, &doc), ZORA_KIT_OK);
    host::FaultArm({FaultSite::kOperatorNew, 1, true});
    const int r = zora_doc_set_option(doc, 99, 0);
    host::FaultDisarmAll();
    EXPECT_EQ(r, ZORA_KIT_E_NO_MEMORY);
    EXPECT_STREQ(zora_last_message(), "the kit found no memory for its own work");
    zora_doc_free(doc);
}

}  // namespace
