// SPDX-License-Identifier: MIT
// face_metrics.cpp: the classes, vertical metrics and ASCII advances of the
// metric-compatible faces (face_metrics.h). The advances are the faces'
// widths in thousandths of an em, the same as those of the PostScript core
// faces Helvetica and Times-Roman that Arial and Times New Roman were made
// to match; every character of the mono face is 600 wide.
#include "face_metrics.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "charsets.h"
#include "symbol_fonts.h"

namespace zinterp {
namespace {

// ' ' (32) to '~' (126).
constexpr std::array<uint16_t, 95> kSansWidths = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,                                // 0 to 9
    278, 278, 584, 584, 584, 556, 1015,                                              // : to @
    667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667,  // A to P
    778, 722, 667, 611, 722, 667, 944, 667, 667, 611,                                // Q to Z
    278, 278, 278, 469, 556, 333,                                                    // [ to `
    556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, 556,  // a to p
    556, 333, 500, 278, 556, 500, 722, 500, 500, 500,                                // q to z
    334, 260, 334, 584};                                                             // { to ~
constexpr std::array<uint16_t, 95> kSerifWidths = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278,
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500,
    278, 278, 564, 564, 564, 444, 921,
    722, 667, 667, 722, 611, 556, 722, 722, 333, 389, 722, 611, 889, 722, 722, 556,
    722, 667, 556, 611, 722, 722, 944, 722, 722, 611,
    333, 278, 333, 469, 500, 333,
    444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500, 500,
    500, 333, 389, 278, 500, 500, 722, 500, 500, 444,
    480, 200, 480, 541};

bool StartsWithAny(const std::string& face, const char* const* list, size_t n) {
    for (size_t k = 0; k < n; ++k)
        if (face.rfind(list[k], 0) == 0) return true;
    return false;
}

// The code point at utf8[*at], moving *at past it; U+FFFD for a byte
// that is not UTF-8.
char32_t NextCodePoint(const std::string& utf8, size_t* at) {
    char32_t u = 0;
    const size_t n = zcommon::DecodeUtf8(utf8, *at, &u);
    *at += n == 0 ? 1 : n;
    return n == 0 ? 0xFFFD : u;
}

// Whether code point u is drawn a full em wide (East Asian wide and
// full-width forms).
bool Wide(char32_t u) {
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x20000 && u <= 0x3FFFD);
}

}  // namespace

std::optional<FaceClass> KnownClassOf(const std::string& families) {
    static const char* const kSerifFaces[] = {"times",  "liberation serif", "georgia", "cambria", "garamond",
                                              "palatino", "book antiqua",   "tinos",   "dejavu serif", "serif"};
    static const char* const kMonoFaces[] = {"courier", "liberation mono", "consolas", "lucida console",
                                             "cousine", "dejavu sans mono", "monospace"};
    static const char* const kSansFaces[] = {"arial",   "helvetica", "liberation sans", "verdana", "tahoma",
                                             "calibri", "segoe",     "arimo",           "dejavu sans", "sans"};
    size_t from = 0;
    while (from < families.size()) {
        size_t comma = families.find(',', from);
        if (comma == std::string::npos) comma = families.size();
        const std::string face = zcommon::FoldedFace(std::string_view(families).substr(from, comma - from));
        // Mono before sans: "dejavu sans mono" begins as "dejavu sans" does.
        if (StartsWithAny(face, kMonoFaces, std::size(kMonoFaces))) return FaceClass::Mono;
        if (StartsWithAny(face, kSerifFaces, std::size(kSerifFaces))) return FaceClass::Serif;
        if (StartsWithAny(face, kSansFaces, std::size(kSansFaces))) return FaceClass::Sans;
        from = comma + 1;
    }
    return std::nullopt;
}

FaceClass ClassOf(const std::string& families) { return KnownClassOf(families).value_or(FaceClass::Sans); }

const char* CssGeneric(FaceClass face) {
    switch (face) {
        case FaceClass::Serif: return "serif";
        case FaceClass::Mono: return "monospace";
        case FaceClass::Sans: break;
    }
    return "sans-serif";
}

FaceMetrics MetricsOf(FaceClass face) {
    switch (face) {
        case FaceClass::Serif: return {0.891, 0.216};
        case FaceClass::Mono: return {0.833, 0.300};
        case FaceClass::Sans: break;
    }
    return {0.905, 0.212};
}

bool KnownAdvances(const std::string& families, bool bold, bool italic, const std::string& utf8,
                   std::vector<double>* ems) {
    static const char* const kSans[] = {"arial", "helvetica", "liberation sans", "arimo"};
    static const char* const kSerif[] = {"times new roman", "times", "liberation serif", "tinos"};
    static const char* const kMono[] = {"courier new", "courier", "liberation mono", "cousine"};
    const std::string first = zcommon::FoldedFace(std::string_view(families).substr(0, families.find(',')));
    auto named = [&first](const char* const* list, size_t n) {
        for (size_t k = 0; k < n; ++k)
            if (first == list[k]) return true;
        return false;
    };
    const bool mono = named(kMono, std::size(kMono));
    const bool sans = named(kSans, std::size(kSans)) && !bold;
    const bool serif = named(kSerif, std::size(kSerif)) && !bold && !italic;
    if (!mono && !sans && !serif) return false;
    ems->clear();
    for (size_t at = 0; at < utf8.size();) {
        const char32_t u = NextCodePoint(utf8, &at);
        if (mono) {
            // The Latin letters the mono faces have, all 600 wide; others
            // may come from another face.
            if (u < 32 || (u >= 0x7F && u < 0xA0) || u > 0x24F) return false;
            ems->push_back(0.6);
            continue;
        }
        if (u < 32 || u > 126) return false;
        ems->push_back((serif ? kSerifWidths : kSansWidths)[u - 32] / 1000.0);
    }
    return true;
}

double AdvanceEms(FaceClass face, bool bold, const std::string& utf8) {
    double thousandths = 0;
    for (size_t at = 0; at < utf8.size();) {
        const char32_t u = NextCodePoint(utf8, &at);
        if (face == FaceClass::Mono) thousandths += Wide(u) ? 1000 : 600;
        else if (u >= 32 && u <= 126) thousandths += (face == FaceClass::Serif ? kSerifWidths : kSansWidths)[u - 32];
        else thousandths += Wide(u) ? 1000 : 550;
    }
    // The bold faces' letters are some 5 % wider on the whole.
    return thousandths / 1000 * (bold && face != FaceClass::Mono ? 1.05 : 1.0);
}

}  // namespace zinterp
