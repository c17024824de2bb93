// render.cpp: installs the renderer's output routines into a document of
// the module and drives it in the order a host keeps: entry table, block,
// stream, routines, open, section, reads, close.
#include "render.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zrender {
namespace {

// What the routines reach through user word 1.
struct Session {
    Canvas* canvas = nullptr;
    bool ended = false;
    std::map<int32_t, int> failures;
};

Canvas& C(void* u1) { return *static_cast<Session*>(u1)->canvas; }

void RtEmitChar(uint32_t code, void* u1, void*) { C(u1).EmitChar(code); }
void RtEmitSpecial(uint32_t code, void* u1, void*) { C(u1).EmitSpecial(code); }
int32_t RtSignalBreak(int32_t code, int32_t, void* u1, void*) {
    if (code == ZORA_BREAK_EOF) {
        static_cast<Session*>(u1)->ended = true;
        return 1;
    }
    return 0;
}
void RtDeclareSection(int32_t, int32_t, int32_t, void*, void*) {}
void RtFail(int32_t code, void* u1, void*) { ++static_cast<Session*>(u1)->failures[code]; }
void RtPaletteBegin(void*, void*) {}
void RtPaletteColor(int32_t, int32_t, int32_t, void*, void*) {}
void RtPaletteEnd(void*, void*) {}
void RtFontFace(uint32_t family, const char* face, void* u1, void*) { C(u1).FontFace(family, face); }
void RtGraphicsHeader(const void* h, void* u1, void*) {
    C(u1).GraphicsHeader(static_cast<const uint8_t*>(h));
}
void RtDraw(uint32_t code, uint32_t size, const void* p, void* u1, void*) {
    C(u1).Draw(code, size, static_cast<const uint8_t*>(p));
}
void RtAttr(uint32_t code, uint32_t size, const void* p, void* u1, void*) {
    C(u1).Attr(code, size, static_cast<const uint8_t*>(p));
}
void RtImageInfo(const void* r, void* u1, void*) { C(u1).ImageInfo(static_cast<const uint8_t*>(r)); }
void RtImageHeader(const void* h, void* u1, void*) { C(u1).ImageHeader(static_cast<const uint8_t*>(h)); }
void RtObjectBegin(uint32_t kind, uint32_t index, uint32_t, void* u1, void*) { C(u1).ObjectBegin(kind, index); }
void RtObjectEnd(uint32_t, uint32_t, void*, void*) {}
void RtPlaceObject(uint32_t, uint32_t index, const void* p, void* u1, void*) {
    C(u1).PlaceObject(index, static_cast<const uint8_t*>(p));
}
void RtCharSet(uint32_t id, void* u1, void*) { C(u1).CharSet(id); }
void RtMonoPattern(uint32_t, uint32_t, uint32_t, const void* block, uint32_t* id, void* u1, void*) {
    const uint32_t v = C(u1).MonoPattern(static_cast<const uint8_t*>(block));
    if (id != nullptr) *id = v;
}
void RtGradientBegin(uint32_t, const void* header, uint32_t* id, void* u1, void*) {
    const uint32_t v = C(u1).GradientBegin(static_cast<const uint8_t*>(header));
    if (id != nullptr) *id = v;
}
void RtImagePrepare(void*, void*, void*) {}
void RtProperty(uint32_t code, uint32_t v1, uint32_t v2, uint32_t v3, void* u1, void*) {
    C(u1).Property(code, v1, v2, v3);
}
void RtCharAttr(uint32_t code, uint32_t value, uint32_t flag, uint32_t, void* u1, void*) {
    C(u1).CharAttr(code, value, flag);
}
void RtSpecialRef(uint32_t code, uint32_t base, uint32_t locator, void* u1, void*) {
    C(u1).SpecialRef(code, base, locator);
}
void RtSpecialRefEnd(void*, void*) {}

void Install(const host::Module& m, void* block) {
    const struct {
        uint16_t id;
        void* fn;
    } table[] = {
        {ZORA_ID_SoEmitChar, reinterpret_cast<void*>(&RtEmitChar)},
        {ZORA_ID_SoEmitSpecial, reinterpret_cast<void*>(&RtEmitSpecial)},
        {ZORA_ID_SoSignalBreak, reinterpret_cast<void*>(&RtSignalBreak)},
        {ZORA_ID_SoDeclareSection, reinterpret_cast<void*>(&RtDeclareSection)},
        {ZORA_ID_SoFail, reinterpret_cast<void*>(&RtFail)},
        {ZORA_ID_SoPaletteBegin, reinterpret_cast<void*>(&RtPaletteBegin)},
        {ZORA_ID_SoPaletteColor, reinterpret_cast<void*>(&RtPaletteColor)},
        {ZORA_ID_SoPaletteEnd, reinterpret_cast<void*>(&RtPaletteEnd)},
        {ZORA_ID_SoFontFace, reinterpret_cast<void*>(&RtFontFace)},
        {ZORA_ID_SoGraphicsHeader, reinterpret_cast<void*>(&RtGraphicsHeader)},
        {ZORA_ID_SoDraw, reinterpret_cast<void*>(&RtDraw)},
        {ZORA_ID_SoAttr, reinterpret_cast<void*>(&RtAttr)},
        {ZORA_ID_SoImageInfo, reinterpret_cast<void*>(&RtImageInfo)},
        {ZORA_ID_SoImageHeader, reinterpret_cast<void*>(&RtImageHeader)},
        {ZORA_ID_SoObjectBegin, reinterpret_cast<void*>(&RtObjectBegin)},
        {ZORA_ID_SoObjectEnd, reinterpret_cast<void*>(&RtObjectEnd)},
        {ZORA_ID_SoPlaceObject, reinterpret_cast<void*>(&RtPlaceObject)},
        {ZORA_ID_SoCharSet, reinterpret_cast<void*>(&RtCharSet)},
        {ZORA_ID_SoMonoPattern, reinterpret_cast<void*>(&RtMonoPattern)},
        {ZORA_ID_SoGradientBegin, reinterpret_cast<void*>(&RtGradientBegin)},
        {ZORA_ID_SoImagePrepare, reinterpret_cast<void*>(&RtImagePrepare)},
        {ZORA_ID_SoProperty, reinterpret_cast<void*>(&RtProperty)},
        {ZORA_ID_SoCharAttr, reinterpret_cast<void*>(&RtCharAttr)},
        {ZORA_ID_SoSpecialRef, reinterpret_cast<void*>(&RtSpecialRef)},
        {ZORA_ID_SoSpecialRefEnd, reinterpret_cast<void*>(&RtSpecialRefEnd)},
    };
    for (const auto& t : table) m.VwSetSoRtn(t.id, t.fn, block);
}

uint32_t Get32(const std::vector<uint8_t>& b, uint64_t at) {
    if (at + 4 > b.size()) return 0;
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A segment of the file, cut at its end.
void AppendSegment(const std::vector<uint8_t>& file, uint64_t start, uint64_t length, std::vector<uint8_t>* out) {
    if (start >= file.size()) return;
    const uint64_t end = std::min<uint64_t>(file.size(), start + length);
    out->insert(out->end(), file.begin() + static_cast<long>(start), file.begin() + static_cast<long>(end));
}

// The packed bitmap announced by (base, locator): read through the
// module's sub-stream, or, when the module declines to open one, gathered
// from the file by the record's own offsets.
std::optional<PackedBitmap> ReadBitmap(const host::Module& m, void* stream, void* block,
                                       const std::vector<uint8_t>& file, Canvas& canvas,
                                       uint32_t base, uint32_t locator) {
    const uint32_t cbBmi = Get32(file, uint64_t{locator} + 4), cbBits = Get32(file, uint64_t{locator} + 12);
    PackedBitmap out;
    void* obj = nullptr;
    if (m.VwDoSpecial(stream, base, &obj, locator, 0, 0, block) == 0 && obj != nullptr) {
        auto* io = static_cast<HostIo*>(obj);
        std::vector<uint8_t> chunk(65536);
        const size_t limit = 2 * file.size() + 4096;
        for (;;) {
            uint32_t got = 0;
            if (io->read(io, chunk.data(), static_cast<uint32_t>(chunk.size()), &got) != 0 || got == 0) break;
            got = std::min<uint32_t>(got, static_cast<uint32_t>(chunk.size()));
            out.bytes.insert(out.bytes.end(), chunk.begin(), chunk.begin() + got);
            if (out.bytes.size() > limit) break;
        }
        io->close(io);
        // The bits are the stream's last cbBits bytes.
        out.bitsOffset = cbBits <= out.bytes.size() ? out.bytes.size() - cbBits
                                                    : ImpliedInfoLength(out.bytes.data(), out.bytes.size(), cbBmi);
        return out;
    }
    canvas.Note("image read from the file: VwDoSpecial declined");
    const uint32_t offBmi = Get32(file, locator), offBits = Get32(file, uint64_t{locator} + 8);
    AppendSegment(file, uint64_t{base} + offBmi, cbBmi, &out.bytes);
    out.bitsOffset = out.bytes.size();
    AppendSegment(file, uint64_t{base} + offBits, cbBits, &out.bytes);
    if (out.bytes.empty()) return std::nullopt;
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool FormatOfPath(const std::string& path, Format* format) {
    const size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : Lower(path.substr(dot));
    if (ext == ".png") *format = Format::Png;
    else if (ext == ".svg") *format = Format::Svg;
    else if (ext == ".pdf") *format = Format::Pdf;
    else return false;
    return true;
}

bool ParseColor(const std::string& text, uint32_t* argb) {
    const std::string t = Lower(text);
    if (t == "white") return *argb = 0xFFFFFFFF, true;
    if (t == "black") return *argb = 0xFF000000, true;
    if (t == "none" || t == "transparent") return *argb = 0, true;
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
    uint32_t v = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        const char c = t[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    *argb = t.size() == 7 ? 0xFF000000u | v : v;
    return true;
}

RenderResult RenderFile(const std::string& modulePath, const std::string& file, const CanvasSetup& setup) {
    RenderResult r;
    host::Module m;
    std::string why;
    if (!host::ModuleLoad(modulePath, &m, &why)) {
        r.status = Status::NoModule;
        r.error = "cannot load the module: " + why;
        return r;
    }
    r = RenderWith(m, file, setup);
    host::ModuleUnload(&m);
    return r;
}

RenderResult RenderWith(const host::Module& m, const std::string& file, const CanvasSetup& setup) {
    RenderResult r;
    std::string why;
    host::IoObject* io = host::IoFromFile(file, true, &why);
    if (io == nullptr) {
        r.status = Status::CannotOpen;
        r.error = "cannot open " + file + ": " + why;
        return r;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    host::OptSetBufferKb(std::nullopt);
    void* table[ZORA_RTN_TABLE_SLOTS] = {};
    m.VwGetRtns(table, ZORA_RTN_TABLE_SLOTS);
    void* block = m.VwAllocProc();
    void* stream = nullptr;
    if (block != nullptr) m.VwLocalUp(&io->io, &stream, block);
    if (stream == nullptr) {
        if (block != nullptr) m.VwFreeProc(block);
        host::IoDestroy(io);
        r.status = Status::NoMemory;
        r.error = "host memory exhausted";
        return r;
    }
    Session session;
    Canvas* canvasPtr = nullptr;
    const std::vector<uint8_t>& fileBytes = bytes;
    BitmapSource source = [&m, stream, block, &fileBytes, &canvasPtr](uint32_t base, uint32_t locator) {
        return ReadBitmap(m, stream, block, fileBytes, *canvasPtr, base, locator);
    };
    Canvas canvas(setup, source, bytes);
    canvasPtr = &canvas;
    session.canvas = &canvas;
    Install(m, block);
    m.VwSetUser(&session, nullptr, block);

    uint8_t fileInfo[256] = {};
    const int32_t open = m.VwStreamOpen(stream, 0, 0, fileInfo, block);
    r.status = open == 0 ? Status::Ok : open == ZORA_NOT_EMF ? Status::NotEmf : open == ZORA_NO_MEMORY ? Status::NoMemory : Status::Failed;
    if (open == 0 && m.VwStreamSection(stream, block) == 0) {
        std::optional<uint32_t> previous;
        for (int i = 0; i < 1000000; ++i) {
            const int32_t rr = m.VwStreamRead(stream, block);
            if (rr != 0) {
                r.status = rr == ZORA_NO_MEMORY ? Status::NoMemory : Status::Failed;
                r.error = rr == ZORA_NO_MEMORY ? "host memory exhausted" : "VwStreamRead answered " + std::to_string(rr);
                break;
            }
            uint8_t state[ZORA_RESUME_STATE_SIZE] = {};
            m.VwGetData(state, block);
            uint32_t resume = 0;
            std::memcpy(&resume, state, 4);
            if (session.ended || (previous && *previous == resume)) break;
            previous = resume;
        }
    }
    m.VwStreamClose(stream, 0, block);
    HostIo* back = nullptr;
    m.VwLocalDown(stream, &back);
    m.VwFreeProc(block);
    host::IoDestroy(io);

    if (r.status == Status::NotEmf) r.error = file + " is not an Enhanced Metafile";
    else if (r.status == Status::NoMemory && r.error.empty()) r.error = "host memory exhausted";
    else if (r.status == Status::Failed && r.error.empty()) r.error = file + ": VwStreamOpen answered " + std::to_string(open);
    // What was drawn is written also when the module stopped early.
    if (canvas.Started()) {
        if (!canvas.Finish(&why) && r.status == Status::Ok) {
            r.status = Status::Failed;
            r.error = why;
        }
    } else if (r.status == Status::Ok) {
        r.status = Status::Failed;
        r.error = file + ": the module sent no graphics header";
    }
    r.width = canvas.Width();
    r.height = canvas.Height();
    if (setup.format == Format::Memory) r.pixels = canvas.Pixels();
    r.notes = canvas.Notes();
    for (const auto& [code, count] : session.failures) {
        r.notes["the module reported failure " + std::to_string(code)] = count;
        (code == ZORA_FAIL_INPUT ? r.inputFailures : r.otherFailures) += count;
    }
    return r;
}

}  // namespace zrender
