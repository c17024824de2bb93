// SPDX-License-Identifier: MIT
// emfhost render's size options on a picture twice as wide as high: a box
// (--fit, or --width with --height) is fitted into keeping the proportions,
// one side alone brings the other, --stretch alone fills the box; the PNG's
// own header says what came out.
#include <fstream>

#include "cli_fixture.h"
#include "emf_writer.h"

namespace {

using namespace cli;

class RenderSize : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        emfw::HeaderLayout layout;
        layout.frame = {0, 0, 10000, 5000};  // 100 x 50 mm
        layout.bounds = {0, 0, 378, 189};
        emfw::Writer w;
        w.Header(layout);
        w.Rectangle({10, 10, 300, 150});
        w.Eof();
        const std::vector<uint8_t> bytes = w.Bytes();
        std::ofstream(dir_ / "wide.emf", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Wide() const { return (dir_ / "wide.emf").string(); }
    // The PNG's width x height from its IHDR chunk, "" when none was written.
    std::string PngSize() const {
        const std::string png = ReadAll(dir_ / "out.png");
        if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return "";
        const auto be = [&](size_t at) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
            return v;
        };
        return std::to_string(be(16)) + "x" + std::to_string(be(20));
    }
};

TEST_F(RenderSize, BoxesAreFittedUnlessStretched) {
    const struct {
        const char* options;
        const char* size;
    } cases[] = {
        {"--fit 100x100", "100x50"},     // the width binds
        {"--fit=400x40", "80x40"},       // the height binds
        {"--fit 1000X1000", "1000x500"}, // a box larger than the picture enlarges it
        {"--fit 64x32", "64x32"},        // a box of the same shape
        {"--width 150", "150x75"},       // one side alone brings the other
        {"--height=30", "60x30"},
        {"--width 100 --height 100", "100x50"},  // both: fitted too
        {"--width 100 --height=100 --stretch", "100x100"},
        {"--stretch --height 10 --width 300", "300x10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        fs::remove(dir_ / "out.png");
        const Result r = Run(std::string("render ") + c.options + " " + Wide() + " -o " + (dir_ / "out.png").string());
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(PngSize(), c.size);
    }
}

TEST_F(RenderSize, SizeMistakesAreUsageErrors) {
    const struct {
        const char* options;
        const char* message;
    } cases[] = {
        {"--fit 100", "--fit: '100' is not a size WxH of whole numbers from 1 to 16384"},
        {"--fit 0x10", "--fit: '0x10' is not a size WxH"},
        {"--fit 10x", "--fit: '10x' is not a size WxH"},
        {"--fit 10x20000", "--fit: '10x20000' is not a size WxH"},
        {"--fit=-5x5", "--fit: '-5x5' is not a size WxH"},
        {"--fit 100x100 --width 50", "give --fit WxH or --width and --height, not both"},
        {"--stretch --width 10", "--stretch needs --width and --height"},
        {"--stretch --fit 10x10", "--stretch needs --width and --height"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Result r = Run(std::string("render ") + c.options + " " + Wide() + " -o " + (dir_ / "out.png").string());
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "out.png"));
    }
}

}  // namespace
