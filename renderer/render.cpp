// SPDX-License-Identifier: MIT
// render.cpp: one document through the host kit, each output routine call
// handed to the Canvas, the metafile read where it lies.
#include "render.h"

#include "zorez_ora/render.h"

#include "page.h"


#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace zrender {
namespace {

// The module's IO over the source: the kit seeks and tells through these.
struct Cursor {
    const Source* in = nullptr;
    uint64_t pos = 0;

    static int32_t Read(void* user, void* buf, uint32_t size, uint32_t* count) {
        auto* c = static_cast<Cursor*>(user);
        *count = 0;
        const uint64_t left = c->pos < c->in->size ? c->in->size - c->pos : 0;
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(size, left));
        if (n != 0 && !c->in->readAt(c->pos, buf, n)) return -1;
        c->pos += n;
        *count = n;
        return 0;
    }
    static int32_t Seek(void* user, int64_t offset, int32_t whence) {
        auto* c = static_cast<Cursor*>(user);
        const int64_t from = whence == 0 ? 0 : whence == 1 ? static_cast<int64_t>(c->pos)
                                                           : static_cast<int64_t>(c->in->size);
        if (whence < 0 || whence > 2 || from + offset < 0) return -1;
        c->pos = static_cast<uint64_t>(from + offset);
        return 0;
    }
    static int64_t Tell(void* user) { return static_cast<int64_t>(static_cast<Cursor*>(user)->pos); }
};

// What the callback reaches.
struct Session {
    Canvas* canvas = nullptr;
    zora_doc* doc = nullptr;
    const Source* in = nullptr;
    std::map<int32_t, int> failures;
    bool outOfMemory = false;
};

// Up to `length` bytes at `start`, cut at the end of the source.
std::vector<uint8_t> Segment(const Source& in, uint64_t start, uint64_t length) {
    if (start >= in.size) return {};
    std::vector<uint8_t> out(static_cast<size_t>(std::min(length, in.size - start)));
    if (!in.readAt(start, out.data(), out.size())) out.clear();
    return out;
}

uint32_t Get32(const Source& in, uint64_t at) {
    uint32_t v = 0;
    if (at + 4 > in.size || !in.readAt(at, &v, 4)) return 0;
    return v;
}

// The packed bitmap announced by (base, locator): read through the
// module's image sub-stream, or, when the module declines to open one,
// gathered from the file by the record's own offsets.
std::optional<PackedBitmap> ReadBitmap(Session& s, uint32_t base, uint32_t locator) {
    const Source& in = *s.in;
    const uint32_t cbBmi = Get32(in, uint64_t{locator} + 4), cbBits = Get32(in, uint64_t{locator} + 12);
    PackedBitmap out;
    zora_image* image = nullptr;
    if (zora_image_open(s.doc, base, locator, &image) == ZORA_KIT_OK) {
        std::vector<uint8_t> chunk(65536);
        const uint64_t limit = 2 * in.size + 4096;
        for (;;) {
            uint32_t got = 0;
            if (zora_image_read(image, chunk.data(), static_cast<uint32_t>(chunk.size()), &got) != ZORA_KIT_OK ||
                got == 0)
                break;
            out.bytes.insert(out.bytes.end(), chunk.begin(), chunk.begin() + got);
            if (out.bytes.size() > limit) break;
        }
        zora_image_close(image);
        // The bits are the stream's last cbBits bytes.
        out.bitsOffset = cbBits <= out.bytes.size() ? out.bytes.size() - cbBits
                                                    : ImpliedInfoLength(out.bytes.data(), out.bytes.size(), cbBmi);
        return out;
    }
    s.canvas->Note("image read from the file: VwDoSpecial declined");
    const uint32_t offBmi = Get32(in, locator), offBits = Get32(in, uint64_t{locator} + 8);
    out.bytes = Segment(in, uint64_t{base} + offBmi, cbBmi);
    out.bitsOffset = out.bytes.size();
    const std::vector<uint8_t> bits = Segment(in, uint64_t{base} + offBits, cbBits);
    out.bytes.insert(out.bytes.end(), bits.begin(), bits.end());
    if (out.bytes.empty()) return std::nullopt;
    return out;
}

// The kit's one callback. A picture too large for memory ends the drawing
// with a message: nothing may unwind through the module.
int32_t OnCall(void* user, uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes,
               uint32_t nbytes) {
    auto* s = static_cast<Session*>(user);
    if (s->outOfMemory) return 0;
    if (routine == ZORA_ID_SoFail) {
        ++s->failures[nints > 0 ? ints[0] : 0];
        return 0;
    }
    try {
        return s->canvas->Call(routine, ints, nints, bytes, nbytes);
    } catch (const std::bad_alloc&) {
        s->outOfMemory = true;
        return 0;
    }
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool FormatOfPath(const std::string& path, Format* format) {
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && FormatOfName(path.substr(dot + 1), format);
}

bool FormatOfName(const std::string& name, Format* format) {
    const std::string n = Lower(name);
    if (n == "png") *format = Format::Png;
    else if (n == "svg") *format = Format::Svg;
    else if (n == "pdf") *format = Format::Pdf;
    else return false;
    return true;
}

const char* ExtensionOf(Format format) {
    switch (format) {
        case Format::Svg: return ".svg";
        case Format::Pdf: return ".pdf";
        default: return ".png";
    }
}

namespace {

// The result of a kit call that failed, in the renderer's terms.
void KitFailed(int k, const std::string& message, const Source& in, RenderResult* r) {
    r->kit = k;
    switch (k) {
        case ZORA_KIT_E_NOT_EMF: r->status = Status::NotEmf, r->error = in.name + " is not an Enhanced Metafile"; break;
        case ZORA_KIT_E_NO_MEMORY: r->status = Status::NoMemory, r->error = "host memory exhausted"; break;
        default: r->status = Status::Failed, r->error = in.name + ": " + message;
    }
}

}  // namespace

void ReadFileHeader(const Source& in, CanvasSetup* setup) {
    const std::vector<uint8_t> bytes = Segment(in, 0, 88);
    zinterp::ReadFileHeader(bytes.data(), bytes.size(), &setup->file);
}

RenderResult RenderDocument(zora_doc* doc, const Source& in, const CanvasSetup& given) {
    RenderResult r;
    CanvasSetup setup = given;
    if (!setup.file.known) ReadFileHeader(in, &setup);
    Session session;
    session.doc = doc;
    session.in = &in;
    auto canvas = std::make_unique<Canvas>(
        setup, [&session](uint32_t base, uint32_t locator) { return ReadBitmap(session, base, locator); },
        [&in](uint32_t offset, uint32_t length) { return Segment(in, offset, length); });
    session.canvas = canvas.get();
    // A file with EMF+ is read a break at a time, so that its comments are
    // drawn where they lie among the GDI records (emfplus/mux.h).
    const zemfplus::ReadAt readAt = [&in](uint64_t at, void* buf, size_t n) -> size_t {
        if (at >= in.size) return 0;
        const size_t k = static_cast<size_t>(std::min<uint64_t>(n, in.size - at));
        return in.readAt(at, buf, k) ? k : 0;
    };
    const bool hasPlus = zemfplus::HasEmfPlus(readAt), plus = setup.emfPlus && hasPlus;
    // Each read then ends at a break: a read takes at least a record, 8 bytes.
    const int64_t reads = std::max<int64_t>(1000000, static_cast<int64_t>(std::min<uint64_t>(in.size / 8, UINT32_MAX - 1024)) + 1024);
    if (plus) {
        zora_doc_set_option(doc, ZORA_OPT_BREAK_ANSWER, 1);
        zora_doc_set_option(doc, ZORA_OPT_MAX_READS, reads);
        canvas->DrawEmfPlus(readAt, [doc] { return zora_doc_resume_offset(doc); });
    }
    const int k = zora_doc_read_all_to(doc, &OnCall, &session);
    if (plus) {
        zora_doc_set_option(doc, ZORA_OPT_BREAK_ANSWER, 0);
        zora_doc_set_option(doc, ZORA_OPT_MAX_READS, 1000000);
        try {
            canvas->FinishEmfPlus();
        } catch (const std::bad_alloc&) {
            session.outOfMemory = true;
        }
        r.emfPlus = canvas->EmfPlus();
    }
    r.status = Status::Ok;
    if (k != ZORA_KIT_OK) KitFailed(k, zora_last_message(), in, &r);
    if (session.outOfMemory) {
        r.status = Status::NoMemory;
        r.error = in.name + ": out of memory while drawing";
    }
    std::string why;
    // What was drawn is written also when the module stopped early.
    if (canvas->Started() && r.status != Status::NoMemory) {
        if (!canvas->Finish(&why) && (r.status == Status::Ok || canvas->WriteFailed())) {
            r.status = canvas->WriteFailed() ? Status::WriteFailed : Status::Failed;
            r.error = why;
        }
    } else if (!canvas->SurfaceError().empty()) {
        r.status = canvas->NoPainter() ? Status::NoModule : Status::Failed;
        r.error = canvas->SurfaceError();
    } else if (r.status == Status::Ok) {
        r.status = Status::Failed;
        r.error = in.name + ": the module sent no graphics header";
    }
    r.width = canvas->Width();
    r.height = canvas->Height();
    r.bounds = canvas->ShowsBounds();
    if (setup.format == Format::Memory) r.pixels = canvas->Pixels();
    r.notes = canvas->Notes();
    // Which records drew, for a file with EMF+.
    if (r.emfPlus && r.emfPlus->emfPlus)
        r.notes[std::string(ZORA_NOTE_EMFPLUS_DRAWN) +
                (r.emfPlus->dual ? " (a dual file: its GDI records only after EmfPlusGetDC)" : " (an EMF+ only file)")] = 1;
    else if (hasPlus)
        r.notes[setup.emfPlus ? "drawn from the GDI records (the EMF+ header is damaged)"
                              : "drawn from the GDI records (EMF+ off)"] = 1;
    for (const auto& [code, count] : session.failures) {
        r.notes["the module reported failure " + std::to_string(code)] = count;
        (code == ZORA_FAIL_INPUT ? r.inputFailures : r.otherFailures) += count;
    }
    return r;
}

RenderResult Render(zora_kit* kit, const Source& in, const CanvasSetup& setup) {
    RenderResult r;
    zora_doc* doc = nullptr;
    if (zora_doc_new(kit, &doc) != ZORA_KIT_OK) {
        r.status = Status::NoModule;
        r.error = std::string("no module: ") + zora_last_message();
        return r;
    }
    if (setup.bufferKb >= 0) zora_doc_set_option(doc, ZORA_OPT_BUFFER_KB, setup.bufferKb);
    Cursor cursor{&in, 0};
    const int k = zora_doc_open_io(doc, &Cursor::Read, &Cursor::Seek, &Cursor::Tell, &cursor);
    if (k == ZORA_KIT_OK) r = RenderDocument(doc, in, setup);
    else KitFailed(k, zora_last_message(), in, &r);
    zora_doc_free(doc);
    return r;
}

}  // namespace zrender
