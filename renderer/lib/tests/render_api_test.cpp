// SPDX-License-Identifier: MIT
// libzora_render through its C API alone (include/zorez_ora/render.h):
// every output kind on metafiles written here, the pixels by value, what
// the options do to the picture, and what a drawing reports.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "render_api_fixture.h"

namespace zrtest {
namespace {

// ---- Outputs ---------------------------------------------------------------------

TEST_F(RenderApi, EachFormatGoesToTheCallbackAndToAFileAlike) {
    const struct {
        int format;
        const char* ext;
        std::string magic;
    } cases[] = {
        {ZORA_FORMAT_SVG, ".svg", "<?xml"}, {ZORA_FORMAT_PNG, ".png", "\x89PNG"}, {ZORA_FORMAT_PDF, ".pdf", "%PDF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string written = Write(RedSquare(), c.format);
        EXPECT_EQ(written.substr(0, c.magic.size()), c.magic);
        const std::string path = dir_ + "picture" + c.ext;
        zora_render_result result{};
        result.size = sizeof result;
        ASSERT_EQ(zora_render_file(Open(RedSquare()), ZORA_FORMAT_AUTO, &options_, path.c_str(), &result), ZORA_KIT_OK)
            << zora_last_message();
        const std::string file = Slurp(path);
        EXPECT_EQ(file.substr(0, c.magic.size()), c.magic);
        // PDF carries its date of making; the others are the same bytes.
        if (c.format != ZORA_FORMAT_PDF) {
            EXPECT_EQ(file, written);
        }
        EXPECT_EQ(result.width, 119);
        EXPECT_EQ(result.height, 119);
    }
}

TEST_F(RenderApi, ThePixelsHoldTheRedSquareWhereTheMetafilePutsIt) {
    options_.dpi = 81;  // the reference device's: one picture pixel per device pixel
    const Rgba p = Pixels(RedSquare(), options_);
    ASSERT_EQ(p.width, 100);
    ASSERT_EQ(p.height, 100);
    const struct {
        int x, y;
        uint8_t r, g, b, a;
    } probes[] = {{20, 20, 255, 0, 0, 255}, {40, 40, 255, 0, 0, 255}, {59, 59, 255, 0, 0, 255},
                  {19, 40, 255, 255, 255, 255}, {40, 60, 255, 255, 255, 255}, {5, 95, 255, 255, 255, 255}};
    for (const auto& q : probes) {
        SCOPED_TRACE(std::to_string(q.x) + "," + std::to_string(q.y));
        const uint8_t* px = p.At(q.x, q.y);
        EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{q.r, q.g, q.b, q.a}));
    }
}

TEST_F(RenderApi, PixelsAreThePngsStraightRgbaAlsoWhereTheyAreTranslucent) {
    options_.dpi = 150;
    options_.background = 0x80204060;  // half transparent: straight and premultiplied values differ
    const Rgba png = DecodePng(Write(RedSquare(), ZORA_FORMAT_PNG));
    const Rgba pixels = Pixels(RedSquare(), options_);
    ASSERT_GT(png.width, 0);
    EXPECT_EQ(pixels.width, png.width);
    EXPECT_EQ(pixels.height, png.height);
    EXPECT_EQ(pixels.px, png.px);
    EXPECT_EQ(std::vector<int>(pixels.At(0, 0), pixels.At(0, 0) + 4), (std::vector<int>{0x20, 0x40, 0x60, 0x80}));
}

TEST_F(RenderApi, PixelRowsFollowTheCallersStride) {
    options_.dpi = 81;
    zora_doc* doc = Open(RedSquare());
    const size_t stride = 100 * 4 + 12;
    std::vector<uint8_t> buf(stride * 100, 0xCD);
    ASSERT_EQ(zora_render_pixels(doc, &options_, buf.data(), stride, buf.size() - 12, nullptr), ZORA_KIT_OK)
        << zora_last_message();
    const uint8_t* row40 = buf.data() + 40 * stride;
    EXPECT_EQ(std::vector<int>(row40 + 40 * 4, row40 + 40 * 4 + 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(row40[400], 0xCD);  // the gap between rows is the caller's
}

TEST_F(RenderApi, AnImagePatternIsReadByOffsetFromAFileMemoryOrACallersIo) {
    const std::vector<uint8_t> file = PatternFill();
    const std::string path = dir_ + "pattern.emf";
    ASSERT_TRUE(emfw::WriteFile(path, file));
    CallerIo io;
    io.data = file;
    zora_doc* docs[3] = {};
    for (zora_doc*& d : docs) {
        ASSERT_EQ(zora_doc_new(kit_, &d), ZORA_KIT_OK);
        docs_.push_back(d);
    }
    ASSERT_EQ(zora_doc_open_file(docs[0], path.c_str()), ZORA_KIT_OK);
    ASSERT_EQ(zora_doc_open_memory(docs[1], file.data(), file.size()), ZORA_KIT_OK);
    ASSERT_EQ(zora_doc_open_io(docs[2], &CallerIo::Read, &CallerIo::Seek, &CallerIo::Tell, &io), ZORA_KIT_OK);
    options_.dpi = 81;
    std::vector<std::string> svgs;
    for (zora_doc* d : docs) {
        Notes notes;
        options_.on_note = &Notes::On;
        options_.note_user = &notes;
        Sink sink;
        ASSERT_EQ(zora_render_write(d, ZORA_FORMAT_SVG, &options_, &Sink::Write, &sink, nullptr), ZORA_KIT_OK)
            << zora_last_message();
        EXPECT_EQ(notes.seen.count("image pattern data not found"), 0u);
        EXPECT_NE(sink.bytes.find("<pattern"), std::string::npos);
        svgs.push_back(sink.bytes);
    }
    EXPECT_EQ(svgs[1], svgs[0]);
    EXPECT_EQ(svgs[2], svgs[0]);
    // Drawn with cairo too: the stripes are where the brush lays them.
    options_.on_note = nullptr;
    const Rgba p = Pixels(file, options_);
    EXPECT_EQ(std::vector<int>(p.At(41, 50), p.At(41, 50) + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<int>(p.At(45, 50), p.At(45, 50) + 4), (std::vector<int>{255, 255, 0, 255}));
}

// ---- Options ------------------------------------------------------------------------

TEST_F(RenderApi, TheSizeFollowsDpiScaleWidthHeightAndFit) {
    emfw::HeaderLayout wide;
    wide.frame = {0, 0, 6250, 3125};  // 200 x 100 device pixels
    const struct {
        const char* what;
        double dpi, scale;
        int32_t width, height, fit;
        int32_t w, h;
    } cases[] = {
        {"default 96 dpi", 0, 1, 0, 0, 0, 237, 119},
        {"the reference device's dpi", 81, 1, 0, 0, 0, 200, 100},
        {"twice the dpi", 162, 1, 0, 0, 0, 400, 200},
        {"scale 2 at 81", 81, 2, 0, 0, 0, 400, 200},
        {"width alone keeps proportions", 0, 1, 100, 0, 0, 100, 50},
        {"height alone keeps proportions", 0, 1, 0, 30, 0, 60, 30},
        {"both stretch", 0, 1, 100, 100, 0, 100, 100},
        {"fit in a square box", 0, 1, 100, 100, 1, 100, 50},
        {"fit in a tall box", 0, 1, 300, 40, 1, 80, 40},
        {"fit with one side is that side", 0, 1, 0, 40, 1, 80, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zora_render_options o;
        zora_render_options_init(&o);
        o.dpi = c.dpi, o.scale = c.scale, o.width = c.width, o.height = c.height, o.fit = c.fit;
        zora_doc* doc = Open(RedSquare(wide));
        int32_t w = 0, h = 0;
        ASSERT_EQ(zora_render_size(doc, &o, &w, &h), ZORA_KIT_OK) << zora_last_message();
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // The picture drawn is of the size foretold.
        const Rgba png = DecodePng(Write(RedSquare(wide), ZORA_FORMAT_PNG, &o));
        EXPECT_EQ(png.width, c.w);
        EXPECT_EQ(png.height, c.h);
    }
}

TEST_F(RenderApi, TheBackgroundIsPaintedOrLeftTransparent) {
    options_.dpi = 81;
    const struct {
        uint32_t background;
        std::vector<int> corner;
    } cases[] = {{0xFFFFFFFF, {255, 255, 255, 255}}, {0xFF000000, {0, 0, 0, 255}}, {0xFF00FF00, {0, 255, 0, 255}},
                 {0x00FFFFFF, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.background);
        options_.background = c.background;
        const Rgba p = Pixels(RedSquare(), options_);
        EXPECT_EQ(std::vector<int>(p.At(2, 2), p.At(2, 2) + 4), c.corner);
        EXPECT_EQ(std::vector<int>(p.At(40, 40), p.At(40, 40) + 4), (std::vector<int>{255, 0, 0, 255}));
    }
}

TEST_F(RenderApi, SvgTextIsTextUnlessOutlinesAreAskedFor) {
    const std::string text = Write(Words(), ZORA_FORMAT_SVG);
    EXPECT_NE(text.find("<text"), std::string::npos);
    EXPECT_NE(text.find(">H</tspan>"), std::string::npos);
    options_.svg_text = ZORA_SVG_OUTLINES;
    const std::string outlines = Write(Words(), ZORA_FORMAT_SVG);
    EXPECT_EQ(outlines.find("<text"), std::string::npos);
    EXPECT_NE(outlines.find("<svg"), std::string::npos);
    EXPECT_NE(outlines, text);
}

TEST_F(RenderApi, OpenFileAnswersTheBufferItIsTold) {
    const std::string path = dir_ + "square.emf";
    ASSERT_TRUE(emfw::WriteFile(path, RedSquare()));
    for (int64_t kb : {int64_t{-1}, int64_t{1}, int64_t{64}}) {
        SCOPED_TRACE(kb);
        options_.buffer_kb = kb;
        zora_doc* doc = nullptr;
        ASSERT_EQ(zora_render_open_file(kit_, path.c_str(), &options_, &doc), ZORA_KIT_OK) << zora_last_message();
        docs_.push_back(doc);
        Sink sink;
        ASSERT_EQ(zora_render_write(doc, ZORA_FORMAT_SVG, &options_, &Sink::Write, &sink, nullptr), ZORA_KIT_OK);
        EXPECT_EQ(sink.bytes, Write(RedSquare(), ZORA_FORMAT_SVG));
    }
}

// ---- What a drawing reports -------------------------------------------------------------

TEST_F(RenderApi, ADamagedFileIsDrawnWithItsFailuresCountedAndNoted) {
    std::vector<uint8_t> cut = RedSquare();
    cut.resize(cut.size() - 30);  // into the rectangle: its record runs past the end
    Notes notes;
    options_.on_note = &Notes::On;
    options_.note_user = &notes;
    zora_render_result result{};
    result.size = sizeof result;
    Sink sink;
    ASSERT_EQ(zora_render_write(Open(cut), ZORA_FORMAT_SVG, &options_, &Sink::Write, &sink, &result), ZORA_KIT_OK)
        << zora_last_message();
    EXPECT_GT(result.input_failures, 0u);
    EXPECT_EQ(result.other_failures, 0u);
    EXPECT_EQ(result.notes, notes.seen.size());
    EXPECT_EQ(notes.seen["the module reported failure 9"], result.input_failures);
    EXPECT_NE(sink.bytes.find("<svg"), std::string::npos);
}

TEST_F(RenderApi, AResultOfAnOlderCallerIsFilledOnlyAsFarAsItReaches) {
    zora_render_result result;
    std::memset(&result, 0x5A, sizeof result);
    result.size = offsetof(zora_render_result, notes);
    Sink sink;
    ASSERT_EQ(zora_render_write(Open(RedSquare()), ZORA_FORMAT_SVG, &options_, &Sink::Write, &sink, &result),
              ZORA_KIT_OK);
    EXPECT_EQ(result.width, 119);
    EXPECT_EQ(result.height, 119);
    EXPECT_EQ(result.notes, 0x5A5A5A5Au);
    EXPECT_EQ(result.other_failures, 0x5A5A5A5Au);
}

}  // namespace
}  // namespace zrtest
