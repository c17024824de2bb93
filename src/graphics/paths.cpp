// paths.cpp: paths, clipping, regions and fills.
#include "input/handlers.h"
#include "input/readers.h"

namespace zora {

ZORA_PENDING_HANDLER(EmfIntersectClipRect, true)
ZORA_PENDING_HANDLER(EmfFloodFill, false)
ZORA_PENDING_HANDLER(EmfBeginPath, false)
ZORA_PENDING_HANDLER(EmfEndPath, false)
ZORA_PENDING_HANDLER(EmfCloseFigure, false)
ZORA_PENDING_HANDLER(EmfDrawPath, true)
ZORA_PENDING_HANDLER(EmfAbortPath, false)
ZORA_PENDING_HANDLER(EmfRegion, true)
ZORA_PENDING_HANDLER(EmfFrameRegion, true)
ZORA_PENDING_HANDLER(EmfGradientFill, false)

}  // namespace zora

namespace zora {

// The clip-path record offers a break only for the modes that clip
// (RGN_AND to RGN_COPY), so its mode is read even before paths are sent.
RecordResult EmfSelectClipPath(ProcBlock& pb) {
    const uint32_t mode = EmfReadU32(pb);
    return BreakIf(mode >= 1 && mode <= 5);
}

}  // namespace zora
