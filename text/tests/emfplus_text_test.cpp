// SPDX-License-Identifier: MIT
// The strings of EMF+ records read by zora_text: in the reading order of
// the picture with the GDI records' text, once in a dual file (its GDI
// fallback's words are the same words), and the GDI text alone with EMF+
// off.
#include <gtest/gtest.h>

#include "emfplus_writer.h"
#include "text_fixture.h"

namespace ztext_test {
namespace {

using emfw::Plus;

// A dual file: "Hello world" as EMF+ at the top, its fallback text beside
// it, then after EmfPlusGetDC a GDI line lower down, and an EMF+ line
// under that.
std::vector<uint8_t> Letter() {
    Writer w;
    w.Header();
    Plus top;
    top.Header(true).Font(1, 10, 2, u"Arial").DrawString(1, 0xFF000000, u"Hello world", {5, 5, 90, 20});
    top.GetDC().Comment(w);
    Font(w, -10);
    TextW(w, 5, 40, u"middle line");
    Plus bottom;
    bottom.DrawString(1, 0xFF000000, u"Bottom words", {5, 70, 90, 20}).Comment(w);
    TextW(w, 5, 5, u"Hello world");  // the fallback of the EMF+ string
    Plus end;
    end.EndOfFile().Comment(w);
    return w.Eof().Bytes();
}

TEST(EmfPlusText, StringsComeOnceInReadingOrderWithTheGdiText) {
    const Extracted e = Extract(Letter());
    ASSERT_EQ(e.result, ZORA_KIT_OK);
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{"Hello world", "middle line", "Bottom words"}));
    ASSERT_FALSE(e.runs.empty());
    EXPECT_EQ(e.runs[0].face, "Arial");
    // Its em of 10 device pixels at 81 dpi, read at 96.
    EXPECT_NEAR(e.runs[0].it.height, 10 * 96.0 / 81, 0.5);
    const Extracted off = Extract(Letter(), 96, false);
    EXPECT_EQ(off.Lines(), (std::vector<std::string>{"Hello world", "middle line"}));
}

TEST(EmfPlusText, LongStringsWrapInTheirLayoutRectangle) {
    Writer w;
    w.Header();
    Plus p;
    p.Header(false).Font(1, 8, 2, u"Arial");
    p.DrawString(1, 0xFF000000, u"one two three four five six seven eight", {0, 0, 40, 90});
    p.EndOfFile().Comment(w);
    const Extracted e = Extract(w.Eof().Bytes());
    ASSERT_GT(e.lines.size(), 2u);
    std::string joined;
    for (const std::string& l : e.Lines()) joined += (joined.empty() ? "" : " ") + l;
    EXPECT_EQ(joined, "one two three four five six seven eight");
}

}  // namespace
}  // namespace ztext_test
