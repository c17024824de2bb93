// kit_doc.h: the kit's handles, shared by the files of the C API (kit.cpp,
// kit_text.cpp). Not installed: callers see only the opaque types.
#ifndef ZORA_HOST_KIT_DOC_H
#define ZORA_HOST_KIT_DOC_H

#include <cstdint>
#include <string>

#include "engine.h"
#include "host.h"
#include "zorez_ora/host_kit.h"

struct zora_kit {
    host::Module module;
    std::string path;
};

struct zora_doc {
    zora_kit* kit = nullptr;
    host::IoObject* io = nullptr;
    host::Engine* engine = nullptr;
    // settings
    int64_t bufferKb = ZORA_KIT_DEFAULT_BUFFER_KB;
    bool largeIo = true;
    int32_t breakAnswer = 0, eofAnswer = 1;
    uint32_t maxReads = 1000000;
    // callbacks
    zora_call_fn on[ZORA_ROUTINE_ID_MAX + 1] = {};
    void* onUser[ZORA_ROUTINE_ID_MAX + 1] = {};
    zora_call_fn all = nullptr;
    void* allUser = nullptr;
    zora_step_fn step = nullptr;
    void* stepUser = nullptr;
    // answers
    uint32_t budget = 0, breaksSeen = 0;  // zora_doc_step's break budget
    int32_t nextPattern = 1, nextGradient = 1;
    int32_t moduleResult = 0;  // of the last entry call that answers
    // The graphics header the module sent while opening, for zora_text,
    // which is called on an opened document and places text by it.
    uint8_t header[48] = {};
    bool hasHeader = false;
};

struct zora_image {
    HostIo* io = nullptr;
};

#endif  // ZORA_HOST_KIT_DOC_H
