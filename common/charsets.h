/* SPDX-License-Identifier: MIT */
// charsets.h: characters of a metafile's strings as UTF-8, shared by the
// renderer and the text extraction.
#ifndef ZORA_COMMON_CHARSETS_H
#define ZORA_COMMON_CHARSETS_H

#include <iconv.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zcommon {

// Appends the UTF-8 of a code point; surrogates and values past U+10FFFF
// give U+FFFD.
void AppendUtf8(std::string* out, char32_t cp);

// The code point of the UTF-8 sequence at s[i] (i < s.size()) and its
// length; 0 for a sequence that is not UTF-8 (overlong, a surrogate, cut
// short, past U+10FFFF).
size_t DecodeUtf8(std::string_view s, size_t i, char32_t* cp);

// The characters of Windows code pages through iconv, one converter per page
// met, for as long as the object lives.
class CodePages {
public:
    CodePages() = default;
    CodePages(const CodePages&) = delete;
    CodePages& operator=(const CodePages&) = delete;
    ~CodePages();

    // One character of code page `page`: a single byte, or a lead byte (the
    // high 8 bits) and its trail for the double-byte pages. Empty when the
    // page is unknown or the character is not in it.
    std::string ToUtf8(uint32_t page, uint32_t code);

private:
    std::map<uint32_t, iconv_t> converters_;
};

}  // namespace zcommon

#endif  // ZORA_COMMON_CHARSETS_H
