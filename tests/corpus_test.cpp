// SPDX-License-Identifier: MIT
// corpus_test.cpp: every metafile of the shared corpus read through the
// record loop with a host that takes every break, and with one that takes
// none. Real files must reach EMR_EOF cleanly; broken ones must end without
// a crash; every host handle must be given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>

#include "harness.h"

namespace {

using zt::Slurp;
using zt::CorpusFiles;

namespace fs = std::filesystem;

void ReadEveryFile(const std::string& sub, bool wellFormed) {
    const auto files = CorpusFiles(sub);
    if (files.empty()) GTEST_SKIP() << "no corpus folder " << sub << " beside the project";
    for (const auto& path : files) {
        const auto bytes = Slurp(path);
        for (const int32_t breakAnswer : {0, 1}) {
            host::MemReset();
            {
                zt::Doc d(bytes);
                d.rec.breakAnswer = breakAnswer;
                d.rec.keepCalls = true;
                const int32_t open = d.Open();
                if (open != 0) {
                    EXPECT_FALSE(wellFormed) << path << " open " << open;
                    continue;
                }
                ASSERT_EQ(d.Section(), 0);
                const int reads = d.ReadAll(1000000);
                EXPECT_LT(reads, 1000000) << path;
                if (wellFormed) {
                    EXPECT_TRUE(d.ended) << path << " reaches EMR_EOF";
                    EXPECT_EQ(d.lastRead, 0) << path;
                }
                d.rec.Clear();
            }
            EXPECT_EQ(host::MemLiveHandles(), 0u) << path;
            EXPECT_TRUE(host::MemMisuse().empty()) << path;
        }
    }
}

TEST(Corpus, RealFilesReadToTheEnd) { ReadEveryFile("real", true); }
TEST(Corpus, MappingModeFilesReadToTheEnd) { ReadEveryFile("mapmodes", true); }
TEST(Corpus, CorruptedFilesEndCleanly) { ReadEveryFile("corrupted", false); }

}  // namespace

namespace {

// Each file of the mapping-mode folder sets one mode; the last transform's
// scale pairs are the ones that mode gives (fixed units per inch, or the
// extent ratio for the two scalable modes).
TEST(Corpus, MappingModesSendTheirScale) {
    const auto files = CorpusFiles("mapmodes");
    if (files.empty()) GTEST_SKIP() << "no corpus folder mapmodes beside the project";
    const std::pair<const char*, const char*> expected[] = {
        {"twips", "a0050100a0050100"},    {"himetric", "ec090100ec090100"},
        {"lometric", "fe000100fe000100"}, {"hienglish", "e8030100e8030100"},
        {"loenglish", "6400010064000100"}, {"text", "0100010001000100"},
    };
    for (const auto& path : files) {
        zt::Doc d(Slurp(path));
        ASSERT_EQ(d.Open(), 0) << path;
        ASSERT_EQ(d.Section(), 0);
        d.ReadAll();
        const auto transforms = d.LinesOf("SoDraw 265");
        ASSERT_FALSE(transforms.empty()) << path;
        const std::string name = path.filename().string();
        for (const auto& [mode, pairs] : expected) {
            if (name.find(std::string("_") + mode + "_") == std::string::npos) continue;
            // The mapping block is the last 40 bytes; its scale pairs are at
            // bytes 20 to 27 of the block.
            const std::string& last = transforms.back();
            const std::string block = last.substr(last.size() - 80);
            EXPECT_EQ(block.substr(40, 16), pairs) << path;
        }
    }
}

}  // namespace

namespace {

// Every point-list figure of a real file is complete: GC_POLY_BEGIN, runs of
// at most 128 points adding up to its count, GC_POLY_END, nothing else
// between them.
TEST(Corpus, RealFilesSendWholeFigures) {
    const auto files = CorpusFiles("real");
    if (files.empty()) GTEST_SKIP() << "no corpus folder real beside the project";
    for (const auto& path : files) {
        zt::Doc d(Slurp(path));
        ASSERT_EQ(d.Open(), 0) << path;
        ASSERT_EQ(d.Section(), 0);
        d.ReadAll();
        bool open = false;
        uint32_t count = 0, sent = 0;
        for (const auto& c : d.rec.calls) {
            if (c.routine != ZORA_ID_SoDraw) continue;
            const auto code = static_cast<uint32_t>(c.ints.at(0));
            if (code == GC_POLY_BEGIN) {
                ASSERT_FALSE(open) << path << ": a figure inside a figure";
                open = true;
                std::memcpy(&count, c.bytes.data() + 4, 4);
                sent = 0;
            } else if (code == GC_POLY_POINTS) {
                ASSERT_TRUE(open) << path;
                ASSERT_LE(c.bytes.size(), 1024u) << path;
                sent += static_cast<uint32_t>(c.bytes.size() / 8);
            } else if (code == GC_POLY_END) {
                ASSERT_TRUE(open) << path;
                if (count <= 65535) {
                    EXPECT_EQ(sent, count) << path;
                }
                open = false;
            } else {
                ASSERT_FALSE(open) << path << ": command " << code << " inside a figure";
            }
        }
        EXPECT_FALSE(open) << path;
    }
}

}  // namespace
