// SPDX-License-Identifier: MIT
// kit.cpp: the host kit's C API (include/zorez_ora/host_kit.h): loading the
// module, what it says of itself, and the host memory as callers see it.
// The documents and their images are kit_doc.cpp's; the results and the
// last message kit_result.cpp's.
#include "zorez_ora/host_kit.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host.h"
#include "kit_doc.h"
#include "search_path.h"
#include "kit_result.h"

namespace {

// The folder of this library (or of the executable it is linked into).
std::string OwnFolder() { return zpath::BinaryFolder(reinterpret_cast<const void*>(&zora_kit_load)); }

// A caller that loaded the kit with RTLD_LOCAL (ctypes does) would leave the
// host functions out of the global scope, where the module looks for them:
// the kit makes itself global before the module is loaded.
void MakeHostFunctionsGlobal() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SYSNativeAlloc), &info) == 0 || info.dli_fname == nullptr)
        return;
    if (void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL)) dlclose(self);
}

int LoadKit(const char* path, zora_kit** out) {
    if (out == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no place for the kit");
    *out = nullptr;
    std::string where;
    if (path != nullptr) {
        where = path;
    } else if (const char* env = std::getenv("ZOREZ_ORA_MODULE"); env && *env) {
        where = env;
    } else {
        // Installed: lib/libzora_host.so beside lib/zorez_ora/zorez_ora.so;
        // in the build tree both lie in bin/.
        const std::string dir = OwnFolder();
        where = zpath::FirstPresent({dir + "/zorez_ora/zorez_ora.so"}, R_OK, nullptr);
        if (where.empty()) where = dir + "/zorez_ora.so";
    }
    MakeHostFunctionsGlobal();
    auto kit = std::make_unique<Kit>();
    kit->path = where;
    std::string why;
    if (!host::ModuleLoad(where, &kit->module, &why)) return KitFail(ZORA_KIT_E_MODULE, why);
    try {
        RegisterKit(kit.get());
    } catch (...) {  // no memory for the handle: the module goes back
        host::ModuleUnload(&kit->module);
        throw;
    }
    *out = kit->handle;
    kit.release();
    return ZORA_KIT_OK;
}

}  // namespace

extern "C" {

const char* zora_kit_version(void) {
    return Guarded([&]() -> const char* { return ZORA_KIT_VERSION; });
}

int zora_kit_load(const char* path, zora_kit** out) {
    return Guarded([&]() -> int { return LoadKit(path, out); });
}

// The kit's documents go with it: each is closed and freed first, while the
// module they run in is still loaded.
void zora_kit_free(zora_kit* handle) {
    Guarded([&] {
        Kit* kit = nullptr;
        if (handle == nullptr || KitOf(handle, &kit) != 0 || RefuseInCallback("zora_kit_free") != 0) return;
        for (;;) {
            zora_doc* last = nullptr;
            {
                std::lock_guard<std::mutex> hold(kit->docsLock);
                if (kit->docs.empty()) break;
                last = kit->docs.back();
            }
            Doc* doc = nullptr;
            if (DocOf(last, &doc) == 0) {
                DestroyDoc(doc);  // takes itself off the list
            } else {
                std::lock_guard<std::mutex> hold(kit->docsLock);
                kit->docs.pop_back();
            }
        }
        host::ModuleUnload(&kit->module);
        ForgetKit(kit);
        delete kit;
    });
}

const char* zora_kit_module_path(const zora_kit* handle) {
    return Guarded([&]() -> const char* {
        Kit* kit = nullptr;
        return KitOf(handle, &kit) == 0 ? kit->path.c_str() : "";
    });
}

// The module's version pointer names a NUL followed by its version marker:
// read as a string it is empty, and the marker starts one byte further on.
const char* zora_kit_module_version(const zora_kit* handle) {
    return Guarded([&]() -> const char* {
        Kit* kit = nullptr;
        if (KitOf(handle, &kit) != 0 || kit->module.version == nullptr || *kit->module.version == nullptr) return "";
        const char* v = *kit->module.version;
        return *v == '\0' ? v + 1 : v;
    });
}

const unsigned char* zora_kit_module_id(const zora_kit* handle) {
    return Guarded([&]() -> const unsigned char* {
        Kit* kit = nullptr;
        return KitOf(handle, &kit) == 0 ? kit->module.EmfId : nullptr;
    });
}

const char* zora_routine_name(uint32_t routine) {
    return Guarded([&]() -> const char* {
        const char* n = routine <= 0xFFFF ? host::RoutineName(static_cast<uint16_t>(routine)) : nullptr;
        return n ? n : "";
    });
}

uint32_t zora_host_live_handles(void) {
    return Guarded([&]() -> uint32_t { return host::HostLiveHandles(); });
}
uint32_t zora_host_misuse_count(void) {
    return Guarded([&]() -> uint32_t { return host::HostMisuseCount(); });
}
const char* zora_host_misuse(uint32_t index) {
    return Guarded([&]() -> const char* { return host::HostMisuse(index); });
}

uint32_t zora_doc_live_handles(const zora_doc* doc) {
    return Guarded([&]() -> uint32_t {
        Doc* d = nullptr;
        if (DocOf(doc, &d) != 0) return 0;
        host::ContextScope scope(d->ctx);
        return host::MemLiveHandles();
    });
}
uint32_t zora_doc_misuse_count(const zora_doc* doc) {
    return Guarded([&]() -> uint32_t {
        Doc* d = nullptr;
        if (DocOf(doc, &d) != 0) return 0;
        host::ContextScope scope(d->ctx);
        return static_cast<uint32_t>(host::MemMisuse().size());
    });
}
const char* zora_doc_misuse(const zora_doc* doc, uint32_t index) {
    return Guarded([&]() -> const char* {
        Doc* d = nullptr;
        if (DocOf(doc, &d) != 0) return "";
        host::ContextScope scope(d->ctx);
        return host::MemMisuseLine(index);
    });
}

}  // extern "C"
