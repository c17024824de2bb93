// faults.cpp: arming the host faults of faults.h.
#include "faults.h"

namespace zt {
namespace {

// What the replacement IO functions need: which site fails and from which call, and the host's own
// functions, to which calls that should still work are passed on.
struct LastingIoFault {
    host::IoObject* io = nullptr;
    Site site = Site::kRead;
    uint32_t from = 0;  // the first call, by the host's own counter, that fails
    decltype(HostIo::read) read = nullptr;
    decltype(HostIo::seek) seek = nullptr;
    decltype(HostIo::seek64) seek64 = nullptr;
    uint32_t failed = 0;
};
// There is one instance because the hooks receive only a HostIo pointer. Arming a lasting IO fault
// for another document replaces it.
LastingIoFault lasting;
bool lastingMemory = false;  // the fault armed last is a memory fault from then on

int32_t LastingRead(HostIo* self, void* buf, uint32_t size, uint32_t* count) {
    // The counter plus one is the number of the call now being made. With 4 reads done and n = 1,
    // from is 5, so the very next read fails.
    if (lasting.site != Site::kRead || lasting.io->reads + 1 < lasting.from) return lasting.read(self, buf, size, count);
    // The host's function is not run for a failed call, so the hook has to advance the counter
    // itself to keep the numbering right.
    ++lasting.io->reads;
    ++lasting.failed;
    if (count != nullptr) *count = 0;
    return -1;
}

bool SeekFailsNow() {
    // Both kinds of seek count as one sequence, so n means the n-th seek of either width.
    return lasting.site == Site::kSeek && lasting.io->seeks + lasting.io->seek64s + 1 >= lasting.from;
}

int32_t LastingSeek(HostIo* self, uint32_t whence, int32_t offset) {
    if (!SeekFailsNow()) return lasting.seek(self, whence, offset);
    ++lasting.io->seeks;
    ++lasting.failed;
    return -1;
}

int32_t LastingSeek64(HostIo* self, uint32_t whence, int64_t position) {
    if (!SeekFailsNow()) return lasting.seek64(self, whence, position);
    ++lasting.io->seek64s;
    ++lasting.failed;
    return -1;
}

}  // namespace

void ArmMemory(const FaultKind& kind, uint32_t n) {
    const bool once = kind.span == Span::kOnce;
    // The condition picks one of two functions with the same signature, and the one picked is
    // called with n.
    if (kind.site == Site::kAlloc) (once ? host::MemFailAlloc : host::MemFailAllocFrom)(n);
    if (kind.site == Site::kRealloc) (once ? host::MemFailRealloc : host::MemFailReallocFrom)(n);
    if (kind.site == Site::kLock) (once ? host::MemFailLock : host::MemFailLockFrom)(n);
    lastingMemory = !once && n != 0;
}

void ArmIo(Doc& d, const FaultKind& kind, uint32_t n) {
    if (kind.span == Span::kOnce) {
        if (kind.site == Site::kRead) host::IoFailRead(d.io, n);
        if (kind.site == Site::kSeek) host::IoFailSeek(d.io, n);
        return;
    }
    lastingMemory = false;
    HostIo& io = d.io->io;
    const uint32_t done = kind.site == Site::kRead ? d.io->reads : d.io->seeks + d.io->seek64s;
    // The current functions are saved before the hooks go in, so passed-on calls reach them. The
    // IO object must still hold the host's own functions here, or a hook would call itself.
    lasting = LastingIoFault{d.io, kind.site, done + n, io.read, io.seek, io.seek64};
    io.read = &LastingRead;
    io.seek = &LastingSeek;
    // A null seek64 stays null, so a host that offers no 64-bit seek still looks that way to the
    // module.
    if (io.seek64 != nullptr) io.seek64 = &LastingSeek64;
}

uint32_t LastingFailures() { return lastingMemory ? host::MemPlannedFailures() : lasting.failed; }

}  // namespace zt
