// SPDX-License-Identifier: MIT
// module.cpp: loading zorez_ora.so and resolving its entry points by name.
#include <dlfcn.h>

#include <string>

#include "host.h"
#include "search_path.h"

namespace host {
namespace {

// Resolves one name into a typed pointer; false (with the message) when the
// module does not export it.
template <typename T>
bool Resolve(void* handle, const char* name, T* out, const std::string& path, std::string* error) {
    dlerror();
    void* sym = dlsym(handle, name);
    if (sym == nullptr) {
        if (error) *error = path + ": missing entry point " + name;
        return false;
    }
    *out = reinterpret_cast<T>(sym);
    return true;
}

}  // namespace

bool ModuleLoad(const std::string& path, Module* out, std::string* error) {
    *out = Module{};
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        const char* why = dlerror();
        if (error) *error = why ? why : path + ": cannot be loaded";
        return false;
    }
    Module m;
    m.handle = h;
#define ZORA_RESOLVE(name) Resolve(h, #name, &m.name, path, error)
    const bool ok =
        ZORA_RESOLVE(VwGetRtns) && ZORA_RESOLVE(VwAllocProc) && ZORA_RESOLVE(VwFreeProc) &&
        ZORA_RESOLVE(VwLocalUp) && ZORA_RESOLVE(VwLocalDown) && ZORA_RESOLVE(VwSetUser) &&
        ZORA_RESOLVE(VwSetSoRtn) && ZORA_RESOLVE(VwGetInfo) && ZORA_RESOLVE(VwStreamOpen) &&
        ZORA_RESOLVE(VwStreamSection) && ZORA_RESOLVE(VwStreamRead) &&
        ZORA_RESOLVE(VwStreamClose) && ZORA_RESOLVE(VwGetData) && ZORA_RESOLVE(VwSetData) &&
        ZORA_RESOLVE(VwDoSpecial) && ZORA_RESOLVE(SODummy) && ZORA_RESOLVE(EmfSpecialClose) &&
        ZORA_RESOLVE(EmfSpecialRead) && ZORA_RESOLVE(EmfSpecialSeek) &&
        ZORA_RESOLVE(EmfSpecialTell) && ZORA_RESOLVE(EmfSpecialGetInfo) && ZORA_RESOLVE(EmfId) &&
        ZORA_RESOLVE(version);
#undef ZORA_RESOLVE
    if (!ok) {
        dlclose(h);
        return false;
    }
    *out = m;
    return true;
}

void ModuleUnload(Module* m) {
    if (m->handle != nullptr) dlclose(m->handle);
    *m = Module{};
}

std::string ModuleBesideExecutable() { return zpath::ExecutableFolder() + "/zorez_ora.so"; }

}  // namespace host
