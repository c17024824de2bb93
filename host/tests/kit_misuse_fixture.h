/* SPDX-License-Identifier: MIT */
/* kit_misuse_fixture.h: what the cases of kit_misuse_test.c share: the
 * writer's sample (it draws two bitmaps) in memory, checks that note the
 * first failure of a case, the caller's IO over the sample with failures to
 * order, and a routine callback that does one thing once at one routine. */
#ifndef ZORA_KIT_MISUSE_FIXTURE_H
#define ZORA_KIT_MISUSE_FIXTURE_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "zorez_ora/host_kit.h"

enum {
#define ZORA_ROUTINE(id, name) ID_##name = id,
#include "zorez_ora/routines.def"
#undef ZORA_ROUTINE
};

extern unsigned char* g_sample;
extern size_t g_sampleSize;
extern const char* g_failure; /* the first failed check of the running case */
void NoteFailure(int line, const char* cond);

#define CHECK(cond)                                      \
    do {                                                 \
        if (!(cond)) NoteFailure(__LINE__, #cond);       \
    } while (0)

/* A refused call: ZORA_KIT_E_ORDER, with a message that contains `words`. */
#define CHECK_REFUSED(call, words)                                     \
    do {                                                               \
        const int r_ = (call);                                         \
        CHECK(r_ == ZORA_KIT_E_ORDER);                                 \
        CHECK(strstr(zora_last_message(), (words)) != NULL);           \
    } while (0)

zora_kit* LoadKit(void);
zora_doc* OpenSample(zora_kit* kit);

/* The caller's IO over the sample. */
typedef struct Reader {
    size_t pos;
    size_t failAt;                 /* a read from here on fails (SIZE_MAX: none) */
    int failSeek;                  /* every seek fails */
    zora_doc* doc;                 /* for the misuse done inside a read */
    int (*inside)(struct Reader*); /* done once, in a read from byte 1024 on */
    int insideDone;
} Reader;
Reader NewReader(void);
int OpenIo(zora_doc* doc, Reader* r);

/* A routine callback that does one thing, once, at one routine. */
typedef struct Probe {
    zora_doc* doc;
    zora_kit* kit;
    uint32_t at; /* the routine to act in */
    void (*act)(struct Probe*);
    int acted;
    uint32_t calls; /* every call seen */
    uint32_t base, locator; /* of the last SoSpecialRef(256) */
    uint64_t imageBytes;
} Probe;
int32_t ProbeCall(void* user, uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes,
                  uint32_t nbytes);

/* The calls a plain zora_doc_read_all of the sample makes, after the open. */
uint32_t PlainCallCount(void);
/* Reads the announced image whole (0 bytes when it cannot be opened) and
 * closes it, or leaves it open in *keep. */
uint64_t ReadImage(zora_doc* doc, uint32_t base, uint32_t locator, zora_image** keep);

#endif /* ZORA_KIT_MISUSE_FIXTURE_H */
