// text.cpp: text runs. The module sends a run as its position (or rotation),
// the font calls and one call per character, with an optional advance after
// each character; the renderer decodes the codes by the announced character
// set, lays them out with Pango and draws them at the reference point with
// the run's alignment.
#include <pango/pangocairo.h>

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

std::string PangoEscapeFamily(const std::string& face) {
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
    if (code == 8) {
        const bool on = flag != 0;
        if (value == 2) bold_ = on;
        else if (value == 3) italic_ = on;
        else if (value == 4) underline_ = on;
        else if (value == 12) strike_ = on;
    } else if (code == 9) {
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
    const char* generic = fontFamily_ == 2   ? "Liberation Serif"
                          : fontFamily_ == 4 ? "Liberation Mono"
                                             : "Liberation Sans";
    // Symbol fonts are drawn by the Unicode characters of their codes, from
    // faces that have them.
    if (HasUnicodeTable(symbolFont_)) return SymbolFontFamilies(symbolFont_);
    if (fontFace_.empty()) return generic;
    return PangoEscapeFamily(fontFace_) + "," + generic;
}

void Canvas::TextEnd() {
    if (!inText_) return;
    inText_ = false;
    std::vector<Glyph> glyphs;
    glyphs.swap(glyphs_);
    if (!glyphs.empty() && cr_ != nullptr) DrawGlyphRun(glyphs);
}

void Canvas::DrawGlyphRun(const std::vector<Glyph>& glyphs) {
    const double px = fontSize_ * mapScaleY_ * std::fabs(device_.yy);
    if (!(px >= 0.3)) return;  // too small to see
    if (px > 20000) {
        Note("text larger than 20000 pixels not drawn");
        return;
    }
    // TA_UPDATECP runs start where the runs before them ended (text_pen.h).
    const bool updateCp = !rotated_ && (textAlign_ & 1) != 0;
    Pt at = Map(textPoint_);
    if (updateCp) {
        const Pt o = textPen_.Offset(textPoint_);
        at = {at.x + o.x, at.y + o.y};
    }
    // The baseline follows the rotation of the world transform, and the
    // font's orientation for rotated runs. The orientation turns the text
    // on the device: under a mapping that flips one axis (a negative
    // determinant, as y-up mapping modes have) the same turn in logical
    // coordinates is the other way round on the canvas, so that vertical
    // titles read upwards as the device draws them.
    double angle = full_.Det() < 0 ? -textAngle_ : textAngle_;
    if (std::fabs(full_.yx) > 1e-9 || std::fabs(full_.xy) > 1e-9) angle += std::atan2(full_.yx, full_.xx);
    // An advance in logical units becomes this many pixels along the baseline.
    const Pt unitAdvance = full_.ApplyLinear({1, 0});
    const double advanceScale = std::hypot(unitAdvance.x, unitAdvance.y);

    PangoLayout* layout = RunLayout();
    pango_layout_set_font_description(layout, RunFont(px));
    std::string all;
    bool advances = true;
    std::vector<size_t> starts;  // the byte where each character begins
    starts.reserve(glyphs.size());
    for (const Glyph& g : glyphs) {
        starts.push_back(all.size());
        all += g.utf8;
        advances = advances && g.advance.has_value();
    }
    if (underline_ || strike_ || advances) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (underline_) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (strike_) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        // A spacing array places every character by itself: no ligature
        // may merge two of them into one glyph.
        if (advances) pango_attr_list_insert(attrs, pango_attr_font_features_new("liga=0, clig=0, dlig=0, hlig=0"));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    } else {
        pango_layout_set_attributes(layout, nullptr);
    }

    // The whole run is shaped once; the characters keep the shapes their
    // neighbours give them.
    pango_layout_set_text(layout, all.c_str(), static_cast<int>(all.size()));
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    double total = logical.width;
    std::vector<double> xs;  // with a spacing array: each character's pen position from the run's start
    if (advances) {
        total = 0;
        for (const Glyph& g : glyphs) {
            xs.push_back(total);
            total += *g.advance * advanceScale;
        }
    }
    // TA_LEFT 0, TA_RIGHT 2, TA_CENTER 6; TA_TOP 0, TA_BOTTOM 8, TA_BASELINE 24.
    const uint32_t h = textAlign_ & 6, v = textAlign_ & 24;
    const double x0 = h == 6 ? -total / 2 : h == 2 ? -total : 0;
    const double y0 = v == 24 ? -baseline : v == 8 ? -double(logical.height) : 0;
    if (updateCp) {
        const double along = h == 6 ? 0 : h == 2 ? -total : total;
        textPen_.Drawn(textPoint_, {along * std::cos(angle), along * std::sin(angle)});
    }
    // The spacing array places each character: its glyphs' advances are set
    // so that the pen stands at the character's position when it comes.
    double lineStart = x0;
    if (advances) lineStart = x0 + PlaceGlyphs(layout, starts, xs);

    WithClip([&](cairo_t* cr) {
        cairo_translate(cr, at.x, at.y);
        cairo_rotate(cr, angle);
        if (bkMode_ == 2) {
            cairo_rectangle(cr, x0, y0, total, logical.height);
            cairo_set_source_rgb(cr, (bkColor_ & 0xFF) / 255.0, ((bkColor_ >> 8) & 0xFF) / 255.0,
                                 ((bkColor_ >> 16) & 0xFF) / 255.0);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, (textColor_ & 0xFF) / 255.0, ((textColor_ >> 8) & 0xFF) / 255.0,
                             ((textColor_ >> 16) & 0xFF) / 255.0);
        // --svg-text: the run's box as its marker, where the glyphs would
        // be; under a clip mask the drawing goes to pixels, which keep
        // only outlines.
        if (SvgText() && cr == cr_ && svgRuns_.size() < kMaxSvgTextRuns) {
            SvgTextRun run{all, {}, y0 + baseline, at.x, at.y, angle * 180 / canvas_bytes::kPi, FontFamily(), px,
                           bold_, italic_, underline_, strike_, textColor_};
            // Each character where it is drawn here, spacing array or not:
            // a viewer's own layout of the run would drift from it by the
            // rounding of its advances.
            for (size_t k = 0; k < glyphs.size(); ++k) {
                double x = x0;
                if (advances) {
                    x += xs[k];
                } else {
                    PangoRectangle pos;
                    pango_layout_index_to_pos(layout, static_cast<int>(starts[k]), &pos);
                    x += std::min(pos.x, pos.x + pos.width) / double(PANGO_SCALE);
                }
                for (const char ch : glyphs[k].utf8)  // one position per character, not per byte
                    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) run.xs.push_back(x);
            }
            cairo_rectangle(cr, x0, y0, std::max(total, 1.0), std::max(double(logical.height), 1.0));
            DrawSvgTextMarker(cr, static_cast<uint32_t>(svgRuns_.size()));
            svgRuns_.push_back(std::move(run));
            return;
        }
        if (SvgText()) Note("text under a clip mask or past the run limit drawn as outlines");
        if (!advances) {
            cairo_move_to(cr, x0, y0);
            pango_cairo_show_layout(cr, layout);
            return;
        }
        cairo_move_to(cr, lineStart, y0 + baseline);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
    });
}

PangoLayout* Canvas::RunLayout() {
    // One layout for the canvas, made while cr_ has the identity matrix:
    // runs are shaped in canvas pixels and turned when drawn.
    if (layout_ == nullptr) {
        layout_ = pango_cairo_create_layout(cr_);
        pango_layout_set_width(layout_, -1);
    }
    return layout_;
}

const PangoFontDescription* Canvas::RunFont(double px) {
    const std::string family = FontFamily();
    const int size = static_cast<int>(std::lround(px * PANGO_SCALE));
    std::string key = family;
    key += '/';
    key += std::to_string(size) + (bold_ ? "b" : "") + (italic_ ? "i" : "");
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // A file may ask for any number of sizes; the cache stays small.
    if (fonts_.size() >= 256) ClearFonts();
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    pango_font_description_set_weight(font, bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, italic_ ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(font, size);
    fonts_.emplace(key, font);
    return font;
}

void Canvas::ClearFonts() {
    for (auto& [key, font] : fonts_) pango_font_description_free(font);
    fonts_.clear();
}

double Canvas::PlaceGlyphs(PangoLayout* layout, const std::vector<size_t>& starts, const std::vector<double>& xs) {
    PangoLayoutLine* line = pango_layout_get_line(layout, 0);
    if (line == nullptr || starts.empty()) return 0;
    // The glyphs of the line in the order they are drawn, each with the
    // character its cluster begins with and its pen position when shaped.
    struct At {
        PangoGlyphInfo* glyph;
        size_t character;
        double natural;
    };
    std::vector<At> all;
    double pen = 0;
    for (GSList* r = line->runs; r != nullptr; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        PangoGlyphString* gs = run->glyphs;
        for (int i = 0; i < gs->num_glyphs; ++i) {
            const size_t byte = static_cast<size_t>(run->item->offset + gs->log_clusters[i]);
            const size_t k = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), byte) -
                                                 starts.begin()) - 1;
            all.push_back({&gs->glyphs[i], std::min(k, xs.size() - 1), pen});
            pen += gs->glyphs[i].geometry.width / double(PANGO_SCALE);
        }
    }
    if (all.empty()) return 0;
    // A glyph stands at its character's position, with the offset it has
    // from the first glyph of its cluster (marks over a letter, the parts of
    // a ligature), as the device places each character where the array says.
    std::vector<double> target(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        size_t first = i;
        while (first > 0 && all[first - 1].character == all[i].character) --first;
        target[i] = xs[all[i].character] + (all[i].natural - all[first].natural);
    }
    for (size_t i = 0; i + 1 < all.size(); ++i)
        all[i].glyph->geometry.width = static_cast<PangoGlyphUnit>(std::lround((target[i + 1] - target[i]) * PANGO_SCALE));
    return target[0];
}

}  // namespace zrender
