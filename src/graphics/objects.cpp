// objects.cpp: the object table, pens, brushes and pattern brushes.
#include "input/handlers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfNoteObject, true)
ZORA_PENDING_HANDLER(EmfSelectObject, true)

}  // namespace zora
