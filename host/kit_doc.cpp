// SPDX-License-Identifier: MIT
// kit_doc.cpp: the host kit's documents (host_kit.h): the settings and
// callbacks of a document, opening it over a file, memory or the caller's
// IO, reading it whole or step by step, its resumable state, closing and
// freeing it. The images it announces are kit_image.cpp's.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "host.h"
#include "kit_doc.h"
#include "kit_io.h"
#include "kit_result.h"

namespace {

// Code of a module result, for open and read.
int OfModule(int32_t r, const char* what) {
    if (r == 0) return ZORA_KIT_OK;
    if (r == ZORA_NO_MEMORY) return KitFail(ZORA_KIT_E_NO_MEMORY, std::string(what) + " found no host memory");
    return KitFail(ZORA_KIT_E_MODULE_FAIL, std::string(what) + " answered " + std::to_string(r));
}

int32_t DocSink(void* ctx, const host::RoutineCall& c) {
    auto* d = static_cast<Doc*>(ctx);
    zora_call_fn fn = d->on[c.routine] ? d->on[c.routine] : d->all;
    void* user = d->on[c.routine] ? d->onUser[c.routine] : d->allUser;
    int32_t r = 0;
    if (fn != nullptr) {
        CallerCode running;
        r = fn(user, c.routine, c.ints, c.nints, c.bytes, c.nbytes);
    }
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
    auto* d = static_cast<Doc*>(ctx);
    if (d->step == nullptr) return;
    CallerCode running;
    d->step(d->stepUser, step, result, resume);
}

// Takes the IO object and runs the open steps. A caller's IO that failed
// while opening is said as such: the module sees only data that is not a
// metafile, or ends too soon.
int Open(Doc* d, host::IoObject* io) {
    d->io = io;
    IoWatch watch(&d->caller);
    host::ContextScope scope(d->ctx);
    if (d->bufferKb < 0)
        host::OptSetBufferKb(std::nullopt);
    else
        host::OptSetBufferKb(static_cast<uint32_t>(d->bufferKb));
    d->engine = new host::Engine(d->kit->module, host::Router{&DocSink, d}, &DocStep, d, d->ctx);
    if (!d->engine->Begin(&io->io)) return KitFail(ZORA_KIT_E_NO_MEMORY, "no host memory for the document");
    const int32_t r = d->engine->Open();
    d->moduleResult = r;
    if (watch.failed()) return watch.Fail("while the document was opened");
    if (d->engine->openResult() == ZORA_NOT_EMF)
        return KitFail(ZORA_KIT_E_NOT_EMF, "not an Enhanced Metafile");
    return OfModule(r, d->engine->openResult() != 0 ? "VwStreamOpen" : "VwStreamSection");
}

int Readable(const Doc* d) {
    if (d->engine == nullptr || !d->engine->begun() || d->engine->closed())
        return KitFail(ZORA_KIT_E_ORDER, "the document is not open");
    return ZORA_KIT_OK;
}

// What every open checks first: a live document, not opened yet, outside the
// caller's callbacks (an open enters the module).
int Openable(zora_doc* doc, const char* call, Doc** d) {
    if (int r = DocOf(doc, d)) return r;
    if (int r = RefuseInCallback(call)) return r;
    if ((*d)->engine) return KitFail(ZORA_KIT_E_ORDER, "the document is open already");
    return ZORA_KIT_OK;
}

}  // namespace

void CloseDoc(Doc* d) {
    while (!d->images.empty()) {
        Image* image = nullptr;
        if (ImageOf(d->images.back(), &image) == 0) DestroyImage(image);  // takes itself off the list
        else d->images.pop_back();
    }
    if (d->engine != nullptr) d->engine->Close();
}

void DestroyDoc(Doc* d) {
    CloseDoc(d);
    delete d->engine;
    host::IoDestroy(d->io);
    host::ContextFree(d->ctx);
    {
        std::lock_guard<std::mutex> hold(d->kit->docsLock);
        auto& docs = d->kit->docs;
        for (size_t i = 0; i < docs.size(); ++i)
            if (docs[i] == d->handle) {
                docs.erase(docs.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    ForgetDoc(d);
    delete d;
}

extern "C" {

int zora_doc_new(zora_kit* kit, zora_doc** out) {
    return Guarded([&]() -> int {
        if (out == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no place for the document");
        *out = nullptr;
        Kit* k = nullptr;
        if (int r = KitOf(kit, &k)) return r;
        auto doc = std::make_unique<Doc>();
        doc->kit = k;
        doc->ctx = host::ContextNew();
        if (doc->ctx == nullptr) return KitFail(ZORA_KIT_E_NO_MEMORY, "no memory for the document's host memory");
        try {
            std::lock_guard<std::mutex> hold(k->docsLock);
            k->docs.reserve(k->docs.size() + 1);
            RegisterDoc(doc.get());
            k->docs.push_back(doc->handle);
        } catch (...) {
            host::ContextFree(doc->ctx);
            throw;
        }
        *out = doc.release()->handle;
        return ZORA_KIT_OK;
    });
}

void zora_doc_free(zora_doc* doc) {
    Guarded([&] {
        Doc* d = nullptr;
        if (doc == nullptr || DocOf(doc, &d) != 0 || RefuseInCallback("zora_doc_free") != 0) return;
        DestroyDoc(d);
    });
}

int zora_doc_set_option(zora_doc* doc, int option, int64_t value) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        auto range = [&](int64_t lo, int64_t hi) {
            return value >= lo && value <= hi
                       ? ZORA_KIT_OK
                       : KitFail(ZORA_KIT_E_ARGUMENT, "value " + std::to_string(value) + " out of range " +
                                                       std::to_string(lo) + ".." + std::to_string(hi));
        };
        int r = ZORA_KIT_OK;
        switch (option) {
            case ZORA_OPT_BUFFER_KB:
                if (d->engine) return KitFail(ZORA_KIT_E_ORDER, "the buffer is set before opening");
                if ((r = range(-1, UINT32_MAX)) == 0) d->bufferKb = value;
                return r;
            case ZORA_OPT_LARGE_IO:
                if (d->engine) return KitFail(ZORA_KIT_E_ORDER, "large IO is set before opening");
                if ((r = range(0, 1)) == 0) d->largeIo = value != 0;
                return r;
            case ZORA_OPT_BREAK_ANSWER:
                if ((r = range(INT32_MIN, INT32_MAX)) == 0) d->breakAnswer = static_cast<int32_t>(value);
                return r;
            case ZORA_OPT_EOF_ANSWER:
                if ((r = range(INT32_MIN, INT32_MAX)) == 0) d->eofAnswer = static_cast<int32_t>(value);
                return r;
            case ZORA_OPT_MAX_READS:
                if ((r = range(1, UINT32_MAX)) == 0) d->maxReads = static_cast<uint32_t>(value);
                return r;
            case ZORA_OPT_EMFPLUS:
                if ((r = range(0, 1)) == 0) d->emfPlus = value != 0;
                return r;
            default:
                return KitFail(ZORA_KIT_E_ARGUMENT, "unknown option " + std::to_string(option));
        }
    });
}

int zora_doc_on(zora_doc* doc, uint32_t routine, zora_call_fn fn, void* user) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        if (routine == 0 || routine > ZORA_ROUTINE_ID_MAX || host::RoutineName(static_cast<uint16_t>(routine)) == nullptr)
            return KitFail(ZORA_KIT_E_ARGUMENT, "no routine " + std::to_string(routine));
        d->on[routine] = fn;
        d->onUser[routine] = user;
        return ZORA_KIT_OK;
    });
}

int zora_doc_on_all(zora_doc* doc, zora_call_fn fn, void* user) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        d->all = fn;
        d->allUser = user;
        return ZORA_KIT_OK;
    });
}

int zora_doc_on_step(zora_doc* doc, zora_step_fn fn, void* user) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        d->step = fn;
        d->stepUser = user;
        return ZORA_KIT_OK;
    });
}

int zora_doc_open_file(zora_doc* doc, const char* path) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = Openable(doc, "zora_doc_open_file", &d)) return r;
        if (path == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no path");
        std::string why;
        host::IoObject* io = host::IoFromFile(path, d->largeIo, &why);
        if (io == nullptr) return KitFail(ZORA_KIT_E_OPEN, std::string(path) + ": " + why);
        return Open(d, io);
    });
}

int zora_doc_open_memory(zora_doc* doc, const void* bytes, size_t size) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = Openable(doc, "zora_doc_open_memory", &d)) return r;
        if (bytes == nullptr && size != 0) return KitFail(ZORA_KIT_E_ARGUMENT, "no bytes");
        const auto* b = static_cast<const uint8_t*>(bytes);
        return Open(d, host::IoFromMemory(std::vector<uint8_t>(b, b + size), d->largeIo));
    });
}

int zora_doc_open_io(zora_doc* doc, zora_read_fn read, zora_seek_fn seek, zora_tell_fn tell, void* user) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = Openable(doc, "zora_doc_open_io", &d)) return r;
        if (read == nullptr || seek == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no read or seek function");
        d->caller = CallerIo{read, seek, tell, user};
        return Open(d, host::IoFromCallbacks(CallerIoCallbacks(&d->caller), d->largeIo));
    });
}

int zora_doc_step(zora_doc* doc, uint32_t breaks, int* finished) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        if (int r = RefuseInCallback("zora_doc_step")) return r;
        if (int r = Readable(d)) return r;
        host::Engine& e = *d->engine;
        if (!e.opened() || e.openResult() != 0 || e.sectionResult() != 0)
            return KitFail(ZORA_KIT_E_ORDER, "the document did not open");
        int r = ZORA_KIT_OK;
        if (!e.finished()) {
            IoWatch watch(&d->caller);
            d->budget = breaks;
            d->breaksSeen = 0;
            d->moduleResult = e.ReadOnce();
            // The module reads a failed read of the caller's as the end of
            // its data: only the kit knows it was not.
            r = watch.failed() ? watch.Fail("while the document was read") : OfModule(d->moduleResult, "VwStreamRead");
            d->budget = 0;
        }
        if (finished) *finished = e.finished() ? 1 : 0;
        return r;
    });
}

int zora_doc_read_all(zora_doc* doc) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        if (int r = RefuseInCallback("zora_doc_read_all")) return r;
        for (uint32_t i = 0; i < d->maxReads; ++i) {
            int finished = 0;
            if (int r = zora_doc_step(doc, 0, &finished)) return r;
            if (finished) return ZORA_KIT_OK;
        }
        return KitFail(ZORA_KIT_E_UNFINISHED, "the document has not finished after " + std::to_string(d->maxReads) +
                                               " reads (ZORA_OPT_MAX_READS)");
    });
}

int32_t zora_doc_module_result(const zora_doc* doc) {
    return Guarded([&]() -> int32_t {
        Doc* d = nullptr;
        return DocOf(doc, &d) == 0 ? d->moduleResult : 0;
    });
}

int zora_doc_finished(const zora_doc* doc) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        return DocOf(doc, &d) != 0 || d->engine == nullptr || d->engine->finished() ? 1 : 0;
    });
}

uint32_t zora_doc_resume_offset(const zora_doc* doc) {
    return Guarded([&]() -> uint32_t {
        Doc* d = nullptr;
        return DocOf(doc, &d) == 0 && Readable(d) == 0 ? d->engine->ResumeOffset() : 0;
    });
}

size_t zora_state_size(void) {
    return Guarded([&]() -> size_t { return ZORA_RESUME_STATE_SIZE; });
}

int zora_doc_get_state(zora_doc* doc, void* buffer, size_t size) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        if (int r = Readable(d)) return r;
        if (buffer == nullptr || size < ZORA_RESUME_STATE_SIZE)
            return KitFail(ZORA_KIT_E_ARGUMENT, "the state needs " + std::to_string(ZORA_RESUME_STATE_SIZE) + " bytes");
        d->engine->GetState(buffer);
        return ZORA_KIT_OK;
    });
}

int zora_doc_set_state(zora_doc* doc, const void* buffer, size_t size) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        if (int r = RefuseInCallback("zora_doc_set_state")) return r;
        if (int r = Readable(d)) return r;
        if (buffer == nullptr || size != ZORA_RESUME_STATE_SIZE)
            return KitFail(ZORA_KIT_E_ARGUMENT, "a state is " + std::to_string(ZORA_RESUME_STATE_SIZE) + " bytes");
        d->engine->SetState(buffer);
        return ZORA_KIT_OK;
    });
}

int zora_doc_close(zora_doc* doc) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (int r = DocOf(doc, &d)) return r;
        if (int r = RefuseInCallback("zora_doc_close")) return r;
        if (int r = Readable(d)) return r;
        CloseDoc(d);
        return ZORA_KIT_OK;
    });
}

}  // extern "C"
