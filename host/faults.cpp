// SPDX-License-Identifier: MIT
// faults.cpp: the fault plans of the stand-in host.
//
// One plan per site, counted down from the moment it is armed: the host call
// that brings the countdown to zero fails, and with `repeat` every later
// call of that site fails too, as when a host's memory or file is really
// gone. A site whose plan has run out (or was never armed) only counts.
//
// The plans are the calling thread's: a test arms them and drives its
// documents on the same thread, whatever host context each document has,
// and the C++ heap's site (kOperatorNew), which belongs to no document,
// strikes where the test's own code runs. Documents driven on other threads
// at the same time are not struck.
#include "host.h"

namespace host {
namespace {

struct Armed {
    FaultPlan plan{};
    uint32_t struck = 0;  // calls failed since the plan was armed
};

// Constant-initialised: no guard and no allocation, so that the operator new
// of a test may ask it from the first call on. Initial-exec, as the current
// context (context.h): one load off the thread pointer per host call.
thread_local Armed tArmed[kFaultSites] __attribute__((tls_model("initial-exec")));

}  // namespace

void FaultArm(const FaultPlan& plan) {
    Armed& a = tArmed[static_cast<unsigned>(plan.site)];
    a.plan = plan;
    a.struck = 0;
}

void FaultDisarmAll() {
    for (unsigned s = 0; s < kFaultSites; ++s) FaultArm({static_cast<FaultSite>(s), 0, false});
}

bool FaultStrikes(FaultSite site) {
    Armed& a = tArmed[static_cast<unsigned>(site)];
    if (a.plan.countdown == 0) return false;
    if (a.plan.countdown > 1) {
        --a.plan.countdown;
        return false;
    }
    if (!a.plan.repeat) a.plan.countdown = 0;
    ++a.struck;
    return true;
}

uint32_t FaultsStruck(FaultSite site) { return tArmed[static_cast<unsigned>(site)].struck; }

}  // namespace host
