// kit_doc.cpp: the host kit's documents and their images (host_kit.h): the
// settings and callbacks of a document, opening it over a file, memory or the
// caller's IO, reading it whole or step by step, its resumable state, and
// the images it announces.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "host.h"
#include "kit_doc.h"
#include "kit_result.h"

namespace {

// Code of a module result, for open and read.
int OfModule(int32_t r, const char* what) {
    if (r == 0) return ZORA_KIT_OK;
    if (r == ZORA_NO_MEMORY) return KitFail(ZORA_KIT_E_NO_MEMORY, std::string(what) + " found no host memory");
    return KitFail(ZORA_KIT_E_MODULE_FAIL, std::string(what) + " answered " + std::to_string(r));
}

int32_t DocSink(void* ctx, const host::RoutineCall& c) {
    auto* d = static_cast<zora_doc*>(ctx);
    zora_call_fn fn = d->on[c.routine] ? d->on[c.routine] : d->all;
    void* user = d->on[c.routine] ? d->onUser[c.routine] : d->allUser;
    const int32_t r = fn ? fn(user, c.routine, c.ints, c.nints, c.bytes, c.nbytes) : 0;
    if (c.routine == ZORA_ID_SoGraphicsHeader && c.nbytes == sizeof d->header) {
        std::memcpy(d->header, c.bytes, sizeof d->header);
        d->hasHeader = true;
    }
    switch (c.routine) {
        case ZORA_ID_SoSignalBreak:
            if (c.ints[0] == ZORA_BREAK_EOF) return d->eofAnswer;
            if (c.ints[0] != ZORA_BREAK_RECORD) return 0;
            if (d->budget == 0) return d->breakAnswer;
            return ++d->breaksSeen >= d->budget ? 1 : 0;
        case ZORA_ID_SoMonoPattern: {
            const int32_t id = d->nextPattern++;
            return r != 0 ? r : id;
        }
        case ZORA_ID_SoGradientBegin: {
            const int32_t id = d->nextGradient++;
            return r != 0 ? r : id;
        }
        default:
            return 0;
    }
}

void DocStep(void* ctx, uint32_t step, int32_t result, uint32_t resume) {
    auto* d = static_cast<zora_doc*>(ctx);
    if (d->step) d->step(d->stepUser, step, result, resume);
}

// Takes the IO object and runs the open steps.
int Open(zora_doc* d, host::IoObject* io) {
    d->io = io;
    if (d->bufferKb < 0)
        host::OptSetBufferKb(std::nullopt);
    else
        host::OptSetBufferKb(static_cast<uint32_t>(d->bufferKb));
    d->engine = new host::Engine(d->kit->module, host::Router{&DocSink, d}, &DocStep, d);
    if (!d->engine->Begin(&io->io)) return KitFail(ZORA_KIT_E_NO_MEMORY, "no host memory for the document");
    const int32_t r = d->engine->Open();
    d->moduleResult = r;
    if (d->engine->openResult() == ZORA_NOT_EMF)
        return KitFail(ZORA_KIT_E_NOT_EMF, "not an Enhanced Metafile");
    return OfModule(r, d->engine->openResult() != 0 ? "VwStreamOpen" : "VwStreamSection");
}

int Readable(const zora_doc* d) {
    if (d == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no document");
    if (d->engine == nullptr || !d->engine->begun() || d->engine->closed())
        return KitFail(ZORA_KIT_E_ORDER, "the document is not open");
    return ZORA_KIT_OK;
}

}  // namespace

extern "C" {

int zora_doc_new(zora_kit* kit, zora_doc** out) {
    return Guarded([&]() -> int {
        if (kit == nullptr || out == nullptr)
            return KitFail(ZORA_KIT_E_ARGUMENT, "no kit or no place for the document");
        *out = nullptr;
        auto* doc = new zora_doc;
        doc->kit = kit;
        *out = doc;
        return ZORA_KIT_OK;
    });
}

void zora_doc_free(zora_doc* doc) {
    Guarded([&] {
        if (doc == nullptr) return;
        delete doc->engine;  // closes it when open
        host::IoDestroy(doc->io);
        delete doc;
    });
}

int zora_doc_set_option(zora_doc* doc, int option, int64_t value) {
    return Guarded([&]() -> int {
        if (doc == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no document");
        auto range = [&](int64_t lo, int64_t hi) {
            return value >= lo && value <= hi
                       ? ZORA_KIT_OK
                       : KitFail(ZORA_KIT_E_ARGUMENT, "value " + std::to_string(value) + " out of range " +
                                                       std::to_string(lo) + ".." + std::to_string(hi));
        };
        int r = ZORA_KIT_OK;
        switch (option) {
            case ZORA_OPT_BUFFER_KB:
                if (doc->engine) return KitFail(ZORA_KIT_E_ORDER, "the buffer is set before opening");
                if ((r = range(-1, UINT32_MAX)) == 0) doc->bufferKb = value;
                return r;
            case ZORA_OPT_LARGE_IO:
                if (doc->engine) return KitFail(ZORA_KIT_E_ORDER, "large IO is set before opening");
                if ((r = range(0, 1)) == 0) doc->largeIo = value != 0;
                return r;
            case ZORA_OPT_BREAK_ANSWER:
                if ((r = range(INT32_MIN, INT32_MAX)) == 0) doc->breakAnswer = static_cast<int32_t>(value);
                return r;
            case ZORA_OPT_EOF_ANSWER:
                if ((r = range(INT32_MIN, INT32_MAX)) == 0) doc->eofAnswer = static_cast<int32_t>(value);
                return r;
            case ZORA_OPT_MAX_READS:
                if ((r = range(1, UINT32_MAX)) == 0) doc->maxReads = static_cast<uint32_t>(value);
                return r;
            default:
                return KitFail(ZORA_KIT_E_ARGUMENT, "unknown option " + std::to_string(option));
        }
    });
}

int zora_doc_on(zora_doc* doc, uint32_t routine, zora_call_fn fn, void* user) {
    return Guarded([&]() -> int {
        if (doc == nullptr || routine == 0 || routine > ZORA_ROUTINE_ID_MAX ||
            host::RoutineName(static_cast<uint16_t>(routine)) == nullptr)
            return KitFail(ZORA_KIT_E_ARGUMENT, "no document or no routine " + std::to_string(routine));
        doc->on[routine] = fn;
        doc->onUser[routine] = user;
        return ZORA_KIT_OK;
    });
}

int zora_doc_on_all(zora_doc* doc, zora_call_fn fn, void* user) {
    return Guarded([&]() -> int {
        if (doc == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no document");
        doc->all = fn;
        doc->allUser = user;
        return ZORA_KIT_OK;
    });
}

int zora_doc_on_step(zora_doc* doc, zora_step_fn fn, void* user) {
    return Guarded([&]() -> int {
        if (doc == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no document");
        doc->step = fn;
        doc->stepUser = user;
        return ZORA_KIT_OK;
    });
}

int zora_doc_open_file(zora_doc* doc, const char* path) {
    return Guarded([&]() -> int {
        if (doc == nullptr || path == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no document or no path");
        if (doc->engine) return KitFail(ZORA_KIT_E_ORDER, "the document is open already");
        std::string why;
        host::IoObject* io = host::IoFromFile(path, doc->largeIo, &why);
        if (io == nullptr) return KitFail(ZORA_KIT_E_OPEN, std::string(path) + ": " + why);
        return Open(doc, io);
    });
}

int zora_doc_open_memory(zora_doc* doc, const void* bytes, size_t size) {
    return Guarded([&]() -> int {
        if (doc == nullptr || (bytes == nullptr && size != 0))
            return KitFail(ZORA_KIT_E_ARGUMENT, "no document or no bytes");
        if (doc->engine) return KitFail(ZORA_KIT_E_ORDER, "the document is open already");
        const auto* b = static_cast<const uint8_t*>(bytes);
        return Open(doc, host::IoFromMemory(std::vector<uint8_t>(b, b + size), doc->largeIo));
    });
}

int zora_doc_open_io(zora_doc* doc, zora_read_fn read, zora_seek_fn seek, zora_tell_fn tell, void* user) {
    return Guarded([&]() -> int {
        if (doc == nullptr || read == nullptr || seek == nullptr)
            return KitFail(ZORA_KIT_E_ARGUMENT, "no document, or no read or seek function");
        if (doc->engine) return KitFail(ZORA_KIT_E_ORDER, "the document is open already");
        host::IoCallbacks calls;
        calls.read = read;
        calls.seek = seek;
        calls.tell = tell;
        calls.user = user;
        return Open(doc, host::IoFromCallbacks(calls, doc->largeIo));
    });
}

int zora_doc_step(zora_doc* doc, uint32_t breaks, int* finished) {
    return Guarded([&]() -> int {
        if (int r = Readable(doc)) return r;
        host::Engine& e = *doc->engine;
        if (!e.opened() || e.openResult() != 0 || e.sectionResult() != 0)
            return KitFail(ZORA_KIT_E_ORDER, "the document did not open");
        int r = ZORA_KIT_OK;
        if (!e.finished()) {
            doc->budget = breaks;
            doc->breaksSeen = 0;
            doc->moduleResult = e.ReadOnce();
            r = OfModule(doc->moduleResult, "VwStreamRead");
            doc->budget = 0;
        }
        if (finished) *finished = e.finished() ? 1 : 0;
        return r;
    });
}

int zora_doc_read_all(zora_doc* doc) {
    return Guarded([&]() -> int {
        for (uint32_t i = 0; i < (doc ? doc->maxReads : 1); ++i) {
            int finished = 0;
            if (int r = zora_doc_step(doc, 0, &finished)) return r;
            if (finished) return ZORA_KIT_OK;
        }
        return KitFail(ZORA_KIT_E_UNFINISHED, "the document has not finished after " + std::to_string(doc->maxReads) +
                                               " reads (ZORA_OPT_MAX_READS)");
    });
}

int32_t zora_doc_module_result(const zora_doc* doc) {
    return Guarded([&]() -> int32_t { return doc ? doc->moduleResult : 0; });
}

int zora_doc_finished(const zora_doc* doc) {
    return Guarded([&]() -> int {
        return doc == nullptr || doc->engine == nullptr || doc->engine->finished() ? 1 : 0;
    });
}

uint32_t zora_doc_resume_offset(const zora_doc* doc) {
    return Guarded([&]() -> uint32_t {
        return Readable(doc) == 0 ? doc->engine->ResumeOffset() : 0;
    });
}

size_t zora_state_size(void) {
    return Guarded([&]() -> size_t { return ZORA_RESUME_STATE_SIZE; });
}

int zora_doc_get_state(zora_doc* doc, void* buffer, size_t size) {
    return Guarded([&]() -> int {
        if (int r = Readable(doc)) return r;
        if (buffer == nullptr || size < ZORA_RESUME_STATE_SIZE)
            return KitFail(ZORA_KIT_E_ARGUMENT, "the state needs " + std::to_string(ZORA_RESUME_STATE_SIZE) + " bytes");
        doc->engine->GetState(buffer);
        return ZORA_KIT_OK;
    });
}

int zora_doc_set_state(zora_doc* doc, const void* buffer, size_t size) {
    return Guarded([&]() -> int {
        if (int r = Readable(doc)) return r;
        if (buffer == nullptr || size != ZORA_RESUME_STATE_SIZE)
            return KitFail(ZORA_KIT_E_ARGUMENT, "a state is " + std::to_string(ZORA_RESUME_STATE_SIZE) + " bytes");
        doc->engine->SetState(buffer);
        return ZORA_KIT_OK;
    });
}

int zora_doc_close(zora_doc* doc) {
    return Guarded([&]() -> int {
        if (int r = Readable(doc)) return r;
        doc->engine->Close();
        return ZORA_KIT_OK;
    });
}

int zora_image_open(zora_doc* doc, uint32_t base, uint32_t locator, zora_image** out) {
    return Guarded([&]() -> int {
        if (out == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no place for the image");
        *out = nullptr;
        if (int r = Readable(doc)) return r;
        // Made first: once the module has opened the image, nothing fails.
        auto image = std::make_unique<zora_image>();
        HostIo* io = nullptr;
        const int32_t r = doc->engine->OpenImage(base, locator, &io);
        doc->moduleResult = r;
        if (r != 0 || io == nullptr)
            return KitFail(ZORA_KIT_E_IMAGE, "VwDoSpecial answered " + std::to_string(r) + " for base " +
                                              std::to_string(base) + " locator " + std::to_string(locator));
        image->io = io;
        *out = image.release();
        return ZORA_KIT_OK;
    });
}

int zora_image_read(zora_image* image, void* buf, uint32_t size, uint32_t* count) {
    return Guarded([&]() -> int {
        if (image == nullptr || count == nullptr || (buf == nullptr && size != 0))
            return KitFail(ZORA_KIT_E_ARGUMENT, "no image, buffer or count");
        *count = 0;
        uint32_t got = 0;
        if (image->io->read(image->io, buf, size, &got) != 0) return KitFail(ZORA_KIT_E_IMAGE, "the image read failed");
        *count = got > size ? size : got;
        return ZORA_KIT_OK;
    });
}

void zora_image_close(zora_image* image) {
    Guarded([&] {
        if (image == nullptr) return;
        image->io->close(image->io);
        delete image;
    });
}

}  // extern "C"
