// SPDX-License-Identifier: MIT
// Where pictures go: the write function of every format, write failures,
// the output file that is created at its first byte and removed when the
// picture fails, and inputs read where they lie.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "emf_writer.h"
#include "output.h"
#include "public_render.h"
#include "pictures.h"
#include "render.h"
#include "cairo_setup.h"

namespace zrender {
namespace {
using zcommon::Output;

namespace fs = std::filesystem;

class Outputs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message();
    }
    static void TearDownTestSuite() { zora_kit_free(kit_); }
    void SetUp() override {
        dir_ = fs::path(ZORA_OUTPUT_DIR) / ("outputs-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A source over bytes in memory that counts what is read of it.
    Source Memory(const std::vector<uint8_t>& bytes, uint64_t* read) {
        return Source{"memory", bytes.size(), [&bytes, read](uint64_t at, void* buf, size_t n) {
                          if (at > bytes.size() || n > bytes.size() - at) return false;
                          std::memcpy(buf, bytes.data() + at, n);
                          *read += n;
                          return true;
                      }};
    }
    // Renders to a string through the write function; `failAfter` bytes
    // accepted before every write fails.
    RenderResult To(Format format, const std::vector<uint8_t>& emf, std::string* out,
                    size_t failAfter = SIZE_MAX) {
        CanvasSetup setup = CairoSetup();
        setup.format = format;
        setup.name = "the test's picture";
        setup.write = [out, failAfter](const unsigned char* d, size_t n) {
            if (out->size() + n > failAfter) return false;
            out->append(reinterpret_cast<const char*>(d), n);
            return true;
        };
        uint64_t read = 0;
        return Render(kit_, Memory(emf, &read), setup);
    }

    static zora_kit* kit_;
    fs::path dir_;
};
zora_kit* Outputs::kit_ = nullptr;

TEST_F(Outputs, EveryFormatGoesThroughTheWriteFunction) {
    // Bitmaps under clip paths and masks: in a PDF their surfaces are kept
    // until the document ends, where a leak of them would show.
    const std::vector<uint8_t> emf = pictures::ClippedImages().bytes;
    struct Case {
        Format format;
        std::string head, tail;
    } cases[] = {{Format::Png, "\x89PNG", ""}, {Format::Svg, "<?xml", "</svg>\n"}, {Format::Pdf, "%PDF-", "%%EOF\n"}};
    for (const Case& c : cases) {
        std::string bytes;
        const RenderResult r = To(c.format, emf, &bytes);
        ASSERT_EQ(r.status, Status::Ok) << r.error;
        EXPECT_EQ(bytes.substr(0, c.head.size()), c.head);
        EXPECT_EQ(bytes.substr(bytes.size() - c.tail.size()), c.tail);
    }
}

TEST_F(Outputs, AFailedWriteFailsThePicture) {
    const std::vector<uint8_t> emf = pictures::ClippedImages().bytes;
    for (Format f : {Format::Png, Format::Svg, Format::Pdf}) {
        for (size_t failAfter : {size_t{0}, size_t{100}}) {
            std::string bytes;
            const RenderResult r = To(f, emf, &bytes, failAfter);
            EXPECT_EQ(r.status, Status::WriteFailed) << static_cast<int>(f) << " " << failAfter;
            EXPECT_NE(r.error.find("cannot write the test's picture"), std::string::npos) << r.error;
        }
    }
}

TEST_F(Outputs, TheFileIsMadeWholeOrNotAtAll) {
    const fs::path file = dir_ / "sub" / "dir" / "x.png";
    {
        Output out(file.string(), (dir_ / "sub" / "dir").string());
        EXPECT_TRUE(out.Commit());  // nothing written: nothing made
    }
    EXPECT_FALSE(fs::exists(dir_ / "sub"));
    {
        Output out(file.string(), (dir_ / "sub" / "dir").string());
        ASSERT_TRUE(out.Write(reinterpret_cast<const unsigned char*>("abc"), 3)) << out.Error();
        EXPECT_TRUE(out.Commit());
    }
    EXPECT_EQ(fs::file_size(file), 3u);
    // A picture that fails leaves the file that was there as it was, and
    // nothing half written beside it.
    {
        Output out(file.string());
        ASSERT_TRUE(out.Write(reinterpret_cast<const unsigned char*>("abcdef"), 6));
        EXPECT_EQ(fs::file_size(file), 3u) << "the new picture is written aside until it is complete";
        out.Discard();
    }
    EXPECT_EQ(fs::file_size(file), 3u);
    const fs::path fresh = dir_ / "sub" / "dir" / "y.png";
    {
        Output out(fresh.string());
        ASSERT_TRUE(out.Write(reinterpret_cast<const unsigned char*>("abcdef"), 6));
    }  // neither committed nor discarded: removed
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "sub" / "dir"), fs::directory_iterator{}), 1)
        << "no temporary is left";
    Output nowhere("/nonexistent-folder/x.svg");
    EXPECT_FALSE(nowhere.Write(reinterpret_cast<const unsigned char*>("a"), 1));
    EXPECT_EQ(nowhere.Error(), "cannot write /nonexistent-folder/x.svg: No such file or directory");
    Output full("/dev/full");
    EXPECT_FALSE(full.Write(reinterpret_cast<const unsigned char*>("a"), 1));
    EXPECT_EQ(full.Error(), "cannot write /dev/full: No space left on device");
    full.Discard();
    EXPECT_TRUE(fs::exists("/dev/full"));  // a device is never removed
}

TEST_F(Outputs, TheMetafileIsReadWhereItLiesNeverWhole) {
    // The sample, then 64 MiB the header does not count: the module stops at
    // EMR_EOF, and nothing reads the rest.
    std::ifstream in(ZORA_SAMPLE_PATH, std::ios::binary);
    std::vector<uint8_t> emf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t sample = emf.size();
    emf.resize(sample + (size_t{64} << 20), 0);
    CanvasSetup setup = CairoSetup();
    uint64_t read = 0;
    const RenderResult r = Render(kit_, Memory(emf, &read), setup);
    EXPECT_EQ(r.status, Status::Ok) << r.error;
    EXPECT_GT(r.width, 0);
    EXPECT_LT(read, uint64_t{1} << 20) << "of " << emf.size() << " bytes";
}

TEST_F(Outputs, InputsThatNeverEndAreRefused) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    for (const std::string& input : {std::string("/dev/zero"), (dir_ / "fifo").string()}) {
        const Drawn r = DrawFile(kit_, input);
        EXPECT_EQ(r.result, ZORA_KIT_E_OPEN) << input;
        EXPECT_NE(r.error.find("not a regular file"), std::string::npos) << r.error;
    }
    EXPECT_NE(DrawFile(kit_, dir_.string()).error.find(dir_.string() + ": Is a directory"), std::string::npos);
}

}  // namespace
}  // namespace zrender
