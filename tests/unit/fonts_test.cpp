// SPDX-License-Identifier: MIT
// fonts_test.cpp: font creation records and the font attributes the host
// receives when one is selected.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace {

using namespace zt_objects;

// ---- Fonts --------------------------------------------------------------

Lines FontCalls(const Writer& w, uint32_t mode) {
    // The whole document is read first so that its selected font is left in the block's state;
    // clearing the recorder then leaves only the calls that EmfFontAttrs makes itself.
    zt::Doc d(w.Bytes());
    d.Start();
    d.ReadAll();
    d.rec.Clear();
    EmfFontAttrs(*static_cast<ProcBlock*>(d.block), mode);
    return zt::Lines(d.rec.calls);
}

// These four calls precede every expected result, so with neither bold nor italic the size call
// sits at index 4.
const Lines kOffs = {"SoCharAttr 8 2 0 0", "SoCharAttr 8 3 0 0", "SoCharAttr 8 4 0 0", "SoCharAttr 8 12 0 0"};

// The first list is taken by value, so appending never alters the shared kOffs.
Lines Join(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Fonts, NoFontSelectedYet) {
    Writer w = Doc();
    w.Eof();
    // With no font selected, neither a size nor a face is expected, just the default character
    // set.
    EXPECT_EQ(FontCalls(w, 1), Join(kOffs, {"SoCharSet 350486784"}));
}

TEST(Fonts, AttributesOfTheSelectedFont) {
    struct Case {
        const char* what;
        int32_t height, weight;
        uint8_t italic, charset, family;
        std::u16string face;
        uint32_t mode;
        Lines after;  // after the four offs
    };
    // The number before the face is the family's high nibble plus one: 0x31 gives 4. The name is
    // sent as the low byte of each UTF-16 unit, so U+4E2D becomes 2d, and U+0100, whose low byte
    // is zero, ends the name after 61. An empty name sends no face call.
    const Case cases[] = {
        {"bold at 700, size of a negative height", -12, 700, 0, 0, 0x31, u"Arial", 1,
         {"SoCharAttr 8 2 1 0", "SoCharAttr 9 12 0 0", "SoCharSet 350486784", "SoFontFace 4 417269616c"}},
        {"699 is not bold; height 0 is 100", 0, 699, 1, 255, 0x60, u"", 1,
         {"SoCharAttr 8 3 1 0", "SoCharAttr 9 100 0 0", "SoCharSet 297074944"}},
        {"symbol set, roman family", 12, 400, 0, 2, 0x12, u"S", 1,
         {"SoCharAttr 9 12 0 0", "SoCharSet 536871168", "SoFontFace 2 53"}},
        {"other sets are the default", 12, 400, 0, 77, 0x02, u"\u4E2Dx", 1,
         {"SoCharAttr 9 12 0 0", "SoCharSet 350486784", "SoFontFace 1 2d78"}},
        {"U+0100 ends the name", 12, 400, 0, 128, 0x50, u"a\u0100b", 1,
         {"SoCharAttr 9 12 0 0", "SoCharSet 329515008", "SoFontFace 6 61"}},
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        Font(w, 1, c.height, c.weight, c.italic, c.charset, c.family, c.face).SelectObject(1).Eof();
        EXPECT_EQ(FontCalls(w, c.mode), Join(kOffs, c.after)) << c.what;
    }
}

TEST(Fonts, AdvancedModeScalesTheSizeByTheWorld) {
    struct Case {
        float scaleY;
        uint32_t mode;
        std::string size;
    };
    const Case cases[] = {
        {2.0f, 2, "SoCharAttr 9 24 0 0"},
        {2.0f, 1, "SoCharAttr 9 12 0 0"},
        {0.0f, 2, "SoCharAttr 9 12 0 0"},   // a zero numerator leaves the height
        {-2.0f, 2, "SoCharAttr 9 24 0 0"},  // mirrored text keeps a positive size
    };
    for (const Case& c : cases) {
        Writer w = Doc();
        // scaleY is the fourth matrix value, the vertical scale. In mode 2 a height of -12 under a
        // scale of 2 gives size 24, while mode 1 ignores the transform.
        w.Record(emfw::EMR_SETWORLDTRANSFORM, Payload().F32(1).F32(0).F32(0).F32(c.scaleY).F32(0).F32(0).Data());
        Font(w, 1, -12, 400, 0, 0, 0, u"A").SelectObject(1).Eof();
        EXPECT_EQ(FontCalls(w, c.mode)[4], c.size) << c.scaleY << " mode " << c.mode;
    }
}

TEST(Fonts, AThirtyTwoCharacterFaceIsTerminated) {
    Writer w = Doc();
    // Thirty-two characters fill the record's face field completely, leaving no room for a
    // terminating zero, so the reader must stop by itself at the field's end.
    Font(w, 1, 10, 400, 0, 0, 0, std::u16string(32, u'Q')).SelectObject(1).Eof();
    const Lines calls = FontCalls(w, 1);
    std::string face;
    for (int i = 0; i < 32; ++i) face += "51";
    EXPECT_EQ(calls.back(), "SoFontFace 1 " + face);
}

}  // namespace
