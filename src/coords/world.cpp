// world.cpp: world transform records.
#include "input/handlers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfWorldXform, false)

}  // namespace zora
