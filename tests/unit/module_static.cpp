// SPDX-License-Identifier: MIT
// module_static.cpp: the unit tests link the module's objects directly, so
// they can also look at its internal state; the entry points are the same.
#include "harness.h"

namespace zt {

const host::Module& TheModule() {
    static const host::Module m = [] {
        host::Module s;
        s.VwGetRtns = &VwGetRtns;
        s.VwAllocProc = &VwAllocProc;
        s.VwFreeProc = &VwFreeProc;
        s.VwLocalUp = &VwLocalUp;
        s.VwLocalDown = &VwLocalDown;
        s.VwSetUser = &VwSetUser;
        s.VwSetSoRtn = &VwSetSoRtn;
        s.VwGetInfo = &VwGetInfo;
        s.VwStreamOpen = &VwStreamOpen;
        s.VwStreamSection = &VwStreamSection;
        s.VwStreamRead = &VwStreamRead;
        s.VwStreamClose = &VwStreamClose;
        s.VwGetData = &VwGetData;
        s.VwSetData = &VwSetData;
        s.VwDoSpecial = &VwDoSpecial;
        s.SODummy = &SODummy;
        s.EmfSpecialClose = &EmfSpecialClose;
        s.EmfSpecialRead = &EmfSpecialRead;
        s.EmfSpecialSeek = &EmfSpecialSeek;
        s.EmfSpecialTell = &EmfSpecialTell;
        s.EmfSpecialGetInfo = &EmfSpecialGetInfo;
        s.EmfId = EmfId;
        s.version = &version;
        return s;
    }();
    return m;
}

}  // namespace zt
