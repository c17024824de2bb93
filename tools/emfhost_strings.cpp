// SPDX-License-Identifier: MIT
// emfhost_text.cpp: text for people: characters decoded as the font's
// character set says, escaped names, JSON strings, record names.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "emfhost.h"
#include "emfhost_wire.h"

namespace emfhost {

const char* RecordName(uint32_t type) {
    switch (type) {
#define ZORA_RECORD(t, name) \
    case t:                           \
        return #name;
#include "zorez_ora/records.def"
#undef ZORA_RECORD
        default:
            return nullptr;
    }
}

// SoCharSet ids: 0x1PPP.... names code page PPP (1200 is UTF-16), and
// 0x20000100 the symbol set.
std::string CharSetName(uint32_t id) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", id);
    const uint32_t page = wire::CodePageOf(id);
    std::string s = hex;
    if (id == wire::kCharSetSymbol) return s + " symbol";
    if (wire::IsCodePage(id)) s += page == wire::kCodePageUtf16 ? " utf-16" : " code-page " + std::to_string(page);
    return s;
}

std::string TextRun::Encoding() const {
    const uint32_t page = wire::CodePageOf(charSet_);
    if (!wire::IsCodePage(charSet_)) return "CP1252";  // symbol and unknown sets: as the default
    if (page == wire::kCodePageUtf16) return "UTF-16LE";
    return "CP" + std::to_string(page);
}

std::string TextRun::Text() const {
    // The codes as the bytes of the set: UTF-16 units little-endian; a
    // double-byte pair (sent as lead * 256 + trail) as its two bytes.
    const std::string enc = Encoding();
    std::string in;
    for (uint32_t c : codes_) {
        if (enc == "UTF-16LE") {
            in += static_cast<char>(c & 0xFF);
            in += static_cast<char>((c >> 8) & 0xFF);
        } else if (c > 0xFF) {
            in += static_cast<char>((c >> 8) & 0xFF);
            in += static_cast<char>(c & 0xFF);
        } else {
            in += static_cast<char>(c);
        }
    }
    iconv_t cd = iconv_open("UTF-8", enc.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return Escaped(in);  // a code page iconv lacks
    std::string out;
    std::vector<char> buf(4 * in.size() + 16);
    char* src = in.data();
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf.data();
        size_t room = buf.size();
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf.data(), static_cast<size_t>(dst - buf.data()));
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // An invalid or incomplete sequence: one replacement character for
        // the unit (two bytes of UTF-16, one byte otherwise), then on.
        out += "\xEF\xBF\xBD";
        const size_t skip = enc == "UTF-16LE" && left >= 2 ? 2 : 1;
        src += skip;
        left -= skip;
    }
    iconv_close(cd);
    return out;
}

std::string Printable(const std::string& text) {
    std::string s;
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7F) {
            s += static_cast<char>(c);
            continue;
        }
        char b[8];
        std::snprintf(b, sizeof b, "\\x%02x", c);
        s += b;
    }
    return s;
}

std::string Escaped(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            s += b;
        }
    }
    return s;
}

std::string JsonString(const std::string& utf8) {
    std::string s = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            s += b;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

}  // namespace emfhost
