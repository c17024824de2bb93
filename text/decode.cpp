// decode.cpp: SoEmitChar codes to UTF-8.
#include "decode.h"

namespace ztext {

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

Decoder::~Decoder() {
    for (auto& [page, cd] : converters_)
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
}

std::string Decoder::FromCodePage(uint32_t page, uint32_t code) {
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

void Decoder::Add(uint32_t code, std::string* out) {
    code &= 0xFFFF;
    const bool wide = charSet_ == kUtf16Set;
    if (zcommon::HasUnicodeTable(symbol_) && (!wide || code <= 0xFF || (code >= 0xF020 && code <= 0xF0FF))) {
        // A symbol face's own codes, whatever the set says (a wide string
        // carries them as themselves or plus 0xF000); its other wide
        // characters are Unicode text.
        const char32_t u = zcommon::SymbolToUnicode(symbol_, code);
        AppendUtf8(out, u != 0 ? u : U' ');
        return;
    }
    if (wide) {
        if (code >= 0xD800 && code < 0xDC00) {
            if (pendingHigh_ != 0) AppendUtf8(out, 0xFFFD);
            pendingHigh_ = code;
            return;
        }
        if (code >= 0xDC00 && code < 0xE000 && pendingHigh_ != 0)
            AppendUtf8(out, 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (code - 0xDC00));
        else if (code >= 0xD800 && code < 0xE000)
            AppendUtf8(out, 0xFFFD);
        else {
            if (pendingHigh_ != 0) AppendUtf8(out, 0xFFFD);  // a high surrogate without its pair
            AppendUtf8(out, code);
        }
        pendingHigh_ = 0;
        return;
    }
    // The symbol set of a face without a table, and sets that are no code
    // page, read as the default page.
    const uint32_t page = (charSet_ >> 28) == 1 ? (charSet_ >> 16) & 0xFFF : 1252;
    const std::string s = FromCodePage(page, code);
    if (s.empty()) AppendUtf8(out, 0xFFFD);
    else *out += s;
}

}  // namespace ztext
