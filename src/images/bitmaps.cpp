// bitmaps.cpp: bitmap records.
#include "input/handlers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfBitmapRecord, true)

}  // namespace zora
