// SPDX-License-Identifier: MIT
// Text no output may refuse: strings of noncharacters, unpaired
// surrogates, controls and markup draw in PNG, SVG and PDF alike, and the
// text read from them is UTF-8 without noncharacters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cairo_setup.h"
#include "charsets.h"
#include "memory_source.h"
#include "render.h"
#include "text_fixture.h"

namespace zrender {
namespace {

class HostileText : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message();
    }
    static void TearDownTestSuite() { zora_kit_free(kit_); }

    static RenderResult Draw(const std::vector<uint8_t>& emf, Format format, size_t* bytes) {
        CanvasSetup setup = CairoSetup();
        setup.format = format;
        setup.write = [bytes](const unsigned char*, size_t n) {
            *bytes += n;
            return true;
        };
        const Source in = MemorySource(emf);
        return Render(kit_, in, setup);
    }

    static std::string Text(const std::vector<uint8_t>& emf) {
        std::string all;
        zora_doc* doc = nullptr;
        EXPECT_EQ(zora_doc_new(kit_, &doc), ZORA_KIT_OK);
        EXPECT_EQ(zora_doc_open_memory(doc, emf.data(), emf.size()), ZORA_KIT_OK);
        auto keep = [](void* user, const zora_text_item* it) -> int32_t {
            if (it->kind == ZORA_TEXT_RUN) *static_cast<std::string*>(user) += it->text;
            return 0;
        };
        EXPECT_EQ(zora_text(doc, 96, keep, &all), ZORA_KIT_OK) << zora_last_message();
        zora_doc_free(doc);
        return all;
    }

    static zora_kit* kit_;
};
zora_kit* HostileText::kit_ = nullptr;

// Whether the UTF-8 is well formed and holds no noncharacter.
bool Writable(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        char32_t u = 0;
        const size_t n = zcommon::DecodeUtf8(s, i, &u);
        if (n == 0) return false;
        if ((u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE || (u >= 0xD800 && u < 0xE000)) return false;
        i += n;
    }
    return true;
}

TEST_F(HostileText, EveryOutputTakesEveryString) {
    const std::u16string strings[] = {
        u"a\uFFFEb\uFFFF",                 // the last two code points of the basic plane
        u"\uFDD0\uFDEF",                   // the noncharacter block
        std::u16string(u"\xDBFF\xDFFF"),   // U+10FFFF, from its surrogates
        std::u16string(u"\xD83F\xDFFE"),   // U+1FFFE
        std::u16string(u"x\xD800y"),       // a high surrogate alone
        std::u16string(u"\xDC00z"),        // a low surrogate alone
        std::u16string(u"\xD800\xD800"),   // two high surrogates
        u"<&\"'>]]>",                      // markup
        u"\u202Eevil\u200F\u0001\u007F",   // bidirectional and other controls
    };
    for (const std::u16string& s : strings) {
        emfw::Writer w;
        w.Header();
        ztext_test::Font(w, -12);
        ztext_test::TextW(w, 10, 40, s);
        const std::vector<uint8_t> emf = w.Eof().Bytes();
        for (const Format f : {Format::Png, Format::Svg, Format::Pdf}) {
            SCOPED_TRACE(std::string(ExtensionOf(f)) + " of string " + std::to_string(&s - strings));
            size_t bytes = 0;
            const RenderResult r = Draw(emf, f, &bytes);
            EXPECT_EQ(r.status, Status::Ok) << r.error;
            EXPECT_GT(bytes, 0u);
        }
        EXPECT_TRUE(Writable(Text(emf))) << "string " << (&s - strings);
    }
}

}  // namespace
}  // namespace zrender
