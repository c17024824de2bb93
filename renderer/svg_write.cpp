// SPDX-License-Identifier: MIT
// svg_write.cpp: numbers, colours, escaped text and <text> elements.
//
// A picture of many figures is mostly numbers, so they are written without
// printf or streams: scaled to an integer, its digits written and the
// trailing zeros of the fraction left out.
#include "svg_write.h"

#include <algorithm>
#include <cmath>

#include "charsets.h"

namespace zrender {
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void AppendSvgNumber(std::string* out, double v, int decimals) {
    static constexpr double kScale[] = {1, 10, 100, 1000};
    decimals = std::clamp(decimals, 0, 3);
    if (!(v == v)) v = 0;  // NaN
    v = std::clamp(v, -1e12, 1e12);
    const long long n = std::llround(v * kScale[decimals]);
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    unsigned long long m = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    // The fraction's digits, from the last; zeros at its end are left out.
    bool digits = false;
    for (int k = 0; k < decimals; ++k) {
        const char d = static_cast<char>('0' + m % 10);
        m /= 10;
        if (d != '0' || digits) {
            *--p = d;
            digits = true;
        }
    }
    if (digits) *--p = '.';
    do {
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (n < 0) *--p = '-';
    out->append(p, static_cast<size_t>(end - p));
}

std::string SvgNumber(double v, int decimals) {
    std::string s;
    AppendSvgNumber(&s, v, decimals);
    return s;
}

void AppendSvgRgb(std::string* out, uint32_t rgb) {
    char t[7] = {'#'};
    for (int k = 0; k < 6; ++k) t[1 + k] = kHex[(rgb >> (20 - 4 * k)) & 0xF];
    out->append(t, 7);
}

void AppendSvgColorRef(std::string* out, uint32_t c) {
    AppendSvgRgb(out, (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

void AppendSvgEscaped(std::string* out, std::string_view text) {
    size_t plain = 0;  // the start of the bytes not yet appended that need nothing
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            char32_t cp = 0;
            const size_t len = zcommon::DecodeUtf8(text, i, &cp);
            if (len != 0 && cp != 0xFFFE && cp != 0xFFFF) {
                i += len;
                continue;
            }
            out->append(text.data() + plain, i - plain);
            if (len == 0) *out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
            i += len == 0 ? 1 : len;
            plain = i;
            continue;
        }
        const char* entity = nullptr;
        switch (c) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = "&quot;"; break;
            default:
                if (c >= 0x20 || c == '\t') {
                    ++i;
                    continue;
                }
                entity = "";  // a control character XML cannot hold
        }
        out->append(text.data() + plain, i - plain);
        *out += entity;
        plain = ++i;
    }
    out->append(text.data() + plain, text.size() - plain);
}

std::string SvgFamilies(const std::string& list, const std::string& generic) {
    std::string out;
    size_t from = 0;
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos) comma = list.size();
        const std::string_view face(list.data() + from, comma - from);
        if (!face.empty()) {
            if (!out.empty()) out += ',';
            out += '\'';
            for (char c : face)
                if (c != '\'' && c != '\\') out.push_back(c);
            out += '\'';
        }
        from = comma + 1;
    }
    if (!generic.empty()) out += (out.empty() ? "" : ",") + generic;
    return out;
}

void AppendSvgTextElement(std::string* t, const SvgTextRun& r) {
    *t += "<text xml:space=\"preserve\" transform=\"translate(";
    AppendSvgNumber(t, r.atX);
    *t += ' ';
    AppendSvgNumber(t, r.atY);
    *t += ')';
    if (r.degrees != 0) {
        *t += " rotate(";
        AppendSvgNumber(t, r.degrees);
        *t += ')';
    }
    *t += "\" x=\"";
    AppendSvgNumber(t, r.xs.empty() ? 0 : r.xs[0]);
    *t += "\" y=\"";
    AppendSvgNumber(t, r.y);
    *t += "\" style=\"font-family:";
    std::string style = SvgFamilies(r.family, r.generic) + ";font-size:" + SvgNumber(r.size) + "px";
    if (r.bold) style += ";font-weight:bold";
    if (r.italic) style += ";font-style:italic";
    if (r.underline || r.strike)
        style += std::string(";text-decoration:") + (r.underline ? "underline" : "") +
                 (r.underline && r.strike ? " " : "") + (r.strike ? "line-through" : "");
    style += ";fill:";
    AppendSvgColorRef(&style, r.color);
    if (r.anchor != nullptr) {
        style += ";text-anchor:";
        style += r.anchor;
    }
    AppendSvgEscaped(t, style);
    *t += "\">";
    if (r.xs.size() <= 1) {
        AppendSvgEscaped(t, r.utf8);
    } else {
        // Each character in a <tspan> at its own x, where the spacing array
        // or the renderer's layout put it. An x list on the <text> would say
        // the same, but librsvg, among others, takes only its first value;
        // the element's text stays the run's words for searching and
        // selection.
        size_t k = 0;
        const std::string_view all(r.utf8);
        for (size_t at = 0; at < all.size();) {
            size_t next = at + 1;
            while (next < all.size() && (static_cast<unsigned char>(all[next]) & 0xC0) == 0x80) ++next;
            *t += "<tspan x=\"";
            AppendSvgNumber(t, r.xs[std::min(k++, r.xs.size() - 1)]);
            *t += "\">";
            AppendSvgEscaped(t, all.substr(at, next - at));
            *t += "</tspan>";
            at = next;
        }
    }
    *t += "</text>";
}

}  // namespace zrender
