/* SPDX-License-Identifier: MIT */
// kit_result.h: how the C API of the kit ends a call: a result code, the
// thread's last message, and no C++ exception ever.
//
// The kit is called from C and through foreign-function interfaces, which
// cannot receive a C++ exception: one leaving a zora_* function would end
// the caller's process. Every zora_* function runs its body through
// Guarded, which turns an exception of the kit's own C++ into a result.
// The only ones its code can raise are the standard library's answers to
// exhausted memory (std::bad_alloc, std::length_error for a size no block
// can have), so every exception is reported as ZORA_KIT_E_NO_MEMORY.
#ifndef ZORA_HOST_KIT_RESULT_H
#define ZORA_HOST_KIT_RESULT_H

#include <string>
#include <type_traits>

#include "zorez_ora/host_kit.h"

// Sets the thread's last message and returns result.
int KitFail(int result, std::string message);

// Notes the exception being handled as the thread's last message; the
// message needs no memory of its own to be set.
void KitCaught() noexcept;

// The body's result, or when it throws: ZORA_KIT_E_NO_MEMORY for a result
// code, "" for a string, 0 or NULL for the rest.
template <class Body>
auto Guarded(Body&& body) noexcept -> decltype(body()) {
    using Result = decltype(body());
    try {
        return body();
    } catch (...) {
        KitCaught();
        if constexpr (std::is_same_v<Result, int>)
            return ZORA_KIT_E_NO_MEMORY;
        else if constexpr (std::is_same_v<Result, const char*>)
            return "";
        else if constexpr (!std::is_void_v<Result>)
            return Result{};
    }
}

#endif  // ZORA_HOST_KIT_RESULT_H
