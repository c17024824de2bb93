// kit.cpp: the host kit's C API (include/zorez_ora/host_kit.h) over the
// engine, the module loader, the IO objects and the host memory.
#include "zorez_ora/host_kit.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "host.h"
#include "kit_doc.h"

namespace {

thread_local std::string g_message;

int Fail(int result, std::string message) {
    g_message = std::move(message);
    return result;
}

// Code of a module result, for open and read.
int OfModule(int32_t r, const char* what) {
    if (r == 0) return ZORA_KIT_OK;
    if (r == ZORA_NO_MEMORY) return Fail(ZORA_KIT_E_NO_MEMORY, std::string(what) + " found no host memory");
    return Fail(ZORA_KIT_E_MODULE_FAIL, std::string(what) + " answered " + std::to_string(r));
}

// The folder of this library (or of the executable it is linked into).
std::string OwnFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&zora_kit_load), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    const std::string self = info.dli_fname;
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

// A caller that loaded the kit with RTLD_LOCAL (ctypes does) would leave the
// host functions out of the global scope, where the module looks for them:
// the kit makes itself global before the module is loaded.
void MakeHostFunctionsGlobal() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&SYSNativeAlloc), &info) == 0 || info.dli_fname == nullptr)
        return;
    if (void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL)) dlclose(self);
}

}  // namespace

int KitFail(int result, std::string message) { return Fail(result, std::move(message)); }


namespace {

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
    if (!d->engine->Begin(&io->io)) return Fail(ZORA_KIT_E_NO_MEMORY, "no host memory for the document");
    const int32_t r = d->engine->Open();
    d->moduleResult = r;
    if (d->engine->openResult() == ZORA_NOT_EMF)
        return Fail(ZORA_KIT_E_NOT_EMF, "not an Enhanced Metafile");
    return OfModule(r, d->engine->openResult() != 0 ? "VwStreamOpen" : "VwStreamSection");
}

int Readable(const zora_doc* d) {
    if (d == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no document");
    if (d->engine == nullptr || !d->engine->begun() || d->engine->closed())
        return Fail(ZORA_KIT_E_ORDER, "the document is not open");
    return ZORA_KIT_OK;
}

}  // namespace

extern "C" {

const char* zora_strerror(int result) {
    switch (result) {
        case ZORA_KIT_OK: return "success";
        case ZORA_KIT_E_ARGUMENT: return "invalid argument";
        case ZORA_KIT_E_MODULE: return "the module cannot be loaded";
        case ZORA_KIT_E_OPEN: return "the input cannot be opened";
        case ZORA_KIT_E_NOT_EMF: return "not an Enhanced Metafile";
        case ZORA_KIT_E_NO_MEMORY: return "host memory exhausted";
        case ZORA_KIT_E_ORDER: return "call out of order for the document";
        case ZORA_KIT_E_MODULE_FAIL: return "the module failed";
        case ZORA_KIT_E_IMAGE: return "the module declined the image";
        case ZORA_KIT_E_IO: return "the caller's input failed";
        case ZORA_KIT_E_WRITE: return "the output cannot be written";
        default: return "unknown result";
    }
}

const char* zora_last_message(void) { return g_message.c_str(); }
const char* zora_kit_version(void) { return ZORA_KIT_VERSION; }

int zora_kit_load(const char* path, zora_kit** out) {
    if (out == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no place for the kit");
    *out = nullptr;
    std::string where;
    if (path != nullptr) {
        where = path;
    } else if (const char* env = std::getenv("ZOREZ_ORA_MODULE"); env && *env) {
        where = env;
    } else {
        // Installed: lib/libzora_host.so beside lib/zorez_ora/zorez_ora.so;
        // in the build tree both lie in bin/.
        const std::string dir = OwnFolder();
        where = dir + "/zorez_ora/zorez_ora.so";
        if (access(where.c_str(), R_OK) != 0) where = dir + "/zorez_ora.so";
    }
    MakeHostFunctionsGlobal();
    auto* kit = new zora_kit;
    std::string why;
    if (!host::ModuleLoad(where, &kit->module, &why)) {
        delete kit;
        return Fail(ZORA_KIT_E_MODULE, why);
    }
    kit->path = where;
    *out = kit;
    return ZORA_KIT_OK;
}

void zora_kit_free(zora_kit* kit) {
    if (kit == nullptr) return;
    host::ModuleUnload(&kit->module);
    delete kit;
}

const char* zora_kit_module_path(const zora_kit* kit) { return kit ? kit->path.c_str() : ""; }

// The module's version pointer names a NUL followed by its version marker:
// read as a string it is empty, and the marker starts one byte further on.
const char* zora_kit_module_version(const zora_kit* kit) {
    if (kit == nullptr || kit->module.version == nullptr || *kit->module.version == nullptr) return "";
    const char* v = *kit->module.version;
    return *v == '\0' ? v + 1 : v;
}

const unsigned char* zora_kit_module_id(const zora_kit* kit) { return kit ? kit->module.EmfId : nullptr; }

int zora_doc_new(zora_kit* kit, zora_doc** out) {
    if (kit == nullptr || out == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no kit or no place for the document");
    *out = new zora_doc;
    (*out)->kit = kit;
    return ZORA_KIT_OK;
}

void zora_doc_free(zora_doc* doc) {
    if (doc == nullptr) return;
    delete doc->engine;  // closes it when open
    host::IoDestroy(doc->io);
    delete doc;
}

int zora_doc_set_option(zora_doc* doc, int option, int64_t value) {
    if (doc == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no document");
    auto range = [&](int64_t lo, int64_t hi) {
        return value >= lo && value <= hi
                   ? ZORA_KIT_OK
                   : Fail(ZORA_KIT_E_ARGUMENT, "value " + std::to_string(value) + " out of range " +
                                                   std::to_string(lo) + ".." + std::to_string(hi));
    };
    int r = ZORA_KIT_OK;
    switch (option) {
        case ZORA_OPT_BUFFER_KB:
            if (doc->engine) return Fail(ZORA_KIT_E_ORDER, "the buffer is set before opening");
            if ((r = range(-1, UINT32_MAX)) == 0) doc->bufferKb = value;
            return r;
        case ZORA_OPT_LARGE_IO:
            if (doc->engine) return Fail(ZORA_KIT_E_ORDER, "large IO is set before opening");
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
            return Fail(ZORA_KIT_E_ARGUMENT, "unknown option " + std::to_string(option));
    }
}

int zora_doc_on(zora_doc* doc, uint32_t routine, zora_call_fn fn, void* user) {
    if (doc == nullptr || routine == 0 || routine > ZORA_ROUTINE_ID_MAX || host::RoutineName(static_cast<uint16_t>(routine)) == nullptr)
        return Fail(ZORA_KIT_E_ARGUMENT, "no document or no routine " + std::to_string(routine));
    doc->on[routine] = fn;
    doc->onUser[routine] = user;
    return ZORA_KIT_OK;
}

int zora_doc_on_all(zora_doc* doc, zora_call_fn fn, void* user) {
    if (doc == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no document");
    doc->all = fn;
    doc->allUser = user;
    return ZORA_KIT_OK;
}

int zora_doc_on_step(zora_doc* doc, zora_step_fn fn, void* user) {
    if (doc == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no document");
    doc->step = fn;
    doc->stepUser = user;
    return ZORA_KIT_OK;
}

int zora_doc_open_file(zora_doc* doc, const char* path) {
    if (doc == nullptr || path == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no document or no path");
    if (doc->engine) return Fail(ZORA_KIT_E_ORDER, "the document is open already");
    std::string why;
    host::IoObject* io = host::IoFromFile(path, doc->largeIo, &why);
    if (io == nullptr) return Fail(ZORA_KIT_E_OPEN, std::string(path) + ": " + why);
    return Open(doc, io);
}

int zora_doc_open_memory(zora_doc* doc, const void* bytes, size_t size) {
    if (doc == nullptr || (bytes == nullptr && size != 0)) return Fail(ZORA_KIT_E_ARGUMENT, "no document or no bytes");
    if (doc->engine) return Fail(ZORA_KIT_E_ORDER, "the document is open already");
    const auto* b = static_cast<const uint8_t*>(bytes);
    return Open(doc, host::IoFromMemory(std::vector<uint8_t>(b, b + size), doc->largeIo));
}

int zora_doc_open_io(zora_doc* doc, zora_read_fn read, zora_seek_fn seek, zora_tell_fn tell, void* user) {
    if (doc == nullptr || read == nullptr || seek == nullptr)
        return Fail(ZORA_KIT_E_ARGUMENT, "no document, or no read or seek function");
    if (doc->engine) return Fail(ZORA_KIT_E_ORDER, "the document is open already");
    host::IoCallbacks calls;
    calls.read = read;
    calls.seek = seek;
    calls.tell = tell;
    calls.user = user;
    return Open(doc, host::IoFromCallbacks(calls, doc->largeIo));
}

int zora_doc_step(zora_doc* doc, uint32_t breaks, int* finished) {
    if (int r = Readable(doc)) return r;
    host::Engine& e = *doc->engine;
    if (!e.opened() || e.openResult() != 0 || e.sectionResult() != 0)
        return Fail(ZORA_KIT_E_ORDER, "the document did not open");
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
}

int zora_doc_read_all(zora_doc* doc) {
    for (uint32_t i = 0; i < (doc ? doc->maxReads : 1); ++i) {
        int finished = 0;
        if (int r = zora_doc_step(doc, 0, &finished)) return r;
        if (finished) return ZORA_KIT_OK;
    }
    return ZORA_KIT_OK;
}

int32_t zora_doc_module_result(const zora_doc* doc) { return doc ? doc->moduleResult : 0; }

int zora_doc_finished(const zora_doc* doc) {
    return doc == nullptr || doc->engine == nullptr || doc->engine->finished() ? 1 : 0;
}

uint32_t zora_doc_resume_offset(const zora_doc* doc) {
    return Readable(doc) == 0 ? doc->engine->ResumeOffset() : 0;
}

size_t zora_state_size(void) { return ZORA_RESUME_STATE_SIZE; }

int zora_doc_get_state(zora_doc* doc, void* buffer, size_t size) {
    if (int r = Readable(doc)) return r;
    if (buffer == nullptr || size < ZORA_RESUME_STATE_SIZE)
        return Fail(ZORA_KIT_E_ARGUMENT, "the state needs " + std::to_string(ZORA_RESUME_STATE_SIZE) + " bytes");
    doc->engine->GetState(buffer);
    return ZORA_KIT_OK;
}

int zora_doc_set_state(zora_doc* doc, const void* buffer, size_t size) {
    if (int r = Readable(doc)) return r;
    if (buffer == nullptr || size != ZORA_RESUME_STATE_SIZE)
        return Fail(ZORA_KIT_E_ARGUMENT, "a state is " + std::to_string(ZORA_RESUME_STATE_SIZE) + " bytes");
    doc->engine->SetState(buffer);
    return ZORA_KIT_OK;
}

int zora_doc_close(zora_doc* doc) {
    if (int r = Readable(doc)) return r;
    doc->engine->Close();
    return ZORA_KIT_OK;
}

int zora_image_open(zora_doc* doc, uint32_t base, uint32_t locator, zora_image** out) {
    if (out == nullptr) return Fail(ZORA_KIT_E_ARGUMENT, "no place for the image");
    *out = nullptr;
    if (int r = Readable(doc)) return r;
    HostIo* io = nullptr;
    const int32_t r = doc->engine->OpenImage(base, locator, &io);
    doc->moduleResult = r;
    if (r != 0 || io == nullptr)
        return Fail(ZORA_KIT_E_IMAGE, "VwDoSpecial answered " + std::to_string(r) + " for base " +
                                          std::to_string(base) + " locator " + std::to_string(locator));
    *out = new zora_image{io};
    return ZORA_KIT_OK;
}

int zora_image_read(zora_image* image, void* buf, uint32_t size, uint32_t* count) {
    if (image == nullptr || count == nullptr || (buf == nullptr && size != 0))
        return Fail(ZORA_KIT_E_ARGUMENT, "no image, buffer or count");
    *count = 0;
    uint32_t got = 0;
    if (image->io->read(image->io, buf, size, &got) != 0) return Fail(ZORA_KIT_E_IMAGE, "the image read failed");
    *count = got > size ? size : got;
    return ZORA_KIT_OK;
}

void zora_image_close(zora_image* image) {
    if (image == nullptr) return;
    image->io->close(image->io);
    delete image;
}

const char* zora_routine_name(uint32_t routine) {
    const char* n = routine <= 0xFFFF ? host::RoutineName(static_cast<uint16_t>(routine)) : nullptr;
    return n ? n : "";
}

uint32_t zora_host_live_handles(void) { return host::MemLiveHandles(); }
uint32_t zora_host_misuse_count(void) { return static_cast<uint32_t>(host::MemMisuse().size()); }
const char* zora_host_misuse(uint32_t index) {
    const auto& log = host::MemMisuse();
    return index < log.size() ? log[index].c_str() : "";
}

}  // extern "C"
