// SPDX-License-Identifier: MIT
// The interpreter: what its devices receive. TA_UPDATECP runs follow each
// other by their measured width, whether or not the device draws figures;
// the header places the picture once; characters come decoded with their
// places kept; images are placed with their source rectangle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "recording_device.h"

namespace zinterp {
namespace {

constexpr uint32_t kUpdateCp = 1, kRight = 2, kCentre = 6, kBaseline = 24;

// One driving of the interpreter, for a device that draws and one that
// does not: the same calls.
void PenAndRuns(Driven& d) {
    d.Header();
    d.Attr(GA_PEN, PenRecord{0, 1, 1, 0});
    // A polyline from the current position moves it for real.
    d.Attr(GA_CURRENT_POSITION, ZoraPoint{10, 20});
    d.Draw(GC_POLY_BEGIN, uint32_t{ZORA_FIGURE_POLYLINE_FROM_CP});
    d.Draw(GC_POLY_POINTS, ZoraPoint{30, 40});
    d.Draw(GC_POLY_END);
    d.Run(30, 40, kUpdateCp | kBaseline, u"Hi");
    d.Attr(GA_CURRENT_POSITION, ZoraPoint{30, 40});  // the module's echo of the run
    d.Run(30, 40, kUpdateCp | kBaseline, u"Ho");
    d.Draw(GC_MOVE_TO, ZoraPoint{30, 40});  // a real move, back to the same point
    d.Run(30, 40, kUpdateCp | kBaseline, u"Hu");
}

TEST(Interpreter, TextIsPlacedTheSameForDevicesThatDrawAndThoseThatDoNot) {
    Driven drawing(true), reading(false);
    PenAndRuns(drawing);
    PenAndRuns(reading);
    EXPECT_EQ(drawing.device.figures.size(), 1u);
    EXPECT_TRUE(reading.device.figures.empty());
    ASSERT_EQ(drawing.device.runs.size(), 3u);
    ASSERT_EQ(reading.device.runs.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const PlacedRun &a = drawing.device.runs[k], &b = reading.device.runs[k];
        EXPECT_EQ(a.at.x, b.at.x);
        EXPECT_EQ(a.at.y, b.at.y);
        EXPECT_EQ(a.origin.x, b.origin.x);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.starts, b.starts);
    }
}

TEST(Interpreter, UpdateCpRunsFollowEachOtherByTheirMeasuredWidth) {
    struct Case {
        const char* what;
        uint32_t align;
        double direction;  // of the second run's offset, in widths of the first
    } cases[] = {
        {"left", kUpdateCp | kBaseline, 1},
        {"right", kUpdateCp | kRight | kBaseline, -1},
        {"centred", kUpdateCp | kCentre | kBaseline, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driven d;
        d.Header();
        d.Run(10, 50, c.align, u"Hello");
        d.Attr(GA_CURRENT_POSITION, ZoraPoint{10, 50});
        d.Run(10, 50, c.align, u"World");
        ASSERT_EQ(d.device.runs.size(), 2u);
        const PlacedRun &first = d.device.runs[0], &second = d.device.runs[1];
        EXPECT_GT(first.width, 10);
        EXPECT_DOUBLE_EQ(first.at.x, 10);
        EXPECT_DOUBLE_EQ(second.at.x, 10 + c.direction * first.width);
        EXPECT_DOUBLE_EQ(second.at.y, 50);
    }
    // A move elsewhere, or a run without the flag, starts afresh; the run
    // without the flag neither uses nor changes the advance.
    Driven d;
    d.Header();
    d.Run(10, 50, kUpdateCp | kBaseline, u"Hello");
    d.Run(10, 50, kBaseline, u"plain");
    d.Run(10, 50, kUpdateCp | kBaseline, u"again");
    d.Attr(GA_CURRENT_POSITION, ZoraPoint{60, 50});
    d.Run(60, 50, kUpdateCp | kBaseline, u"moved");
    ASSERT_EQ(d.device.runs.size(), 4u);
    EXPECT_DOUBLE_EQ(d.device.runs[1].at.x, 10);
    EXPECT_DOUBLE_EQ(d.device.runs[2].at.x, 10 + d.device.runs[0].width);
    EXPECT_DOUBLE_EQ(d.device.runs[3].at.x, 60);
}

TEST(Interpreter, TheHeaderPlacesThePictureOnce) {
    Driven d;
    d.Draw(GC_RECTANGLE, ZoraBox{0, 0, 10, 10});
    EXPECT_EQ(d.device.notes["drawing before the graphics header ignored"], 1);
    EXPECT_TRUE(d.device.figures.empty());
    d.Header();
    EXPECT_EQ(d.interp.PageOf().width, 100);
    GraphicsHeader other{48, 0, 0, 500, 500, 96, 96, 1, 0xFFFFFF, {}};
    d.interp.GraphicsHeader(reinterpret_cast<const uint8_t*>(&other));
    EXPECT_EQ(d.device.notes["second graphics header ignored"], 1);
    EXPECT_EQ(d.interp.PageOf().width, 100);
    // The bounds of the setup hold the picture; a device without them (the
    // text core) has the frame's size whatever it is.
    PageSetup bounded;
    bounded.maxSide = 50;
    Driven small(true, bounded), whole(false);
    GraphicsHeader big{48, 0, 0, 1000, 200, 96, 96, 1, 0xFFFFFF, {}};
    small.interp.GraphicsHeader(reinterpret_cast<const uint8_t*>(&big));
    whole.interp.GraphicsHeader(reinterpret_cast<const uint8_t*>(&big));
    EXPECT_EQ(small.interp.PageOf().width, 50);
    EXPECT_EQ(small.interp.PageOf().height, 10);
    EXPECT_EQ(whole.interp.PageOf().width, 1000);
}

TEST(Interpreter, CharactersComeDecodedAndControlsKeepTheirPlace) {
    Driven d;
    d.Header();
    d.Draw(GC_TEXT_POSITION, TextPosition{{0, 50}, kBaseline, 0});
    d.Draw(GC_TEXT_BEGIN);
    d.interp.CharSet(0x14B00000);
    for (uint32_t c : {0x41u, 0x01u, 0xD83Du, 0xDE00u, 0xDC00u}) d.interp.EmitChar(c);
    d.interp.EmitSpecial(ZORA_SPECIAL_TAB);
    d.Draw(GC_TEXT_END);
    // A code page's characters, after the wide ones.
    d.Draw(GC_TEXT_BEGIN);
    d.interp.CharSet(0x14E40100);  // 1252
    d.interp.EmitChar(0x80);
    d.Draw(GC_TEXT_END);
    ASSERT_EQ(d.device.runs.size(), 2u);
    const std::vector<Glyph>& g = d.device.runs[0].glyphs;
    ASSERT_EQ(g.size(), 5u);
    EXPECT_EQ(g[0].utf8, "A");
    EXPECT_EQ(g[1].utf8, " ");
    EXPECT_EQ(g[1].control, 0x01);
    EXPECT_EQ(g[2].utf8, "\xF0\x9F\x98\x80");  // U+1F600 from its surrogates
    EXPECT_EQ(g[3].utf8, "\xEF\xBF\xBD");      // a lone low surrogate
    EXPECT_EQ(g[4].control, '\t');
    EXPECT_EQ(d.device.notes["unpaired surrogate drawn as U+FFFD"], 1);
    // The codes as sent, for a host that reads them again.
    EXPECT_EQ(d.device.runs[0].codes, (std::vector<uint32_t>{0x41, 0x01, 0xD83D, 0xDE00, 0xDC00, '\t'}));
    EXPECT_EQ(d.device.runs[1].glyphs[0].utf8, "\xE2\x82\xAC");  // the euro sign
    EXPECT_EQ(d.device.runs[1].charSet, 0x14E40100u);
}

TEST(Interpreter, ImagesArePlacedWithTheirSourceRectangle) {
    Driven d;
    d.Header();
    d.interp.ObjectBegin(0xA0090000, 3);
    uint8_t header[196] = {};
    const int32_t flags = 0x400, ySrc = 2, xSrc = 1;  // mirrored in x
    std::memcpy(header + 4, &flags, 4);
    std::memcpy(header + 36, &ySrc, 4);
    std::memcpy(header + 40, &xSrc, 4);
    d.interp.ImageHeader(header);
    d.interp.SpecialRef(256, 7, 9);
    uint8_t place[188] = {};
    const int32_t x = 10, y = 20, cx = 30, cy = 40;
    std::memcpy(place + 8, &x, 4);
    std::memcpy(place + 12, &y, 4);
    std::memcpy(place + 76, &cx, 4);
    std::memcpy(place + 80, &cy, 4);
    d.interp.PlaceObject(3, place);
    ASSERT_EQ(d.device.pictures.size(), 1u);
    const PictureRef& p = d.device.pictures[0];
    EXPECT_EQ(p.base, 7u);
    EXPECT_EQ(p.locator, 9u);
    EXPECT_DOUBLE_EQ(p.left, 10);
    EXPECT_DOUBLE_EQ(p.top, 20);
    EXPECT_DOUBLE_EQ(p.width, 30);
    EXPECT_DOUBLE_EQ(p.height, 40);
    EXPECT_EQ(p.xSrc, 1);
    EXPECT_EQ(p.ySrc, 2);
    EXPECT_TRUE(p.mirrorX);
    EXPECT_FALSE(p.mirrorY);
    // A placed object is gone; placing it again is noted, not drawn.
    d.interp.PlaceObject(3, place);
    EXPECT_EQ(d.device.pictures.size(), 1u);
    EXPECT_EQ(d.device.notes["placement of an undefined object"], 1);
}

TEST(Interpreter, RunsEndTheirFacesWithTheGenericFamilyTheFaceOrTheFamilyCodeSays) {
    const struct {
        const char* face;
        uint32_t family;
        const char* generic;
    } cases[] = {
        // A known face says it, whatever the family code claims.
        {"Courier New", ZORA_FAMILY_ANY, "monospace"},
        {"Courier New", ZORA_FAMILY_SWISS, "monospace"},
        {"Consolas", ZORA_FAMILY_ROMAN, "monospace"},
        {"Times New Roman", ZORA_FAMILY_ANY, "serif"},
        {"Georgia", ZORA_FAMILY_SWISS, "serif"},
        {"Arial", ZORA_FAMILY_ROMAN, "sans-serif"},
        {"Tahoma", ZORA_FAMILY_MODERN, "sans-serif"},
        // A face not known here: the family code.
        {"Frutiger Roman", ZORA_FAMILY_ROMAN, "serif"},
        {"OCR-B", ZORA_FAMILY_MODERN, "monospace"},
        {"Frutiger", ZORA_FAMILY_SWISS, "sans-serif"},
        {"Brush Script", ZORA_FAMILY_SCRIPT, "sans-serif"},
        {"", ZORA_FAMILY_ANY, "sans-serif"},
        {"", ZORA_FAMILY_ROMAN, "serif"},
        // Symbol fonts keep their own faces: no generic family has their signs.
        {"Symbol", ZORA_FAMILY_ROMAN, ""},
        {"Wingdings", ZORA_FAMILY_ANY, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.family));
        Driven d;
        d.Header();
        d.interp.FontFace(c.family, c.face);
        d.Run(10, 20, kBaseline, u"Ab");
        ASSERT_EQ(d.device.runs.size(), 1u);
        EXPECT_EQ(d.device.runs[0].generic, c.generic);
    }
}

}  // namespace
}  // namespace zinterp

namespace zinterp {
namespace {

// A figure of more points than one figure holds is drawn with the first
// ones, and the cut is said once.
TEST(Interpreter, AFigureCutToItsLimitSaysSo) {
    Driven d;
    d.Header();
    d.Draw(GC_POLY_BEGIN, std::array<uint32_t, 2>{ZORA_FIGURE_POLYLINE, 0});
    std::vector<ZoraPoint> run(4096, ZoraPoint{1, 2});
    for (size_t sent = 0; sent < (size_t{1} << 20) + 8192; sent += run.size())
        d.interp.Draw(GC_POLY_POINTS, static_cast<uint32_t>(run.size() * sizeof(ZoraPoint)),
                      reinterpret_cast<const uint8_t*>(run.data()));
    d.Draw(GC_POLY_END);
    ASSERT_EQ(d.device.figures.size(), 1u);
    EXPECT_EQ(d.device.figures[0].ops.size(), size_t{1} << 20);
    EXPECT_EQ(d.device.notes["figure cut to its first 1048576 points"], 1);
}

// A record of more than 65,535 points: the module announces its count and
// sends the low 16 bits' worth of points; a record cut short, the points
// there are. The figure drawn says what was left out; a figure with all its
// points says nothing.
TEST(Interpreter, AFigureWithFewerPointsThanItsCountSaysWhatWasLeftOut) {
    const struct {
        uint32_t count, sent;
        const char* note;  // nullptr: none
    } cases[] = {
        {70000, 70000 % 65536, "figure of 70000 points drawn with its first 4464 (the module reads 16 bits of the count)"},
        {65536 * 3, 0, "figure of 196608 points drawn with its first 0 (the module reads 16 bits of the count)"},
        {7424, 6378, "figure of 7424 points drawn with its first 6378"},  // a record cut short
        {300, 300, nullptr},
        {0, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Driven d;
        d.Header();
        d.Draw(GC_POLY_BEGIN, std::array<uint32_t, 2>{ZORA_FIGURE_POLYLINE, c.count});
        const std::vector<ZoraPoint> run(c.sent, ZoraPoint{3, 4});
        if (!run.empty())
            d.interp.Draw(GC_POLY_POINTS, static_cast<uint32_t>(run.size() * sizeof(ZoraPoint)),
                          reinterpret_cast<const uint8_t*>(run.data()));
        d.Draw(GC_POLY_END);
        if (c.note == nullptr) EXPECT_TRUE(d.device.notes.empty());
        else EXPECT_EQ(d.device.notes[c.note], 1);
    }
}

}  // namespace
}  // namespace zinterp
