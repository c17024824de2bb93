// SPDX-License-Identifier: MIT
// What a library built on the kit reaches of an opened document: its bytes
// read aside by offset, its size, the graphics header sent while opening,
// and a reading from the section's start routed to one callback, for
// documents opened from a file, from memory and through a caller's IO.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emf_writer.h"
#include "zorez_ora.h"
#include "zorez_ora/host_kit.h"

namespace {

// A small drawing with a few record kinds. The pen has to be created as object 1 before it is
// selected.
std::vector<uint8_t> Metafile() {
    emfw::Writer w;
    w.Header();
    w.CreatePen(1, 0, 2, 0x000000FF).SelectObject(1);
    w.Rectangle({10, 10, 60, 40});
    w.Polyline16({{0, 0}, {50, 50}, {90, 10}});
    return w.Eof().Bytes();
}

// A caller's IO over bytes, with or without tell.
struct Bytes {
    std::vector<uint8_t> data;
    int64_t pos = 0;
    // Delivers what is left and succeeds with 0 at or past the end. With ten bytes, position 8 and
    // a request for 4, it copies 2.
    static int32_t Read(void* u, void* buf, uint32_t size, uint32_t* count) {
        auto* b = static_cast<Bytes*>(u);
        // Signed, because a seek may have put the position past the end, which makes this
        // negative.
        const int64_t left = static_cast<int64_t>(b->data.size()) - b->pos;
        // The smaller value is chosen in 64 bits, so narrowing it to 32 cannot cut anything off.
        const uint32_t n = left <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(size, left));
        if (n != 0) std::memcpy(buf, b->data.data() + b->pos, n);
        b->pos += n;
        *count = n;
        return 0;
    }
    // Takes the offset before the whence and passes the whole offset in 64 bits. A target before
    // the start is refused and leaves the position alone; one past the end is accepted.
    static int32_t Seek(void* u, int64_t offset, int32_t whence) {
        auto* b = static_cast<Bytes*>(u);
        const int64_t from = whence == 0 ? 0 : whence == 1 ? b->pos : static_cast<int64_t>(b->data.size());
        if (from + offset < 0) return -1;
        b->pos = from + offset;
        return 0;
    }
    static int64_t Tell(void* u) { return static_cast<Bytes*>(u)->pos; }
};

// The test parameter: Open picks the way of opening from it, so every KitAccess test runs once for
// each value.
enum class Opened { File, Memory, Io };

// Every call a document's callback receives, as one line each.
struct Calls {
    std::vector<std::string> lines;
    std::vector<uint8_t> header;
    zora_doc* doc = nullptr;      // when set, every call also reads aside
    const std::vector<uint8_t>* file = nullptr;
    // Counts the reads aside that failed, came back short or differed from the file.
    int asideMismatches = 0;
    // A static function, as the kit takes a plain function pointer; the Calls object travels in u.
    static int32_t On(void* u, uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes,
                      uint32_t nbytes) {
        auto* c = static_cast<Calls*>(u);
        std::string line = zora_routine_name(routine);
        for (uint32_t i = 0; i < nints; ++i) line += " " + std::to_string(ints[i]);
        // The # sets the byte count apart from the integers before it.
        line += " #" + std::to_string(nbytes);
        // Built with an explicit length, because the bytes may contain zeros.
        if (bytes != nullptr) line += " " + std::string(reinterpret_cast<const char*>(bytes), nbytes);
        c->lines.push_back(line);
        if (routine == ZORA_ID_SoGraphicsHeader) c->header.assign(bytes, bytes + nbytes);
        if (c->doc != nullptr) {
            uint8_t got[16];
            size_t n = 0;
            // Reads bytes 8 to 23 while the module is in the middle of its own reading, so the
            // file must have at least 24 bytes.
            if (zora_doc_read_at(c->doc, 8, got, sizeof got, &n) != ZORA_KIT_OK || n != sizeof got ||
                std::memcmp(got, c->file->data() + 8, sizeof got) != 0)
                ++c->asideMismatches;
        }
        return 0;
    }
};

class KitAccess : public ::testing::TestWithParam<Opened> {
protected:
    // The module is loaded once and shared by the tests of the suite, which is why kit_ is static.
    static void SetUpTestSuite() {
        ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message();
    }
    static void TearDownTestSuite() { zora_kit_free(kit_); }

    void SetUp() override {
        file_ = Metafile();
        // ctest runs each case in a process of its own, several at a time.
        path_ = ::testing::TempDir() + "kit_access_" + std::to_string(getpid()) + ".emf";
        ASSERT_TRUE(emfw::WriteFile(path_, file_));
        io_.data = file_;
    }
    void TearDown() override { std::remove(path_.c_str()); }

    // A new document opened the parameter's way, with `calls` on it from the start when given.
    zora_doc* Open(Calls* calls = nullptr, bool tell = true) {
        zora_doc* doc = nullptr;
        EXPECT_EQ(zora_doc_new(kit_, &doc), ZORA_KIT_OK);
        // Set before the open, so the callback also sees calls that are made while opening.
        if (calls != nullptr) zora_doc_on_all(doc, &Calls::On, calls);
        // A test may open a second document over the same io_, and the first one has left the
        // position wherever its reading stopped.
        io_.pos = 0;
        int r = ZORA_KIT_OK;
        switch (GetParam()) {
            case Opened::File: r = zora_doc_open_file(doc, path_.c_str()); break;
            case Opened::Memory: r = zora_doc_open_memory(doc, file_.data(), file_.size()); break;
            case Opened::Io:
                r = zora_doc_open_io(doc, &Bytes::Read, &Bytes::Seek, tell ? &Bytes::Tell : nullptr, &io_);
                break;
        }
        // An ASSERT cannot be used in a function that returns a value. The caller has to free the
        // document.
        EXPECT_EQ(r, ZORA_KIT_OK) << zora_last_message();
        return doc;
    }

    static zora_kit* kit_;
    std::vector<uint8_t> file_;
    std::string path_;
    Bytes io_;
};
zora_kit* KitAccess::kit_ = nullptr;

TEST_P(KitAccess, ReadsBytesAsideCutAtTheEndAndKnowsTheSize) {
    zora_doc* doc = Open();
    uint64_t size = 0;
    ASSERT_EQ(zora_doc_input_size(doc, &size), ZORA_KIT_OK) << zora_last_message();
    EXPECT_EQ(size, file_.size());
    // Each row gives the offset, the bytes asked for and the bytes expected. Sixteen bytes asked
    // for 6 before the end give 6; at or past the end the call still succeeds, with 0.
    const struct {
        uint64_t at;
        size_t n, got;
    } cases[] = {{0, 88, 88}, {40, 4, 4}, {file_.size() - 6, 16, 6}, {file_.size(), 4, 0},
                 {file_.size() + 100, 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        std::vector<uint8_t> buf(c.n, 0xEE);
        // Starts at 99 so that a count of 0 has to be written by the call.
        size_t got = 99;
        ASSERT_EQ(zora_doc_read_at(doc, c.at, buf.data(), c.n, &got), ZORA_KIT_OK) << zora_last_message();
        ASSERT_EQ(got, c.got);
        const auto from = file_.begin() + static_cast<long>(c.at);
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + static_cast<long>(got)),
                  std::vector<uint8_t>(from, from + static_cast<long>(got)));
    }
    zora_doc_free(doc);
}

TEST_P(KitAccess, ReadingAsideInsideTheCallbacksLeavesTheModulesReadingAlone) {
    Calls plain, aside;
    zora_doc* a = Open(&plain);
    ASSERT_EQ(zora_doc_read_all(a), ZORA_KIT_OK);
    // Freed before the second document is opened, because in the Io case both would share one
    // position.
    zora_doc_free(a);
    zora_doc* b = Open(&aside);
    // Set after the open, so the reads aside happen only in the calls made by zora_doc_read_all.
    aside.doc = b;
    aside.file = &file_;
    ASSERT_EQ(zora_doc_read_all(b), ZORA_KIT_OK);
    zora_doc_free(b);
    EXPECT_EQ(aside.asideMismatches, 0);
    EXPECT_EQ(aside.lines, plain.lines);
}

TEST_P(KitAccess, ReadAllToSendsWhatACallbackFromTheStartSeesAndNothingToTheOwnOne) {
    Calls fromStart, routed, own;
    zora_doc* a = Open(&fromStart);
    ASSERT_EQ(zora_doc_read_all(a), ZORA_KIT_OK);
    zora_doc_free(a);

    // Opened without a callback, yet the graphics header must still be available afterwards.
    zora_doc* b = Open();
    std::vector<uint8_t> header(48);
    ASSERT_EQ(zora_doc_graphics_header(b, header.data(), header.size()), ZORA_KIT_OK);
    EXPECT_EQ(header, fromStart.header);
    // This callback must stay silent: the reading below goes to the one passed with the call, not
    // to the document's own.
    zora_doc_on_all(b, &Calls::On, &own);
    ASSERT_EQ(zora_doc_read_all_to(b, &Calls::On, &routed), ZORA_KIT_OK) << zora_last_message();
    // VwStreamOpen calls no routine: the section's start sent again is all
    // a callback there from the start saw before the reads.
    EXPECT_EQ(routed.lines, fromStart.lines);
    EXPECT_TRUE(own.lines.empty());
    // The first call has read the document through, so a second reading is refused.
    EXPECT_EQ(zora_doc_read_all_to(b, &Calls::On, &routed), ZORA_KIT_E_ORDER);
    zora_doc_free(b);
}

TEST_P(KitAccess, RefusesWhatDoesNotFitTheDocumentsStage) {
    zora_doc* fresh = nullptr;
    ASSERT_EQ(zora_doc_new(kit_, &fresh), ZORA_KIT_OK);
    uint8_t buf[48];
    size_t got = 0;
    uint64_t size = 0;
    Calls c;
    EXPECT_EQ(zora_doc_read_at(fresh, 0, buf, 4, &got), ZORA_KIT_E_ORDER);
    EXPECT_EQ(zora_doc_input_size(fresh, &size), ZORA_KIT_E_ORDER);
    EXPECT_EQ(zora_doc_graphics_header(fresh, buf, sizeof buf), ZORA_KIT_E_ORDER);
    EXPECT_EQ(zora_doc_read_all_to(fresh, &Calls::On, &c), ZORA_KIT_E_ORDER);
    // The message comes from the last of the refused calls above.
    EXPECT_STREQ(zora_last_message(), "the document is not open");
    zora_doc_free(fresh);

    zora_doc* doc = Open();
    EXPECT_EQ(zora_doc_read_at(doc, 0, nullptr, 4, &got), ZORA_KIT_E_ARGUMENT);
    EXPECT_EQ(zora_doc_read_at(doc, 0, buf, 4, nullptr), ZORA_KIT_E_ARGUMENT);
    // One byte less than the 48 of the graphics header.
    EXPECT_EQ(zora_doc_graphics_header(doc, buf, 47), ZORA_KIT_E_ARGUMENT);
    EXPECT_EQ(zora_doc_read_all_to(doc, nullptr, nullptr), ZORA_KIT_E_ARGUMENT);
    EXPECT_EQ(zora_doc_read_all_to(nullptr, &Calls::On, &c), ZORA_KIT_E_ARGUMENT);
    // A document stepped once has been read.
    ASSERT_EQ(zora_doc_step(doc, 1, nullptr), ZORA_KIT_OK);
    EXPECT_EQ(zora_doc_read_all_to(doc, &Calls::On, &c), ZORA_KIT_E_ORDER);
    zora_doc_free(doc);
}

// Supplies the last part of each test's name, where GoogleTest accepts only letters, digits and
// underscores.
std::string NameOf(const ::testing::TestParamInfo<Opened>& p) {
    return p.param == Opened::File ? "File" : p.param == Opened::Memory ? "Memory" : "Io";
}
INSTANTIATE_TEST_SUITE_P(Opened, KitAccess, ::testing::Values(Opened::File, Opened::Memory, Opened::Io), NameOf);

TEST(KitAccessIo, ACallersIoWithoutTellHasNoSizeButReadsAside) {
    zora_kit* kit = nullptr;
    ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit), ZORA_KIT_OK);
    Bytes io;
    io.data = Metafile();
    zora_doc* doc = nullptr;
    ASSERT_EQ(zora_doc_new(kit, &doc), ZORA_KIT_OK);
    ASSERT_EQ(zora_doc_open_io(doc, &Bytes::Read, &Bytes::Seek, nullptr, &io), ZORA_KIT_OK);
    // Starts at 1 to show that a failed call sets the size to 0.
    uint64_t size = 1;
    EXPECT_EQ(zora_doc_input_size(doc, &size), ZORA_KIT_E_IO);
    EXPECT_EQ(size, 0u);
    uint8_t sig[4];
    size_t got = 0;
    // The signature at offset 40 is reached with read and seek alone; only the size needs tell.
    ASSERT_EQ(zora_doc_read_at(doc, 40, sig, 4, &got), ZORA_KIT_OK) << zora_last_message();
    EXPECT_EQ(std::memcmp(sig, " EMF", 4), 0);
    // The module's own reading still works after the read aside, without tell as well.
    EXPECT_EQ(zora_doc_read_all(doc), ZORA_KIT_OK);
    zora_doc_free(doc);
    zora_kit_free(kit);
}

TEST(KitAccessMessage, AFailureOfALibraryOnTheKitIsTheThreadsLastMessage) {
    // Returns the code it was given, so a library can store its message and return in one
    // statement.
    EXPECT_EQ(zora_kit_fail(ZORA_KIT_E_WRITE, "cannot write out.png: No space left on device"), ZORA_KIT_E_WRITE);
    EXPECT_STREQ(zora_last_message(), "cannot write out.png: No space left on device");
    // The text for a code is fixed and does not depend on the message stored above.
    EXPECT_STREQ(zora_strerror(ZORA_KIT_E_WRITE), "the output cannot be written");
    // A null message replaces the earlier one with an empty string, so no outdated text stays
    // behind.
    EXPECT_EQ(zora_kit_fail(ZORA_KIT_E_ARGUMENT, nullptr), ZORA_KIT_E_ARGUMENT);
    EXPECT_STREQ(zora_last_message(), "");
}

}  // namespace
