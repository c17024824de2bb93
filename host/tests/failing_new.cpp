// SPDX-License-Identifier: MIT
// failing_new.cpp: the global operator new of a test executable, failed by
// the kOperatorNew fault plan. Every plain form is replaced, so that each
// block goes back to the allocator it came from (the sanitizers check), and
// in a file of its own, so that no caller sees the malloc and free behind
// new and delete.
#include <cstdlib>
#include <new>

#include "host.h"

void* operator new(std::size_t size) {
    if (host::FaultStrikes(host::FaultSite::kOperatorNew)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
