// SPDX-License-Identifier: MIT
// The dump's text: characters decoded as the font's character set says, and
// names escaped.
#include <gtest/gtest.h>

#include "emfhost.h"

namespace {

TEST(DumpText, RunsDecodeByCharacterSet) {
    struct Case {
        uint32_t charSet;
        std::vector<uint32_t> codes;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {0x14E40100, {'H', 'i', 0x80, 0xE9}, "Hi\xE2\x82\xAC\xC3\xA9"},  // CP1252: euro, e acute
        {0x14B00000, {0x00E9, 0xD83D, 0xDE00}, "\xC3\xA9\xF0\x9F\x98\x80"},  // UTF-16 with a surrogate pair
        {0x13A40000, {0x82A0, 'A'}, "\xE3\x81\x82" "A"},  // Shift-JIS pair, then ASCII
        {0x13B60000, {0xA440}, "\xE4\xB8\x80"},             // Big5
        {0x14B00000, {0xD800, 'x'}, "\xEF\xBF\xBDx"},       // a lone surrogate: one replacement
        {0x13A40000, {0x82}, "\xEF\xBF\xBD"},               // a lead byte alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        emfhost::TextRun run;
        run.SetCharSet(c.charSet);
        for (uint32_t code : c.codes) run.Add(code);
        EXPECT_EQ(run.Text(), c.utf8);
    }
}

TEST(DumpText, NamesAndJsonAreEscaped) {
    EXPECT_EQ(emfhost::Escaped("Arial"), "Arial");
    EXPECT_EQ(emfhost::Escaped(std::string("a\"b\\c\x01\xff", 7)), "a\\\"b\\\\c\\x01\\xff");
    EXPECT_EQ(emfhost::JsonString("a\"\n\\"), "\"a\\\"\\u000a\\\\\"");
    EXPECT_STREQ(emfhost::RecordName(87), "EMR_POLYLINE16");
    EXPECT_EQ(emfhost::RecordName(0), nullptr);
}

}  // namespace
