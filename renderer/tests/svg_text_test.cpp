// SPDX-License-Identifier: MIT
// SVG text: the SVG painter writes text runs as <text> elements. The picture
// must look as cairo's SVG of glyph outlines does (--svg-outlines; both
// drawn by librsvg and compared), the elements must hold the runs' words and
// nothing of the outlines, and an element says its face, size, decoration
// and colour with its text escaped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emf_writer.h"
#include "pictures.h"
#include "memory_source.h"
#include "render.h"
#include "cairo_setup.h"
#include "svg_raster.h"
#include "svg_write.h"
#include "svg_words.h"

namespace zrender {
namespace {

class SvgText : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message();
    }
    static void TearDownTestSuite() { zora_kit_free(kit_); }

    static std::string Svg(const std::vector<uint8_t>& emf, bool svgText) {
        CanvasSetup setup = CairoSetup();
        setup.format = Format::Svg;
        setup.dpi = 81;
        setup.svgOutlines = !svgText;
        Status status = Status::Failed;
        const std::string svg = Drawn(kit_, emf, setup, &status);
        EXPECT_EQ(status, Status::Ok);
        return svg;
    }
    static zora_kit* kit_;
};
zora_kit* SvgText::kit_ = nullptr;

// Pixels differing by more than a quarter of the range in some channel.
size_t Differing(const Image& a, const Image& b) {
    size_t bad = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)) > 64) {
                ++bad;
                break;
            }
    return bad;
}


std::string Words(const std::string& svg) { return TextContents(svg, '|'); }

TEST_F(SvgText, PicturesLookAsTheirOutlinesDo) {
    if (!HaveSvgRasterizer()) GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin)";
    for (const pictures::Picture& p : pictures::All()) {
        SCOPED_TRACE(p.name);
        const std::string outlines = Svg(p.bytes, false), text = Svg(p.bytes, true);
        const Image a = RasterizeSvg(outlines, p.name + "-outlines"), b = RasterizeSvg(text, p.name + "-text");
        ASSERT_FALSE(a.Empty());
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        // The same tolerance as the reference pictures, 0.5% of the pixels,
        // for figures, clips and images. Text is drawn by the viewer's fonts:
        // runs without a spacing array in faces whose metrics the SVG
        // painter does not know (the bold and italic serif, the symbol
        // fonts' stand-ins) stand where the viewer's layout puts them, a
        // pixel or two from where Pango put the outlines: 2.5% there.
        const bool hasText = p.name == "text" || p.name == "flipped";
        EXPECT_LE(Differing(a, b) * (hasText ? 40 : 200), a.pixels.size()) << Differing(a, b) << " pixels differ";
    }
}

TEST_F(SvgText, TheTextPictureKeepsItsRunsAsElements) {
    const pictures::Picture texts = pictures::All()[2];
    ASSERT_EQ(texts.name, "text");
    const std::string svg = Svg(texts.bytes, true);
    EXPECT_EQ(Words(svg), "Left top|Bold italic|Opaque|Spaced|Rotated|");
    // No glyph outlines: cairo writes those as <symbol id="glyph...">.
    EXPECT_EQ(svg.find("<symbol"), std::string::npos);
    EXPECT_NE(Svg(texts.bytes, false).find("<symbol"), std::string::npos);
    // Face, size, weight, style, colour and position: a centred run of a
    // face whose advances the painter does not know is centred by the viewer.
    EXPECT_NE(svg.find("transform=\"translate(100 60)\" x=\"0\" y=\"0\" style=\"font-family:'Liberation "
                       "Serif','Liberation Sans',serif;font-size:20px;font-weight:bold;font-style:italic;"
                       "text-decoration:underline;fill:#0000c0;text-anchor:middle\">Bold italic</text>"),
              std::string::npos)
        << svg;
    // A run of a metric-compatible face is placed by the face's advances,
    // in whole pixels (Liberation Sans at 16 px: L is 556 thousandths, 8.9 px).
    EXPECT_NE(svg.find("<tspan x=\"0\">L</tspan><tspan x=\"9\">e</tspan>"), std::string::npos);
    EXPECT_NE(svg.find("<tspan x=\"0\">S</tspan><tspan x=\"16\">p</tspan>"), std::string::npos);
    EXPECT_NE(svg.find(" rotate(-90)"), std::string::npos);
}

TEST(SvgTextElement, CarriesFaceSizeDecorationAndColourWithItsTextEscaped) {
    SvgTextRun run;
    run.utf8 = "a<b & \"c\"";
    run.xs = {2.5};
    run.family = "Face's,Liberation Sans";
    run.size = 10;
    run.underline = run.strike = true;
    run.color = 0x00FF8000;
    std::string got;
    AppendSvgTextElement(&got, run);
    EXPECT_EQ(got, "<text xml:space=\"preserve\" transform=\"translate(0 0)\" x=\"2.5\" y=\"0\" "
                   "style=\"font-family:'Faces','Liberation Sans';font-size:10px;"
                   "text-decoration:underline line-through;fill:#0080ff\">a&lt;b &amp; &quot;c&quot;</text>");
}

}  // namespace
}  // namespace zrender
