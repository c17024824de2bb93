// SPDX-License-Identifier: MIT
// text.cpp: EmfPlusDrawString and EmfPlusDrawDriverString as placed runs.
//
// A string is laid out in its layout rectangle line by line: the lines it
// breaks itself, then words wrapped where the face's estimated widths pass
// the rectangle's width (as the string format allows), each line a run
// aligned as the format says. Every device gets the same runs, so the text
// core reads the words where the picture draws them.
#include <algorithm>
#include <cmath>

#include "face_metrics.h"
#include "gdi.h"
#include "player.h"
#include "read.h"

namespace zemfplus {
namespace gdi = zcommon::gdi;
namespace {

constexpr uint32_t kNoWrap = 0x1000;
constexpr double kLineSpacing = 1.15;  // of the em: the common faces' ascent and descent with their gap
constexpr uint32_t kMaxStringLength = 1u << 16;  // characters of one string

std::vector<zinterp::Glyph> GlyphsOf(const std::string& utf8) {
    std::vector<zinterp::Glyph> out;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = 1;
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0xF0) n = 4;
        else if (b >= 0xE0) n = 3;
        else if (b >= 0xC0) n = 2;
        zinterp::Glyph g;
        g.utf8 = utf8.substr(i, n);
        if (g.utf8 == "\t") g.utf8 = " ", g.control = '\t';
        out.push_back(g);
        i += n;
    }
    return out;
}

// The lines of a string: its own breaks, then words wrapped at `width`
// (world units; 0: no wrapping) by the estimated advance of `em`.
std::vector<std::string> LinesOf(const std::string& text, double width, double em, zinterp::FaceClass face,
                                 bool bold) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (width <= 0 || zinterp::AdvanceEms(face, bold, line) * em <= width) {
            lines.push_back(line);
        } else {
            // The widths add up word by word, so a long string costs its length.
            const double space = zinterp::AdvanceEms(face, bold, " ") * em;
            std::string current;
            double used = 0;
            size_t at = 0;
            while (at < line.size()) {
                size_t gap = line.find(' ', at);
                if (gap == std::string::npos) gap = line.size();
                const std::string word = line.substr(at, gap - at);
                const double w = zinterp::AdvanceEms(face, bold, word) * em;
                if (!current.empty() && used + space + w > width) {
                    lines.push_back(current);
                    current = word, used = w;
                } else {
                    used += (current.empty() ? 0 : space) + w;
                    current += (current.empty() ? "" : " ") + word;
                }
                at = gap + 1;
            }
            lines.push_back(current);
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

bool Player::Text(Record& r) {
    Cursor& c = r.data;
    const bool driver = static_cast<Type>(r.type) == Type::DrawDriverString;
    const uint32_t brushId = c.U32();
    const uint32_t second = c.U32();  // the format, or the driver options
    if (c.Short()) return false;
    BrushObject brush;
    const Object* font = Get(r.flags & 0xFF, 6);
    if (font == nullptr || !BrushOf(r.flags, brushId, &brush)) return true;
    const FontObject& f = font->font;
    const Affine m = ToPicture();
    // The em in world units: a font's own unit goes to the page's.
    const double emWorld =
        f.unit == 0 ? f.emSize : f.emSize * UnitPixels(f.unit) / (UnitPixels(pageUnit_) * pageScale_);
    zinterp::PlacedRun run;
    run.px = emWorld * std::sqrt(std::fabs(m.Det()));
    run.angle = std::atan2(m.yx, m.xx);
    run.face = f.family;
    const std::optional<zinterp::FaceClass> known = zinterp::KnownClassOf(f.family);
    const zinterp::FaceClass face = known.value_or(zinterp::FaceClass::Sans);
    run.family = (f.family.empty() ? std::string() : f.family + ",") +
                 (face == zinterp::FaceClass::Serif ? "Liberation Serif"
                  : face == zinterp::FaceClass::Mono ? "Liberation Mono"
                                                     : "Liberation Sans");
    run.generic = zinterp::CssGeneric(face);
    run.bold = (f.style & 1) != 0, run.italic = (f.style & 2) != 0;
    run.underline = (f.style & 4) != 0, run.strike = (f.style & 8) != 0;
    run.color = RgbOf(brush.argb);
    run.bkMode = gdi::TRANSPARENT;
    if (!(run.px >= 0.01) || !std::isfinite(run.px)) return true;

    if (driver) {
        const uint32_t matrixPresent = c.U32(), count = c.U32();
        if (c.Short() || !c.Holds(count, 10)) return false;
        std::u16string text;
        for (uint32_t i = 0; i < count; ++i) text.push_back(static_cast<char16_t>(c.U16()));
        std::vector<Pt> at;
        if (!ReadPointList(c, count, false, false, &at)) return false;
        Affine glyphs;
        if (matrixPresent != 0) {
            glyphs.xx = c.F32(), glyphs.yx = c.F32(), glyphs.xy = c.F32(), glyphs.yy = c.F32();
            glyphs.x0 = c.F32(), glyphs.y0 = c.F32();
        }
        // Glyph indices name no characters: only the character form reads.
        if ((second & 1) == 0) {
            Note("driver string of glyph indices not drawn");
            return true;
        }
        if (count == 0) return true;
        const Affine place = zcommon::Then(glyphs, m);
        run.glyphs = GlyphsOf(Utf8Of(text));
        run.at = place.Apply(at[0]);
        run.angle = std::atan2(place.yx, place.xx);
        run.align = gdi::TA_BASELINE;
        // Each glyph stands where its position says, unless only the first
        // is given (realized advance): then the face's advances lay them.
        if ((second & 4) == 0 && run.glyphs.size() == at.size()) {
            for (size_t i = 0; i + 1 < at.size(); ++i) {
                const Pt a = place.Apply(at[i]), b = place.Apply(at[i + 1]);
                run.glyphs[i].advance = std::hypot(b.x - a.x, b.y - a.y);
            }
        }
        zinterp::MeasureRun(&run);
        device_.Text(run);
        ++stats_.drawn;
        return true;
    }

    const uint32_t length = c.U32();
    const double x = c.F32(), y = c.F32(), w = c.F32(), h = c.F32();
    if (c.Short() || !c.Holds(length, 2)) return false;
    std::u16string text;
    for (uint32_t i = 0; i < std::min(length, kMaxStringLength); ++i) text.push_back(static_cast<char16_t>(c.U16()));
    if (length > kMaxStringLength) Note("string cut to its first " + std::to_string(kMaxStringLength) + " characters");
    FormatObject format;
    if (second < kObjects && objects_[second].type == 7) format = objects_[second].format;
    const double wrap = (format.flags & kNoWrap) != 0 ? 0 : w;
    const std::vector<std::string> lines = LinesOf(Utf8Of(text), wrap, emWorld, face, run.bold);
    const double lineHeight = emWorld * kLineSpacing, block = lineHeight * double(lines.size());
    double top = y;
    if (h > 0 && format.lineAlign == 1) top = y + (h - block) / 2;
    if (h > 0 && format.lineAlign == 2) top = y + h - block;
    const double left = format.align == 1 ? x + w / 2 : format.align == 2 ? x + w : x;
    run.align = uint32_t{gdi::TA_TOP} | (format.align == 1 ? uint32_t{gdi::TA_CENTER} : format.align == 2 ? uint32_t{gdi::TA_RIGHT} : 0u);
    OwnClip();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        zinterp::PlacedRun line = run;
        line.glyphs = GlyphsOf(lines[i]);
        // A line's top lies its share of the gap above the em.
        line.at = m.Apply({left, top + lineHeight * double(i) + (lineHeight - emWorld) / 2});
        zinterp::MeasureRun(&line);
        device_.Text(line);
    }
    ++stats_.drawn;
    return true;
}

}  // namespace zemfplus
