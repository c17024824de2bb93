// SPDX-License-Identifier: MIT
// output.cpp: files written whole under a temporary name, with unbuffered
// checked writes, and the process's list of temporaries for its signals.
#include "output.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zcommon {
namespace {

// The temporaries being written, for the signal handler, which may only
// read them: a fixed table of names and flags, no allocation. Outputs are
// written on several threads at once: a slot is taken by a compare-and-swap
// of its flag (lock-free, so the handler may read it), its name written
// while it is held, and the flag published after the name.
constexpr int kSlots = 64;
constexpr int kFree = 0, kTaken = 1, kNamed = 2;
char tempNames[kSlots][PATH_MAX];
std::atomic<int> tempUsed[kSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the flags");

int Register(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!tempUsed[i].compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) continue;
        std::memcpy(tempNames[i], name.c_str(), name.size() + 1);
        tempUsed[i].store(kNamed, std::memory_order_release);
        return i;
    }
    return -1;  // the file is still written whole; only a signal would leave it
}

void Unregister(int slot) {
    if (slot >= 0) tempUsed[slot].store(kFree, std::memory_order_release);
}

void RemoveTemporaries(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (tempUsed[i].load(std::memory_order_acquire) == kNamed) unlink(tempNames[i]);
    signal(sig, SIG_DFL);
    raise(sig);
}


}  // namespace

std::string PartialPathOf(const std::string& path, pid_t pid) {
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return folder + "." + base + "." + std::to_string(pid) + ".part";
}

void RemovePartials(const std::string& folder, pid_t pid) {
    const std::string tail = "." + std::to_string(pid) + ".part";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() > tail.size() + 1 && name[0] == '.' && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
            unlink(e.path().c_str());
    }
}

void InstallOutputCleanup() {
    struct sigaction sa {};
    sa.sa_handler = RemoveTemporaries;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Output::Output(std::string path, std::string makeDir) : path_(std::move(path)), makeDir_(std::move(makeDir)) {}

Output::~Output() {
    if (!done_) Discard();
}

bool Output::Open() {
    if (fd_ >= 0) return true;
    if (!error_.empty()) return false;
    if (path_ == "-") {
        fd_ = STDOUT_FILENO;
        return true;
    }
    if (!makeDir_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(makeDir_, ec);
        if (ec) {
            error_ = "cannot create " + makeDir_ + ": " + ec.message();
            return false;
        }
    }
    // A device or a FIFO named as the output is written as it is.
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        return fd_ >= 0;
    }
    temp_ = PartialPathOf(path_, getpid());
    for (int attempt = 0; attempt < 2 && fd_ < 0; ++attempt) {
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // One left by a process of this number that was killed: ours to reuse.
        if (fd_ < 0 && errno == EEXIST && attempt == 0) unlink(temp_.c_str());
    }
    if (fd_ < 0) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        temp_.clear();
        return false;
    }
    created_ = true;
    slot_ = Register(temp_);
    return true;
}

bool Output::Write(const unsigned char* data, size_t size) {
    if (!Open()) return false;
    while (size > 0) {
        const ssize_t n = write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = "cannot write " + Shown() + ": " + std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool Output::Commit() {
    done_ = true;
    if (!error_.empty()) {
        Discard();
        return false;
    }
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) {
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0 || (created_ && rename(temp_.c_str(), path_.c_str()) != 0)) {
            error_ = "cannot write " + path_ + ": " + std::strerror(errno);
            Discard();
            return false;
        }
        created_ = false;
        Unregister(slot_);
        slot_ = -1;
    }
    return true;
}

void Output::Discard() {
    done_ = true;
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) close(fd_);
    fd_ = -1;
    if (created_) unlink(temp_.c_str());
    created_ = false;
    Unregister(slot_);
    slot_ = -1;
}

}  // namespace zcommon
