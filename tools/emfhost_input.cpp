// SPDX-License-Identifier: MIT
// emfhost_input.cpp: finding the module, and the inputs of a command.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "emfhost.h"
#include "search_path.h"

namespace emfhost {

int Report(int code, const std::string& message) {
    std::fprintf(ErrStream(), "emfhost: %s\n", Printable(message).c_str());
    return code;
}

std::string FindModule(std::string* tried) {
    // Beside emfhost (the build tree), relative to the install prefix, then
    // where the environment says.
    const std::string dir = zpath::ExecutableFolder();
    const std::string found =
        zpath::FirstPresent({dir + "/zorez_ora.so", dir + "/" ZORA_BIN_TO_PLUGINDIR "/zorez_ora.so"}, F_OK, tried);
    if (!found.empty()) return found;
    const char* env = std::getenv("ZOREZ_ORA_MODULE");
    if (env != nullptr && *env != '\0') {
        if (access(env, F_OK) == 0) return env;
        *tried += std::string("  $ZOREZ_ORA_MODULE=") + env + " (not there)\n";
    } else {
        *tried += "  $ZOREZ_ORA_MODULE (not set)\n";
    }
    return "";
}

zora_kit* LoadModule(const std::string& explicitPath, int* code) {
    *code = kOk;
    std::string tried;
    const std::string path = explicitPath.empty() ? FindModule(&tried) : explicitPath;
    if (path.empty()) {
        *code = Report(kNoModule, "cannot find the module zorez_ora.so; looked in:\n" + tried +
                                      "give its path with --module PATH or ZOREZ_ORA_MODULE");
        return nullptr;
    }
    zora_kit* kit = nullptr;
    if (zora_kit_load(path.c_str(), &kit) == ZORA_KIT_OK) return kit;
    *code = Report(kNoModule, std::string("cannot load the module: ") + zora_last_message());
    return nullptr;
}

Input::~Input() {
    if (fd >= 0) close(fd);
}

bool Input::ReadAt(uint64_t at, void* buf, size_t n) const {
    if (at > size || n > size - at) return false;
    if (inMemory) {
        std::memcpy(buf, bytes.data() + at, n);
        return true;
    }
    // Walks by record headers read a few bytes at a time: they come from a
    // window of the file, one system call per window, not per header.
    constexpr size_t kWindow = 64 * 1024;
    if (n >= kWindow) return ReadFile(at, buf, n);
    if (window_.empty() || at < windowAt_ || at + n > windowAt_ + window_.size()) {
        window_.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, size - at)));
        windowAt_ = at;
        if (!ReadFile(at, window_.data(), window_.size())) {
            window_.clear();
            return false;
        }
    }
    std::memcpy(buf, window_.data() + (at - windowAt_), n);
    return true;
}

bool Input::ReadFile(uint64_t at, void* buf, size_t n) const {
    auto* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
        const ssize_t got = pread(fd, p, n, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        at += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

namespace {

// A file that starts with the gzip magic, inflated into memory.
bool InflateFile(Input* in, std::string* why) {
    uint8_t head[2] = {};
    if (in->size < 2 || !in->ReadAt(0, head, 2) || !IsGzip(head, 2)) return true;
    off_t at = 0;
    const int fd = in->fd;
    const GzipSource next = [&](uint8_t* buf, size_t n) -> long {
        for (;;) {
            const ssize_t got = pread(fd, buf, n, at);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) at += got;
            return static_cast<long>(got);
        }
    };
    if (!Gunzip(next, in->size, &in->bytes, why)) return *why = "cannot read " + in->name + ": " + *why, false;
    close(in->fd);
    in->fd = -1;
    in->inMemory = true;
    in->size = in->bytes.size();
    return true;
}

// Standard input whole (inflated when it is gzip).
bool ReadStdin(Input* out, std::string* why) {
    std::vector<uint8_t> all;
    try {
        std::vector<uint8_t> chunk(1 << 16);
        for (;;) {
            const ssize_t n = read(STDIN_FILENO, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return *why = std::string("cannot read standard input: ") + std::strerror(errno), false;
            if (n == 0) break;
            all.insert(all.end(), chunk.begin(), chunk.begin() + n);
        }
    } catch (const std::bad_alloc&) {
        *why = "standard input does not fit in memory";
        return false;
    }
    if (IsGzip(all.data(), all.size())) {
        size_t at = 0;
        const GzipSource next = [&](uint8_t* buf, size_t n) -> long {
            n = std::min(n, all.size() - at);
            std::memcpy(buf, all.data() + at, n);
            at += n;
            return static_cast<long>(n);
        };
        if (!Gunzip(next, all.size(), &out->bytes, why)) return *why = "cannot read standard input: " + *why, false;
    } else {
        out->bytes = std::move(all);
    }
    out->size = out->bytes.size();
    return true;
}

}  // namespace

bool PrepareInput(const std::string& name, Input* out, std::string* why) {
    out->name = name;
    if (name == "-") {
        out->fromStdin = out->inMemory = true;
        return ReadStdin(out, why);
    }
    out->fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (out->fd < 0 || fstat(out->fd, &st) != 0) {
        *why = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = "cannot open " + name + ": " +
               (S_ISDIR(st.st_mode) ? std::string(std::strerror(EISDIR))
                                    : "not a regular file (the module needs a file it can seek in)");
        return false;
    }
    out->size = static_cast<uint64_t>(st.st_size);
    return InflateFile(out, why);
}

std::string InputStem(const std::string& name) {
    if (name == "-") return "stdin";
    std::filesystem::path p(name);
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".gz") p = p.stem();
    return p.stem().string();
}

int OpenInput(zora_doc* doc, const Input& in) {
    if (in.inMemory) return zora_doc_open_memory(doc, in.bytes.data(), in.bytes.size());
    return zora_doc_open_file(doc, in.name.c_str());
}

int FailureOf(int kitResult, const Input& in, std::string* message) {
    switch (kitResult) {
        case ZORA_KIT_OK:
            return kOk;
        case ZORA_KIT_E_OPEN:
            *message = "cannot open " + std::string(zora_last_message());
            return kCannotOpen;
        case ZORA_KIT_E_NOT_EMF:
            *message = in.Shown() + " is not an Enhanced Metafile";
            return kNotEmf;
        case ZORA_KIT_E_NO_MEMORY:
            *message = "host memory exhausted";
            return kNoMemory;
        default:
            *message = in.Shown() + ": " + zora_last_message();
            return kFailed;
    }
}

int FailWith(int kitResult, const Input& in) {
    std::string message;
    const int code = FailureOf(kitResult, in, &message);
    return code == kOk ? kOk : Report(code, message);
}

void ApplyAnswers(zora_doc* doc, const Options& o, bool canonical) {
    // The kit answers option 112 with 64 KiB, fewer reads through the IO
    // calls; a canonical trace is made by a host that does not answer.
    if (o.Has(Opt::BufferKb)) zora_doc_set_option(doc, ZORA_OPT_BUFFER_KB, o.Int(Opt::BufferKb, -1));
    else if (canonical) zora_doc_set_option(doc, ZORA_OPT_BUFFER_KB, -1);
    if (o.Flag(Opt::Io32)) zora_doc_set_option(doc, ZORA_OPT_LARGE_IO, 0);
    zora_doc_set_option(doc, ZORA_OPT_BREAK_ANSWER, o.Int(Opt::BreakAnswer, 0));
    zora_doc_set_option(doc, ZORA_OPT_EOF_ANSWER, o.Int(Opt::EofAnswer, 1));
}

bool FlushStdout() {
    const bool bad = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (bad) Report(kWriteError, std::string("cannot write the output: ") + std::strerror(errno));
    return !bad;
}

}  // namespace emfhost
