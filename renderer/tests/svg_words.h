/* SPDX-License-Identifier: MIT */
// svg_words.h: the words of an SVG's <text> elements, for the tests of
// --svg-text in the renderer and in emfhost.
#ifndef ZORA_RENDERER_TESTS_SVG_WORDS_H
#define ZORA_RENDERER_TESTS_SVG_WORDS_H

#include <string>

// The contents of the <text> elements of an SVG, in order, their tags
// (the characters' <tspan>s) taken out, each followed by `end`.
inline std::string TextContents(const std::string& svg, char end) {
    std::string out;
    for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
        const size_t open = svg.find('>', at), close = svg.find("</text>", at);
        if (open == std::string::npos || close == std::string::npos) break;
        bool inTag = false;
        for (size_t i = open + 1; i < close; ++i) {
            if (svg[i] == '<') inTag = true;
            else if (svg[i] == '>') inTag = false;
            else if (!inTag) out.push_back(svg[i]);
        }
        out.push_back(end);
    }
    return out;
}

#endif  // ZORA_RENDERER_TESTS_SVG_WORDS_H
