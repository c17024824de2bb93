// SPDX-License-Identifier: MIT
// text.cpp: text runs. The module sends a run as its position (or
// rotation), the font calls and one call per character, with an optional
// advance after each character; the interpreter decodes the codes by the
// announced character set, places the run at its reference point turned
// and sized in the picture, measures it, follows the TA_UPDATECP pen and
// hands the run to the device.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charsets.h"
#include "face_metrics.h"
#include "gdi.h"
#include "interpreter.h"
#include "payload_bounds.h"

namespace zinterp {
using namespace payload_bounds;
namespace gdi = zcommon::gdi;
namespace {

std::string WithoutCommas(const std::string& face) {
    std::string s;
    for (char c : face)
        if (c != ',') s.push_back(c);
    return s;
}

bool AllAdvances(const std::vector<Glyph>& glyphs) {
    for (const Glyph& g : glyphs)
        if (!g.advance) return false;
    return !glyphs.empty();
}

}  // namespace

// The run's advance and each character's start: from the spacing array, or
// for the metric-compatible faces from their widths in whole pixels (as the
// device's advances are, and as a layout rounds them), or else estimated
// from the face's widths, where only the viewer's layout knows them.
void MeasureRun(PlacedRun* run) {
    run->starts.clear();
    std::string utf8;
    for (const Glyph& g : run->glyphs) utf8 += g.utf8;
    run->measured = AllAdvances(run->glyphs);
    double total = 0;
    if (run->measured) {
        for (const Glyph& g : run->glyphs) {
            for (const char c : g.utf8)  // one position per character, not per byte
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) run->starts.push_back(total);
            total += *g.advance;
        }
    } else {
        std::vector<double> known;
        if (KnownAdvances(run->family, run->bold, run->italic, utf8, &known)) {
            for (const double ems : known) {
                run->starts.push_back(total);
                total += std::round(ems * run->px);
            }
        } else {
            total = AdvanceEms(ClassOf(run->family), run->bold, utf8) * run->px;
        }
    }
    run->width = total;
    // The baseline's start: the line is a whole number of pixels high, its
    // baseline the ascent down from its top.
    const FaceMetrics m = MetricsOf(ClassOf(run->family));
    const double ascent = m.ascent * run->px;
    const double descent = std::max(1.0, std::round((m.ascent + m.descent) * run->px)) - ascent;
    const uint32_t h = run->align & gdi::TA_HORIZONTAL_BITS, v = run->align & gdi::TA_VERTICAL_BITS;
    const double x0 = h == gdi::TA_CENTER ? -total / 2 : h == gdi::TA_RIGHT ? -total : 0;
    const double y0 = v == gdi::TA_BASELINE ? 0 : v == gdi::TA_BOTTOM ? -descent : ascent;
    const Pt along{std::cos(run->angle), std::sin(run->angle)}, down{-std::sin(run->angle), std::cos(run->angle)};
    run->origin = {run->at.x + along.x * x0 + down.x * y0, run->at.y + along.y * x0 + down.y * y0};
}


void Interpreter::EmitChar(uint32_t code) {
    if (!inText_) {
        Note("character outside a text run ignored");
        return;
    }
    codes_.push_back(code);
    Glyph g;
    switch (decoder_.Add(code, &g.utf8)) {
        case Decoder::Read::Pending: return;  // a high surrogate waits for its pair
        case Decoder::Read::Unpaired: Note("unpaired surrogate drawn as U+FFFD"); break;
        case Decoder::Read::NotInPage: Note("character not in its code page drawn as U+FFFD"); break;
        case Decoder::Read::UnknownSymbolSet:
            Note("symbol character set of an unknown face drawn with code page 1252");
            break;
        case Decoder::Read::Ok: break;
    }
    // Control characters have no glyph; they keep their place and advance.
    if (g.utf8.size() == 1 && static_cast<unsigned char>(g.utf8[0]) < 0x20) {
        g.control = static_cast<uint8_t>(g.utf8[0]);
        g.utf8 = " ";
    }
    glyphs_.push_back(std::move(g));
}

void Interpreter::EmitSpecial(uint32_t code) {
    if (code == ZORA_SPECIAL_TAB && inText_) {
        codes_.push_back('\t');
        glyphs_.push_back({" ", std::nullopt, '\t'});
        Note("tab drawn as a space");
    }
    // Line breaks are not drawn by text records; 14 ends the record's text.
}

void Interpreter::CharAttr(uint32_t code, uint32_t value, uint32_t flag) {
    if (code == ZORA_CHAR_STYLE_ATTR) {
        const bool on = flag != 0;
        if (value == ZORA_CHAR_BOLD) bold_ = on;
        else if (value == ZORA_CHAR_ITALIC) italic_ = on;
        else if (value == ZORA_CHAR_UNDERLINE) underline_ = on;
        else if (value == ZORA_CHAR_STRIKEOUT) strike_ = on;
    } else if (code == ZORA_CHAR_SIZE_ATTR) {
        fontSize_ = value;
    }
}

void Interpreter::FontFace(uint32_t family, const char* face) {
    fontFamily_ = family;
    // The module sends the low eight bits of each UTF-16 unit of the
    // LOGFONTW's lfFaceName: Latin-1, which the fonts, the SVG and the text
    // take as its UTF-8.
    fontFace_.clear();
    for (size_t i = 0, n = face != nullptr ? strnlen(face, 64) : 0; i < n; ++i)
        zcommon::AppendUtf8(&fontFace_, static_cast<unsigned char>(face[i]));
    symbolFont_ = zcommon::SymbolFontOfFace(fontFace_);
    decoder_.SetFace(fontFace_);
    if (symbolFont_ != zcommon::SymbolFont::None && !zcommon::HasUnicodeTable(symbolFont_))
        Note("codes of " + fontFace_ + " drawn without a Unicode table");
}

void Interpreter::CharSet(uint32_t id) {
    charSet_ = id;
    decoder_.SetCharSet(id);
}

std::string Interpreter::FontFamily() const {
    // The metric-compatible faces stand in for the common Windows ones
    // through fontconfig's aliases; the family code picks the fallback.
    const char* generic = fontFamily_ == ZORA_FAMILY_ROMAN    ? "Liberation Serif"
                          : fontFamily_ == ZORA_FAMILY_MODERN ? "Liberation Mono"
                                                              : "Liberation Sans";
    // Symbol fonts are drawn by the Unicode characters of their codes, from
    // faces that have them.
    if (zcommon::HasUnicodeTable(symbolFont_)) return zcommon::SymbolFontFamilies(symbolFont_);
    if (fontFace_.empty()) return generic;
    return WithoutCommas(fontFace_) + "," + generic;
}

std::string Interpreter::GenericFamily() const {
    if (zcommon::HasUnicodeTable(symbolFont_)) return "";
    // A face the viewer may lack says best what it looks like (Courier New
    // is fixed-pitch whatever family the font claims); then the family code.
    if (const std::optional<FaceClass> known = KnownClassOf(fontFace_)) return CssGeneric(*known);
    return CssGeneric(fontFamily_ == ZORA_FAMILY_ROMAN    ? FaceClass::Serif
                      : fontFamily_ == ZORA_FAMILY_MODERN ? FaceClass::Mono
                                                          : FaceClass::Sans);
}

void Interpreter::TextEnd() {
    if (!inText_) return;
    inText_ = false;
    std::vector<Glyph> glyphs;
    glyphs.swap(glyphs_);
    std::vector<uint32_t> codes;
    codes.swap(codes_);
    if (!glyphs.empty() && started_) PlaceRun(std::move(glyphs), std::move(codes));
}

void Interpreter::PlaceRun(std::vector<Glyph> glyphs, std::vector<uint32_t> codes) {
    PlacedRun run;
    run.px = fontSize_ * mapScaleY_ * std::fabs(page_.device.yy);
    // TA_UPDATECP runs start where the runs before them ended (text_pen.h).
    const bool updateCp = !placement_.rotated && (placement_.align & gdi::TA_UPDATECP) != 0;
    run.at = Map(placement_.point);
    if (updateCp) {
        const Pt o = textPen_.Offset(placement_.point);
        run.at = {run.at.x + o.x, run.at.y + o.y};
    }
    // The baseline follows the rotation of the world transform, and the
    // font's orientation for rotated runs. The orientation turns the text
    // on the device: under a mapping that flips one axis (a negative
    // determinant, as y-up mapping modes have) the same turn in logical
    // coordinates is the other way round in the picture, so that vertical
    // titles read upwards as the device draws them.
    double angle = full_.Det() < 0 ? -placement_.angle : placement_.angle;
    if (std::fabs(full_.yx) > 1e-9 || std::fabs(full_.xy) > 1e-9) angle += std::atan2(full_.yx, full_.xx);
    // An advance in logical units becomes this many pixels along the baseline.
    const Pt unitAdvance = full_.ApplyLinear({1, 0});
    const double advanceScale = std::hypot(unitAdvance.x, unitAdvance.y);
    for (Glyph& g : glyphs)
        if (g.advance) *g.advance *= advanceScale;
    run.glyphs = std::move(glyphs);
    run.codes = std::move(codes);
    run.charSet = charSet_;
    run.angle = angle;
    run.align = placement_.align;
    run.face = fontFace_;
    run.family = FontFamily();
    run.generic = GenericFamily();
    run.bold = bold_, run.italic = italic_, run.underline = underline_, run.strike = strike_;
    run.color = textColor_, run.bkColor = bkColor_, run.bkMode = bkMode_;
    MeasureRun(&run);
    if (updateCp) {
        const uint32_t h = placement_.align & gdi::TA_HORIZONTAL_BITS;
        const double along = h == gdi::TA_CENTER ? 0 : h == gdi::TA_RIGHT ? -run.width : run.width;
        textPen_.Drawn(placement_.point, {along * std::cos(angle), along * std::sin(angle)});
    }
    device_.Text(run);
}

}  // namespace zinterp
