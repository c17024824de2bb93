// SPDX-License-Identifier: MIT
// kit_registry.cpp: the kit's handles and the objects they name
// (kit_handles.h), and the count of the caller's functions running.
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

uint64_t Value(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }
template <class H>
H* HandleOf(uint64_t value) {
    return reinterpret_cast<H*>(static_cast<uintptr_t>(value));
}

template <class T, class Table>
int Look(Table& table, const void* handle, T** out, const char* none, const char* gone) {
    *out = nullptr;
    if (handle == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, none);
    *out = table.Find(Value(handle));
    return *out != nullptr ? ZORA_KIT_OK : KitFail(ZORA_KIT_E_ORDER, gone);
}

// The caller's functions running now, one inside the other.
int g_callerDepth = 0;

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

void RegisterKit(Kit* kit) { kit->handle = HandleOf<zora_kit>(Kits().Add(kit)); }
void RegisterDoc(Doc* doc) { doc->handle = HandleOf<zora_doc>(Docs().Add(doc)); }
void RegisterImage(Image* image) { image->handle = HandleOf<zora_image>(Images().Add(image)); }
void ForgetKit(Kit* kit) { Kits().Remove(Value(kit->handle)); }
void ForgetDoc(Doc* doc) { Docs().Remove(Value(doc->handle)); }
void ForgetImage(Image* image) { Images().Remove(Value(image->handle)); }

CallerCode::CallerCode() { ++g_callerDepth; }
CallerCode::~CallerCode() { --g_callerDepth; }

int RefuseInCallback(const char* call) {
    if (g_callerDepth == 0) return ZORA_KIT_OK;
    return KitFail(ZORA_KIT_E_ORDER, std::string(call) +
                                         " is refused inside a callback of the kit (it would enter the module "
                                         "again or free what is running)");
}
