// geometry.h: the renderer's coordinate arithmetic is the project's common
// one (common/geometry.h), shared with the text extraction so that both put
// a point at the same pixel of the picture.
#ifndef ZORA_RENDERER_GEOMETRY_H
#define ZORA_RENDERER_GEOMETRY_H

#include "../common/geometry.h"

namespace zrender {
using namespace zcommon;
}  // namespace zrender

#endif  // ZORA_RENDERER_GEOMETRY_H
