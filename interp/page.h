/* SPDX-License-Identifier: MIT */
// page.h: the picture's page, made of the graphics header and the caller's
// setup: which area of the metafile it shows (the frame or the drawing's
// bounds), its size in pixels and in points, and the map from the header's
// frame units to its pixels.
#ifndef ZORA_INTERP_PAGE_H
#define ZORA_INTERP_PAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "events.h"

namespace zinterp {

// The fields of an EMR_HEADER record (the file's first bytes, at least 88);
// false, and `known` false, when they are not one.
bool ReadFileHeader(const uint8_t* bytes, size_t size, FileHeader* out);

// Whether the area to show is the file's bounds: asked for, or under
// Area::Auto when the bounds lie more than half outside the frame. The
// bounds must be known and in the frame's units (the header has a
// resolution: its frame is in the reference device's pixels).
bool ShowsBounds(const uint8_t* header48, const PageSetup& setup);

// The page of a graphics header (SoGraphicsHeader's 48-byte record);
// what was bounded to the size limits is added to *notes.
Page PlacePage(const uint8_t* header48, const PageSetup& setup, std::vector<std::string>* notes);

}  // namespace zinterp

#endif  // ZORA_INTERP_PAGE_H
