// mapping.cpp: mapping mode, window and viewport records.
#include "input/handlers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfSetWindowExt, false)
ZORA_PENDING_HANDLER(EmfSetWindowOrg, true)
ZORA_PENDING_HANDLER(EmfSetViewportExt, false)
ZORA_PENDING_HANDLER(EmfSetViewportOrg, false)
ZORA_PENDING_HANDLER(EmfSetMapMode, false)
ZORA_PENDING_HANDLER(EmfScaleViewportExt, false)
ZORA_PENDING_HANDLER(EmfScaleWindowExt, false)

}  // namespace zora
