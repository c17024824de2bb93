// SPDX-License-Identifier: MIT
// cairo_text.cpp: text runs in the cairo painter, shaped by Pango: the
// whole run at once, then each character's glyphs moved to where the
// spacing array puts it.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "cairo_painter.h"

namespace zrender {

void CairoPainter::Text(const TextRun& run) {
    const std::vector<Glyph>& glyphs = run.glyphs;
    PangoLayout* layout = RunLayout();
    pango_layout_set_font_description(layout, RunFont(run));
    std::string all;
    const bool advances = run.measured;
    std::vector<size_t> starts;  // the byte where each character begins
    starts.reserve(glyphs.size());
    for (const Glyph& g : glyphs) {
        starts.push_back(all.size());
        all += g.utf8;
    }
    if (run.underline || run.strike || advances) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (run.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (run.strike) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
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
            total += *g.advance;
        }
    }
    // TA_LEFT 0, TA_RIGHT 2, TA_CENTER 6; TA_TOP 0, TA_BOTTOM 8, TA_BASELINE 24.
    const uint32_t h = run.align & gdi::TA_HORIZONTAL_BITS, v = run.align & gdi::TA_VERTICAL_BITS;
    const double x0 = h == gdi::TA_CENTER ? -total / 2 : h == gdi::TA_RIGHT ? -total : 0;
    const double y0 = v == gdi::TA_BASELINE ? -baseline : v == gdi::TA_BOTTOM ? -double(logical.height) : 0;
    // The spacing array places each character: its glyphs' advances are set
    // so that the pen stands at the character's position when it comes.
    double lineStart = x0;
    if (advances) lineStart = x0 + PlaceGlyphs(layout, starts, xs);

    WithClip([&](cairo_t* cr) {
        cairo_translate(cr, run.at.x, run.at.y);
        cairo_rotate(cr, run.angle);
        if (run.bkMode == gdi::OPAQUE) {
            cairo_rectangle(cr, x0, y0, total, logical.height);
            cairo_set_source_rgb(cr, (run.bkColor & 0xFF) / 255.0, ((run.bkColor >> 8) & 0xFF) / 255.0,
                                 ((run.bkColor >> 16) & 0xFF) / 255.0);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, (run.color & 0xFF) / 255.0, ((run.color >> 8) & 0xFF) / 255.0,
                             ((run.color >> 16) & 0xFF) / 255.0);
        if (!advances) {
            cairo_move_to(cr, x0, y0);
            pango_cairo_show_layout(cr, layout);
            return;
        }
        cairo_move_to(cr, lineStart, y0 + baseline);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
    });
}

PangoLayout* CairoPainter::RunLayout() {
    // One layout for the canvas, made while cr_ has the identity matrix:
    // runs are shaped in canvas pixels and turned when drawn.
    if (layout_ == nullptr) {
        layout_ = pango_cairo_create_layout(cr_);
        pango_layout_set_width(layout_, -1);
    }
    return layout_;
}

const PangoFontDescription* CairoPainter::RunFont(const TextRun& run) {
    const std::string& family = run.family;
    const bool bold = run.bold, italic = run.italic;
    const int size = static_cast<int>(std::lround(run.px * PANGO_SCALE));
    std::string key = family;
    key += '/';
    key += std::to_string(size) + (bold ? "b" : "") + (italic ? "i" : "");
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // A file may ask for any number of sizes; the cache stays small.
    if (fonts_.size() >= 256) ClearFonts();
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(font, size);
    fonts_.emplace(key, font);
    return font;
}

void CairoPainter::ClearFonts() {
    for (auto& [key, font] : fonts_) pango_font_description_free(font);
    fonts_.clear();
}

double CairoPainter::PlaceGlyphs(PangoLayout* layout, const std::vector<size_t>& starts, const std::vector<double>& xs) {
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
