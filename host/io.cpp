// SPDX-License-Identifier: MIT
// io.cpp: the host IO objects the module reads a metafile through.
//
// The module calls the entries of the HostIo table directly, with the object
// as first argument. Positions are 64-bit on the host side; the 32-bit
// entries see their low 32 bits. Seeking past the end is allowed (reads there
// deliver nothing), seeking before the start fails. Each object counts the
// calls the module makes; the read and seek fault plans fail them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host.h"

namespace host {
namespace {

struct IoImpl {
    std::vector<uint8_t> bytes;  // the data of a memory object
    int fd = -1;                 // the file of a file object, or -1
    uint64_t size = 0;           // length of the data
    uint64_t pos = 0;            // the host-side position
    IoCallbacks calls;           // a caller's object when calls.read is set

    IoImpl() = default;
    IoImpl(const IoImpl&) = delete;
    IoImpl& operator=(const IoImpl&) = delete;
    ~IoImpl() {
        if (fd >= 0) close(fd);
    }
};

IoObject* Self(HostIo* io) { return reinterpret_cast<IoObject*>(io); }
IoImpl* Impl(const IoObject* o) { return static_cast<IoImpl*>(o->impl); }

// A caller's object: the caller seeks; the position is asked of it when it
// can tell, and followed here otherwise (then a seek from the end fails).
int32_t CallerMove(IoImpl* d, uint32_t whence, int64_t offset) {
    if (whence > 2 || (whence == 2 && d->calls.tell == nullptr)) return -1;
    const int64_t target = whence == 1 ? static_cast<int64_t>(d->pos) + offset : offset;
    if (whence != 2 && target < 0) return -1;
    if (d->calls.seek(d->calls.user, offset, static_cast<int32_t>(whence)) != 0) return -1;
    if (d->calls.tell != nullptr) {
        const int64_t now = d->calls.tell(d->calls.user);
        if (now < 0) return -1;
        d->pos = static_cast<uint64_t>(now);
    } else {
        d->pos = static_cast<uint64_t>(target);
    }
    return 0;
}

int32_t MoveTo(IoObject* o, uint32_t whence, int64_t offset) {
    IoImpl* d = Impl(o);
    if (d->calls.read != nullptr) return CallerMove(d, whence, offset);
    int64_t from = 0;
    if (whence == 1)
        from = static_cast<int64_t>(d->pos);
    else if (whence == 2)
        from = static_cast<int64_t>(d->size);
    else if (whence != 0)
        return -1;
    const int64_t target = from + offset;
    if (target < 0) return -1;
    d->pos = static_cast<uint64_t>(target);
    return 0;
}

int32_t IoClose(HostIo*) { return 0; }  // the object lives until IoDestroy

int32_t IoRead(HostIo* io, void* buf, uint32_t size, uint32_t* count) {
    IoObject* o = Self(io);
    ++o->reads;
    if (count == nullptr) return -1;
    *count = 0;
    if (FaultStrikes(FaultSite::kRead)) return -1;
    IoImpl* d = Impl(o);
    if (d->calls.read != nullptr) {
        if (size == 0 || buf == nullptr) return 0;
        uint32_t got = 0;
        if (d->calls.read(d->calls.user, buf, size, &got) != 0) return -1;
        if (got > size) return -1;  // a count past the buffer is a broken reader
        d->pos += got;
        *count = got;
        return 0;
    }
    if (d->pos >= d->size || size == 0 || buf == nullptr) return 0;
    uint64_t n = d->size - d->pos;
    if (n > size) n = size;
    if (d->fd >= 0) {
        const ssize_t got = pread(d->fd, buf, n, static_cast<off_t>(d->pos));
        if (got < 0) return -1;
        n = static_cast<uint64_t>(got);
    } else {
        std::memcpy(buf, d->bytes.data() + d->pos, n);
    }
    d->pos += n;
    *count = static_cast<uint32_t>(n);
    return 0;
}

int32_t IoSeek(HostIo* io, uint32_t whence, int32_t offset) {
    IoObject* o = Self(io);
    ++o->seeks;
    if (FaultStrikes(FaultSite::kSeek)) return -1;
    return MoveTo(o, whence, offset);
}

int32_t IoTell(HostIo* io, uint32_t* position) {
    IoObject* o = Self(io);
    ++o->tells;
    if (position == nullptr) return -1;
    *position = static_cast<uint32_t>(Impl(o)->pos);
    return 0;
}

int32_t IoGetInfo(HostIo* io, uint32_t code, uintptr_t) {
    IoObject* o = Self(io);
    ++o->getInfos;
    const bool large = o->io.seek64 != nullptr && o->io.tell64 != nullptr;
    return code == ZORA_IO_INFO_LARGE_OFFSETS && large ? 0 : -1;
}

int32_t IoSeek64(HostIo* io, uint32_t whence, int64_t position) {
    IoObject* o = Self(io);
    ++o->seek64s;
    if (FaultStrikes(FaultSite::kSeek)) return -1;
    return MoveTo(o, whence, position);
}

int32_t IoTell64(HostIo* io, int64_t* position) {
    IoObject* o = Self(io);
    ++o->tell64s;
    if (position == nullptr) return -1;
    *position = static_cast<int64_t>(Impl(o)->pos);
    return 0;
}

// Takes the implementation; nothing leaks when the object finds no memory.
IoObject* Make(std::unique_ptr<IoImpl> impl, bool offer64) {
    auto o = std::make_unique<IoObject>();
    o->io.close = IoClose;
    o->io.read = IoRead;
    o->io.seek = IoSeek;
    o->io.tell = IoTell;
    o->io.getInfo = IoGetInfo;
    if (offer64) {
        o->io.seek64 = IoSeek64;
        o->io.tell64 = IoTell64;
    }
    o->impl = impl.release();
    return o.release();
}

}  // namespace

IoObject* IoFromMemory(const std::vector<uint8_t>& bytes, bool offer64) {
    auto d = std::make_unique<IoImpl>();
    d->bytes = bytes;
    d->size = bytes.size();
    return Make(std::move(d), offer64);
}

IoObject* IoFromFile(const std::string& path, bool offer64, std::string* error) {
    auto d = std::make_unique<IoImpl>();  // before the file, which it would leak
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below, as the module seeks.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    int err = 0;
    if (fd < 0)
        err = errno;
    else if (fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    if (err == 0 && !S_ISREG(st.st_mode)) {
        close(fd);
        if (error) *error = "not a regular file (the module needs a file it can seek in)";
        return nullptr;
    }
    if (err != 0) {
        if (fd >= 0) close(fd);
        if (error) *error = std::strerror(err);
        return nullptr;
    }
    d->fd = fd;
    d->size = static_cast<uint64_t>(st.st_size);
    return Make(std::move(d), offer64);
}

IoObject* IoFromCallbacks(const IoCallbacks& calls, bool offer64) {
    if (calls.read == nullptr || calls.seek == nullptr) return nullptr;
    auto d = std::make_unique<IoImpl>();
    d->calls = calls;
    if (calls.tell != nullptr) {
        const int64_t now = calls.tell(calls.user);
        d->pos = now > 0 ? static_cast<uint64_t>(now) : 0;
    }
    return Make(std::move(d), offer64);
}

void IoDestroy(IoObject* io) {
    if (io == nullptr) return;
    delete Impl(io);
    delete io;
}

bool IoReadAt(const IoObject* io, uint64_t at, void* buf, size_t n) {
    const IoImpl* d = io != nullptr ? Impl(io) : nullptr;
    if (d == nullptr || d->calls.read != nullptr || at > d->size || n > d->size - at) return false;
    if (d->fd < 0) {
        std::memcpy(buf, d->bytes.data() + at, n);
        return true;
    }
    return pread(d->fd, buf, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
}

uint64_t IoPosition(const IoObject* io) { return Impl(io)->pos; }

}  // namespace host
