// emfhost_jobs.cpp: several conversions of one command, each in a forked
// process, with their messages relayed whole and a progress line on a
// terminal.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emfhost.h"
#include "emfhost_render.h"

namespace emfhost {
namespace {

// "emfhost render: 3 of 10 done (1 failed)" on one line of a terminal,
// rewritten in place; nothing when standard error is not a terminal.
class Progress {
public:
    Progress(size_t total) : on_(total > 1 && isatty(STDERR_FILENO) == 1), total_(total) {}
    void Clear() const {
        if (on_) std::fputs("\r\033[K", stderr);
    }
    void Show(size_t done, size_t failed, const std::string& current) const {
        if (!on_) return;
        std::fprintf(stderr, "\r\033[Kemfhost render: %zu of %zu done", done, total_);
        if (failed != 0) std::fprintf(stderr, " (%zu failed)", failed);
        if (!current.empty()) std::fprintf(stderr, ", %s", current.c_str());
        std::fflush(stderr);
    }

private:
    bool on_;
    size_t total_;
};

struct Worker {
    pid_t pid = -1;
    int fd = -1;  // the read end of its standard error
    size_t index = 0;
    std::string err;
};

// Starts convert(index) in a child whose standard error is a pipe.
bool Start(size_t index, const std::function<int(size_t)>& convert, Worker* w) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        const int code = convert(index);
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(code);
    }
    close(fds[1]);
    w->pid = pid;
    w->fd = fds[0];
    w->index = index;
    return true;
}

// The child's exit code, a crash reported as a failure.
int Reap(const Worker& w, const std::string& name) {
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return Report(kFailed, name + ": the conversion ended by signal " +
                               std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0));
}

}  // namespace

int RunEach(const std::vector<std::string>& names, int parallel, const std::function<int(size_t)>& convert) {
    const Progress progress(names.size());
    std::vector<int> codes(names.size(), kOk);
    std::vector<Worker> active;
    size_t next = 0, done = 0, failed = 0;
    while (next < names.size() || !active.empty()) {
        while (active.size() < static_cast<size_t>(parallel) && next < names.size()) {
            Worker w;
            if (!Start(next, convert, &w)) {
                progress.Clear();
                codes[next] = Report(kFailed, names[next] + ": cannot start a process for it");
                ++done, ++failed, ++next;
                continue;
            }
            active.push_back(w);
            ++next;
        }
        progress.Show(done, failed, active.empty() ? "" : names[active.back().index]);
        if (active.empty()) continue;
        std::vector<pollfd> polls;
        for (const Worker& w : active) polls.push_back({w.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) break;
        for (size_t i = active.size(); i-- > 0;) {
            if (polls[i].revents == 0) continue;
            Worker& w = active[i];
            char buf[4096];
            const ssize_t n = read(w.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                w.err.append(buf, static_cast<size_t>(n));
                continue;
            }
            // The end of its standard error: the child is ending.
            close(w.fd);
            progress.Clear();
            std::fwrite(w.err.data(), 1, w.err.size(), stderr);
            codes[w.index] = Reap(w, names[w.index]);
            ++done;
            failed += codes[w.index] != kOk;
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
