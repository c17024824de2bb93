// SPDX-License-Identifier: MIT
// The SVG painter's helpers: PNG encoding and base64, the estimated
// advances of the metric-compatible faces, numbers and escaping.
#include <gtest/gtest.h>

#include <cmath>

#include "face_metrics.h"
#include "png_encode.h"
#include "svg_write.h"

#include "svg_painter_fixture.h"

namespace zrender {
namespace {
using namespace svgtest;
using namespace zinterp;

// ---- PNG, base64, numbers and escaping ---------------------------------------------

TEST(SvgPainterPng, ImagesComeBackFromTheirPng) {
    struct Case {
        const char* name;
        std::vector<uint32_t> pixels;  // 3 x 2, premultiplied
        int colourType;                // 2 RGB, 6 RGBA
    } cases[] = {
        {"opaque", {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFF123456}, 2},
        {"translucent", {0x80800000, 0x40004000, 0x00000000, 0xFF0000FF, 0x01010101, 0xC0302010}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img;
        img.width = 3, img.height = 2, img.pixels = c.pixels;
        std::string png;
        std::string why;
        // The encoder hands its output on in pieces, so the sink appends; returning true asks for
        // more. The level 6 here need not be the one that embedded images use.
        ASSERT_TRUE(EncodePng(img, [&png](const unsigned char* d, size_t n) {
            png.append(reinterpret_cast<const char*>(d), n);
            return true;
        }, 6, &why)) << why;
        // The colour type is byte 25 of a PNG: 8 of signature, 8 of chunk length and type, 8 of
        // width and height, 1 of bit depth. The size must be asserted before that byte is read.
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(png[25], c.colourType);
        const Image back = DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &why);
        ASSERT_EQ(back.width, 3);
        ASSERT_EQ(back.height, 2);
        // PNG stores straight alpha while the pixels are premultiplied, so a channel goes through
        // two roundings and may come back one off. In 0xC0302010, red 48 at alpha 192 is stored as
        // 64 (63.75 rounded) and returns as 48.
        for (size_t k = 0; k < img.pixels.size(); ++k)
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_LE(std::abs(int((back.pixels[k] >> shift) & 0xFF) - int((img.pixels[k] >> shift) & 0xFF)), 1)
                    << k << " " << Hex(back.pixels[k]) << " " << Hex(img.pixels[k]);
        // The data: URI holds the same PNG.
        const std::string uri = PngDataUri(img, &why);
        // The expected text is built from a second encoding at kEmbeddedPngLevel, because another
        // compression level may give other bytes for the same pixels.
        std::string b64;
        Base64Writer whole(&b64);
        std::string again;
        EncodePng(img, [&again](const unsigned char* d, size_t n) {
            again.append(reinterpret_cast<const char*>(d), n);
            return true;
        }, kEmbeddedPngLevel, &why);
        whole.Add(reinterpret_cast<const unsigned char*>(again.data()), again.size());
        // End writes out the last one or two bytes with their padding; without it the text could
        // stop short.
        whole.End();
        EXPECT_EQ(uri, "data:image/png;base64," + b64);
    }
    std::string why;
    // An image without pixels is refused even though this sink accepts everything.
    EXPECT_FALSE(EncodePng(Image{}, [](const unsigned char*, size_t) { return true; }, 3, &why));
    Image one;
    one.width = one.height = 1, one.pixels = {0xFF000000};
    // A sink that returns false makes the whole encoding fail, and the reason is the text that the
    // painter's own messages end with.
    EXPECT_FALSE(EncodePng(one, [](const unsigned char*, size_t) { return false; }, 3, &why));
    EXPECT_EQ(why, "the write failed");
    EXPECT_EQ(PngDataUri(Image{}, &why), "");
}

TEST(SvgPainterPng, Base64IsTheSameInAnyPieces) {
    // The lengths leave remainders of 0, 1 and 2 after division by three, so no padding, two signs
    // and one sign all occur. The last input holds a NUL and needs its explicit length, or it
    // would end after two bytes.
    for (const auto& [in, out] : {std::pair<std::string, std::string>{"", ""},
                                  {"f", "Zg=="},
                                  {"fo", "Zm8="},
                                  {"foo", "Zm9v"},
                                  {"foob", "Zm9vYg=="},
                                  {"foobar", "Zm9vYmFy"},
                                  {std::string("\xff\xfe\x00\x3f", 4), "//4APw=="}}) {
        SCOPED_TRACE(in);
        // Every way of cutting the input in two or three pieces.
        for (size_t i = 0; i <= in.size(); ++i)
            for (size_t j = i; j <= in.size(); ++j) {
                // The writer has to carry an unfinished group of three from one Add to the next.
                // For "foo" with i = j = 1 the pieces are "f", nothing and "oo", and the result
                // must still be "Zm9v" without padding in the middle.
                std::string got;
                Base64Writer b(&got);
                const auto* d = reinterpret_cast<const unsigned char*>(in.data());
                b.Add(d, i);
                b.Add(d + i, j - i);
                b.Add(d + j, in.size() - j);
                b.End();
                EXPECT_EQ(got, out) << i << " " << j;
            }
    }
}

// Runs without a spacing array are as wide as the viewer's metric-compatible
// faces will draw them.
TEST(FaceMetrics, EstimatedAdvancesFollowTheFace) {
    struct Case {
        const char* families;
        bool bold;
        const char* utf8;
        FaceClass face;
        // The sum of the characters' advances in ems. Bold widens the sans face by 1.05, so "ab"
        // is 1.112 x 1.05 = 1.1676, but leaves the mono face at 0.6 a character. An ideograph
        // counts as a full em.
        double ems;
    } cases[] = {
        {"Arial,Liberation Sans", false, "Wil", FaceClass::Sans, 0.944 + 0.222 + 0.222},
        {"Times New Roman,Liberation Serif", false, "Wil", FaceClass::Serif, 0.944 + 0.278 + 0.278},
        {"Courier New,Liberation Mono", true, "Wil", FaceClass::Mono, 3 * 0.6},
        {"Arial,Liberation Sans", true, "ab", FaceClass::Sans, (0.556 + 0.556) * 1.05},
        {"MS Mincho,Liberation Sans", false, "\xe6\x97\xa5\xe6\x9c\xac", FaceClass::Sans, 2.0},  // two ideographs
        {"Fancy", false, "\xc3\xa9", FaceClass::Sans, 0.55},  // é: a letter of no table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.families);
        // The class comes from the whole family list: "MS Mincho" is followed by a sans face and
        // counts as sans, and so does "Fancy" with nothing after it.
        EXPECT_EQ(ClassOf(c.families), c.face);
        EXPECT_NEAR(AdvanceEms(c.face, c.bold, c.utf8), c.ems, 1e-9);
    }
}

// The text has no exponent, no trailing zeros and no minus before a zero. Halves round away from
// zero (0.125 at two decimals gives 0.13), magnitudes stop at 1e12, and a NaN becomes 0, so an
// attribute never holds a word such as "nan".
TEST(SvgWrite, NumbersAreShortAndAlwaysNumbers) {
    struct Case {
        double v;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 3, "0"},           {-0.0, 3, "0"},         {-0.0004, 3, "0"},    {0.0005, 3, "0.001"},
        {1.5, 3, "1.5"},       {-2.25, 3, "-2.25"},    {100, 3, "100"},      {1234567.891, 3, "1234567.891"},
        {0.125, 2, "0.13"},    {7.125, 2, "7.13"},     {-0.004, 2, "0"},     {2.999, 2, "3"},
        {9.96, 1, "10"},       {12.7, 0, "13"},        {1e20, 3, "1000000000000"},
        {-1e20, 2, "-1000000000000"},                  {std::nan(""), 3, "0"},
        {HUGE_VAL, 3, "1000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(SvgNumber(c.v, c.decimals), c.text) << c.v << " " << c.decimals;
}

TEST(SvgWrite, EscapedTextIsAlwaysXml) {
    struct Case {
        // Strings rather than char pointers, as one input holds a NUL. Its length of 11 also takes
        // in the literal's own terminator, which is dropped like the other controls. "b" stands in
        // a literal of its own because the hex escape before it would swallow it.
        std::string in, out;
    } cases[] = {
        {"plain text", "plain text"},
        {"a<b>&\"c\"'", "a&lt;b&gt;&amp;&quot;c&quot;'"},
        {std::string("n\0ul\x01\x1f\tx\n\r", 11), "nul\tx"},            // controls but tab dropped
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},  // é € 😀
        {"\xEF\xBF\xBE\xEF\xBF\xBFok", "ok"},                           // U+FFFE, U+FFFF
        {"a\xff" "b", "a\xEF\xBF\xBD" "b"},                             // not UTF-8
        {"\xC3", "\xEF\xBF\xBD"},                                       // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                       // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},       // a surrogate
    };
    for (const Case& c : cases) {
        // The bracket shows that the function appends and keeps what the string already held.
        std::string got = "[";
        AppendSvgEscaped(&got, c.in);
        // Bytes that are not UTF-8 are replaced one by one: the two overlong bytes give two
        // U+FFFD, the three of the surrogate give three.
        EXPECT_EQ(got, "[" + c.out);
    }
    // Quotes and backslashes are removed from the names, since either could end or alter the
    // quoted CSS string. The empty entry between the commas vanishes, while the space before
    // "Back" stays.
    EXPECT_EQ(SvgFamilies("Face's,, Back\\slash,Liberation Sans"), "'Faces',' Backslash','Liberation Sans'");
    // The generic family last, a CSS keyword: unquoted.
    EXPECT_EQ(SvgFamilies("Courier New,Liberation Mono", "monospace"), "'Courier New','Liberation Mono',monospace");
    EXPECT_EQ(SvgFamilies("", "serif"), "serif");
    EXPECT_EQ(SvgFamilies("Symbol,DejaVu Sans", ""), "'Symbol','DejaVu Sans'");
}

}  // namespace
}  // namespace zrender
