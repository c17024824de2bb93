// SPDX-License-Identifier: MIT
// The symbol fonts' codes as a user sees them: emfhost text writes, and the
// SVG's <text> holds, the Unicode characters of the glyphs, not the codes'
// letters. One metafile has a run per case, on a line of its own.
#include <fstream>

#include "cli_fixture.h"
#include "emf_writer.h"
#include "svg_words.h"

namespace {

using namespace cli;

struct Case {
    std::u16string face;
    std::u16string codes;  // as the record holds them
    std::string utf8;      // what the reader is to see
};

// Codes plus 0xF000 (what word processors write) and the plain codes,
// in each font; a code without a glyph reads as a space.
const Case kCases[] = {
    {u"Wingdings 2", u"\xF050\xF04F\xF052\xF054", "\U0001F5F8\U0001F5F4\u2611\u2612"},
    {u"Wingdings 2", u"jk~\xF9", "\u2460\u2461\u277F\u2042"},
    {u"Wingdings 2", u"\xF087\xF0A2\xF0FA\xF098", "\U0001F55C\u25A0 \u25CF"},
    {u"Wingdings 3", u"\xF021\xF022\xF023\xF024", "\u2B60\u2B62\u2B61\u2B63"},
    {u"Wingdings 3", u"pqtu\xF1w", "\u25B2\u25BC\u25C0\u25B6 \u25B7"},
    {u"Webdings", u"\xF061\xF062\xF073\xF0E9", "\u2714\U0001F6B2\u2753\u267F"},
    {u"WEBDINGS", u"!\xFC\xFF", "\U0001F577\U0001F30D\U0001F54A"},
    {u"Wingdings", u"\xF0D5\xF0EF\xF0F0", "\u232B\u21E6\u21E8"},
};

std::vector<uint8_t> Metafile() {
    emfw::HeaderLayout layout;
    layout.frame = {0, 0, 26458, 26458};  // 1000 x 1000 device pixels
    layout.bounds = {0, 0, 1000, 1000};
    layout.nHandles = 2 + static_cast<uint32_t>(std::size(kCases));
    emfw::Writer w;
    w.Header(layout);
    uint32_t handle = 1;
    int32_t y = 20;
    for (const Case& c : kCases) {
        emfw::Payload f;
        f.U32(handle).I32(-30).I32(0).I32(0).I32(0).I32(400);
        f.U8(0).U8(0).U8(0).U8(2).U8(0).U8(0).U8(0).U8(0);  // SYMBOL_CHARSET
        f.Utf16(c.face);
        f.Fill(2 * (32 - c.face.size()) + 64 + 32 + 4, 0);
        w.Record(emfw::EMR_EXTCREATEFONTINDIRECTW, f.Data());
        w.SelectObject(handle++);
        emfw::TextOut t;
        t.reference = {20, y};
        t.text = c.codes;
        t.bounds = t.clip = {20, y, 900, y + 40};
        w.ExtTextOutW(t);
        y += 100;
    }
    w.Eof();
    return w.Bytes();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

class SymbolText : public Cli {
protected:
    std::string Write() {
        const std::vector<uint8_t> bytes = Metafile();
        const fs::path p = dir_ / "symbols.emf";
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    // The lines against the cases, one each, in order.
    static void ExpectCases(const std::vector<std::string>& lines) {
        ASSERT_EQ(lines.size(), std::size(kCases));
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], kCases[i].utf8) << "case " << i;
    }
};

TEST_F(SymbolText, TextWritesTheGlyphsCharacters) {
    const Result r = Run("text " + Write());
    ASSERT_EQ(r.code, 0) << r.err;
    ExpectCases(Lines(r.out));
}

#ifdef ZORA_HAVE_RENDER
TEST_F(SymbolText, SvgTextHoldsTheGlyphsCharacters) {
    const std::string svg = (dir_ / "symbols.svg").string();
    const Result r = Run("render --svg-text " + Write() + " -o " + svg);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = Lines(TextContents(ReadAll(svg), '\n'));
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    ExpectCases(lines);
}
#endif

}  // namespace
