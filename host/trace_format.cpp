// SPDX-License-Identifier: MIT
// trace_format.cpp: the stateless helpers of the trace format: the name of
// each output routine, the canonical line of one call, and the CRC-32 the
// traces give of image bytes. Built as a library of its own (zora_host_format)
// so that the tools link it themselves, while the host kit keeps its copy
// hidden and exports only its C API.
//
// Line rules: the routine's name, then its integer arguments as signed 32-bit
// decimals; payloads and fixed-size records as lowercase hex; SoDraw/SoAttr
// print "-" for an empty payload and SoFontFace "-" for an empty name. User
// words and idOut pointers never appear.
#include <cstring>
#include <string>
#include <vector>

#include "host.h"

namespace host {
namespace {

void AppendHex(std::string& out, const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
}

}  // namespace

const char* RoutineName(uint16_t id) {
    switch (id) {
#define ZORA_ROUTINE(rid, name) \
    case rid:                   \
        return #name;
#include "zorez_ora/routines.def"
#undef ZORA_ROUTINE
        default:
            return nullptr;
    }
}

bool RoutineHasBytes(uint16_t routine) {
    switch (routine) {
        case ZORA_ID_SoFontFace:
        case ZORA_ID_SoGraphicsHeader:
        case ZORA_ID_SoDraw:
        case ZORA_ID_SoAttr:
        case ZORA_ID_SoImageInfo:
        case ZORA_ID_SoImageHeader:
        case ZORA_ID_SoPlaceObject:
        case ZORA_ID_SoMonoPattern:
        case ZORA_ID_SoGradientBegin:
        case ZORA_ID_SoImagePrepare:
            return true;
        default:
            return false;
    }
}

Call FormatCall(const RoutineCall& rc) {
    Call call;
    call.routine = rc.routine;
    const char* name = RoutineName(rc.routine);
    call.line = name ? name : "?";
    for (uint32_t i = 0; i < rc.nints; ++i) {
        call.ints.push_back(rc.ints[i]);
        call.line += ' ';
        call.line += std::to_string(rc.ints[i]);
    }
    if (!RoutineHasBytes(rc.routine)) return call;
    // A payload or record; "-" when there is none to show.
    call.line += ' ';
    if (rc.bytes == nullptr || rc.nbytes == 0) {
        call.line += '-';
        return call;
    }
    call.bytes.assign(rc.bytes, rc.bytes + rc.nbytes);
    call.hasBytes = true;
    AppendHex(call.line, rc.bytes, rc.nbytes);
    return call;
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace host
