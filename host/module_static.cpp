// SPDX-License-Identifier: MIT
// module_static.cpp: the module linked into the program itself, for builds
// that cannot load libraries at run time (WebAssembly). The same Module as
// module.cpp's loader hands out, its entry points resolved by the linker;
// the path is only what zora_kit_module_path reports.
#include <string>

#include "host.h"

namespace host {

bool ModuleLoad(const std::string&, Module* out, std::string*) {
    Module m;
    m.VwGetRtns = &::VwGetRtns;
    m.VwAllocProc = &::VwAllocProc;
    m.VwFreeProc = &::VwFreeProc;
    m.VwLocalUp = &::VwLocalUp;
    m.VwLocalDown = &::VwLocalDown;
    m.VwSetUser = &::VwSetUser;
    m.VwSetSoRtn = &::VwSetSoRtn;
    m.VwGetInfo = &::VwGetInfo;
    m.VwStreamOpen = &::VwStreamOpen;
    m.VwStreamSection = &::VwStreamSection;
    m.VwStreamRead = &::VwStreamRead;
    m.VwStreamClose = &::VwStreamClose;
    m.VwGetData = &::VwGetData;
    m.VwSetData = &::VwSetData;
    m.VwDoSpecial = &::VwDoSpecial;
    m.SODummy = &::SODummy;
    m.EmfSpecialClose = &::EmfSpecialClose;
    m.EmfSpecialRead = &::EmfSpecialRead;
    m.EmfSpecialSeek = &::EmfSpecialSeek;
    m.EmfSpecialTell = &::EmfSpecialTell;
    m.EmfSpecialGetInfo = &::EmfSpecialGetInfo;
    m.EmfId = ::EmfId;
    m.version = &::version;
    *out = m;
    return true;
}

void ModuleUnload(Module* m) { *m = Module{}; }

std::string ModuleBesideExecutable() { return "zorez_ora.so"; }

}  // namespace host
