// symbol_fonts.h: the symbol fonts' code tables are the project's common ones
// (common/symbol_fonts.h), shared with the text extraction so that both read
// a Symbol or Wingdings code as the same character.
#ifndef ZORA_RENDERER_SYMBOL_FONTS_H
#define ZORA_RENDERER_SYMBOL_FONTS_H

#include "../common/symbol_fonts.h"

namespace zrender {
using namespace zcommon;
}  // namespace zrender

#endif  // ZORA_RENDERER_SYMBOL_FONTS_H
