// SPDX-License-Identifier: MIT
// module_dl.cpp: the boundary tests reach the module only as a host does,
// through dlopen and the exported names.
#include <cstdio>
#include <cstdlib>

#include "harness.h"

namespace zt {

const host::Module& TheModule() {
    static host::Module m = [] {
        host::Module loaded;
        std::string error;
        if (!host::ModuleLoad(ZORA_MODULE_PATH, &loaded, &error)) {
            std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
            std::abort();
        }
        return loaded;
    }();
    return m;
}

}  // namespace zt
