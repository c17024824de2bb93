// SPDX-License-Identifier: MIT
// render_api.cpp: libzora_render's C API (include/zorez_ora/render.h) over
// the renderer: options read and checked, the document's bytes reached
// through the kit, the picture drawn by RenderDocument, and what it made
// handed back as the kit's results.
#include "zorez_ora/render.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "cairo_plugin.h"
#include "options_first.h"
#include "output.h"
#include "png_encode.h"
#include "render.h"

namespace {

using zrender::Format;


int Fail(int result, const std::string& message) { return zora_kit_fail(result, message.c_str()); }

// No exception leaves a C entry point.
template <typename F>
int Guarded(F body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail(ZORA_KIT_E_NO_MEMORY, "out of memory");
    } catch (...) {
        return Fail(ZORA_KIT_E_MODULE_FAIL, "the renderer failed");
    }
}

// The caller's options over the defaults, as far as its size reaches.
int ReadOptions(const zora_render_options* in, zora_render_options* o) {
    zora_render_options_init(o);
    if (in == nullptr) return ZORA_KIT_OK;
    if (in->size < zrender::kFirstOptionsSize)
        return Fail(ZORA_KIT_E_ARGUMENT, "options.size is " + std::to_string(in->size) +
                                             ": set it with zora_render_options_init");
    // A caller built against a later header has more; one built against an
    // earlier has fewer, the rest keeping their defaults.
    std::memcpy(o, in, in->size < sizeof *o ? in->size : sizeof *o);
    o->size = sizeof *o;
    auto bad = [](const char* what) { return Fail(ZORA_KIT_E_ARGUMENT, std::string("options.") + what); };
    if (!(o->dpi == 0 || (o->dpi >= 1 && o->dpi <= 10000))) return bad("dpi: 0, or 1 to 10000");
    if (!(o->scale >= 1e-4 && o->scale <= 1e4)) return bad("scale: 0.0001 to 10000");
    if (o->width < 0 || o->width > 16384 || o->height < 0 || o->height > 16384)
        return bad("width and height: 0 to 16384 pixels");
    if (o->fit != 0 && o->fit != 1) return bad("fit: 0 or 1");
    if (o->svg_text != ZORA_SVG_TEXT && o->svg_text != ZORA_SVG_OUTLINES)
        return bad("svg_text: ZORA_SVG_TEXT or ZORA_SVG_OUTLINES");
    if (o->buffer_kb < -1 || o->buffer_kb > int64_t{UINT32_MAX}) return bad("buffer_kb: -1 to 4294967295");
    if (o->area != ZORA_AREA_AUTO && o->area != ZORA_AREA_FRAME && o->area != ZORA_AREA_BOUNDS)
        return bad("area: ZORA_AREA_AUTO, ZORA_AREA_FRAME or ZORA_AREA_BOUNDS");
    if (o->emfplus != ZORA_EMFPLUS_AUTO && o->emfplus != ZORA_EMFPLUS_OFF)
        return bad("emfplus: ZORA_EMFPLUS_AUTO or ZORA_EMFPLUS_OFF");
    return ZORA_KIT_OK;
}

int FormatOf(int format, Format* out) {
    switch (format) {
        case ZORA_FORMAT_PNG: *out = Format::Png; return ZORA_KIT_OK;
        case ZORA_FORMAT_SVG: *out = Format::Svg; return ZORA_KIT_OK;
        case ZORA_FORMAT_PDF: *out = Format::Pdf; return ZORA_KIT_OK;
        default: return Fail(ZORA_KIT_E_ARGUMENT, "unknown format " + std::to_string(format));
    }
}

// The canvas's setup of the options. Fitting in a box keeps the
// proportions by giving the canvas only the side that binds: the width,
// unless the height it brings would not fit.
void SetupOf(const uint8_t* header, const zora_render_options& o, Format format, zrender::CanvasSetup* s) {
    s->format = format;
    s->dpi = o.dpi;
    s->scale = o.scale;
    s->width = o.width;
    s->height = o.height;
    s->background = o.background;
    s->svgOutlines = format == Format::Svg && o.svg_text == ZORA_SVG_OUTLINES;
    s->painters = zrender::CairoPluginPainter;
    s->area = o.area == ZORA_AREA_FRAME    ? zinterp::Area::Frame
              : o.area == ZORA_AREA_BOUNDS ? zinterp::Area::Bounds
                                           : zinterp::Area::Auto;
    s->emfPlus = o.emfplus == ZORA_EMFPLUS_AUTO;
    if (o.fit == 1 && o.width > 0 && o.height > 0) {
        zrender::CanvasSetup widthOnly = *s;
        widthOnly.height = 0;
        int w = 0, h = 0;
        zrender::PictureSize(widthOnly, header, &w, &h);
        if (h <= o.height) s->height = 0;
        else s->width = 0;
    }
}

int CodeOf(const zrender::RenderResult& r) {
    switch (r.status) {
        case zrender::Status::Ok: return ZORA_KIT_OK;
        case zrender::Status::CannotOpen: return ZORA_KIT_E_OPEN;
        case zrender::Status::NotEmf: return ZORA_KIT_E_NOT_EMF;
        case zrender::Status::NoMemory: return ZORA_KIT_E_NO_MEMORY;
        case zrender::Status::NoModule: return ZORA_KIT_E_MODULE;
        case zrender::Status::WriteFailed: return ZORA_KIT_E_WRITE;
        default: return r.kit != ZORA_KIT_OK ? r.kit : ZORA_KIT_E_MODULE_FAIL;
    }
}

// What a drawing made, into the caller's result as far as its size reaches.
void Fill(const zrender::RenderResult& r, zora_render_result* result) {
    if (result == nullptr) return;
    zora_render_result out{};
    out.size = sizeof out;
    out.width = r.width;
    out.height = r.height;
    out.notes = static_cast<uint32_t>(r.notes.size());
    out.input_failures = static_cast<uint32_t>(r.inputFailures);
    out.other_failures = static_cast<uint32_t>(r.otherFailures);
    out.area = r.width == 0 ? ZORA_AREA_AUTO : r.bounds ? ZORA_AREA_BOUNDS : ZORA_AREA_FRAME;
    const size_t n = result->size < sizeof out ? result->size : sizeof out;
    if (n > sizeof out.size)
        std::memcpy(reinterpret_cast<char*>(result) + sizeof out.size,
                    reinterpret_cast<const char*>(&out) + sizeof out.size, n - sizeof out.size);
}

// The notes to the caller's callback, the counts to its result.
void Report(const zora_render_options& o, const zrender::RenderResult& r, zora_render_result* result) {
    if (o.on_note != nullptr)
        for (const auto& [what, count] : r.notes) o.on_note(o.note_user, what.c_str(), static_cast<uint32_t>(count));
    Fill(r, result);
}

// Draws the document with the setup; the picture's bytes go to setup.write
// (Png, Svg, Pdf) or stay in *out (Memory).
// The document's bytes by offset, through the kit.
int SourceOf(zora_doc* doc, zrender::Source* in) {
    uint64_t size = 0;
    if (int r = zora_doc_input_size(doc, &size)) return r;
    in->name = "the document";
    in->size = size;
    in->readAt = [doc](uint64_t at, void* buf, size_t n) {
        size_t got = 0;
        return zora_doc_read_at(doc, at, buf, n, &got) == ZORA_KIT_OK && got == n;
    };
    return ZORA_KIT_OK;
}

int Draw(zora_doc* doc, const zora_render_options& o, zrender::CanvasSetup setup, zora_render_result* result,
         zrender::RenderResult* out) {
    zrender::Source in;
    if (int r = SourceOf(doc, &in)) return r;
    *out = zrender::RenderDocument(doc, in, setup);
    Report(o, *out, result);
    const int code = CodeOf(*out);
    return code == ZORA_KIT_OK ? code : Fail(code, out->error);
}

// What every call on a document starts with: the options read, the
// document's graphics header (which an unopened document has not), the
// canvas set up, and the size of the picture it will make.
struct Prepared {
    zora_render_options options;
    zrender::CanvasSetup setup;
    int width = 0, height = 0;
};

int Prepare(zora_doc* doc, const zora_render_options* options, Format format, Prepared* p) {
    if (doc == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no document");
    if (int r = ReadOptions(options, &p->options)) return r;
    uint8_t header[48];
    if (int r = zora_doc_graphics_header(doc, header, sizeof header)) return r;
    // The file's own header, for the bounds the area may show and the
    // physical size of a page.
    zrender::Source in;
    if (int r = SourceOf(doc, &in)) return r;
    zrender::ReadFileHeader(in, &p->setup);
    SetupOf(header, p->options, format, &p->setup);
    zrender::PictureSize(p->setup, header, &p->width, &p->height);
    return ZORA_KIT_OK;
}

}  // namespace

extern "C" {

ZORA_RENDER_API const char* zora_render_version(void) { return ZORA_RENDER_VERSION; }

ZORA_RENDER_API void zora_render_options_init(zora_render_options* o) {
    if (o == nullptr) return;
    std::memset(o, 0, sizeof *o);
    o->size = sizeof *o;
    o->scale = 1;
    o->background = 0xFFFFFFFF;
    o->svg_text = ZORA_SVG_TEXT;
    o->buffer_kb = ZORA_KIT_DEFAULT_BUFFER_KB;
}
ZORA_RENDER_API int zora_render_open_file(zora_kit* kit, const char* path, const zora_render_options* options,
                                          zora_doc** out) {
    return Guarded([&]() -> int {
        if (out != nullptr) *out = nullptr;
        if (kit == nullptr || path == nullptr || out == nullptr)
            return Fail(ZORA_KIT_E_ARGUMENT, "no kit, no path or no place for the document");
        zora_render_options o;
        if (int r = ReadOptions(options, &o)) return r;
        zora_doc* doc = nullptr;
        int r = zora_doc_new(kit, &doc);
        if (r == ZORA_KIT_OK) r = zora_doc_set_option(doc, ZORA_OPT_BUFFER_KB, o.buffer_kb);
        if (r == ZORA_KIT_OK) r = zora_doc_open_file(doc, path);
        if (r != ZORA_KIT_OK) {
            zora_doc_free(doc);
            return r;
        }
        *out = doc;
        return ZORA_KIT_OK;
    });
}

ZORA_RENDER_API int zora_render_size(zora_doc* doc, const zora_render_options* options, int32_t* width,
                                     int32_t* height) {
    return Guarded([&]() -> int {
        if (width == nullptr || height == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no place for the size");
        *width = *height = 0;
        Prepared p;
        if (int r = Prepare(doc, options, Format::Memory, &p)) return r;
        *width = p.width, *height = p.height;
        return ZORA_KIT_OK;
    });
}

ZORA_RENDER_API int zora_render_write(zora_doc* doc, int format, const zora_render_options* options,
                                      zora_write_fn write, void* user, zora_render_result* result) {
    return Guarded([&]() -> int {
        Fill(zrender::RenderResult{}, result);  // nothing made until the drawing says otherwise
        if (write == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no write callback");
        Format f{};
        if (int r = FormatOf(format, &f)) return r;
        Prepared p;
        if (int r = Prepare(doc, options, f, &p)) return r;
        // Unnamed: the painters' messages then speak of "the picture".
        p.setup.name.clear();
        p.setup.write = [write, user](const unsigned char* data, size_t n) { return write(user, data, n) == 0; };
        zrender::RenderResult r;
        return Draw(doc, p.options, std::move(p.setup), result, &r);
    });
}

ZORA_RENDER_API int zora_render_file(zora_doc* doc, int format, const zora_render_options* options,
                                     const char* path, zora_render_result* result) {
    return Guarded([&]() -> int {
        Fill(zrender::RenderResult{}, result);
        if (path == nullptr || *path == '\0') return Fail(ZORA_KIT_E_ARGUMENT, "no path");
        Format f{};
        if (format == ZORA_FORMAT_AUTO) {
            if (!zrender::FormatOfPath(path, &f))
                return Fail(ZORA_KIT_E_ARGUMENT, std::string(path) + " does not end in .png, .svg or .pdf");
        } else if (int r = FormatOf(format, &f)) {
            return r;
        }
        Prepared p;
        if (int r = Prepare(doc, options, f, &p)) return r;
        // The renderer's output takes "-" for standard output; a library
        // writes the file it is given.
        zcommon::Output file(std::strcmp(path, "-") == 0 ? "./-" : path);
        p.setup.name = file.Shown();
        p.setup.write = [&file](const unsigned char* data, size_t n) { return file.Write(data, n); };
        zrender::RenderResult r;
        int code = Draw(doc, p.options, std::move(p.setup), result, &r);
        if (code == ZORA_KIT_OK && !file.Commit()) code = Fail(ZORA_KIT_E_WRITE, file.Error());
        if (code != ZORA_KIT_OK) {
            file.Discard();
            // The file's own reason (the path and errno) says more.
            if (code == ZORA_KIT_E_WRITE && !file.Error().empty()) Fail(code, file.Error());
        }
        return code;
    });
}

ZORA_RENDER_API int zora_render_pixels(zora_doc* doc, const zora_render_options* options, void* rgba,
                                       size_t stride, size_t size, zora_render_result* result) {
    return Guarded([&]() -> int {
        Fill(zrender::RenderResult{}, result);
        if (rgba == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no pixel buffer");
        Prepared p;
        if (int r = Prepare(doc, options, Format::Memory, &p)) return r;
        const int w = p.width, h = p.height;
        const size_t row = static_cast<size_t>(w) * 4;
        if (stride == 0) stride = row;
        if (stride < row || size < stride * static_cast<size_t>(h - 1) + row)
            return Fail(ZORA_KIT_E_ARGUMENT, "the buffer of " + std::to_string(size) + " bytes, rows of " +
                                                 std::to_string(stride) + ", cannot hold " + std::to_string(w) +
                                                 " x " + std::to_string(h) + " pixels");
        zrender::RenderResult r;
        if (int code = Draw(doc, p.options, std::move(p.setup), result, &r)) return code;
        if (r.pixels.width != w || r.pixels.height != h)
            return Fail(ZORA_KIT_E_MODULE_FAIL, "the picture was not of the size foreseen");
        auto* out = static_cast<unsigned char*>(rgba);
        for (int y = 0; y < h; ++y)
            zrender::StraightRow(r.pixels.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w), w, true,
                                 out + static_cast<size_t>(y) * stride);
        return ZORA_KIT_OK;
    });
}

}  // extern "C"
