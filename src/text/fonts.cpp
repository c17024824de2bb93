// SPDX-License-Identifier: MIT
// fonts.cpp: loading a font creation record and announcing the font.
#include "text/fonts.h"

#include "frame/routines.h"
#include "input/readers.h"

namespace zora {

namespace {

enum : uint32_t {
    kStyle = ZORA_CHAR_STYLE_ATTR,
    kSize = ZORA_CHAR_SIZE_ATTR,
    kBold = ZORA_CHAR_BOLD,
    kItalic = ZORA_CHAR_ITALIC,
    kUnderline = ZORA_CHAR_UNDERLINE,
    kStrikeOut = ZORA_CHAR_STRIKEOUT
};

// Family codes of the host, by the high four bits of lfPitchAndFamily
// (FF_DONTCARE to FF_DECORATIVE); other families count as "don't care".
uint32_t FamilyCode(uint8_t pitchAndFamily) {
    const uint32_t family = pitchAndFamily >> 4;
    return family <= 5 ? family + 1 : uint32_t{ZORA_FAMILY_ANY};
}

}  // namespace

uint32_t EmfCharSetId(uint8_t charSet) {
    switch (charSet) {
        case 2: return 0x20000100;    // SYMBOL_CHARSET
        case 128: return 0x13A40000;  // SHIFTJIS_CHARSET, code page 932
        case 129: return 0x13B50000;  // HANGUL_CHARSET, 949
        case 134: return 0x13A80000;  // GB2312_CHARSET, 936
        case 136: return 0x13B60000;  // CHINESEBIG5_CHARSET, 950
        case 255: return 0x11B50100;  // OEM_CHARSET, 437
        default: return 0x14E40100;   // ANSI and everything else, 1252
    }
}

namespace {

// Only the LOGFONTW is read; the extension fields of the record are not. A
// record shorter than a LOGFONTW is read into whatever follows it, with
// missing bytes at the end of the input read as 0xFF.
template <typename Fields>
void LoadFont(Fields& in, ResumeState& r) {
    in.Skip(4);  // ihFont
    const uint32_t height = in.U32();
    const auto h = static_cast<int32_t>(height);
    // The magnitude of lfHeight (wrapping for INT32_MIN), 100 for 0.
    r.fontHeight = h == 0 ? 100 : static_cast<int32_t>(h < 0 ? 0u - height : height);
    in.Skip(8);  // lfWidth, lfEscapement: rotation follows lfOrientation
    r.fontOrientation = static_cast<int32_t>(in.U32());
    r.fontWeight = static_cast<int32_t>(in.U32());
    r.fontItalic = in.Byte();
    r.fontUnderline = in.Byte();
    r.fontStrikeOut = in.Byte();
    r.fontCharSet = in.Byte();
    in.Skip(3);  // lfOutPrecision, lfClipPrecision, lfQuality
    r.fontPitchAndFamily = in.Byte();
    for (int k = 0; k < 32; ++k) r.fontFace[k] = static_cast<char>(in.U16() & 0xFF);
    r.fontFace[32] = 0;
}

}  // namespace

void EmfLoadFont(StreamFields& in, ResumeState& into) { LoadFont(in, into); }
void EmfLoadFont(ByteFields& in, ResumeState& into) { LoadFont(in, into); }

void EmfFontAttrs(ProcBlock& pb, uint32_t graphicsMode) {
    const ResumeState& r = pb.state.r;
    for (const uint32_t style : {kBold, kItalic, kUnderline, kStrikeOut}) EmfCharAttr(pb, kStyle, style, 0);
    if (r.fontWeight > 699) EmfCharAttr(pb, kStyle, kBold, 1);  // FW_BOLD and heavier
    if (r.fontItalic != 0) EmfCharAttr(pb, kStyle, kItalic, 1);
    if (r.fontUnderline != 0) EmfCharAttr(pb, kStyle, kUnderline, 1);
    if (r.fontStrikeOut != 0) EmfCharAttr(pb, kStyle, kStrikeOut, 1);

    if (r.fontHeight != 0) {
        auto h = static_cast<uint32_t>(r.fontHeight);
        if (graphicsMode == 2) {  // GM_ADVANCED: the world's y scale sizes the text
            const uint32_t pair = r.worldXform.scaleY;
            const auto n = static_cast<int16_t>(pair >> 16);
            const uint32_t d = pair & 0xFFFFu;
            // A negative numerator mirrors the text; the size is its
            // magnitude, so it never turns negative.
            const uint32_t magnitude = n < 0 ? static_cast<uint32_t>(-int32_t{n}) : static_cast<uint32_t>(n);
            if (n != 0 && d != 0) h = magnitude * h / d;
        }
        EmfCharAttr(pb, kSize, h, 0);
    }
    const uint32_t family = FamilyCode(r.fontPitchAndFamily);
    EmfCharSet(pb, EmfCharSetId(r.fontCharSet));
    // An empty face name sends nothing: the host keeps the face it had.
    if (r.fontFace[0] != 0) EmfFontFace(pb, family, r.fontFace);
}

}  // namespace zora
