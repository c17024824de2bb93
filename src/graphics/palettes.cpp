// palettes.cpp: palette records and the palette colour table.
#include "input/handlers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfNotePalette, false)
ZORA_PENDING_HANDLER(EmfNotePaletteChange, false)
ZORA_PENDING_HANDLER(EmfSelectPalette, false)

}  // namespace zora
