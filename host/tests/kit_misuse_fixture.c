/* SPDX-License-Identifier: MIT */
/* kit_misuse_fixture.c: the fixture of kit_misuse_test.c
 * (kit_misuse_fixture.h). */
#include "kit_misuse_fixture.h"

#include <stdlib.h>

unsigned char* g_sample;
size_t g_sampleSize;
const char* g_failure;

void NoteFailure(int line, const char* cond) {
    static char where[512];
    if (g_failure != NULL) return;
    snprintf(where, sizeof where, "line %d: %s (last message: %s)", line, cond, zora_last_message());
    g_failure = where;
}

zora_kit* LoadKit(void) {
    zora_kit* kit = NULL;
    if (zora_kit_load(ZORA_MODULE_PATH, &kit) != ZORA_KIT_OK) {
        fprintf(stderr, "the module does not load: %s\n", zora_last_message());
        exit(2);
    }
    return kit;
}

zora_doc* OpenSample(zora_kit* kit) {
    zora_doc* doc = NULL;
    CHECK(zora_doc_new(kit, &doc) == ZORA_KIT_OK);
    CHECK(zora_doc_open_memory(doc, g_sample, g_sampleSize) == ZORA_KIT_OK);
    return doc;
}

static int32_t ReaderRead(void* user, void* buf, uint32_t size, uint32_t* count) {
    Reader* r = user;
    if (r->inside != NULL && !r->insideDone && r->pos >= 1024) r->insideDone = r->inside(r);
    if (r->pos >= r->failAt) return -1;
    size_t n = r->pos < g_sampleSize ? g_sampleSize - r->pos : 0;
    if (n > size) n = size;
    memcpy(buf, g_sample + r->pos, n);
    r->pos += n;
    *count = (uint32_t)n;
    return 0;
}
static int32_t ReaderSeek(void* user, int64_t offset, int32_t whence) {
    Reader* r = user;
    const int64_t from = whence == 1 ? (int64_t)r->pos : whence == 2 ? (int64_t)g_sampleSize : 0;
    if (r->failSeek || from + offset < 0) return -1;
    r->pos = (size_t)(from + offset);
    return 0;
}
static int64_t ReaderTell(void* user) { return (int64_t)((Reader*)user)->pos; }

Reader NewReader(void) {
    Reader r;
    memset(&r, 0, sizeof r);
    r.failAt = SIZE_MAX;
    return r;
}

int OpenIo(zora_doc* doc, Reader* r) {
    r->doc = doc;
    return zora_doc_open_io(doc, ReaderRead, ReaderSeek, ReaderTell, r);
}

int32_t ProbeCall(void* user, uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes,
                  uint32_t nbytes) {
    Probe* p = user;
    (void)bytes, (void)nbytes;
    ++p->calls;
    if (routine == ID_SoSpecialRef && nints == 3 && ints[0] == 256) {
        p->base = (uint32_t)ints[1];
        p->locator = (uint32_t)ints[2];
    }
    if (routine == p->at && !p->acted) {
        p->acted = 1;
        p->act(p);
    }
    return 0;
}

uint32_t PlainCallCount(void) {
    zora_kit* kit = LoadKit();
    zora_doc* doc = OpenSample(kit);
    Probe p;
    memset(&p, 0, sizeof p);
    zora_doc_on_all(doc, ProbeCall, &p);
    CHECK(zora_doc_read_all(doc) == ZORA_KIT_OK);
    zora_kit_free(kit);
    return p.calls;
}

uint64_t ReadImage(zora_doc* doc, uint32_t base, uint32_t locator, zora_image** keep) {
    zora_image* image = NULL;
    if (zora_image_open(doc, base, locator, &image) != ZORA_KIT_OK) return 0;
    uint64_t total = 0;
    unsigned char buf[512];
    uint32_t got = 0;
    while (zora_image_read(image, buf, sizeof buf, &got) == ZORA_KIT_OK && got != 0) total += got;
    if (keep != NULL)
        *keep = image;
    else
        zora_image_close(image);
    return total;
}

