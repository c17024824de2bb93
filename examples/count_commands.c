/* SPDX-License-Identifier: MIT */
/* count_commands: how many times the module calls each output routine for
 * one metafile, and which drawing commands and attributes it sends.
 *
 *     count_commands FILE.emf
 *
 * A complete host in C with the host kit alone: load the module, register
 * one callback for every routine, open the file, read to the end. */
#include <stdio.h>
#include <stdlib.h>

#include <zorez_ora/host_kit.h>

enum { ROUTINES = 149, SO_DRAW = 38, SO_ATTR = 39, CODES = 2048 };

struct counts {
    unsigned long routine[ROUTINES];
    unsigned long draw[CODES], attr[CODES];
};

static int32_t on_call(void* user, uint32_t routine, const int32_t* ints, uint32_t nints,
                       const uint8_t* bytes, uint32_t nbytes) {
    struct counts* c = user;
    (void)bytes;
    (void)nbytes;
    if (routine < ROUTINES) c->routine[routine]++;
    if (nints > 0 && (uint32_t)ints[0] < CODES) {
        if (routine == SO_DRAW) c->draw[ints[0]]++;
        if (routine == SO_ATTR) c->attr[ints[0]]++;
    }
    return 0; /* the kit numbers patterns and gradients itself */
}

int main(int argc, char** argv) {
    static struct counts c;
    zora_kit* kit;
    zora_doc* doc;
    int r;
    if (argc != 2) {
        fprintf(stderr, "usage: count_commands FILE.emf\n");
        return 2;
    }
    if ((r = zora_kit_load(NULL, &kit)) != ZORA_KIT_OK) {
        fprintf(stderr, "count_commands: %s: %s\n", zora_strerror(r), zora_last_message());
        return 1;
    }
    zora_doc_new(kit, &doc);
    zora_doc_on_all(doc, on_call, &c);
    r = zora_doc_open_file(doc, argv[1]);
    if (r == ZORA_KIT_OK) r = zora_doc_read_all(doc);
    zora_doc_free(doc);
    zora_kit_free(kit);
    if (r != ZORA_KIT_OK) {
        fprintf(stderr, "count_commands: %s: %s (%s)\n", argv[1], zora_strerror(r), zora_last_message());
        return 1;
    }
    for (unsigned i = 0; i < ROUTINES; ++i)
        if (c.routine[i]) printf("%s %lu\n", zora_routine_name(i), c.routine[i]);
    for (unsigned i = 0; i < CODES; ++i) {
        if (c.draw[i]) printf("SoDraw:%u %lu\n", i, c.draw[i]);
        if (c.attr[i]) printf("SoAttr:%u %lu\n", i, c.attr[i]);
    }
    return 0;
}
