/* SPDX-License-Identifier: MIT */
// fonts.h: the current font.
//
// Selecting a font stores a handful of LOGFONTW fields in the resumable state
// and sends nothing; every text record announces the font to the host right
// after it begins its run of characters.
#ifndef ZORA_TEXT_FONTS_H
#define ZORA_TEXT_FONTS_H

#include <cstdint>

#include "frame/state.h"
#include "input/field_readers.h"

namespace zora {

// Reads an EMR_EXTCREATEFONTINDIRECTW record, from just after its type and
// size, into the font fields of `into`.
void EmfLoadFont(StreamFields& in, ResumeState& into);
void EmfLoadFont(ByteFields& in, ResumeState& into);

// Announces the current font: style offs and ons, size (scaled by the world
// transform in GM_ADVANCED, graphicsMode 2), character set and face name.
void EmfFontAttrs(ProcBlock& pb, uint32_t graphicsMode);

// The SoCharSet identifier of a LOGFONT character set.
uint32_t EmfCharSetId(uint8_t charSet);

}  // namespace zora

#endif  // ZORA_TEXT_FONTS_H
