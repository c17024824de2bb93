// text.cpp: text runs. The module sends a run as its position (or rotation),
// the font calls and one call per character, with an optional advance after
// each character; the canvas decodes the codes by the announced character
// set and hands the run to the painter at its reference point, turned and
// sized on the canvas, with the run's alignment.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>

#include "canvas.h"
#include "charsets.h"
#include "canvas_bytes.h"

namespace zrender {
namespace {

constexpr uint32_t kUtf16Set = 0x14B00000;
constexpr uint32_t kSymbolSet = 0x20000100;

std::string WithoutCommas(const std::string& face) {
    std::string s;
    for (char c : face)
        if (c != ',') s.push_back(c);
    return s;
}

}  // namespace

void Canvas::EmitChar(uint32_t code) {
    if (!inText_) {
        Note("character outside a text run ignored");
        return;
    }
    code &= 0xFFFF;
    Glyph g;
    const bool wide = charSet_ == kUtf16Set;
    if (HasUnicodeTable(symbolFont_) && (!wide || code <= 0xFF || (code >= 0xF020 && code <= 0xF0FF))) {
        // A symbol font's own codes, whatever the character set says, as
        // the device draws them from the font named; a wide string's other
        // characters are Unicode text.
        const char32_t u = SymbolToUnicode(symbolFont_, code);
        if (u != 0) zcommon::AppendUtf8(&g.utf8, u);
        else g.utf8 = " ";  // no character: keep the place
    } else if (wide) {
        if (code >= 0xD800 && code < 0xDC00) {
            pendingHigh_ = code;
            return;
        }
        if (code >= 0xDC00 && code < 0xE000 && pendingHigh_ != 0) {
            zcommon::AppendUtf8(&g.utf8, 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (code - 0xDC00));
        } else if (code >= 0xD800 && code < 0xE000) {
            Note("unpaired surrogate drawn as U+FFFD");
            zcommon::AppendUtf8(&g.utf8, 0xFFFD);
        } else {
            zcommon::AppendUtf8(&g.utf8, code);
        }
        pendingHigh_ = 0;
    } else {
        uint32_t codePage = 1252;
        if (charSet_ == kSymbolSet) Note("symbol character set of an unknown face drawn with code page 1252");
        else if ((charSet_ >> 28) == 1) codePage = (charSet_ >> 16) & 0xFFF;
        g.utf8 = codePages_.ToUtf8(codePage, code);
        if (g.utf8.empty()) {
            Note("character not in its code page drawn as U+FFFD");
            zcommon::AppendUtf8(&g.utf8, 0xFFFD);
        }
    }
    // Control characters have no glyph; keep their place and advance.
    if (g.utf8.size() == 1 && static_cast<unsigned char>(g.utf8[0]) < 0x20) g.utf8 = " ";
    glyphs_.push_back(std::move(g));
}

void Canvas::EmitSpecial(uint32_t code) {
    if (code == ZORA_SPECIAL_TAB && inText_) {
        glyphs_.push_back({" ", std::nullopt});
        Note("tab drawn as a space");
    }
    // Line breaks are not drawn by text records; 14 ends the record's text.
}

void Canvas::CharAttr(uint32_t code, uint32_t value, uint32_t flag) {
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

void Canvas::FontFace(uint32_t family, const char* face) {
    fontFamily_ = family;
    fontFace_ = face != nullptr ? std::string(face, strnlen(face, 64)) : std::string();
    symbolFont_ = SymbolFontOfFace(fontFace_);
    if (symbolFont_ != SymbolFont::None && !HasUnicodeTable(symbolFont_))
        Note("codes of " + fontFace_ + " drawn without a Unicode table");
}

void Canvas::CharSet(uint32_t id) { charSet_ = id; }

std::string Canvas::FontFamily() const {
    // The metric-compatible faces stand in for the common Windows ones
    // through fontconfig's aliases; the family code picks the fallback.
    const char* generic = fontFamily_ == ZORA_FAMILY_ROMAN    ? "Liberation Serif"
                          : fontFamily_ == ZORA_FAMILY_MODERN ? "Liberation Mono"
                                                              : "Liberation Sans";
    // Symbol fonts are drawn by the Unicode characters of their codes, from
    // faces that have them.
    if (HasUnicodeTable(symbolFont_)) return SymbolFontFamilies(symbolFont_);
    if (fontFace_.empty()) return generic;
    return WithoutCommas(fontFace_) + "," + generic;
}

void Canvas::TextEnd() {
    if (!inText_) return;
    inText_ = false;
    std::vector<Glyph> glyphs;
    glyphs.swap(glyphs_);
    if (!glyphs.empty() && painter_ != nullptr) DrawGlyphRun(std::move(glyphs));
}

void Canvas::DrawGlyphRun(std::vector<Glyph> glyphs) {
    const double px = fontSize_ * mapScaleY_ * std::fabs(device_.yy);
    if (!(px >= 0.3)) return;  // too small to see
    if (px > 20000) {
        Note("text larger than 20000 pixels not drawn");
        return;
    }
    // TA_UPDATECP runs start where the runs before them ended (text_pen.h).
    const bool updateCp = !placement_.rotated && (placement_.align & gdi::TA_UPDATECP) != 0;
    TextRun run;
    run.at = Map(placement_.point);
    if (updateCp) {
        const Pt o = textPen_.Offset(placement_.point);
        run.at = {run.at.x + o.x, run.at.y + o.y};
    }
    // The baseline follows the rotation of the world transform, and the
    // font's orientation for rotated runs. The orientation turns the text
    // on the device: under a mapping that flips one axis (a negative
    // determinant, as y-up mapping modes have) the same turn in logical
    // coordinates is the other way round on the canvas, so that vertical
    // titles read upwards as the device draws them.
    double angle = full_.Det() < 0 ? -placement_.angle : placement_.angle;
    if (std::fabs(full_.yx) > 1e-9 || std::fabs(full_.xy) > 1e-9) angle += std::atan2(full_.yx, full_.xx);
    // An advance in logical units becomes this many pixels along the baseline.
    const Pt unitAdvance = full_.ApplyLinear({1, 0});
    const double advanceScale = std::hypot(unitAdvance.x, unitAdvance.y);
    for (Glyph& g : glyphs)
        if (g.advance) *g.advance *= advanceScale;
    run.glyphs = std::move(glyphs);
    run.angle = angle;
    run.px = px;
    run.align = placement_.align;
    run.family = FontFamily();
    run.bold = bold_, run.italic = italic_, run.underline = underline_, run.strike = strike_;
    run.color = textColor_, run.bkColor = bkColor_, run.bkMode = bkMode_;
    const double total = painter_->Text(run);
    if (updateCp) {
        // TA_LEFT 0, TA_RIGHT 2, TA_CENTER 6.
        const uint32_t h = placement_.align & gdi::TA_HORIZONTAL_BITS;
        const double along = h == gdi::TA_CENTER ? 0 : h == gdi::TA_RIGHT ? -total : total;
        textPen_.Drawn(placement_.point, {along * std::cos(angle), along * std::sin(angle)});
    }
}

}  // namespace zrender
