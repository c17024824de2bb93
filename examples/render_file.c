/* SPDX-License-Identifier: MIT */
/* render_file: a metafile drawn to SVG and to PNG with libzora_render.
 *
 *     render_file FILE.emf OUT      writes OUT.svg and OUT.png
 *
 * Load the module, then for each picture open the document (a document is
 * drawn once), draw it to a file, free it. What could not be drawn
 * faithfully is listed on standard error. */
#include <stdio.h>
#include <string.h>

#include <zorez_ora/render.h>

static void on_note(void* user, const char* what, uint32_t count) {
    (void)user;
    fprintf(stderr, "not drawn faithfully: %s (%u)\n", what, (unsigned)count);
}

/* Draws the metafile at `in` to `out` in the format its extension names. */
static int draw(zora_kit* kit, const char* in, const char* out) {
    zora_render_options options;
    zora_render_result result;
    zora_doc* doc;
    int r;
    zora_render_options_init(&options);
    options.on_note = on_note;
    memset(&result, 0, sizeof result);
    result.size = sizeof result;
    if ((r = zora_render_open_file(kit, in, &options, &doc)) != ZORA_KIT_OK) return r;
    r = zora_render_file(doc, ZORA_FORMAT_AUTO, &options, out, &result);
    zora_doc_free(doc);
    if (r == ZORA_KIT_OK) printf("%s: %d x %d\n", out, (int)result.width, (int)result.height);
    if (r == ZORA_KIT_OK && result.input_failures > 0)
        fprintf(stderr, "%s is damaged or truncated: the picture shows what it holds\n", in);
    return r;
}

int main(int argc, char** argv) {
    static const char* const extensions[] = {".svg", ".png"};
    char out[4096];
    zora_kit* kit;
    int r;
    unsigned i;
    if (argc != 3 || strlen(argv[2]) + 5 > sizeof out) {
        fprintf(stderr, "usage: render_file FILE.emf OUT (writes OUT.svg and OUT.png)\n");
        return 2;
    }
    if ((r = zora_kit_load(NULL, &kit)) != ZORA_KIT_OK) {
        fprintf(stderr, "render_file: %s: %s\n", zora_strerror(r), zora_last_message());
        return 1;
    }
    for (i = 0; i < 2 && r == ZORA_KIT_OK; ++i) {
        sprintf(out, "%s%s", argv[2], extensions[i]);
        if ((r = draw(kit, argv[1], out)) != ZORA_KIT_OK)
            fprintf(stderr, "render_file: %s: %s (%s)\n", out, zora_strerror(r), zora_last_message());
    }
    zora_kit_free(kit);
    return r == ZORA_KIT_OK ? 0 : 1;
}
