/* SPDX-License-Identifier: MIT */
// render_check.h: one metafile through the renderer and the text core, and
// what each output must be whatever the input.
//
// The document is drawn as PNG, SVG and PDF at a small size and its text is
// read, each from a document of its own opened from memory. Whatever the
// metafile holds (the renderer draws what it can of a damaged one), the
// PNG must decode at the size the drawing announced, the SVG must be
// well-formed XML with an svg root, the PDF must be whole (its header, its
// cross-reference table and trailer, its end marker), the text must be
// UTF-8, and no host memory handle may be left once a document is freed.
#ifndef ZORA_FUZZ_RENDER_CHECK_H
#define ZORA_FUZZ_RENDER_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "zorez_ora/host_kit.h"

namespace zfuzz {

// The largest side of the pictures drawn: small, so that one run is quick
// and the painters' paths rather than their pixel loops are exercised.
inline constexpr int32_t kRenderBox = 96;

// Draws and reads the document; "" when every output is as it must be,
// otherwise what was wrong. Libraries the check uses are set up on the
// first call.
std::string CheckRender(zora_kit* kit, const uint8_t* data, size_t size);

}  // namespace zfuzz

#endif  // ZORA_FUZZ_RENDER_CHECK_H
