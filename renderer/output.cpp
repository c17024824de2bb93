// output.cpp: the picture's file, written with unbuffered checked writes.
#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zrender {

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
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    // Only a regular file is removed on failure, never a device named as OUT.
    struct stat st {};
    created_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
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
        if (close(fd) != 0) {
            error_ = "cannot write " + path_ + ": " + std::strerror(errno);
            if (created_) unlink(path_.c_str());
            return false;
        }
    }
    return true;
}

void Output::Discard() {
    done_ = true;
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) close(fd_);
    fd_ = -1;
    if (created_) unlink(path_.c_str());
    created_ = false;
}

}  // namespace zrender
