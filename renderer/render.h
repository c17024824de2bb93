// render.h: the renderer host. It drives one metafile through
// zorez_ora.so with output routines of its own and draws what they
// describe, to a PNG, SVG or PDF file or to pixels in memory.
#ifndef ZORA_RENDERER_RENDER_H
#define ZORA_RENDERER_RENDER_H

#include <map>
#include <string>

#include "canvas.h"
#include "host.h"

namespace zrender {

enum class Status { Ok, CannotOpen, NotEmf, NoMemory, NoModule, Failed };

struct RenderResult {
    Status status = Status::Failed;
    std::string error;                // one line, when status is not Ok
    int width = 0, height = 0;
    Image pixels;                     // Format::Memory only
    std::map<std::string, int> notes; // what was not drawn faithfully, with counts
    // SoFail calls of the module: for malformed or truncated input
    // (ZORA_FAIL_INPUT), and for anything else (memory).
    int inputFailures = 0, otherFailures = 0;
};

// The output format named by a file's extension (.png, .svg, .pdf).
bool FormatOfPath(const std::string& path, Format* format);

// Renders `file` with the module at `modulePath`. setup.format and
// setup.path say where the picture goes.
RenderResult RenderFile(const std::string& modulePath, const std::string& file, const CanvasSetup& setup);

// The same with a module already loaded.
RenderResult RenderWith(const host::Module& m, const std::string& file, const CanvasSetup& setup);

// Parses a colour for --background: #RRGGBB, #AARRGGBB, white, black or
// none (transparent). Returns false for anything else.
bool ParseColor(const std::string& text, uint32_t* argb);

}  // namespace zrender

#endif  // ZORA_RENDERER_RENDER_H
