// failing_new.cpp: the global operator new of a test executable, failed by
// the kOperatorNew fault plan. In a file of its own, so that no caller sees
// the malloc and free behind new and delete.
#include <cstdlib>
#include <new>

#include "host.h"

void* operator new(std::size_t size) {
    if (host::FaultStrikes(host::FaultSite::kOperatorNew)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
