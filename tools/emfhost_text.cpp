// emfhost_extract.cpp: emfhost text, the words of metafiles in reading order,
// through the host kit's zora_text: plain UTF-8 lines, or with --json one
// object per run and one per line with positions in the rendered picture's
// pixels (docs/text.schema.json). With -j N the files are read by N worker
// processes (the host memory is process-wide: one document per process at a
// time) and printed in the order given.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <nlohmann/json.hpp>
#include <string>

#include "emfhost.h"

namespace emfhost {
namespace {

struct Extract {
    bool json = false;
    std::string file;  // as shown in JSON objects
    std::string out;

    static double Rounded(double v) { return std::round(v * 100) / 100; }

    static int32_t OnItem(void* user, const zora_text_item* it) {
        auto* e = static_cast<Extract*>(user);
        if (!e->json) {
            if (it->kind == ZORA_TEXT_LINE) e->out += std::string(it->text) + "\n";
            return 0;
        }
        const bool run = it->kind == ZORA_TEXT_RUN;
        nlohmann::ordered_json o;
        o["type"] = run ? "run" : "line";
        o["file"] = e->file;
        o["index"] = it->index;
        o["text"] = it->text;
        o["x"] = Rounded(it->x);
        o["y"] = Rounded(it->y);
        o["angle"] = Rounded(it->angle);
        o["width"] = Rounded(it->width);
        o["height"] = Rounded(it->height);
        if (run) {
            if (it->measured) o["advance"] = Rounded(it->width);
            if (it->line != UINT32_MAX) o["line"] = it->line;
            else o["line"] = nullptr;
            o["face"] = it->face;
            o["weight"] = it->weight;
            o["italic"] = it->italic != 0;
            char color[8];
            std::snprintf(color, sizeof color, "#%06x", it->color & 0xFFFFFF);
            o["color"] = color;
        }
        o["record"] = it->record;
        // Bytes that are no UTF-8 cannot come from the decoder; replace
        // rather than fail if they ever do.
        e->out += o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        return 0;
    }
};

// One file's output into *out; the exit code.
int TextOne(zora_kit* kit, const Parsed& p, const std::string& name, bool several, std::string* out) {
    Input in;
    std::string why;
    if (!PrepareInput(name, &in, &why)) return Report(kCannotOpen, why);
    Extract e;
    e.json = p.Has("json");
    e.file = in.Shown();
    zora_doc* doc = nullptr;
    zora_doc_new(kit, &doc);
    int r = OpenInput(doc, in);
    if (r == ZORA_KIT_OK) r = zora_text(doc, static_cast<double>(p.Int("dpi", 96)), &Extract::OnItem, &e);
    zora_doc_free(doc);
    if (r != ZORA_KIT_OK) return FailWith(r, in);
    if (several && !e.json) *out += "==> " + e.file + " <==\n";
    *out += e.out;
    return kOk;
}

bool WriteAll(int fd, const std::string& s) {
    for (size_t at = 0; at < s.size();) {
        const ssize_t n = write(fd, s.data() + at, s.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// One worker per file, at most `jobs` at a time; each sends its output
// through a pipe, read in the order of the files so that the output is the
// same as without -j. Reading the oldest worker's pipe to its end always
// makes progress: the others wait at most on a full pipe.
int Parallel(zora_kit* kit, const Parsed& p, long long jobs) {
    struct Worker {
        pid_t pid;
        int fd;
    };
    std::deque<Worker> running;
    int code = kOk;
    auto finishOldest = [&] {
        Worker w = running.front();
        running.pop_front();
        std::string s;
        char buf[65536];
        for (;;) {
            const ssize_t n = read(w.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            s.append(buf, static_cast<size_t>(n));
        }
        close(w.fd);
        int status = 0;
        while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        const int r = WIFEXITED(status) ? WEXITSTATUS(status) : kFailed;
        if (code == kOk) code = r;
        std::fwrite(s.data(), 1, s.size(), stdout);
    };
    std::fflush(stdout);
    for (const std::string& name : p.inputs) {
        if (static_cast<long long>(running.size()) >= jobs) finishOldest();
        int fds[2];
        if (pipe(fds) != 0) return Report(kFailed, std::string("cannot start a worker: ") + std::strerror(errno));
        const pid_t pid = fork();
        if (pid < 0) return Report(kFailed, std::string("cannot start a worker: ") + std::strerror(errno));
        if (pid == 0) {
            close(fds[0]);
            std::string out;
            const int r = TextOne(kit, p, name, p.inputs.size() > 1, &out);
            _exit(WriteAll(fds[1], out) ? r : kWriteError);
        }
        close(fds[1]);
        running.push_back({pid, fds[0]});
    }
    while (!running.empty()) finishOldest();
    return code;
}

}  // namespace

const CommandInfo& TextCommand() {
    static const CommandInfo cmd = [] {
        CommandInfo s{"text", "[OPTIONS] FILE...",
                      "Prints the text of each FILE as UTF-8 lines in reading order: runs on one\n"
                      "baseline joined left to right, lines top to bottom as the picture shows\n"
                      "them, turned runs' lines after the others. With several files each one's\n"
                      "lines follow a line \"==> FILE <==\". --json prints instead one JSON object\n"
                      "per run and one per line (docs/text.schema.json), positions in pixels of\n"
                      "the rendered picture at --dpi. - reads standard input.",
                      CommonOptions(), 1, SIZE_MAX};
        s.options.push_back({"json", 0, OptionInfo::kFlag, "one JSON object per run and per line"});
        s.options.push_back({"dpi", 0, OptionInfo::kInt, "resolution of the positions (default 96)", 1, 9600});
        s.options.push_back({"jobs", 'j', OptionInfo::kInt, "read the files in N processes (default 1)", 1, 256});
        return s;
    }();
    return cmd;
}

int RunText(int argc, char** argv, const std::string& module) {
    Parsed p;
    if (auto done = ParseOrAnswer(TextCommand(), argc, argv, &p)) return *done;
    int code = kOk;
    zora_kit* kit = LoadModule(p.Text("module", module), &code);
    if (kit == nullptr) return code;
    const long long jobs = p.Int("jobs", 1);
    if (jobs > 1 && p.inputs.size() > 1) {
        code = Parallel(kit, p, jobs);
    } else {
        for (const std::string& name : p.inputs) {
            std::string out;
            const int r = TextOne(kit, p, name, p.inputs.size() > 1, &out);
            std::fwrite(out.data(), 1, out.size(), stdout);
            if (code == kOk) code = r;
        }
    }
    zora_kit_free(kit);
    if (!FlushStdout()) return kWriteError;
    return code;
}

}  // namespace emfhost
