// SPDX-License-Identifier: MIT
// kit_access.cpp: what a library built on the kit needs of an opened
// document beyond the output routine calls: the input's bytes read aside
// (an image pattern brush is found by its offset in the file, not through
// the module's stream), the graphics header sent while opening, a reading
// from the section's start with every call routed to one callback, and the
// thread's last message set in the kit's own words.
#include <cstring>
#include <new>
#include <string>

#include "kit_doc.h"
#include "kit_io.h"
#include "kit_result.h"

namespace {

// The document a handle names, opened.
int OpenedForAccess(const zora_doc* handle, Doc** out) {
    if (int r = DocOf(handle, out)) return r;
    const Doc* d = *out;
    if (d->engine == nullptr || !d->engine->opened() || d->engine->closed())
        return KitFail(ZORA_KIT_E_ORDER, "the document is not open");
    if (d->engine->openResult() != 0 || d->engine->sectionResult() != 0)
        return KitFail(ZORA_KIT_E_ORDER, "the document did not open");
    return ZORA_KIT_OK;
}

// The IO object's own entries, with its position kept: whatever is read
// aside, the module's next read starts where it would have. 64-bit entries
// when the object offers them, the 32-bit ones otherwise.
class Aside {
public:
    explicit Aside(host::IoObject* io) : io_(&io->io) { saved_ = Tell(&start_); }
    ~Aside() {
        if (saved_) Seek(0, start_);
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

    bool saved() const { return saved_; }
    bool Tell(int64_t* at) {
        if (io_->tell64 != nullptr) return io_->tell64(io_, at) == 0;
        uint32_t p = 0;
        if (io_->tell(io_, &p) != 0) return false;
        *at = p;
        return true;
    }
    bool Seek(uint32_t whence, int64_t offset) {
        if (io_->seek64 != nullptr) return io_->seek64(io_, whence, offset) == 0;
        if (offset < INT32_MIN || offset > INT32_MAX) return false;
        return io_->seek(io_, whence, static_cast<int32_t>(offset)) == 0;
    }
    // Up to n bytes from the position; false when a read fails.
    bool Read(void* buf, size_t n, size_t* got) {
        auto* p = static_cast<uint8_t*>(buf);
        *got = 0;
        while (*got < n) {
            const size_t left = n - *got;
            const auto ask = static_cast<uint32_t>(left > 0x40000000u ? 0x40000000u : left);
            uint32_t count = 0;
            if (io_->read(io_, p + *got, ask, &count) != 0 || count > ask) return false;
            if (count == 0) break;
            *got += count;
        }
        return true;
    }

private:
    HostIo* io_;
    int64_t start_ = 0;
    bool saved_ = false;
};

}  // namespace

extern "C" {

int zora_kit_fail(int result, const char* message) {
    Guarded([&]() -> int { return KitFail(result, message != nullptr ? message : ""); });
    return result;  // also when no room was left for the message
}

int zora_doc_read_at(zora_doc* doc, uint64_t offset, void* buf, size_t n, size_t* got) {
    return Guarded([&]() -> int {
        if (got != nullptr) *got = 0;
        if (got == nullptr || (buf == nullptr && n != 0)) return KitFail(ZORA_KIT_E_ARGUMENT, "no buffer or no count");
        Doc* d = nullptr;
        if (int r = OpenedForAccess(doc, &d)) return r;
        if (n == 0) return ZORA_KIT_OK;
        host::ContextScope scope(d->ctx);  // the read fault plan is the document's
        // A file or memory object reads in place; a caller's object, or a range
        // that runs past the end, through the object's entries.
        if (host::IoReadAt(d->io, offset, buf, n)) {
            *got = n;
            return ZORA_KIT_OK;
        }
        if (offset > static_cast<uint64_t>(INT64_MAX)) return ZORA_KIT_OK;  // past any end
        // Its own failures are told here: the reading around it, when this
        // is called inside a callback, does not answer for them.
        IoWatch watch(&d->caller);
        Aside aside(d->io);
        if (!aside.saved()) return KitFail(ZORA_KIT_E_IO, "the input cannot tell its position");
        if (!aside.Seek(0, static_cast<int64_t>(offset)))
            return KitFail(ZORA_KIT_E_IO, "the input cannot seek to " + std::to_string(offset));
        if (!aside.Read(buf, n, got)) return KitFail(ZORA_KIT_E_IO, "the input read failed");
        return ZORA_KIT_OK;
    });
}

int zora_doc_input_size(zora_doc* doc, uint64_t* size) {
    return Guarded([&]() -> int {
        if (size != nullptr) *size = 0;
        if (size == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no place for the size");
        Doc* d = nullptr;
        if (int r = OpenedForAccess(doc, &d)) return r;
        host::ContextScope scope(d->ctx);
        IoWatch watch(&d->caller);
        Aside aside(d->io);
        int64_t end = 0;
        if (!aside.saved() || !aside.Seek(2, 0) || !aside.Tell(&end) || end < 0)
            return KitFail(ZORA_KIT_E_IO, "the input's size cannot be learned (its IO cannot seek from the end)");
        *size = static_cast<uint64_t>(end);
        return ZORA_KIT_OK;
    });
}

int zora_doc_graphics_header(const zora_doc* doc, void* out, size_t size) {
    return Guarded([&]() -> int {
        Doc* d = nullptr;
        if (out == nullptr || size < sizeof d->header)
            return KitFail(ZORA_KIT_E_ARGUMENT, "the graphics header needs 48 bytes");
        if (int r = OpenedForAccess(doc, &d)) return r;
        if (!d->hasHeader) return KitFail(ZORA_KIT_E_MODULE_FAIL, "the module sent no graphics header");
        std::memcpy(out, d->header, sizeof d->header);
        return ZORA_KIT_OK;
    });
}

int zora_doc_read_all_to(zora_doc* doc, zora_call_fn fn, void* user) {
    return Guarded([&]() -> int {
        if (int r = RefuseInCallback("zora_doc_read_all_to")) return r;
        Doc* d = nullptr;
        if (int r = OpenedForAccess(doc, &d)) return r;
        // The module's resume offset stays at the start until a read moves it.
        if (fn == nullptr) return KitFail(ZORA_KIT_E_ARGUMENT, "no callback");
        if (d->engine->finished() || d->engine->ResumeOffset() != 0)
            return KitFail(ZORA_KIT_E_ORDER, "the document has been read already");
        zora_call_fn on[ZORA_ROUTINE_ID_MAX + 1];
        std::memcpy(on, d->on, sizeof on);
        zora_call_fn all = d->all;
        void* allUser = d->allUser;
        zora_step_fn step = d->step;
        std::memset(d->on, 0, sizeof d->on);
        d->all = fn;
        d->allUser = user;
        d->step = nullptr;
        // The section's start again: the graphics header and the starting
        // device context were sent while opening, before fn was there to see
        // them. Nothing has been read, so the module's state is as it was then.
        {
            host::ContextScope scope(d->ctx);
            d->moduleResult = d->kit->module.VwStreamSection(d->engine->stream(), d->engine->block());
        }
        int r = d->moduleResult == 0
                    ? ZORA_KIT_OK
                    : KitFail(ZORA_KIT_E_MODULE_FAIL, "VwStreamSection answered " + std::to_string(d->moduleResult));
        bool finished = false;
        for (uint32_t i = 0; r == ZORA_KIT_OK && !finished && i < d->maxReads; ++i) {
            int done = 0;
            r = zora_doc_step(doc, 0, &done);
            finished = done != 0;
        }
        // As zora_doc_read_all: a read limit that comes first is said.
        if (r == ZORA_KIT_OK && !finished)
            r = KitFail(ZORA_KIT_E_UNFINISHED, "the read limit came before the end of the document");
        std::memcpy(d->on, on, sizeof on);
        d->all = all;
        d->allUser = allUser;
        d->step = step;
        return r;
    });
}

}  // extern "C"
