// SPDX-License-Identifier: MIT
// kit_result.cpp: the names of the kit's results and the thread's last
// message (kit_result.h).
#include "kit_result.h"

#include <exception>
#include <new>

namespace {

thread_local std::string g_message;
// Stands in for g_message when the message itself found no memory.
thread_local const char* g_fixed = nullptr;

}  // namespace

int KitFail(int result, std::string message) {
    g_message = std::move(message);
    g_fixed = nullptr;
    return result;
}

void KitCaught() noexcept {
    static const char kNoMemory[] = "the kit found no memory for its own work";
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            g_message = kNoMemory;
        } catch (const std::exception& e) {
            g_message = std::string(kNoMemory) + " (" + e.what() + ")";
        } catch (...) {
            g_message = kNoMemory;
        }
        g_fixed = nullptr;
    } catch (...) {
        g_fixed = kNoMemory;
    }
}

extern "C" {

const char* zora_strerror(int result) {
    return Guarded([&]() -> const char* {
        switch (result) {
            case ZORA_KIT_OK: return "success";
            case ZORA_KIT_E_ARGUMENT: return "invalid argument";
            case ZORA_KIT_E_MODULE: return "the module cannot be loaded";
            case ZORA_KIT_E_OPEN: return "the input cannot be opened";
            case ZORA_KIT_E_NOT_EMF: return "not an Enhanced Metafile";
            case ZORA_KIT_E_NO_MEMORY: return "host memory exhausted";
            case ZORA_KIT_E_ORDER: return "call out of order for the document";
            case ZORA_KIT_E_MODULE_FAIL: return "the module failed";
            case ZORA_KIT_E_IMAGE: return "the module declined the image";
            case ZORA_KIT_E_IO: return "the caller's input failed";
            case ZORA_KIT_E_UNFINISHED: return "the read limit came before the end of the document";
            case ZORA_KIT_E_WRITE: return "the output cannot be written";
            default: return "unknown result";
        }
    });
}

const char* zora_last_message(void) {
    return Guarded([&]() -> const char* { return g_fixed != nullptr ? g_fixed : g_message.c_str(); });
}

}  // extern "C"
