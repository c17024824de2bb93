// SPDX-License-Identifier: MIT
// emfhost_pool.cpp: -j N, the inputs of one command handled by worker
// processes, each forked for one input (an input that brings its process
// down, or loops, takes no other with it), with their output passed on in
// the order of the inputs, their messages relayed whole, and a progress line
// on a terminal.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {
namespace {

// "emfhost render: 3 of 10 done (1 failed)" on one line of a terminal,
// rewritten in place; nothing when standard error is not a terminal or the
// command keeps none.
class Progress {
public:
    Progress(const char* command, size_t total)
        : on_(command != nullptr && total > 1 && isatty(STDERR_FILENO) == 1),
          command_(command != nullptr ? command : ""),
          total_(total) {}
    void Clear() const {
        if (on_) std::fputs("\r\033[K", stderr);
    }
    void Show(size_t done, size_t failed, const std::string& current) const {
        if (!on_) return;
        std::fprintf(stderr, "\r\033[Kemfhost %s: %zu of %zu done", command_.c_str(), done, total_);
        if (failed != 0) std::fprintf(stderr, " (%zu failed)", failed);
        if (!current.empty()) std::fprintf(stderr, ", %s", Printable(current).c_str());
        std::fflush(stderr);
    }

private:
    bool on_;
    std::string command_;
    size_t total_;
};

struct Worker {
    pid_t pid = -1;
    int fd[2] = {-1, -1};  // the read ends of its standard output and error
    size_t index = 0;
    std::string err;
};

void CloseBoth(int fds[2]) {
    close(fds[0]);
    close(fds[1]);
}

// Starts convert(index) in a child whose standard output and error are pipes.
bool Start(size_t index, const std::function<int(size_t)>& convert, Worker* w) {
    int out[2], err[2];
    if (pipe(out) != 0) return false;
    if (pipe(err) != 0) {
        CloseBoth(out);
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        CloseBoth(out);
        CloseBoth(err);
        return false;
    }
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        CloseBoth(out);
        CloseBoth(err);
        int code = convert(index);
        if (std::fflush(stdout) != 0 && code == kOk) code = kWriteError;
        std::fflush(stderr);
        std::exit(code);
    }
    close(out[1]);
    close(err[1]);
    w->pid = pid;
    w->fd[0] = out[0];
    w->fd[1] = err[0];
    w->index = index;
    return true;
}

// The child's exit code, a crash reported as a failure.
int Reap(const Worker& w, const std::string& name, const std::function<void(size_t, pid_t)>& killed) {
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (killed) killed(w.index, w.pid);
    return Report(kFailed, name + ": the conversion ended by signal " +
                               std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0));
}

}  // namespace

int RunEach(const std::vector<std::string>& names, int parallel, const char* progressOf,
            const std::function<int(size_t)>& convert, const std::function<void(size_t, pid_t)>& killed) {
    const Progress progress(progressOf, names.size());
    std::vector<int> codes(names.size(), kOk);
    std::vector<std::string> outs(names.size());
    std::vector<bool> ended(names.size(), false);
    std::vector<Worker> active;
    size_t next = 0, printed = 0, done = 0, failed = 0;
    bool here = false;  // no process could be started: the rest in this one
    // Standard output in the order of the inputs: each one's as soon as
    // those before it have ended.
    auto passOn = [&] {
        for (; printed < names.size() && ended[printed]; ++printed) {
            std::fwrite(outs[printed].data(), 1, outs[printed].size(), stdout);
            outs[printed] = std::string();
        }
    };
    auto end = [&](size_t index, int code) {
        codes[index] = code;
        ended[index] = true;
        ++done;
        failed += code != kOk;
        passOn();
    };
    while (next < names.size() || !active.empty()) {
        while (!here && active.size() < static_cast<size_t>(parallel) && next < names.size()) {
            Worker w;
            if (!Start(next, convert, &w)) {
                progress.Clear();
                std::fprintf(stderr, "emfhost: cannot start worker processes (%s): the inputs left are read in "
                             "this process\n", std::strerror(errno));
                here = true;
                break;
            }
            active.push_back(w);
            ++next;
        }
        // In this process once the workers have ended, so that the output
        // keeps the inputs' order.
        if (here && active.empty() && next < names.size()) {
            std::fflush(stderr);
            passOn();
            const size_t i = next++;
            end(i, convert(i));
            continue;
        }
        progress.Show(done, failed, active.empty() ? "" : names[active.back().index]);
        if (active.empty()) continue;
        std::vector<pollfd> polls;
        for (const Worker& w : active)
            for (int fd : w.fd) polls.push_back({fd, static_cast<short>(fd >= 0 ? POLLIN : 0), 0});
        if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) break;
        for (size_t i = active.size(); i-- > 0;) {
            Worker& w = active[i];
            for (int k = 0; k < 2; ++k) {
                if (w.fd[k] < 0 || polls[2 * i + static_cast<size_t>(k)].revents == 0) continue;
                char buf[65536];
                const ssize_t n = read(w.fd[k], buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n > 0) {
                    (k == 0 ? outs[w.index] : w.err).append(buf, static_cast<size_t>(n));
                    continue;
                }
                close(w.fd[k]);
                w.fd[k] = -1;
            }
            if (w.fd[0] >= 0 || w.fd[1] >= 0) continue;
            // Both pipes at their end: the child is ending.
            progress.Clear();
            std::fwrite(w.err.data(), 1, w.err.size(), stderr);
            end(w.index, Reap(w, names[w.index], killed));
            active.erase(active.begin() + static_cast<long>(i));
        }
    }
    progress.Show(done, failed, "");
    progress.Clear();
    for (int c : codes)
        if (c != kOk) return c;
    return kOk;
}

}  // namespace emfhost
