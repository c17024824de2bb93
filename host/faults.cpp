// SPDX-License-Identifier: MIT
// faults.cpp: the fault plans of the stand-in host.
//
// One plan per site, counted down from the moment it is armed: the host call
// that brings the countdown to zero fails, and with `repeat` every later
// call of that site fails too, as when a host's memory or file is really
// gone. A site whose plan has run out (or was never armed) only counts.
#include "host.h"

namespace host {
namespace {

struct Armed {
    FaultPlan plan{};
    uint32_t struck = 0;  // calls failed since the plan was armed
};

Armed armed[kFaultSites];

}  // namespace

void FaultArm(const FaultPlan& plan) {
    Armed& a = armed[static_cast<unsigned>(plan.site)];
    a.plan = plan;
    a.struck = 0;
}

void FaultDisarmAll() {
    for (unsigned s = 0; s < kFaultSites; ++s) FaultArm({static_cast<FaultSite>(s), 0, false});
}

bool FaultStrikes(FaultSite site) {
    Armed& a = armed[static_cast<unsigned>(site)];
    if (a.plan.countdown == 0) return false;
    if (a.plan.countdown > 1) {
        --a.plan.countdown;
        return false;
    }
    if (!a.plan.repeat) a.plan.countdown = 0;
    ++a.struck;
    return true;
}

uint32_t FaultsStruck(FaultSite site) { return armed[static_cast<unsigned>(site)].struck; }

}  // namespace host
