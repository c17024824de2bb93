// SPDX-License-Identifier: MIT
// Packed bitmap decoding: every bit depth and compression, row order, and
// hostile sizes.
#include <gtest/gtest.h>

#include <cairo.h>
#include <jpeglib.h>

#include <cstring>

#include "dib.h"
#include "dib_rows.h"

namespace zrender {
namespace {

struct Dib {
    std::vector<uint8_t> bytes;
    size_t bitsOffset = 0;
};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(v >> s));
}

Dib Make(int32_t w, int32_t h, uint16_t bits, uint32_t compression, const std::vector<uint32_t>& colors,
         const std::vector<uint8_t>& data, const std::vector<uint32_t>& masks = {}) {
    Dib d;
    Put32(d.bytes, 40);
    Put32(d.bytes, static_cast<uint32_t>(w));
    Put32(d.bytes, static_cast<uint32_t>(h));
    Put32(d.bytes, 1u | uint32_t{bits} << 16);
    Put32(d.bytes, compression);
    Put32(d.bytes, static_cast<uint32_t>(data.size()));
    Put32(d.bytes, 0);
    Put32(d.bytes, 0);
    Put32(d.bytes, static_cast<uint32_t>(colors.size()));
    Put32(d.bytes, 0);
    for (uint32_t m : masks) Put32(d.bytes, m);
    for (uint32_t c : colors) Put32(d.bytes, c);
    d.bitsOffset = d.bytes.size();
    d.bytes.insert(d.bytes.end(), data.begin(), data.end());
    return d;
}

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000;

TEST(Dib, DecodesEveryDepthAndCompression) {
    struct Case {
        const char* what;
        Dib dib;
        std::vector<uint32_t> expect;  // top row first
    } cases[] = {
        {"1 bit, bottom-up", Make(2, 2, 1, 0, {0x000000, 0xFFFFFF}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}),
         {kWhite, kBlack, kBlack, kWhite}},
        {"4 bits, top-down", Make(2, -1, 4, 0, {0xFF0000, 0x00FF00}, {0x10, 0, 0, 0}), {kGreen, kRed}},
        {"8 bits", Make(1, 1, 8, 0, {0, 0, 0x0000FF}, {2, 0, 0, 0}), {kBlue}},
        {"16 bits 5-5-5", Make(1, 1, 16, 0, {}, {0x00, 0x7C, 0, 0}), {kRed}},
        {"16 bits 5-6-5 masks", Make(1, 1, 16, 3, {}, {0xE0, 0x07, 0, 0}, {0xF800, 0x07E0, 0x001F}), {kGreen}},
        {"24 bits", Make(1, 1, 24, 0, {}, {0xFF, 0, 0, 0}), {kBlue}},
        {"32 bits", Make(1, 1, 32, 0, {}, {0, 0xFF, 0, 0}), {kGreen}},
        {"RLE8: runs and end of line",
         Make(2, 2, 8, 1, {0xFF0000, 0x0000FF}, {2, 0, 0, 0, 1, 1, 1, 0, 0, 1}), {kBlue, kRed, kRed, kRed}},
        {"RLE4", Make(2, 1, 4, 2, {0xFF0000, 0x00FF00}, {2, 0x01, 0, 1}), {kRed, kGreen}},
    };
    for (const Case& c : cases) {
        std::string why, note;
        const Image img = DecodeDib(c.dib.bytes.data(), c.dib.bytes.size(), c.dib.bitsOffset, &why, &note);
        ASSERT_FALSE(img.Empty()) << c.what << ": " << why;
        EXPECT_EQ(img.pixels, c.expect) << c.what;
    }
}

TEST(Dib, RefusesHostileHeadersWithoutReadingPastTheBytes) {
    struct Case {
        const char* what;
        Dib dib;
    } cases[] = {
        {"huge size", Make(100000, 100000, 24, 0, {}, {0, 0, 0, 0})},
        {"zero width", Make(0, 5, 24, 0, {}, {})},
        {"unknown compression", Make(1, 1, 24, 9, {}, {0, 0, 0, 0})},
        {"bit count 7", Make(1, 1, 7, 0, {}, {0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        std::string why, note;
        const Image img = DecodeDib(c.dib.bytes.data(), c.dib.bytes.size(), c.dib.bitsOffset, &why, &note);
        EXPECT_TRUE(img.Empty()) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Bits cut short decode what is there; the rest stays black.
    const Dib cut = Make(4, 4, 24, 0, {}, {0xFF, 0xFF, 0xFF});
    std::string why, note;
    const Image img = DecodeDib(cut.bytes.data(), cut.bytes.size(), cut.bitsOffset, &why, &note);
    ASSERT_EQ(img.pixels.size(), 16u);
    EXPECT_EQ(img.pixels[12], kWhite);  // the first row read is the bottom one
    EXPECT_EQ(img.pixels[0], kBlack);
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

TEST(Dib, DecodesEmbeddedPngAndJpeg) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> png;
    cairo_surface_write_to_png_stream(s, AppendBytes, &png);
    cairo_surface_destroy(s);
    const Dib withPng = Make(3, 2, 0, 5, {}, png);
    std::string why, note;
    Image img = DecodeDib(withPng.bytes.data(), withPng.bytes.size(), withPng.bitsOffset, &why, &note);
    ASSERT_EQ(img.width, 3) << why;
    EXPECT_EQ(img.pixels[0], kBlue);

    // A 2 x 2 red JPEG, decoded within the tolerance of its compression.
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &mem, &size);
    info.image_width = 2;
    info.image_height = 2;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    unsigned char row[6] = {255, 0, 0, 255, 0, 0};
    for (int i = 0; i < 2; ++i) {
        JSAMPROW r = row;
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const Dib withJpeg = Make(2, 2, 0, 4, {}, std::vector<uint8_t>(mem, mem + size));
    free(mem);
    img = DecodeDib(withJpeg.bytes.data(), withJpeg.bytes.size(), withJpeg.bitsOffset, &why, &note);
    ASSERT_EQ(img.width, 2) << why;
    EXPECT_GT((img.pixels[0] >> 16) & 0xFF, 0xE0u);
    EXPECT_LT(img.pixels[0] & 0xFF, 0x20u);
    // Garbage behind the JPEG compression value is refused.
    const Dib bad = Make(2, 2, 0, 4, {}, {1, 2, 3, 4});
    EXPECT_TRUE(DecodeDib(bad.bytes.data(), bad.bytes.size(), bad.bitsOffset, &why, &note).Empty());
}

// The whole-image JPEG decoder keeps every row the row decoder hands on:
// the two give the same pixels, not merely pixels within a tolerance.
TEST(Dib, WholeJpegIsEveryRowOfTheRowDecoder) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &mem, &size);
    info.image_width = 7;
    info.image_height = 5;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    for (unsigned y = 0; y < 5; ++y) {
        unsigned char row[21];
        for (unsigned i = 0; i < 21; ++i) row[i] = static_cast<unsigned char>(37 * i + 51 * y);
        JSAMPROW r = row;
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const std::vector<uint8_t> jpeg(mem, mem + size);
    free(mem);
    std::string why;
    const Image whole = DecodeJpeg(jpeg.data(), jpeg.size(), &why);
    ASSERT_EQ(whole.width, 7) << why;
    ASSERT_EQ(whole.height, 5);
    std::vector<uint32_t> rows(whole.pixels.size(), 0);
    int w = 0, h = 0;
    ASSERT_TRUE(DecodeJpegRows(jpeg.data(), jpeg.size(), 1, &w, &h,
                               [&](int y, int first, const uint32_t* row) {
                                   std::memcpy(rows.data() + static_cast<size_t>(y) * 7 + first, row, 4 * (7 - first));
                               },
                               &why));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(rows, whole.pixels);
}

TEST(Dib, InfoLengthFollowsTheHeaderFields) {
    const Dib eight = Make(1, 1, 8, 0, {}, {});
    EXPECT_EQ(ImpliedInfoLength(eight.bytes.data(), eight.bytes.size(), 2000), 40u);  // only 40 bytes given
    std::vector<uint8_t> big = eight.bytes;
    big.resize(3000);
    EXPECT_EQ(ImpliedInfoLength(big.data(), big.size(), 2000), 1064u);
    EXPECT_EQ(ImpliedInfoLength(big.data(), big.size(), 1000), 1000u);
}

}  // namespace
}  // namespace zrender
