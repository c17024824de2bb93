/* SPDX-License-Identifier: MIT */
// faults.h: the kinds of host fault the hardening tests drive.
//
// Each kind is a fault plan without its countdown: one site of the host --
// a memory call or a call on the IO object -- failed at its n-th call after
// arming, either once or from then on. A fault from then on is what a host
// whose memory or file is really gone does: every later call of that site
// fails too.
#ifndef ZORA_TESTS_FAULTS_H
#define ZORA_TESTS_FAULTS_H

#include <cstdint>

#include "host.h"

namespace zt {

struct FaultKind {
    const char* name;
    host::FaultSite site;
    bool repeat;

    host::FaultPlan At(uint32_t n) const { return {site, n, repeat}; }
};

inline constexpr FaultKind kFaultKinds[] = {
    {"allocation", host::FaultSite::kAlloc, false},
    {"re-allocation", host::FaultSite::kRealloc, false},
    {"lock", host::FaultSite::kLock, false},
    {"read", host::FaultSite::kRead, false},
    {"seek", host::FaultSite::kSeek, false},
    {"allocations from then on", host::FaultSite::kAlloc, true},
    {"re-allocations from then on", host::FaultSite::kRealloc, true},
    {"locks from then on", host::FaultSite::kLock, true},
    {"reads from then on", host::FaultSite::kRead, true},
    {"seeks from then on", host::FaultSite::kSeek, true},
};

inline bool IsMemory(host::FaultSite site) {
    return site == host::FaultSite::kAlloc || site == host::FaultSite::kRealloc || site == host::FaultSite::kLock;
}

}  // namespace zt

#endif  // ZORA_TESTS_FAULTS_H
