// SPDX-License-Identifier: MIT
// The text is where the picture puts it: the runs zora_text reports start
// where the SVG painter's <text> elements put their baselines, for runs
// that follow each other by TA_UPDATECP, every alignment and a turned
// world, since one interpreter places them for both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cairo_setup.h"
#include "memory_source.h"
#include "render.h"
#include "text_fixture.h"

namespace zrender {
namespace {

using ztext_test::Align;
using ztext_test::Font;
using ztext_test::TextW;

constexpr uint32_t kSetWorldTransform = 35;
constexpr double kPi = 3.14159265358979323846;

struct Origin {
    double x = 0, y = 0;
    double anchored = 0;  // SVG: the share of the width before the point (text-anchor); text: the width
};

class Agreement : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message();
    }
    static void TearDownTestSuite() { zora_kit_free(kit_); }

    static std::string Svg(const std::vector<uint8_t>& emf) {
        CanvasSetup setup = CairoSetup();
        setup.format = Format::Svg;
        Status status = Status::Failed;
        const std::string svg = Drawn(kit_, emf, setup, &status);
        EXPECT_EQ(status, Status::Ok);
        return svg;
    }

    // Where each <text> element's baseline starts: its translation, turned
    // offset (the first character's x, the baseline's y) added.
    static std::vector<Origin> SvgOrigins(const std::string& svg) {
        std::vector<Origin> out;
        for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
            double tx = 0, ty = 0, degrees = 0, x = 0, y = 0;
            const size_t t = svg.find("translate(", at);
            std::sscanf(svg.c_str() + t, "translate(%lf %lf)", &tx, &ty);
            const size_t close = svg.find('"', t);
            const size_t r = svg.find("rotate(", t);
            if (r != std::string::npos && r < close) std::sscanf(svg.c_str() + r, "rotate(%lf)", &degrees);
            const size_t tag = svg.find('>', at);
            const size_t xs = svg.find(" x=\"", at), ys = svg.find(" y=\"", at);
            if (xs < tag) std::sscanf(svg.c_str() + xs, " x=\"%lf", &x);
            const size_t span = svg.find("<tspan x=\"", tag);
            if (span != std::string::npos && span < svg.find("</text>", tag))
                std::sscanf(svg.c_str() + span, "<tspan x=\"%lf", &x);
            if (ys < tag) std::sscanf(svg.c_str() + ys, " y=\"%lf", &y);
            const double a = degrees * kPi / 180;
            // Without the characters' places the viewer lays the run out
            // from its anchor.
            const size_t anchor = svg.find("text-anchor:", at);
            const double share = anchor > tag ? 0 : svg.compare(anchor + 12, 3, "end") == 0 ? 1 : 0.5;
            out.push_back({tx + x * std::cos(a) - y * std::sin(a), ty + x * std::sin(a) + y * std::cos(a), share});
        }
        return out;
    }

    static std::vector<Origin> TextOrigins(const std::vector<uint8_t>& emf) {
        std::vector<Origin> out;
        zora_doc* doc = nullptr;
        EXPECT_EQ(zora_doc_new(kit_, &doc), ZORA_KIT_OK);
        EXPECT_EQ(zora_doc_open_memory(doc, emf.data(), emf.size()), ZORA_KIT_OK);
        auto keep = [](void* user, const zora_text_item* it) -> int32_t {
            if (it->kind == ZORA_TEXT_RUN) static_cast<std::vector<Origin>*>(user)->push_back({it->x, it->y, it->width});
            return 0;
        };
        EXPECT_EQ(zora_text(doc, 96, keep, &out), ZORA_KIT_OK) << zora_last_message();
        zora_doc_free(doc);
        return out;
    }

    static zora_kit* kit_;
};
zora_kit* Agreement::kit_ = nullptr;

TEST_F(Agreement, RunsStartWhereThePictureDrawsThem) {
    using Draw = void (*)(emfw::Writer&);
    struct Case {
        const char* what;
        Draw draw;
    } cases[] = {
        {"update-CP runs in a known face",
         [](emfw::Writer& w) {
             Font(w, -12);
             Align(w, 1 | 24);  // TA_UPDATECP | TA_BASELINE
             w.MoveTo(10, 40);
             TextW(w, 0, 0, u"Hello ");
             TextW(w, 0, 0, u"world");
             TextW(w, 0, 0, u", again");
         }},
        {"update-CP runs in a face of estimated widths, right aligned",
         [](emfw::Writer& w) {
             Font(w, -12, 0, 0, u"Tahoma");
             Align(w, 1 | 2 | 8);  // TA_UPDATECP | TA_RIGHT | TA_BOTTOM
             w.MoveTo(90, 40);
             TextW(w, 0, 0, u"first");
             TextW(w, 0, 0, u"second");
         }},
        {"every alignment",
         [](emfw::Writer& w) {
             Font(w, -10, 0, 0, u"Times New Roman");
             for (uint32_t align : {0u, 2u, 6u, 8u, 24u, 6u | 8u, 2u | 24u}) {
                 Align(w, align);
                 TextW(w, 50, 10 + 10 * int32_t(align % 7), u"Abc");
             }
         }},
        {"a turned world",
         [](emfw::Writer& w) {
             // eM11 cos, eM12 sin, eM21 -sin, eM22 cos of 30 degrees, a translation.
             emfw::Payload p;
             p.F32(0.8660254f).F32(0.5f).F32(-0.5f).F32(0.8660254f).F32(20).F32(5);
             w.Record(kSetWorldTransform, p);
             Font(w, -10);
             Align(w, 24);
             TextW(w, 10, 10, u"Turned", {6, 6, 6, 6, 6, 6});
             TextW(w, 10, 30, u"Turned too");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emfw::Writer w;
        w.Header();
        c.draw(w);
        const std::vector<uint8_t> emf = w.Eof().Bytes();
        const std::vector<Origin> drawn = SvgOrigins(Svg(emf)), read = TextOrigins(emf);
        ASSERT_EQ(drawn.size(), read.size());
        ASSERT_FALSE(read.empty());
        for (size_t k = 0; k < read.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(drawn[k].x - drawn[k].anchored * read[k].anchored, read[k].x, 0.01);
            EXPECT_NEAR(drawn[k].y, read[k].y, 0.01);
        }
        // Runs that follow each other by TA_UPDATECP do not stand on one point.
        if (read.size() >= 2) {
            EXPECT_FALSE(read[0].x == read[1].x && read[0].y == read[1].y);
        }
    }
}

}  // namespace
}  // namespace zrender
