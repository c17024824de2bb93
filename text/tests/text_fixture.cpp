// SPDX-License-Identifier: MIT
// text_fixture.cpp: zora_text over a metafile in memory.
#include "text_fixture.h"

#include <cstdlib>

namespace ztext_test {

namespace {
int32_t Keep(void* user, const zora_text_item* it) {
    auto* e = static_cast<Extracted*>(user);
    Item item{*it, it->text, it->face ? it->face : ""};
    (it->kind == ZORA_TEXT_RUN ? e->runs : e->lines).push_back(item);
    return 0;
}
}  // namespace

Extracted Extract(const std::vector<uint8_t>& bytes, double dpi, bool emfPlus) {
    Extracted e;
    static zora_kit* kit = [] {
        zora_kit* k = nullptr;
        if (zora_kit_load(ZORA_MODULE_PATH, &k) != ZORA_KIT_OK) std::abort();
        return k;
    }();
    zora_doc* doc = nullptr;
    zora_doc_new(kit, &doc);
    if (!emfPlus) zora_doc_set_option(doc, ZORA_OPT_EMFPLUS, 0);
    e.result = zora_doc_open_memory(doc, bytes.data(), bytes.size());
    if (e.result == ZORA_KIT_OK) e.result = zora_text(doc, dpi, &Keep, &e);
    zora_doc_free(doc);
    return e;
}

}  // namespace ztext_test
