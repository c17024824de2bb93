// lines.cpp: point-list figures, move-to, line-to and set-pixel.
#include "input/handlers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfPolyRecord, true)
ZORA_PENDING_HANDLER(EmfPolyPolyRecord, true)
ZORA_PENDING_HANDLER(EmfPolyDraw, true)
ZORA_PENDING_HANDLER(EmfMoveTo, true)
ZORA_PENDING_HANDLER(EmfLineTo, true)
ZORA_PENDING_HANDLER(EmfSetPixel, true)

}  // namespace zora
