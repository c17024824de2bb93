// SPDX-License-Identifier: MIT
// runs.cpp: the collector of text runs.
#include "runs.h"

#include <cmath>

#include "decode.h"

namespace ztext {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Control characters other than tab have no glyph and no place in the text.
bool Shown(const std::string& s) {
    return !(s.size() == 1 && s[0] != '\t' && (static_cast<unsigned char>(s[0]) < 0x20 || s[0] == 0x7F));
}

zinterp::PageSetup PageAt(double dpi) {
    zinterp::PageSetup p;
    p.dpi = dpi > 0 ? dpi : 96;
    return p;
}

}  // namespace

Collector::Collector(double dpi) : interp_(PageAt(dpi), *this), setup_(PageAt(dpi)) {}

void Collector::ReadEmfPlus(zemfplus::ReadAt read, zemfplus::ResumeAt resume) {
    zinterp::Device& self = *this;
    plus_ = std::make_unique<zemfplus::Mux>(setup_, self, std::move(read), std::move(resume));
}

uint32_t CodePageOfCharSet(uint8_t lfCharSet) {
    switch (lfCharSet) {
        case 161: return 1253;  // GREEK_CHARSET
        case 162: return 1254;  // TURKISH_CHARSET
        case 163: return 1258;  // VIETNAMESE_CHARSET
        case 177: return 1255;  // HEBREW_CHARSET
        case 178: return 1256;  // ARABIC_CHARSET
        case 186: return 1257;  // BALTIC_CHARSET
        case 204: return 1251;  // RUSSIAN_CHARSET
        case 222: return 874;   // THAI_CHARSET
        case 238: return 1250;  // EASTEUROPE_CHARSET
        default: return 0;
    }
}

void Collector::Recode(Run* run, uint32_t codePage) {
    zinterp::Decoder d;
    d.SetCharSet(0x10000100u | codePage << 16);
    d.SetFace(run->face);
    std::string text;
    for (uint32_t c : run->codes) {
        std::string s;
        d.Add(c, &s);
        if (Shown(s)) text += s;
    }
    run->text = text;
}

void Collector::Text(const zinterp::PlacedRun& placed) {
    Run r;
    for (const zinterp::Glyph& g : placed.glyphs) {
        if (g.control == '\t') r.text += '\t';
        else if (g.control == 0 && Shown(g.utf8)) r.text += g.utf8;
    }
    r.codes = placed.codes;
    r.charSet = placed.charSet;
    r.height = placed.px;
    r.face = placed.face;
    r.bold = placed.bold;
    r.italic = placed.italic;
    const uint32_t c = placed.color;
    r.color = (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
    r.angle = -placed.angle * 180 / kPi;
    if (std::fabs(r.angle) < 1e-9) r.angle = 0;
    r.measured = placed.measured;
    r.width = placed.width;
    r.origin = placed.origin;
    runs_.push_back(std::move(r));
}

}  // namespace ztext
