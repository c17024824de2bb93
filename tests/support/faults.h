// faults.h: the kinds of host fault the hardening tests drive.
//
// Each kind fails one site of the host -- a memory call or a call on the IO
// object -- at its n-th call after arming, either once or from then on. A
// fault from then on is what a host whose memory or file is really gone
// does: every later call of that site fails too.
#ifndef ZORA_TESTS_FAULTS_H
#define ZORA_TESTS_FAULTS_H

#include <cstdint>

#include "harness.h"

namespace zt {

enum class Site { kAlloc, kRealloc, kLock, kRead, kSeek };
enum class Span { kOnce, kFromThenOn };

struct FaultKind {
    const char* name;
    Site site;
    Span span;
};

inline constexpr FaultKind kFaultKinds[] = {
    {"allocation", Site::kAlloc, Span::kOnce},
    {"re-allocation", Site::kRealloc, Span::kOnce},
    {"lock", Site::kLock, Span::kOnce},
    {"read", Site::kRead, Span::kOnce},
    {"seek", Site::kSeek, Span::kOnce},
    {"allocations from then on", Site::kAlloc, Span::kFromThenOn},
    {"re-allocations from then on", Site::kRealloc, Span::kFromThenOn},
    {"locks from then on", Site::kLock, Span::kFromThenOn},
    {"reads from then on", Site::kRead, Span::kFromThenOn},
    {"seeks from then on", Site::kSeek, Span::kFromThenOn},
};

inline bool IsMemory(Site site) { return site == Site::kAlloc || site == Site::kRealloc || site == Site::kLock; }

// A memory fault is armed before the document exists (its block is host
// memory too); n 0 disarms it.
void ArmMemory(const FaultKind& kind, uint32_t n);

// An IO fault on the document's IO object, counted from now. A fault from
// then on replaces the object's read and seek entries with ones that hand on
// to the host's until the fault begins; one document at a time.
void ArmIo(Doc& d, const FaultKind& kind, uint32_t n);

// The calls the last fault from then on has failed (memory or IO).
uint32_t LastingFailures();

}  // namespace zt

#endif  // ZORA_TESTS_FAULTS_H
