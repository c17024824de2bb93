// SPDX-License-Identifier: MIT
// kit_io.cpp: the caller's IO functions called through the kit (kit_io.h).
#include "kit_io.h"

#include <string>

#include "kit_result.h"

namespace {

void Note(CallerIo* c, const char* what) {
    if (c->failed) return;  // the first failure is the one to tell
    c->failed = true;
    c->what = what;
}

int32_t CallRead(void* user, void* buf, uint32_t size, uint32_t* count) {
    auto* c = static_cast<CallerIo*>(user);
    int32_t r = 0;
    {
        CallerCode running;
        r = c->read(c->user, buf, size, count);
    }
    if (r != 0)
        Note(c, "read");
    else if (*count <= size)
        c->at += *count;
    return r;
}

int32_t CallSeek(void* user, int64_t offset, int32_t whence) {
    auto* c = static_cast<CallerIo*>(user);
    int32_t r = 0;
    {
        CallerCode running;
        r = c->seek(c->user, offset, whence);
    }
    if (r != 0) Note(c, "seek");
    return r;
}

int64_t CallTell(void* user) {
    auto* c = static_cast<CallerIo*>(user);
    int64_t r = 0;
    {
        CallerCode running;
        r = c->tell(c->user);
    }
    if (r < 0) Note(c, "tell");
    return r;
}

}  // namespace

host::IoCallbacks CallerIoCallbacks(CallerIo* io) {
    host::IoCallbacks calls;
    calls.read = &CallRead;
    calls.seek = &CallSeek;
    calls.tell = io->tell != nullptr ? &CallTell : nullptr;
    calls.user = io;
    return calls;
}

IoWatch::IoWatch(CallerIo* io) : io_(io), before_(io->failed) { io_->failed = false; }
IoWatch::~IoWatch() { io_->failed = before_; }

bool IoWatch::failed() const { return io_->failed; }

int IoWatch::Fail(const char* during) const {
    return KitFail(ZORA_KIT_E_IO, std::string("the input's ") + io_->what + " function failed " + during +
                                      " (after it had given " + std::to_string(io_->at) + " bytes)");
}
