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
