// SPDX-License-Identifier: MIT
// web_libc.cpp: what the WebAssembly core's libc would take from
// JavaScript, defined in the core instead, where wasm64 lowered to wasm32
// (see the top CMakeLists.txt) leaves this emscripten's JavaScript with
// the wrong types.
//
// emscripten_memcpy_big, which memcpy calls for large copies, returns its
// destination as a 64-bit pointer that the JavaScript version leaves
// undefined.
//
// _dlopen_js and _dlsym_js, under dlopen and dlsym: the JavaScript
// versions abort the instance, and the kit asks dlopen whether it is loaded
// (it is not: the core is one program). They find nothing.
//
// setjmp and longjmp, for the C libraries of the core. libpng and libjpeg
// report errors by longjmp back to the setjmp of their caller. emscripten's
// own setjmp lowering cannot be used under MEMORY64=2 (its bookkeeping calls
// malloc with a 32-bit size, which the linker turns into a trap), so
// everything is compiled with SUPPORT_LONGJMP=0: setjmp here returns 0 once,
// as on the way in, and longjmp stops the instance with a trap. Not an
// exception: it would unwind through the module's frames, which have no
// cleanups, and leave the document's state half made for the next one. A
// trap no handler can catch; the JavaScript side drops the instance and
// makes a new one (api.js). So a document with a damaged embedded image
// fails whole here, where the native build leaves the image out.
#include <cstddef>
#include <cstdint>

extern "C" int setjmp(void*) { return 0; }

extern "C" [[noreturn]] void longjmp(void*, int) { __builtin_trap(); }

// no_builtin: the loops must not be turned back into a call of memcpy.
extern "C" __attribute__((no_builtin)) void* emscripten_memcpy_big(void* to, const void* from, size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    // memcpy itself would call back here: words, then the bytes left.
    for (; n >= 8; n -= 8, d += 8, s += 8) {
        uint64_t w;
        __builtin_memcpy_inline(&w, s, 8);
        __builtin_memcpy_inline(d, &w, 8);
    }
    for (; n > 0; --n) *d++ = *s++;
    return to;
}

struct dso;
extern "C" void* _dlopen_js(dso*) { return nullptr; }
extern "C" void* _dlsym_js(dso*, const char*) { return nullptr; }
