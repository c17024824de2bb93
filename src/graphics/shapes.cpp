// shapes.cpp: rectangles, ellipses and arcs.
#include "input/handlers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfAngleArc, true)
ZORA_PENDING_HANDLER(EmfEllipse, true)
ZORA_PENDING_HANDLER(EmfRectangle, true)
ZORA_PENDING_HANDLER(EmfRoundRect, true)
ZORA_PENDING_HANDLER(EmfArc, true)
ZORA_PENDING_HANDLER(EmfChord, true)
ZORA_PENDING_HANDLER(EmfPie, true)
ZORA_PENDING_HANDLER(EmfArcTo, true)

}  // namespace zora
