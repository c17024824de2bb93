// SPDX-License-Identifier: MIT
// web_files.cpp: the files of the WebAssembly core, in its own memory.
//
// The core is wasm64 lowered to wasm32, and the JavaScript file system of
// this emscripten reads 32-bit layouts (iovecs, varargs, struct stat) from
// it. So the system calls that libc makes for files are defined here, in
// C++, against the real wasm64 layouts, and never reach JavaScript: a flat
// table of named files, with fds 0 to 2 as files too. JavaScript fills the
// input and the arguments through web_entry.cpp's exports and reads the
// outputs back the same way; standard output and standard error are two
// of the files. Nothing outlives a document: each starts with Reset.
#include "web_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace webfiles {
namespace {

using Data = std::shared_ptr<std::vector<uint8_t>>;

struct Open {
    Data data;
    uint64_t pos = 0;
    int flags = 0;
    bool used = false;
};

std::map<std::string, Data>& Files() {
    static std::map<std::string, Data> files;
    return files;
}

std::vector<Open>& Fds() {
    static std::vector<Open> fds(3);
    return fds;
}

bool IsFolder(const std::string& p) { return p == "/" || p == "/job" || p == "/job/" || p == "."; }

Open* Fd(long fd) {
    auto& fds = Fds();
    if (fd < 0 || static_cast<size_t>(fd) >= fds.size() || !fds[fd].used) return nullptr;
    return &fds[fd];
}

long NewFd(Data data, int flags) {
    auto& fds = Fds();
    size_t i = 3;
    while (i < fds.size() && fds[i].used) ++i;
    if (i == fds.size()) fds.emplace_back();
    fds[i] = Open{std::move(data), 0, flags, true};
    return static_cast<long>(i);
}

long OpenPath(const char* path, long flags) {
    const std::string p = path;
    if (IsFolder(p)) return -EISDIR;
    auto& files = Files();
    auto it = files.find(p);
    if (it == files.end()) {
        if ((flags & O_CREAT) == 0) return -ENOENT;
        it = files.emplace(p, std::make_shared<std::vector<uint8_t>>()).first;
    } else if ((flags & O_CREAT) && (flags & O_EXCL)) {
        return -EEXIST;
    }
    if (flags & O_TRUNC) it->second->clear();
    return NewFd(it->second, static_cast<int>(flags));
}

void FillStat(const Data& d, bool folder, struct stat* st) {
    std::memset(st, 0, sizeof *st);
    st->st_mode = folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    st->st_size = folder ? 0 : static_cast<off_t>(d->size());
    st->st_nlink = 1;
    st->st_blksize = 4096;
}

long StatPath(const char* path, long buf) {
    const std::string p = path;
    auto* st = reinterpret_cast<struct stat*>(buf);
    if (IsFolder(p)) return FillStat(nullptr, true, st), 0;
    auto it = Files().find(p);
    if (it == Files().end()) return -ENOENT;
    FillStat(it->second, false, st);
    return 0;
}

}  // namespace

void Reset(const std::string& out, const std::string& err) {
    auto& files = Files();
    files.clear();
    auto& fds = Fds();
    fds.assign(3, Open{});
    fds[0] = Open{std::make_shared<std::vector<uint8_t>>(), 0, O_RDONLY, true};
    fds[1] = Open{files[out] = std::make_shared<std::vector<uint8_t>>(), 0, O_WRONLY, true};
    fds[2] = Open{files[err] = std::make_shared<std::vector<uint8_t>>(), 0, O_WRONLY, true};
}

std::vector<uint8_t>* File(const std::string& path, bool create) {
    auto& files = Files();
    auto it = files.find(path);
    if (it == files.end()) {
        if (!create) return nullptr;
        it = files.emplace(path, std::make_shared<std::vector<uint8_t>>()).first;
    }
    return it->second.get();
}

}  // namespace webfiles

using webfiles::Fd;

extern "C" {

long __syscall_open(long path, long flags, ...) { return webfiles::OpenPath(reinterpret_cast<const char*>(path), flags); }
long __syscall_openat(long, long path, long flags, ...) {
    return webfiles::OpenPath(reinterpret_cast<const char*>(path), flags);
}
long __syscall_unlink(long path) { return webfiles::Files().erase(reinterpret_cast<const char*>(path)) ? 0 : -ENOENT; }
long __syscall_unlinkat(long, long path, long) { return __syscall_unlink(path); }
long __syscall_rename(long from, long to) {
    auto& files = webfiles::Files();
    auto it = files.find(reinterpret_cast<const char*>(from));
    if (it == files.end()) return -ENOENT;
    webfiles::Data d = it->second;
    files.erase(it);
    files[reinterpret_cast<const char*>(to)] = d;
    return 0;
}
long __syscall_mkdir(long path, long) { return webfiles::IsFolder(reinterpret_cast<const char*>(path)) ? -EEXIST : -EACCES; }
long __syscall_faccessat(long, long path, long, long) {
    const char* p = reinterpret_cast<const char*>(path);
    return webfiles::IsFolder(p) || webfiles::Files().count(p) ? 0 : -ENOENT;
}
long __syscall_readlink(long, long, long) { return -ENOENT; }
long __syscall_stat64(long path, long buf) { return webfiles::StatPath(reinterpret_cast<const char*>(path), buf); }
long __syscall_lstat64(long path, long buf) { return __syscall_stat64(path, buf); }
long __syscall_fstatat64(long, long path, long buf, long) { return __syscall_stat64(path, buf); }
long __syscall_fstat64(long fd, long buf) {
    webfiles::Open* o = Fd(fd);
    if (o == nullptr) return -EBADF;
    webfiles::FillStat(o->data, false, reinterpret_cast<struct stat*>(buf));
    return 0;
}
long __syscall_fcntl64(long fd, long cmd, ...) {
    webfiles::Open* o = Fd(fd);
    if (o == nullptr) return -EBADF;
    if (cmd == F_GETFL) return o->flags;
    return 0;
}
long __syscall_ioctl(long fd, long, ...) { return Fd(fd) ? -ENOTTY : -EBADF; }
long __syscall_dup3(long fd, long to, long) {
    webfiles::Open* o = Fd(fd);
    if (o == nullptr || to < 0 || fd == to) return -EBADF;
    auto& fds = webfiles::Fds();
    if (static_cast<size_t>(to) >= fds.size()) fds.resize(to + 1);
    fds[to] = *o;
    return to;
}
long __syscall_getdents64(long, long, long) { return -ENOTDIR; }
long __syscall_pipe(long) { return -ENOSYS; }
long __syscall_poll(long, long, long) { return -ENOSYS; }

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
    webfiles::Open* o = Fd(fd);
    if (o == nullptr) return __WASI_ERRNO_BADF;
    *o = webfiles::Open{};
    return 0;
}

__wasi_errno_t __wasi_fd_pread(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t n, __wasi_filesize_t at,
                               __wasi_size_t* done) {
    webfiles::Open* o = Fd(fd);
    if (o == nullptr) return __WASI_ERRNO_BADF;
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto& d = *o->data;
        const uint64_t left = at < d.size() ? d.size() - at : 0;
        const size_t k = static_cast<size_t>(left < iovs[i].buf_len ? left : iovs[i].buf_len);
        if (k > 0) std::memcpy(iovs[i].buf, d.data() + at, k);
        at += k;
        total += k;
        if (k < iovs[i].buf_len) break;
    }
    *done = total;
    return 0;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t n, __wasi_size_t* done) {
    webfiles::Open* o = Fd(fd);
    if (o == nullptr) return __WASI_ERRNO_BADF;
    const __wasi_errno_t e = __wasi_fd_pread(fd, iovs, n, o->pos, done);
    if (e == 0) o->pos += *done;
    return e;
}

__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t n, __wasi_size_t* done) {
    webfiles::Open* o = Fd(fd);
    if (o == nullptr) return __WASI_ERRNO_BADF;
    auto& d = *o->data;
    if (o->flags & O_APPEND) o->pos = d.size();
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t k = iovs[i].buf_len;
        if (o->pos + k > d.size()) d.resize(o->pos + k);
        if (k > 0) std::memcpy(d.data() + o->pos, iovs[i].buf, k);
        o->pos += k;
        total += k;
    }
    *done = total;
    return 0;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* out) {
    webfiles::Open* o = Fd(fd);
    if (o == nullptr) return __WASI_ERRNO_BADF;
    const int64_t base = whence == __WASI_WHENCE_SET   ? 0
                         : whence == __WASI_WHENCE_CUR ? static_cast<int64_t>(o->pos)
                                                       : static_cast<int64_t>(o->data->size());
    if (base + offset < 0) return __WASI_ERRNO_INVAL;
    o->pos = static_cast<uint64_t>(base + offset);
    *out = o->pos;
    return 0;
}

__wasi_errno_t __wasi_fd_fdstat_get(__wasi_fd_t fd, __wasi_fdstat_t* st) {
    if (Fd(fd) == nullptr) return __WASI_ERRNO_BADF;
    std::memset(st, 0, sizeof *st);
    st->fs_filetype = __WASI_FILETYPE_REGULAR_FILE;
    return 0;
}

// No environment: the core's behaviour depends on its arguments alone.
__wasi_errno_t __wasi_environ_sizes_get(__wasi_size_t* count, __wasi_size_t* size) {
    *count = 0;
    *size = 0;
    return 0;
}
__wasi_errno_t __wasi_environ_get(uint8_t**, uint8_t*) { return 0; }

}  // extern "C"
