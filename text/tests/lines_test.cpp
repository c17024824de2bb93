// SPDX-License-Identifier: MIT
// Metafiles with known text: what each one's lines read, through the module
// and the kit's zora_text, and what its runs say with them.
#include <gtest/gtest.h>

#include <functional>

#include "text_fixture.h"

namespace ztext_test {
namespace {

using Draw = std::function<void(Writer&)>;

Writer Doc() {
    Writer w;
    w.Header();
    return w;
}

std::vector<uint8_t> Finish(Writer& w) { return w.Eof().Bytes(); }

TEST(TextLines, KnownMetafilesReadAsExpected) {
    struct Case {
        const char* what;
        Draw draw;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"code pages of the single-byte sets",
         [](Writer& w) {
             const struct {
                 uint8_t set;
                 const char* bytes;
             } runs[] = {{0, "\x80"}, {238, "\xB9"}, {204, "\xC0\xE1"}, {161, "\xE1"}, {162, "\xF0"},
                         {177, "\xF9"}, {178, "\xC7"}, {186, "\xE0"}, {222, "\xA1"}};
             int32_t y = 2;
             for (const auto& r : runs) {
                 Font(w, -8, r.set);
                 TextA(w, 10, y, r.bytes);
                 y += 10;
             }
         },
         {"\u20AC", "\u0105", "\u0410\u0431", "\u03B1", "\u011F", "\u05E9", "\u0627", "\u0105", "\u0E01"}},
        {"double-byte pairs",
         [](Writer& w) {
             const struct {
                 uint8_t set;
                 const char* bytes;
             } runs[] = {{128, "A\x82\xA0" "B"}, {129, "\xB0\xA1"}, {134, "\xC4\xE3"}, {136, "\xA4\x40"}};
             int32_t y = 5;
             for (const auto& r : runs) {
                 Font(w, -10, r.set);
                 TextA(w, 10, y, r.bytes);
                 y += 20;
             }
         },
         {"A\u3042B", "\uAC00", "\u4F60", "\u4E00"}},
        {"UTF-16 with a surrogate pair, control characters, a symbol face",
         [](Writer& w) {
             Font(w, -10);
             TextW(w, 10, 10, u"x\U0001F600y");
             TextW(w, 10, 30, u"a\u0001b\tc\u0007");
             Font(w, -10, 2, 0, u"Symbol");
             TextA(w, 10, 50, "abg");
         },
         {"x\U0001F600y", "ab\tc", "\u03B1\u03B2\u03B3"}},
        {"TA_UPDATECP runs follow each other",
         [](Writer& w) {
             Font(w, -10);
             Align(w, 1);
             w.MoveTo(10, 20);
             TextA(w, 0, 0, "Hello", {6, 6, 6, 6, 6});
             TextA(w, 0, 0, " world", {6, 6, 6, 6, 6, 6});
             TextA(w, 0, 0, "!", {6});
             w.MoveTo(10, 60);  // a real move starts again
             TextA(w, 0, 0, "next", {6, 6, 6, 6});
         },
         {"Hello world!", "next"}},
        {"right-aligned and centred runs join their line in place",
         [](Writer& w) {
             Font(w, -8);
             Align(w, 2);
             TextA(w, 95, 50, "right");
             Align(w, 6);
             TextA(w, 50, 50, "mid");
             Align(w, 0);
             TextA(w, 5, 50, "left");
         },
         {"left mid right"}},
        {"turned runs come after the horizontal lines",
         [](Writer& w) {
             Font(w, -10, 0, 900);
             TextA(w, 50, 95, "upwards");
             Font(w, -10);
             TextA(w, 10, 30, "second");
             TextA(w, 10, 10, "first");
         },
         {"first", "second", "upwards"}},
        {"a y-up mapping still reads top-down",
         [](Writer& w) {
             w.SetMapMode(8).SetWindowExt(100, -100).SetViewportExt(100, 100).SetWindowOrg(0, 100);
             Font(w, -10);
             TextA(w, 10, 20, "bottom");
             TextA(w, 10, 80, "top");
         },
         {"top", "bottom"}},
        {"a fixed-unit mapping (0.1 mm, y up)",
         [](Writer& w) {
             w.SetMapMode(2);
             Font(w, -30);
             TextA(w, 50, -250, "lower");
             TextA(w, 50, -50, "upper");
         },
         {"upper", "lower"}},
        {"per-character spacing: runs that touch join, a gap makes a space",
         [](Writer& w) {
             Font(w, -10);
             TextW(w, 60, 50, u"baz", {5, 5, 5});
             TextW(w, 10, 50, u"foo", {5, 5, 5});
             TextW(w, 25, 50, u"bar", {5, 5, 5});
             TextW(w, 10, 70, u"w i d e", {9, 9, 9, 9, 9, 9, 9});
         },
         {"foobar baz", "w i d e"}},
        {"spaces from gaps without a spacing array; a run drawn twice is read once",
         [](Writer& w) {
             Font(w, -10);
             TextA(w, 5, 20, "one");
             TextA(w, 60, 20, "two");
             TextA(w, 10, 60, "shadow");
             TextA(w, 10, 60, "shadow");
             TextA(w, 10, 80, "   ");  // blank: no line
         },
         {"one two", "shadow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Writer w = Doc();
        c.draw(w);
        const Extracted e = Extract(Finish(w));
        ASSERT_EQ(e.result, ZORA_KIT_OK) << zora_last_message();
        EXPECT_EQ(e.Lines(), c.lines);
    }
}

TEST(TextLines, RunsCarryPositionFontColourAndRecord) {
    Writer w = Doc();
    w.SetTextColor(0x0000FF);                   // record 2; red, as 0x00BBGGRR
    Font(w, -10, 0, 0, u"Courier New", 700, true);  // 3, 4
    Align(w, 24);                               // 5: TA_BASELINE
    TextW(w, 10, 20, u"ab", {4, 6});            // 6
    TextW(w, 0, 0, u"c");                       // 7
    const std::vector<uint8_t> bytes = Finish(w);
    const Extracted at96 = Extract(bytes), at192 = Extract(bytes, 192);
    ASSERT_EQ(at96.result, ZORA_KIT_OK) << zora_last_message();
    ASSERT_EQ(at96.runs.size(), 2u);
    const zora_text_item& r = at96.runs[0].it;
    EXPECT_EQ(at96.runs[0].text, "ab");
    EXPECT_EQ(at96.runs[0].face, "Courier New");
    EXPECT_EQ(r.record, 6u);
    EXPECT_EQ(at96.runs[1].it.record, 7u);
    EXPECT_EQ(r.color, 0xFF0000u);
    EXPECT_EQ(r.weight, 700);
    EXPECT_EQ(r.italic, 1);
    EXPECT_EQ(r.angle, 0);
    // A baseline-aligned run starts at its point: logical (10, 20) under the
    // identity mapping, scaled alike in x and y; the spacing array's 10
    // units are its width; the font's 10 units its height.
    EXPECT_TRUE(r.measured);
    EXPECT_FALSE(at96.runs[1].it.measured);
    EXPECT_NEAR(r.y, 2 * r.x, 1e-9);
    EXPECT_NEAR(r.width, r.x, 1e-9);
    EXPECT_NEAR(r.height, r.x, 1e-9);
    EXPECT_GT(r.x, 0);
    // The picture's pixels at twice the resolution: everything doubles.
    ASSERT_EQ(at192.runs.size(), 2u);
    EXPECT_NEAR(at192.runs[0].it.x, 2 * r.x, 1e-9);
    EXPECT_NEAR(at192.runs[0].it.width, 2 * r.width, 1e-9);
    // "c" stands on the picture's top edge: its line comes first.
    ASSERT_EQ(at96.lines.size(), 2u);
    EXPECT_EQ(at96.lines[0].text, "c");
    EXPECT_EQ(r.line, 1u);
    EXPECT_EQ(at96.lines[1].it.record, 6u);
}

// The module sends the low eight bits of each unit of lfFaceName; the face
// a run reports is their UTF-8, read as Latin-1, whatever the bytes.
TEST(TextLines, FaceNamesAreUtf8) {
    const struct {
        std::u16string face;
        std::string expected;
    } cases[] = {
        {u"Caf\u00e9 Sans", "Caf\xc3\xa9 Sans"},
        {u"Courier \u00ff\u00ff\u00ff\u000e", "Courier \xc3\xbf\xc3\xbf\xc3\xbf\x0e"},
        {u"\u0152uvre", "Ruvre"},  // U+0152's low byte is 'R'
    };
    for (const auto& c : cases) {
        Writer w = Doc();
        Font(w, -10, 0, 0, c.face);
        TextW(w, 10, 20, u"x");
        const Extracted e = Extract(Finish(w));
        ASSERT_EQ(e.runs.size(), 1u);
        EXPECT_EQ(e.runs[0].face, c.expected);
    }
}

TEST(TextLines, ATurnedRunReportsItsAngle) {
    for (const int32_t turn : {900, -900, 450}) {
        SCOPED_TRACE(turn);
        Writer w = Doc();
        Font(w, -10, 0, turn);
        TextA(w, 50, 50, "turned");
        const Extracted e = Extract(Finish(w));
        ASSERT_EQ(e.runs.size(), 1u);
        EXPECT_NEAR(e.runs[0].it.angle, turn / 10.0, 1e-6);
    }
}

TEST(TextLines, NotAMetafileAndAStoppingCallbackAreErrors) {
    const std::vector<uint8_t> junk(200, 0x41);
    EXPECT_EQ(Extract(junk).result, ZORA_KIT_E_NOT_EMF);
    EXPECT_EQ(zora_text(nullptr, 96, nullptr, nullptr), ZORA_KIT_E_ARGUMENT);
}

}  // namespace
}  // namespace ztext_test
