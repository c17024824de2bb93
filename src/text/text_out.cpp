// text_out.cpp: text output records.
#include "input/handlers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfTextOut, true)
ZORA_PENDING_HANDLER(EmfPolyTextOut, true)
ZORA_PENDING_HANDLER(EmfSmallTextOut, false)

}  // namespace zora
