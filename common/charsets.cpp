// SPDX-License-Identifier: MIT
// charsets.cpp: UTF-8 and the Windows code pages.
#include "charsets.h"

namespace zcommon {

void AppendUtf8(std::string* out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | cp >> 6));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | cp >> 12));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | cp >> 18));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

size_t DecodeUtf8(std::string_view s, size_t i, char32_t* cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    char32_t v = 0, least = 0;
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) len = 2, v = c & 0x1Fu, least = 0x80;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, v = c & 0x0Fu, least = 0x800;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, v = c & 0x07u, least = 0x10000;
    else return 0;
    if (len > s.size() - i) return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        v = v << 6 | (d & 0x3Fu);
    }
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v < 0xE000)) return 0;
    *cp = v;
    return len;
}

CodePages::~CodePages() {
    for (auto& [page, cd] : converters_)
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
}

std::string CodePages::ToUtf8(uint32_t page, uint32_t code) {
    auto it = converters_.find(page);
    if (it == converters_.end()) {
        const std::string name = "CP" + std::to_string(page);
        it = converters_.emplace(page, iconv_open("UTF-8", name.c_str())).first;
    }
    if (it->second == reinterpret_cast<iconv_t>(-1)) return {};
    char in[2];
    size_t inLeft = 1;
    if (code > 0xFF) {
        in[0] = static_cast<char>(code >> 8);
        in[1] = static_cast<char>(code & 0xFF);
        inLeft = 2;
    } else {
        in[0] = static_cast<char>(code);
    }
    char out[16];
    char* inPtr = in;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    // A lead byte alone is an incomplete sequence: iconv returns -1 (EINVAL)
    // and the character is unreadable.
    if (iconv(it->second, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    // Code pages with combining marks (1255, 1258) hold a base letter back
    // until they know no mark follows: the character ends here.
    iconv(it->second, nullptr, nullptr, &outPtr, &outLeft);
    return std::string(out, static_cast<size_t>(outPtr - out));
}

}  // namespace zcommon
