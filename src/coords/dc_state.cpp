// dc_state.cpp: saved device-context states and the mode and colour records.
#include "input/handlers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfSetBrushOrg, false)
ZORA_PENDING_HANDLER(EmfSetBkMode, true)
ZORA_PENDING_HANDLER(EmfSetPolyFillMode, false)
ZORA_PENDING_HANDLER(EmfSetRop2, false)
ZORA_PENDING_HANDLER(EmfSetTextAlign, false)
ZORA_PENDING_HANDLER(EmfSetTextColor, false)
ZORA_PENDING_HANDLER(EmfSetBkColor, false)
ZORA_PENDING_HANDLER(EmfSaveDc, false)
ZORA_PENDING_HANDLER(EmfRestoreDc, false)
ZORA_PENDING_HANDLER(EmfSetArcDirection, false)

}  // namespace zora
