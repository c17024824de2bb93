// SPDX-License-Identifier: MIT
// emfhost_json.h: recorded calls as JSON values for emfhost dump --json
// (docs/dump.schema.json).
#ifndef ZORA_TOOLS_EMFHOST_JSON_H
#define ZORA_TOOLS_EMFHOST_JSON_H

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "host.h"

namespace emfhost {

// The fields of a drawing command's or attribute's payload as numbers and
// arrays (points [x,y], boxes [left,top,right,bottom], colours 0x00BBGGRR);
// an empty object for a code whose payload is only shown in hex.
nlohmann::ordered_json PayloadValues(uint32_t code, const std::vector<uint8_t>& bytes);

// One call: routine, args, bytes (hex, when the call carries some), the
// command of SoDraw/SoAttr, the character of SoEmitChar (decoded by the
// character set `charSet`, the last SoCharSet), and "text", the line
// emfhost dump shows for it.
nlohmann::ordered_json CallValues(const host::Call& call, uint32_t charSet);

}  // namespace emfhost

#endif  // ZORA_TOOLS_EMFHOST_JSON_H
