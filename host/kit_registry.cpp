// SPDX-License-Identifier: MIT
// kit_registry.cpp: the kit's handles and the objects they name
// (kit_handles.h), and the count of the caller's functions running.
//
// The tables are process-wide and any thread makes, looks up and frees
// objects: one lock guards all three, held for an index and a compare (or
// a push onto a free list), never while the kit runs anything else.
#include <mutex>
#include <string>

#include "kit_doc.h"
#include "kit_handles.h"
#include "kit_result.h"

namespace {

// Made on first use, whatever order the process's static objects are made
// in, and never destroyed: a kit freed by another static object's destructor
// at exit still finds its table, and what a program never freed stays
// reachable from it.
HandleTable<Kit, HandleKind::kKit>& Kits() {
    static auto* table = new HandleTable<Kit, HandleKind::kKit>();
    return *table;
}
HandleTable<Doc, HandleKind::kDoc>& Docs() {
    static auto* table = new HandleTable<Doc, HandleKind::kDoc>();
    return *table;
}
HandleTable<Image, HandleKind::kImage>& Images() {
    static auto* table = new HandleTable<Image, HandleKind::kImage>();
    return *table;
}

std::mutex& TablesLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

uint64_t Value(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }
template <class H>
H* HandleOf(uint64_t value) {
    return reinterpret_cast<H*>(static_cast<uintptr_t>(value));
}

template <class T, class Table>
int Look(Table& table, const void* handle, T** out, const char* none, const char* gone) {
    *out = nullptr;
    if (handle == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, none);
    {
        std::lock_guard<std::mutex> hold(TablesLock());
        *out = table.Find(Value(handle));
    }
    return *out != nullptr ? ZORA_KIT_OK : KitFail(ZORA_KIT_E_ORDER, gone);
}

// The caller's functions this thread runs now, one inside the other: a
// callback on one thread holds back no other thread's calls.
// Initial-exec, as the current host context (context.h): it is counted
// around every callback, one load off the thread pointer.
thread_local int tCallerDepth __attribute__((tls_model("initial-exec"))) = 0;

}  // namespace

int KitOf(const zora_kit* handle, Kit** out) {
    return Look(Kits(), handle, out, "no kit", "the kit was freed (or the handle is no kit's)");
}
int DocOf(const zora_doc* handle, Doc** out) {
    return Look(Docs(), handle, out, "no document", "the document was freed (or the handle is no document's)");
}
int ImageOf(const zora_image* handle, Image** out) {
    return Look(Images(), handle, out, "no image",
                "the image was closed, or its document closed or freed (or the handle is no image's)");
}

namespace {

template <class H, class Table, class T>
H* Add(Table& table, T* object) {
    std::lock_guard<std::mutex> hold(TablesLock());
    return HandleOf<H>(table.Add(object));
}
template <class Table>
void Remove(Table& table, const void* handle) {
    std::lock_guard<std::mutex> hold(TablesLock());
    table.Remove(Value(handle));
}

}  // namespace

void RegisterKit(Kit* kit) { kit->handle = Add<zora_kit>(Kits(), kit); }
void RegisterDoc(Doc* doc) { doc->handle = Add<zora_doc>(Docs(), doc); }
void RegisterImage(Image* image) { image->handle = Add<zora_image>(Images(), image); }
void ForgetKit(Kit* kit) { Remove(Kits(), kit->handle); }
void ForgetDoc(Doc* doc) { Remove(Docs(), doc->handle); }
void ForgetImage(Image* image) { Remove(Images(), image->handle); }

CallerCode::CallerCode() { ++tCallerDepth; }
CallerCode::~CallerCode() { --tCallerDepth; }

int RefuseInCallback(const char* call) {
    if (tCallerDepth == 0) return ZORA_KIT_OK;
    return KitFail(ZORA_KIT_E_ORDER, std::string(call) +
                                         " is refused inside a callback of the kit (it would enter the module "
                                         "again or free what is running)");
}
