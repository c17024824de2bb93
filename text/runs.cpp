// runs.cpp: the collector of text runs.
#include "runs.h"

#include <cmath>

#include "gdi.h"
#include "payload.h"
#include "zorez_ora.h"

namespace ztext {
using namespace zcommon::gdi;
namespace {

constexpr double kPi = 3.14159265358979323846;
// The cell of the faces that stand in for the common ones (Liberation Sans,
// metric-compatible with Arial), as fractions of the font's size: where the
// baseline lies below a top-aligned point and above a bottom-aligned one.
constexpr double kAscent = 0.905, kDescent = 0.212;

using zcommon::I32;
using zcommon::U32;

// The width of a character without a spacing array, as a fraction of the
// font's size: a proportional Latin face's usual widths, full width for the
// ideographic and the double-byte scripts.
double EstimatedWidth(const std::string& utf8) {
    const auto lead = static_cast<unsigned char>(utf8.empty() ? ' ' : utf8[0]);
    if (utf8.size() >= 3 && lead >= 0xE2) {
        // U+2E80 and above: CJK, kana, Hangul, full-width forms.
        const char32_t cp = (char32_t(lead & 0x0F) << 12) | (char32_t(utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
        if (utf8.size() > 3 || cp >= 0x2E80) return 1.0;
    }
    if (lead == ' ') return 0.278;
    if (lead >= '0' && lead <= '9') return 0.556;
    if (lead >= 'A' && lead <= 'Z') return 0.667;
    if (lead == 'i' || lead == 'l' || lead == 'j' || lead == '.' || lead == ',') return 0.25;
    return 0.52;
}

// Control characters other than tab have no glyph and no place in the text.
bool Shown(const std::string& s) {
    return !(s.size() == 1 && s[0] != '\t' && (static_cast<unsigned char>(s[0]) < 0x20 || s[0] == 0x7F));
}

}  // namespace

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
    Decoder d;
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

void Collector::Call(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes,
                     uint32_t nbytes) {
    auto arg = [&](uint32_t i) { return i < nints ? static_cast<uint32_t>(ints[i]) : 0u; };
    switch (routine) {
        case ZORA_ID_SoGraphicsHeader:
            if (nbytes >= 48) Header(bytes);
            break;
        case ZORA_ID_SoDraw:
        case ZORA_ID_SoAttr: Command(routine == ZORA_ID_SoAttr, arg(0), bytes, nbytes); break;
        case ZORA_ID_SoEmitChar: {
            if (!inText_) break;
            std::string s;
            decoder_.Add(arg(0), &s);
            codes_.push_back(arg(0));
            if (s.empty()) break;  // the first half of a surrogate pair
            ++chars_;
            advances_.push_back(std::nan(""));
            if (Shown(s)) text_ += s;
            break;
        }
        case ZORA_ID_SoEmitSpecial:
            if (inText_ && arg(0) == ZORA_SPECIAL_TAB) {
                text_ += '\t';
                codes_.push_back('\t');
                ++chars_;
                advances_.push_back(std::nan(""));
            }
            break;
        case ZORA_ID_SoProperty:
            if (arg(0) == ZORA_PROPERTY_CHAR_ADVANCE && inText_ && !advances_.empty())
                advances_.back() = static_cast<double>(static_cast<int32_t>(arg(2)));
            break;
        case ZORA_ID_SoCharSet:
            decoder_.SetCharSet(arg(0));
            charSet_ = arg(0);
            break;
        case ZORA_ID_SoFontFace:
            face_.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), nbytes));
            decoder_.SetFace(face_);
            break;
        case ZORA_ID_SoCharAttr:
            if (arg(0) == ZORA_CHAR_STYLE_ATTR && arg(1) == ZORA_CHAR_BOLD) bold_ = arg(2) != 0;
            else if (arg(0) == ZORA_CHAR_STYLE_ATTR && arg(1) == ZORA_CHAR_ITALIC) italic_ = arg(2) != 0;
            else if (arg(0) == ZORA_CHAR_SIZE_ATTR) size_ = arg(1);
            break;
        default: break;
    }
}

void Collector::Header(const uint8_t* h) {
    // The picture's frame at dpi_, as the renderer places it (without its
    // limits on the picture's size): the frame is in pixels of the
    // reference device at its resolution, or without one in hundredths of
    // a millimetre.
    const ZoraBox frame{I32(h, 48, 4), I32(h, 48, 8), I32(h, 48, 12), I32(h, 48, 16)};
    const uint32_t resX = U32(h, 48, 20), resY = U32(h, 48, 24);
    const double sx = dpi_ / (resX != 0 ? resX : 2540), sy = dpi_ / (resY != 0 ? resY : 2540);
    device_ = zcommon::Affine{sx, 0, 0, sy, -std::fmin(frame.left, frame.right) * sx,
                              -std::fmin(frame.top, frame.bottom) * sy};
    deviceUnitsPerInch_ = resX != 0 ? resX : 2540;
    full_ = zcommon::Then(logical_, device_);
}

void Collector::Transform(const uint8_t* p, uint32_t size) {
    zcommon::LogicalTransform t;
    if (!zcommon::ReadLogicalTransform(p, size, deviceUnitsPerInch_, &t)) return;
    logical_ = t.logical;
    mapScaleY_ = t.mapScaleY;
    full_ = zcommon::Then(logical_, device_);
}

void Collector::Command(bool attr, uint32_t code, const uint8_t* p, uint32_t size) {
    switch (code) {
        case GC_TRANSFORM: Transform(p, size); break;
        case GA_TEXT_COLOR: {
            const uint32_t c = U32(p, size, 0);
            color_ = (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
            break;
        }
        case GC_TEXT_POSITION:
        case GC_TEXT_ROTATION: placement_ = zcommon::ReadTextPlacement(code, p, size); break;
        case GC_TEXT_ROTATION_END: placement_.rotated = false; break;
        case GC_TEXT_BEGIN:
            inText_ = true;
            text_.clear();
            codes_.clear();
            advances_.clear();
            chars_ = 0;
            decoder_.Begin();
            break;
        case GC_TEXT_END: End(); break;
        case GA_CURRENT_POSITION: {  // also GC_MOVE_TO, as a drawing command
            // GA_CURRENT_POSITION at the anchor is the module's echo of an
            // update-CP run and keeps the advance; any other point, and any
            // GC_MOVE_TO, is a real move.
            const zcommon::Pt at{double(I32(p, size, 0)), double(I32(p, size, 4))};
            if (!attr || !(anchored_ && at.x == anchor_.x && at.y == anchor_.y)) anchored_ = false, penAdvance_ = {};
            break;
        }
        case GC_LINE_TO: anchored_ = false, penAdvance_ = {}; break;
        default: break;
    }
}

void Collector::End() {
    if (!inText_) return;
    inText_ = false;
    if (chars_ == 0) return;
    Run r;
    r.text = text_;
    r.codes = codes_;
    r.charSet = charSet_;
    r.height = size_ * mapScaleY_ * std::fabs(device_.yy);
    r.face = face_;
    r.bold = bold_;
    r.italic = italic_;
    r.color = color_;
    // The baseline's direction on the picture, as the renderer turns it: the
    // font's orientation (the other way round under a flipping mapping),
    // plus the world transform's rotation.
    double angle = full_.Det() < 0 ? -placement_.angle : placement_.angle;
    if (std::fabs(full_.yx) > 1e-9 || std::fabs(full_.xy) > 1e-9) angle += std::atan2(full_.yx, full_.xx);
    const zcommon::Pt along{std::cos(angle), std::sin(angle)}, down{-std::sin(angle), std::cos(angle)};
    r.angle = -angle * 180 / kPi;
    if (std::fabs(r.angle) < 1e-9) r.angle = 0;
    const zcommon::Pt unit = full_.ApplyLinear({1, 0});
    const double advanceScale = std::hypot(unit.x, unit.y);
    r.measured = true;
    double total = 0;
    for (double a : advances_) r.measured = r.measured && !std::isnan(a), total += std::isnan(a) ? 0 : a;
    if (r.measured) {
        r.width = total * advanceScale;
    } else {
        // Without advances the width is estimated from the characters.
        for (size_t i = 0; i < text_.size();) {
            size_t n = 1;
            while (i + n < text_.size() && (static_cast<unsigned char>(text_[i + n]) & 0xC0) == 0x80) ++n;
            r.width += EstimatedWidth(text_.substr(i, n)) * r.height;
            i += n;
        }
    }
    zcommon::Pt at = full_.Apply(placement_.point);
    const bool updateCp = !placement_.rotated && (placement_.align & TA_UPDATECP) != 0;
    if (updateCp) {
        if (!(anchored_ && placement_.point.x == anchor_.x && placement_.point.y == anchor_.y)) penAdvance_ = {};
        at = {at.x + penAdvance_.x, at.y + penAdvance_.y};
    }
    // TA_LEFT 0, TA_RIGHT 2, TA_CENTER 6; TA_TOP 0, TA_BOTTOM 8, TA_BASELINE 24.
    const uint32_t h = placement_.align & TA_HORIZONTAL_BITS, v = placement_.align & TA_VERTICAL_BITS;
    const double x0 = h == TA_CENTER ? -r.width / 2 : h == TA_RIGHT ? -r.width : 0;
    const double y0 = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -kDescent * r.height : kAscent * r.height;
    r.origin = {at.x + along.x * x0 + down.x * y0, at.y + along.y * x0 + down.y * y0};
    if (updateCp) {
        const double by = h == TA_CENTER ? 0 : h == TA_RIGHT ? -r.width : r.width;
        anchored_ = true;
        anchor_ = placement_.point;
        penAdvance_ = {penAdvance_.x + along.x * by, penAdvance_.y + along.y * by};
    }
    runs_.push_back(std::move(r));
}

}  // namespace ztext
