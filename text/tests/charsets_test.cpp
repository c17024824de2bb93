// SPDX-License-Identifier: MIT
// The characters of the Windows code pages as UTF-8, one character at a time.
#include <gtest/gtest.h>

#include "charsets.h"

namespace {

TEST(CodePages, OneCharacterAtATime) {
    struct Case {
        uint32_t page, code;
        const char* utf8;  // "" when the character cannot be read
    } cases[] = {
        {1252, 0x41, "A"},
        {1252, 0x80, "\xE2\x82\xAC"},         // euro sign
        {1251, 0xC0, "\xD0\x90"},             // Cyrillic capital A
        {1253, 0xC1, "\xCE\x91"},             // Greek capital alpha
        {1255, 0xE0, "\xD7\x90"},             // Hebrew alef: iconv holds it back for marks
        {1256, 0xC7, "\xD8\xA7"},             // Arabic alef
        {874, 0xA1, "\xE0\xB8\x81"},          // Thai ko kai
        {932, 0x82A0, "\xE3\x81\x82"},        // hiragana a, lead and trail
        {932, 0x82, ""},                      // a lead byte alone
        {9999, 0x41, ""},                     // no such code page
    };
    zcommon::CodePages pages;
    for (int pass = 0; pass < 2; ++pass) {  // the converters are kept between characters
        for (const Case& c : cases) EXPECT_EQ(pages.ToUtf8(c.page, c.code), c.utf8) << c.page << " " << c.code;
    }
}

TEST(CodePages, Utf8OfCodePoints) {
    const std::pair<char32_t, const char*> cases[] = {
        {U'A', "A"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& [cp, utf8] : cases) {
        std::string s;
        zcommon::AppendUtf8(&s, cp);
        EXPECT_EQ(s, utf8) << static_cast<uint32_t>(cp);
    }
}

}  // namespace
