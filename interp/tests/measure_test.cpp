// SPDX-License-Identifier: MIT
// MeasureRun: the width, characters' starts and baseline origin every
// device draws a run by.
#include <gtest/gtest.h>

#include <cmath>

#include "face_metrics.h"

namespace zinterp {
namespace {

constexpr double kPi = 3.14159265358979323846;

PlacedRun Of(const char* family, const char* text, std::vector<double> advances = {}) {
    PlacedRun r;
    r.family = family;
    r.px = 20;
    r.at = {100, 100};
    for (size_t i = 0; text[i] != 0; ++i) {
        r.glyphs.push_back({std::string(1, text[i]), std::nullopt, 0});
        if (i < advances.size()) r.glyphs.back().advance = advances[i];
    }
    return r;
}

TEST(MeasureRun, WidthsComeFromTheSpacingArrayThenTheFaceThenAnEstimate) {
    struct Case {
        const char* what;
        PlacedRun run;
        double width;
        std::vector<double> starts;
        bool measured;  // by the spacing array
    } cases[] = {
        // Every character with its advance: the array, exactly.
        {"spacing array", Of("Tahoma,Liberation Sans", "abc", {10, 12.5, 8}), 30.5, {0, 10, 22.5}, true},
        // One advance missing: the array does not place the run.
        {"part of an array", Of("Tahoma,Liberation Sans", "abc", {10, 12.5}),
         AdvanceEms(FaceClass::Sans, false, "abc") * 20, {}, false},
        // Arial's widths (a 556, b 556, i 222 thousandths) in whole pixels at 20 px.
        {"known face", Of("Arial,Liberation Sans", "abi"), 11 + 11 + 4, {0, 11, 22}, false},
        // A face whose widths are not known here: the sans estimate, no starts.
        {"unknown face", Of("Tahoma,Liberation Sans", "ab"), 0.556 * 2 * 20, {}, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeasureRun(&c.run);
        EXPECT_NEAR(c.run.width, c.width, 1e-9);
        EXPECT_EQ(c.run.starts, c.starts);
        EXPECT_EQ(c.run.measured, c.measured);
        // Measuring again gives the same.
        PlacedRun again = c.run;
        MeasureRun(&again);
        EXPECT_EQ(again.starts, c.run.starts);
    }
}

TEST(MeasureRun, TheOriginIsTheBaselineStartAfterTheAlignment) {
    // Liberation Sans: ascent 0.905, descent 0.212 of the em; at 20 px the
    // line is 22 pixels high, the baseline 18.1 below its top.
    struct Case {
        const char* what;
        uint32_t align;
        double angle;
        double x, y;
    } cases[] = {
        {"left top", 0, 0, 100, 118.1},
        {"right baseline", 2 | 24, 0, 70, 100},
        {"centre bottom", 6 | 8, 0, 85, 100 - (22 - 18.1)},
        // Turned a quarter clockwise on the picture: along is down, down is left.
        {"left top, turned", 0, kPi / 2, 100 - 18.1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacedRun r = Of("Tahoma,Liberation Sans", "abc", {10, 10, 10});
        r.align = c.align;
        r.angle = c.angle;
        MeasureRun(&r);
        EXPECT_NEAR(r.origin.x, c.x, 1e-9);
        EXPECT_NEAR(r.origin.y, c.y, 1e-9);
    }
}

}  // namespace
}  // namespace zinterp
