/* SPDX-License-Identifier: MIT */
// render.h: the renderer host. It drives one metafile through the host kit
// (include/zorez_ora/host_kit.h, the one driver every host of the project
// uses) with a callback that hands each output routine call to a Canvas, and
// writes the picture to a PNG, SVG or PDF stream or keeps it in memory.
//
// The metafile is never copied whole: the module reads it through its
// stream, images come through the module's image sub-stream, and image
// pattern brushes are read by their offset when a fill needs them.
#ifndef ZORA_RENDERER_RENDER_H
#define ZORA_RENDERER_RENDER_H

#include <functional>
#include <map>
#include <string>

#include "canvas.h"
#include "zorez_ora/host_kit.h"

namespace zrender {

enum class Status { Ok, CannotOpen, NotEmf, NoMemory, NoModule, Failed, WriteFailed };

struct RenderResult {
    Status status = Status::Failed;
    std::string error;                // one line, when status is not Ok
    int width = 0, height = 0;
    bool bounds = false;              // the picture shows the file's bounds, not its frame
    Image pixels;                     // Format::Memory only
    std::map<std::string, int> notes; // what was not drawn faithfully, with counts
    // SoFail calls of the module: for malformed or truncated input
    // (ZORA_FAIL_INPUT), and for anything else (memory).
    int inputFailures = 0, otherFailures = 0;
    int kit = ZORA_KIT_OK;            // the host kit's result, when a kit call failed
    // The file's EMF+ records, when they were drawn (CanvasSetup::emfPlus
    // and a file that has them): what they were and whether they held.
    std::optional<zemfplus::Summary> emfPlus;
};

// The bytes of a metafile where they lie: `size` bytes, of which readAt
// copies n from offset `at` (false when they cannot all be had).
struct Source {
    std::string name;  // for messages
    uint64_t size = 0;
    std::function<bool(uint64_t at, void* buf, size_t n)> readAt;
};

// The output format named by a file's extension (.png, .svg, .pdf).
bool FormatOfPath(const std::string& path, Format* format);
// The format named png, svg or pdf, in any case.
bool FormatOfName(const std::string& name, Format* format);
const char* ExtensionOf(Format format);  // ".png", ".svg", ".pdf"

// The file's own header read from its first bytes into setup->file (left
// unknown when they are not an EMR_HEADER).
void ReadFileHeader(const Source& in, CanvasSetup* setup);

// Renders the source with the kit's module. For Png, Svg and Pdf the picture
// goes to setup.write (see CanvasSetup); a write that fails is reported as
// Status::WriteFailed.
RenderResult Render(zora_kit* kit, const Source& in, const CanvasSetup& setup);

// Renders a document the caller has opened and not read: the kit reads it
// from the start of its section (zora_doc_read_all_to) into the canvas;
// `in` reads its bytes by offset (and the file's header when the setup has
// not). Render ends here; so does the C API.
RenderResult RenderDocument(zora_doc* doc, const Source& in, const CanvasSetup& setup);

}  // namespace zrender

#endif  // ZORA_RENDERER_RENDER_H
