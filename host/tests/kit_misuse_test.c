/* SPDX-License-Identifier: MIT */
/* kit_misuse_test.c: the kit driven wrongly, through its C API as a C
 * program drives it: handles used after they were freed, the document freed,
 * closed or read again from inside its own callbacks, the caller's IO
 * failing; and the calls from inside a callback that must keep working (an
 * image read inside SoPlaceObject, the input read aside). Each case is a
 * CTest test of its own: kit_misuse_tests CASE; without an argument, all. */
#include <stdlib.h>

#include "kit_misuse_fixture.h"

/* ---- Use after free -------------------------------------------------------------- */
static void DocUsedAfterFree(void) {
    zora_kit* kit = LoadKit();
    zora_doc* doc = OpenSample(kit);
    CHECK(zora_doc_read_all(doc) == ZORA_KIT_OK);
    zora_doc_free(doc);
    unsigned char state[248], bytes[4];
    size_t got = 9;
    zora_image* image = NULL;
    CHECK_REFUSED(zora_doc_read_all(doc), "the document was freed");
    CHECK_REFUSED(zora_doc_step(doc, 0, NULL), "freed");
    CHECK_REFUSED(zora_doc_close(doc), "freed");
    CHECK_REFUSED(zora_doc_set_option(doc, ZORA_OPT_EOF_ANSWER, 1), "freed");
    CHECK_REFUSED(zora_doc_on_all(doc, ProbeCall, NULL), "freed");
    CHECK_REFUSED(zora_doc_get_state(doc, state, sizeof state), "freed");
    CHECK_REFUSED(zora_doc_set_state(doc, state, sizeof state), "freed");
    CHECK_REFUSED(zora_doc_open_memory(doc, g_sample, g_sampleSize), "freed");
    CHECK_REFUSED(zora_doc_read_at(doc, 0, bytes, sizeof bytes, &got), "freed");
    CHECK_REFUSED(zora_image_open(doc, 1, 1, &image), "freed");
    CHECK(got == 0 && image == NULL);
    CHECK(zora_doc_finished(doc) == 1 && zora_doc_resume_offset(doc) == 0);
    zora_doc_free(doc); /* twice: nothing happens */
    /* The next document takes the freed one's place, under another handle. */
    zora_doc* next = OpenSample(kit);
    CHECK(next != doc);
    CHECK_REFUSED(zora_doc_read_all(doc), "freed");
    CHECK(zora_doc_read_all(next) == ZORA_KIT_OK);
    /* A handle of one kind is none of another. */
    CHECK_REFUSED(zora_image_read((zora_image*)next, bytes, sizeof bytes, &(uint32_t){0}), "no image's");
    CHECK_REFUSED(zora_doc_read_all((zora_doc*)kit), "no document's");
    zora_kit_free(kit);
}

static void ImageUsedAfterItsDocument(void) {
    static const int kFree = 0, kClose = 1, kImageClose = 2;
    for (int how = kFree; how <= kImageClose; ++how) {
        zora_kit* kit = LoadKit();
        zora_doc* doc = OpenSample(kit);
        Probe p;
        memset(&p, 0, sizeof p);
        zora_doc_on_all(doc, ProbeCall, &p);
        CHECK(zora_doc_read_all(doc) == ZORA_KIT_OK);
        CHECK(p.base != 0);
        zora_image* image = NULL;
        CHECK(ReadImage(doc, p.base, p.locator, &image) > 0);
        if (how == kFree) zora_doc_free(doc);
        if (how == kClose) CHECK(zora_doc_close(doc) == ZORA_KIT_OK);
        if (how == kImageClose) zora_image_close(image);
        unsigned char buf[16];
        uint32_t got = 7;
        CHECK_REFUSED(zora_image_read(image, buf, sizeof buf, &got), "the image was closed");
        CHECK(got == 0);
        zora_image_close(image); /* nothing happens */
        zora_kit_free(kit);
    }
}

static void KitFreedBeforeItsDocuments(void) {
    const uint32_t handles = zora_host_live_handles();
    zora_kit* kit = LoadKit();
    zora_doc* doc = OpenSample(kit);
    zora_doc* unopened = NULL;
    CHECK(zora_doc_new(kit, &unopened) == ZORA_KIT_OK);
    zora_kit_free(kit);
    /* The documents went with the kit, and gave the module's memory back. */
    CHECK(zora_host_live_handles() == handles);
    CHECK_REFUSED(zora_doc_read_all(doc), "the document was freed");
    CHECK_REFUSED(zora_doc_open_memory(unopened, g_sample, g_sampleSize), "freed");
    zora_doc_free(doc);
    zora_doc* another = NULL;
    CHECK_REFUSED(zora_doc_new(kit, &another), "the kit was freed");
    CHECK(another == NULL);
    CHECK(strcmp(zora_kit_module_path(kit), "") == 0 && zora_kit_module_id(kit) == NULL);
    zora_kit_free(kit); /* twice: nothing happens */
}

/* ---- Inside a routine callback ------------------------------------------------------ */
static void FreeAndCloseHere(Probe* p) {
    zora_doc_free(p->doc);
    CHECK(strstr(zora_last_message(), "zora_doc_free is refused inside a callback") != NULL);
    zora_kit_free(p->kit);
    CHECK(strstr(zora_last_message(), "zora_kit_free is refused") != NULL);
    CHECK_REFUSED(zora_doc_close(p->doc), "zora_doc_close is refused inside a callback");
}

static int32_t TextItem(void* user, const zora_text_item* item) {
    (void)user, (void)item;
    return 0;
}

static void ReadAgainHere(Probe* p) {
    unsigned char state[248];
    zora_doc* other = NULL;
    CHECK(zora_doc_get_state(p->doc, state, sizeof state) == ZORA_KIT_OK); /* a copy, allowed */
    CHECK_REFUSED(zora_doc_read_all(p->doc), "zora_doc_read_all is refused");
    CHECK_REFUSED(zora_doc_step(p->doc, 1, NULL), "zora_doc_step is refused");
    CHECK_REFUSED(zora_doc_set_state(p->doc, state, sizeof state), "zora_doc_set_state is refused");
    CHECK_REFUSED(zora_text(p->doc, 96, TextItem, NULL), "zora_text is refused");
    CHECK_REFUSED(zora_doc_read_all_to(p->doc, ProbeCall, p), "zora_doc_read_all_to is refused");
    /* Another document: opening it enters the module as well. */
    CHECK(zora_doc_new(p->kit, &other) == ZORA_KIT_OK);
    CHECK_REFUSED(zora_doc_open_memory(other, g_sample, g_sampleSize), "zora_doc_open_memory is refused");
}

/* In the first SoDraw, the first SoSpecialRef, and the first step: each
 * refused call leaves the document reading on, to the same end. */
static void MisuseInsideCallbacks(void) {
    struct { uint32_t at; void (*act)(Probe*); } cases[] = {
        {ID_SoDraw, FreeAndCloseHere}, {ID_SoSpecialRef, FreeAndCloseHere},
        {ID_SoDraw, ReadAgainHere},    {ID_SoPlaceObject, ReadAgainHere},
    };
    const uint32_t plain = PlainCallCount();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Probe p;
        memset(&p, 0, sizeof p);
        p.kit = LoadKit();
        p.doc = OpenSample(p.kit);
        p.at = cases[i].at;
        p.act = cases[i].act;
        zora_doc_on_all(p.doc, ProbeCall, &p);
        CHECK(zora_doc_read_all(p.doc) == ZORA_KIT_OK);
        CHECK(p.acted);
        CHECK(p.calls == plain);
        CHECK(zora_doc_finished(p.doc) == 1);
        CHECK(zora_doc_close(p.doc) == ZORA_KIT_OK); /* outside, it is allowed */
        zora_kit_free(p.kit);
    }
}

static void StepCallback(void* user, uint32_t step, int32_t result, uint32_t resume) {
    Probe* p = user;
    (void)result, (void)resume;
    if (step == ZORA_STEP_READ || step == ZORA_STEP_CLOSE) {
        ++p->acted;
        zora_doc_free(p->doc);
        CHECK(strstr(zora_last_message(), "zora_doc_free is refused") != NULL);
        CHECK_REFUSED(zora_doc_step(p->doc, 0, NULL), "zora_doc_step is refused");
        CHECK_REFUSED(zora_doc_close(p->doc), "zora_doc_close is refused");
    }
}

static void MisuseInsideStepCallback(void) {
    Probe p;
    memset(&p, 0, sizeof p);
    p.kit = LoadKit();
    p.doc = OpenSample(p.kit);
    zora_doc_on_step(p.doc, StepCallback, &p);
    CHECK(zora_doc_read_all(p.doc) == ZORA_KIT_OK);
    CHECK(zora_doc_close(p.doc) == ZORA_KIT_OK);
    CHECK(p.acted >= 2); /* a read and the close */
    zora_kit_free(p.kit);
}

/* ---- Inside a read callback -------------------------------------------------------- */
static int MisuseInsideRead(Reader* r) {
    unsigned char state[248];
    zora_doc_free(r->doc);
    CHECK(strstr(zora_last_message(), "zora_doc_free is refused") != NULL);
    CHECK_REFUSED(zora_doc_close(r->doc), "zora_doc_close is refused");
    CHECK_REFUSED(zora_doc_read_all(r->doc), "zora_doc_read_all is refused");
    CHECK_REFUSED(zora_doc_step(r->doc, 0, NULL), "zora_doc_step is refused");
    CHECK(zora_doc_get_state(r->doc, state, sizeof state) == ZORA_KIT_OK); /* a copy, allowed */
    return 1;
}

static void MisuseInsideReadCallback(void) {
    zora_kit* kit = LoadKit();
    zora_doc* doc = NULL;
    CHECK(zora_doc_new(kit, &doc) == ZORA_KIT_OK);
    CHECK(zora_doc_set_option(doc, ZORA_OPT_BUFFER_KB, 1) == ZORA_KIT_OK);
    Reader r = NewReader();
    r.inside = MisuseInsideRead;
    CHECK(OpenIo(doc, &r) == ZORA_KIT_OK);
    CHECK(zora_doc_read_all(doc) == ZORA_KIT_OK);
    CHECK(r.insideDone == 1);
    CHECK(zora_doc_close(doc) == ZORA_KIT_OK);
    zora_kit_free(kit);
}

/* ---- The caller's IO failing ----------------------------------------------------- */
/* A read failing at once: the module sees no metafile, the kit knows why. */
static void IoFailingAtOpen(void) {
    zora_kit* kit = LoadKit();
    zora_doc* doc = NULL;
    CHECK(zora_doc_new(kit, &doc) == ZORA_KIT_OK);
    Reader r = NewReader();
    r.failAt = 0;
    CHECK(OpenIo(doc, &r) == ZORA_KIT_E_IO);
    CHECK(strstr(zora_last_message(), "read function failed while the document was opened") != NULL);
    /* Bytes that are there but no metafile stay "not an EMF". */
    unsigned char junk[256];
    memset(junk, 0x5A, sizeof junk);
    CHECK(zora_doc_new(kit, &doc) == ZORA_KIT_OK);
    CHECK(zora_doc_open_memory(doc, junk, sizeof junk) == ZORA_KIT_E_NOT_EMF);
    zora_kit_free(kit);
}

/* A read failing at the module's second buffer, or every seek (the module
 * seeks to each record it reads): the module reads on as if the data had
 * ended, and the kit says the input failed. */
static void IoFailingMidDocument(void) {
    struct { size_t failAt; int failSeek; const char* words; } cases[] = {
        {1024, 0, "read function failed while the document was read"},
        {SIZE_MAX, 1, "seek function failed while the document was read"},
    };
    zora_kit* kit = LoadKit();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        zora_doc* doc = NULL;
        CHECK(zora_doc_new(kit, &doc) == ZORA_KIT_OK);
        CHECK(zora_doc_set_option(doc, ZORA_OPT_BUFFER_KB, 1) == ZORA_KIT_OK);
        Reader r = NewReader();
        r.failAt = cases[i].failAt;
        r.failSeek = cases[i].failSeek;
        CHECK(OpenIo(doc, &r) == ZORA_KIT_OK);
        CHECK(zora_doc_read_all(doc) == ZORA_KIT_E_IO);
        CHECK(strstr(zora_last_message(), cases[i].words) != NULL);
        zora_doc_free(doc);
    }
    zora_kit_free(kit);
}

/* ---- What a callback may do ----------------------------------------------------- */
static void ReadImageAndInputHere(Probe* p) {
    p->imageBytes = ReadImage(p->doc, p->base, p->locator, NULL);
    unsigned char head[4];
    size_t got = 0;
    CHECK(zora_doc_read_at(p->doc, 0, head, sizeof head, &got) == ZORA_KIT_OK);
    CHECK(got == 4 && head[0] == 1 && head[1] == 0); /* EMR_HEADER */
}

/* The renderer's way: the image's bytes and the input read aside from inside
 * SoPlaceObject, over memory and over the caller's IO; the reading goes on
 * as if nothing had been read. */
static void ReadingInsideCallbacksWorks(void) {
    const uint32_t plain = PlainCallCount();
    for (int overIo = 0; overIo <= 1; ++overIo) {
        Probe p;
        memset(&p, 0, sizeof p);
        p.kit = LoadKit();
        Reader r = NewReader();
        CHECK(zora_doc_new(p.kit, &p.doc) == ZORA_KIT_OK);
        zora_doc_on_all(p.doc, ProbeCall, &p);
        CHECK((overIo ? OpenIo(p.doc, &r) : zora_doc_open_memory(p.doc, g_sample, g_sampleSize)) == ZORA_KIT_OK);
        p.calls = 0;
        p.at = ID_SoPlaceObject;
        p.act = ReadImageAndInputHere;
        CHECK(zora_doc_read_all(p.doc) == ZORA_KIT_OK);
        CHECK(p.acted && p.imageBytes > 40); /* an info block and bits */
        zora_kit_free(p.kit);
        CHECK(p.calls == plain);
    }
}

static const struct { const char* name; void (*run)(void); } kCases[] = {
    {"doc_used_after_free", DocUsedAfterFree},
    {"image_used_after_its_document", ImageUsedAfterItsDocument},
    {"kit_freed_before_its_documents", KitFreedBeforeItsDocuments},
    {"misuse_inside_routine_callbacks", MisuseInsideCallbacks},
    {"misuse_inside_step_callback", MisuseInsideStepCallback},
    {"misuse_inside_read_callback", MisuseInsideReadCallback},
    {"io_failing_at_open", IoFailingAtOpen},
    {"io_failing_mid_document", IoFailingMidDocument},
    {"reading_inside_callbacks_works", ReadingInsideCallbacksWorks},
};

int main(int argc, char** argv) {
    FILE* f = fopen(ZORA_SAMPLE_PATH, "rb");
    if (f == NULL) return fprintf(stderr, "no sample at %s\n", ZORA_SAMPLE_PATH), 2;
    g_sample = malloc(1 << 20);
    g_sampleSize = fread(g_sample, 1, 1 << 20, f);
    fclose(f);
    int failed = 0, ran = 0;
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        if (argc > 1 && strcmp(argv[1], kCases[i].name) != 0) continue;
        g_failure = NULL;
        kCases[i].run();
        ++ran;
        printf("%s %s%s%s\n", g_failure ? "FAIL" : "ok", kCases[i].name, g_failure ? ": " : "",
               g_failure ? g_failure : "");
        failed += g_failure != NULL;
    }
    free(g_sample);
    if (ran == 0) return fprintf(stderr, "no case %s\n", argv[1]), 2;
    return failed ? 1 : 0;
}
