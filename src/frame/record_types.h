/* SPDX-License-Identifier: MIT */
// record_types.h: the record types by their published names (EMR_HEADER ...),
// from the one record list, for every part of the module that looks at a
// record's type.
#ifndef ZORA_FRAME_RECORD_TYPES_H
#define ZORA_FRAME_RECORD_TYPES_H

#include <cstdint>

namespace zora {

enum RecordType : uint32_t {
#define ZORA_RECORD(type, name) name = (type),
#include "zorez_ora/records.def"
#undef ZORA_RECORD
};

}  // namespace zora

#endif  // ZORA_FRAME_RECORD_TYPES_H
