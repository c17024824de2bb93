/* SPDX-License-Identifier: MIT */
// objects.h: the object table and making objects current.
//
// Creation records are not interpreted when met: the table notes each handle
// with the file offset of its creating record, and a selection seeks back,
// interprets that record and returns. An object costs 8 bytes however large
// its description, and one that is never selected is never read.
#ifndef ZORA_GRAPHICS_OBJECTS_H
#define ZORA_GRAPHICS_OBJECTS_H

#include <cstdint>

#include "frame/state.h"

namespace zora {

// Makes a stock object (0x80000000 to 0x80000008) current and sends it as
// GA_BRUSH or GA_PEN; every other handle changes and sends nothing.
void EmfSelectStock(ProcBlock& pb, uint32_t handle);

// Finds the latest creating record of the handle that begins before the
// current position (the caller has just read past the handle field),
// interprets it, and puts the input back where it was.
void EmfSelectByHandle(ProcBlock& pb, uint32_t handle);

}  // namespace zora

#endif  // ZORA_GRAPHICS_OBJECTS_H
