// SPDX-License-Identifier: MIT
// Text runs on the canvas: turns under flipping mappings, TA_UPDATECP runs
// that follow each other, alignment, and the symbol fonts' code tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "probe.h"
#include "symbol_fonts.h"

namespace zrender {
namespace {
using namespace zcommon;

constexpr uint32_t kOne = 0x00010001, kMinusOne = 0xFFFF0001;

// y' = 100 - y: logical y points up, as in the y-up mapping modes.
const XformBlock kFlipY{0x3C, 0, 0, 0, 100, kOne, kMinusOne, 1, 1, 0};

TEST(Text, TurnedRunsReadUpwardsWhetherOrNotTheMappingFlips) {
    // The module sends the orientation of a run written upwards (escapement
    // 900) as -900 under a y-down mapping and as -2700 under a y-up one: on
    // the device both read from bottom to top.
    struct Case {
        const char* what;
        bool flip;
        int32_t orientation;
    } cases[] = {
        {"y down", false, -900},
        {"y up", true, -2700},
    };
    for (const Case& c : cases) {
        Probe p;
        if (c.flip) p.Transform(kFlipY);
        p->CharAttr(9, 16, 0);
        const int32_t y = c.flip ? 30 : 70;  // device (50, 70) either way
        TextRotation r{{0, 0, 0, 0}, 36, 0, c.orientation, {50, y}, {}};
        p.Draw(GC_TEXT_ROTATION, r);
        p.Run(u"HHHHH");
        p.Draw(GC_TEXT_ROTATION_END);
        EXPECT_GT(p.Dark(40, 0, 80, 68), 40) << c.what << ": the run goes up from its point";
        EXPECT_EQ(p.Dark(0, 72, 100, 100), 0) << c.what << ": nothing below its point";
    }
}

TEST(Text, ATurnedRunStandsOnItsPointWhateverRanBefore) {
    // A run of an EMR_EXTTEXTOUT in a turned font (here a full turn, which
    // reads horizontally) comes with a box one font height standing on its
    // point, and no alignment: its cell stands on the point, left aligned,
    // not under an alignment left over from an earlier run (TA_TOP here).
    for (const int32_t orientation : {-3600, 3600}) {
        Probe p;
        p->CharAttr(9, 16, 0);
        p.Draw(GC_TEXT_POSITION, TextPosition{{10, 10}, 0, 1});
        p.Run(u"H");
        TextRotation r{{50, 34, 66, 50}, 20, 40, orientation, {50, 50}, {}};
        p.Draw(GC_TEXT_ROTATION, r);
        p.Run(u"HH");
        p.Draw(GC_TEXT_ROTATION_END);
        EXPECT_GT(p.Dark(50, 30, 80, 50), 20) << orientation << ": the run is above its point";
        EXPECT_EQ(p.Dark(0, 51, 100, 100), 0) << orientation << ": nothing below its point";
        EXPECT_EQ(p.Dark(0, 30, 49, 50), 0) << orientation << ": nothing left of it";
    }
}

TEST(Text, SingleByteRunsAreDrawnInTheirCodePage) {
    // Hebrew alef (CP1255 0xE0) is a letter that iconv holds back until it
    // knows no mark follows; it is still drawn, not as U+FFFD.
    for (const uint32_t set : {0x14E40100u, 0x14E70100u}) {  // code pages 1252 and 1255
        Probe p;
        p->CharAttr(9, 20, 0);
        p.Draw(GC_TEXT_POSITION, TextPosition{{10, 10}, 0, 2});
        p.Draw(GC_TEXT_BEGIN);
        p->CharSet(set);
        p->EmitChar(0xE0);
        p->EmitChar(0x41);
        p.Draw(GC_TEXT_END);
        EXPECT_EQ(p->Notes().count("character not in its code page drawn as U+FFFD"), 0u) << std::hex << set;
        EXPECT_GT(p.Dark(0, 0, 100, 60), 10) << std::hex << set;
    }
}

TEST(Text, AlignmentPlacesTheRunAroundItsPoint) {
    // Point (50, 50); which side of it the ink of "HH" lies on.
    struct Case {
        uint32_t align;
        bool left, right, above, below;
    } cases[] = {
        {0, false, true, false, true},          // TA_LEFT | TA_TOP
        {2 | 24, true, false, true, false},     // TA_RIGHT | TA_BASELINE
        {6 | 8, true, true, true, false},       // TA_CENTER | TA_BOTTOM
    };
    for (const Case& c : cases) {
        Probe p;
        p->CharAttr(9, 20, 0);
        p.Draw(GC_TEXT_POSITION, TextPosition{{50, 50}, c.align, 2});
        p.Run(u"HH");
        EXPECT_EQ(p.Dark(0, 0, 49, 100) > 0, c.left) << "align " << c.align;
        EXPECT_EQ(p.Dark(51, 0, 100, 100) > 0, c.right) << "align " << c.align;
        EXPECT_EQ(p.Dark(0, 0, 100, 49) > 0, c.above) << "align " << c.align;
        EXPECT_EQ(p.Dark(0, 52, 100, 100) > 0, c.below) << "align " << c.align;
    }
}

TEST(Text, UpdateCpRunsFollowEachOtherUntilTheCurrentPositionMoves) {
    // Two update-CP runs at the current position (10, 40), as the module
    // sends them, each followed by its echo GA_CURRENT_POSITION; between
    // them, what a metafile may do.
    const ZoraPoint cp{10, 40};
    struct Case {
        const char* what;
        void (*between)(Probe&);
        bool follows;
    } cases[] = {
        {"nothing: the second run follows the first", [](Probe&) {}, true},
        {"a run without the flag keeps the advance",
         [](Probe& p) {
             p.Draw(GC_TEXT_POSITION, TextPosition{{10, 80}, 0, 1});
             p.Run(u"H");
         },
         true},
        {"a move to the same point starts over", [](Probe& p) { p.Draw(GC_MOVE_TO, ZoraPoint{10, 40}); }, false},
        {"a line back to the point starts over",
         [](Probe& p) {
             p.Attr(GA_PEN, PenRecord{5, 1, 1, 0});
             p.Draw(GC_LINE_TO, ZoraPoint{10, 40});
         },
         false},
        {"a current position elsewhere and back starts over",
         [](Probe& p) {
             p.Attr(GA_CURRENT_POSITION, ZoraPoint{70, 70});
             p.Attr(GA_CURRENT_POSITION, ZoraPoint{10, 40});
         },
         false},
    };
    int one = -1;
    {
        Probe p;
        p->CharAttr(9, 16, 0);
        p.Draw(GC_TEXT_POSITION, TextPosition{cp, 1, 2});
        p.Run(u"HH");
        p.Attr(GA_CURRENT_POSITION, cp);
        one = p.RightmostDark();
    }
    ASSERT_GT(one, 15);
    for (const Case& c : cases) {
        Probe p;
        p->CharAttr(9, 16, 0);
        p.Draw(GC_TEXT_POSITION, TextPosition{cp, 1, 2});
        p.Run(u"HH");
        p.Attr(GA_CURRENT_POSITION, cp);
        c.between(p);
        p.Draw(GC_TEXT_POSITION, TextPosition{cp, 1, 2});
        p.Run(u"HH");
        p.Attr(GA_CURRENT_POSITION, cp);
        const int two = p.RightmostDark();
        if (c.follows) EXPECT_GT(two, one + 10) << c.what;
        else EXPECT_NEAR(two, one, 1) << c.what;
    }
}

TEST(SymbolFonts, CodesMapToTheirUnicodeCharacters) {
    struct Case {
        SymbolFont font;
        uint32_t code;
        char32_t want;
    } cases[] = {
        {SymbolFont::Symbol, 0x61, U'α'},  {SymbolFont::Symbol, 0x57, U'Ω'},
        {SymbolFont::Symbol, 0xF061, U'α'}, {SymbolFont::Symbol, 0x22, U'∀'},
        {SymbolFont::Symbol, 0xD6, U'√'},  {SymbolFont::Symbol, 0xF2, U'∫'},
        {SymbolFont::Symbol, 0x30, U'0'},  {SymbolFont::Symbol, 0x80, 0},
        {SymbolFont::Symbol, 0x3B1, 0x3B1},  // a wide string's Unicode text
        {SymbolFont::Wingdings, 0x4A, U'☺'}, {SymbolFont::Wingdings, 0xF0FC, U'✔'},
        {SymbolFont::Wingdings, 0x81, U'①'}, {SymbolFont::Wingdings, 0xB7, 0x1F550},
        {SymbolFont::Wingdings, 0x6C, U'●'}, {SymbolFont::Wingdings, 0xFF, 0},
        {SymbolFont::Wingdings, 0xD5, U'⌫'}, {SymbolFont::Wingdings, 0xEF, U'⇦'},
        {SymbolFont::Wingdings, 0xF0F2, U'⇩'}, {SymbolFont::Wingdings, 0xCB, 0x1F66A},
        // Wingdings 2: its first and last glyphs, the ballot marks, the
        // circled digits, the clocks; nothing past 0xF9.
        {SymbolFont::Wingdings2, 0x21, 0x1F58A}, {SymbolFont::Wingdings2, 0xF9, U'⁂'},
        {SymbolFont::Wingdings2, 0x4F, 0x1F5F4}, {SymbolFont::Wingdings2, 0xF050, 0x1F5F8},
        {SymbolFont::Wingdings2, 0x52, U'☑'},    {SymbolFont::Wingdings2, 0x54, U'☒'},
        {SymbolFont::Wingdings2, 0x6A, U'①'},    {SymbolFont::Wingdings2, 0x7E, U'❿'},
        {SymbolFont::Wingdings2, 0x87, 0x1F55C}, {SymbolFont::Wingdings2, 0xA2, U'■'},
        {SymbolFont::Wingdings2, 0xFA, 0},       {SymbolFont::Wingdings2, 0x7F, 0},
        // Wingdings 3: arrows and triangles; nothing past 0xF0.
        {SymbolFont::Wingdings3, 0x21, U'⭠'}, {SymbolFont::Wingdings3, 0xF022, U'⭢'},
        {SymbolFont::Wingdings3, 0x70, U'▲'}, {SymbolFont::Wingdings3, 0x75, U'▶'},
        {SymbolFont::Wingdings3, 0x58, U'⇪'}, {SymbolFont::Wingdings3, 0xF0, 0x1F897},
        {SymbolFont::Wingdings3, 0xF1, 0},    {SymbolFont::Wingdings3, 0xFF, 0},
        // Webdings: every code from 0x21 to 0xFF but 0x7F.
        {SymbolFont::Webdings, 0x21, 0x1F577}, {SymbolFont::Webdings, 0x61, U'✔'},
        {SymbolFont::Webdings, 0xF062, 0x1F6B2}, {SymbolFont::Webdings, 0x73, U'❓'},
        {SymbolFont::Webdings, 0xE9, U'♿'},     {SymbolFont::Webdings, 0xFC, 0x1F30D},
        {SymbolFont::Webdings, 0xFF, 0x1F54A}, {SymbolFont::Webdings, 0x7F, 0},
        {SymbolFont::Webdings, 0x2714, 0x2714},  // a wide string's Unicode text
        {SymbolFont::None, 0x61, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SymbolToUnicode(c.font, c.code), c.want) << "code " << std::hex << c.code;
    EXPECT_EQ(SymbolFontOfFace("WINGDINGS"), SymbolFont::Wingdings);
    EXPECT_EQ(SymbolFontOfFace("Wingdings 3"), SymbolFont::Wingdings3);
    EXPECT_EQ(SymbolFontOfFace(" symbol "), SymbolFont::Symbol);
    EXPECT_EQ(SymbolFontOfFace("Symbolic"), SymbolFont::None);
}

// The pictograph fonts draw no letters: every printable code has its own
// character, none of them the code itself (which would show the code's
// letter), and no two codes share one (a row written twice, or a table
// shifted by a code, shows as a repeat or as a gap at its end).
TEST(SymbolFonts, PictographTablesGiveEveryGlyphItsOwnCharacter) {
    const struct {
        SymbolFont font;
        uint32_t last;  // the last code with a glyph
    } fonts[] = {{SymbolFont::Wingdings2, 0xF9}, {SymbolFont::Wingdings3, 0xF0}, {SymbolFont::Webdings, 0xFF}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(static_cast<int>(f.font));
        std::vector<char32_t> seen;
        for (uint32_t code = 0x21; code <= 0xFF; ++code) {
            const char32_t u = SymbolToUnicode(f.font, code);
            EXPECT_EQ(SymbolToUnicode(f.font, 0xF000 + code), u) << std::hex << code;
            if (code == 0x7F || code > f.last) {
                EXPECT_EQ(u, 0u) << std::hex << code;
                continue;
            }
            EXPECT_GT(u, 0x7Fu) << std::hex << code;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), u), 0) << std::hex << code;
            seen.push_back(u);
        }
    }
}

}  // namespace
}  // namespace zrender

namespace zrender {
namespace {
using namespace zcommon;

TEST(Text, ASpacingArrayPlacesEveryCharacterByItself) {
    // Each character 40 pixels after the one before, whatever the font's
    // advances, kerning or ligatures ("fi" is one glyph in many faces).
    struct Case {
        const char16_t* text;
    } cases[] = {{u"fi"}, {u"ii"}, {u"AV"}};
    for (const Case& c : cases) {
        Probe p;
        p->FontFace(2, "Liberation Sans");
        p->CharAttr(9, 30, 0);
        p.Draw(GC_TEXT_POSITION, TextPosition{{5, 20}, 0, 2});
        p.Draw(GC_TEXT_BEGIN);
        p->CharSet(0x14B00000);
        for (const char16_t* ch = c.text; *ch != 0; ++ch) {
            p->EmitChar(*ch);
            p->Property(62, 0, 40, 0);
        }
        p.Draw(GC_TEXT_END);
        const std::u16string s(c.text);
        SCOPED_TRACE(std::string(s.begin(), s.end()));
        // Ink of the first character from x 5, of the second from x 45 and
        // nowhere between the two cells' ink.
        EXPECT_GT(p.Dark(5, 0, 30, 100), 0);
        EXPECT_GT(p.Dark(45, 0, 75, 100), 0);
        EXPECT_EQ(p.Dark(30, 0, 44, 100), 0);
        EXPECT_EQ(p.Dark(75, 0, 100, 100), 0);
    }
}

}  // namespace
}  // namespace zrender
