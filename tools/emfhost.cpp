// emfhost: the host tool. It loads zorez_ora.so, drives one metafile through
// it and prints every output routine call, either as the canonical trace
// (byte-exact, for comparisons) or described for people; or it describes a
// metafile from its bytes without the module.
#include "emfhost.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace emfhost {
// emfhost images (emfhost_images.cpp). Returns the exit code.
int RunImages(const std::string& module, const std::string& file, const std::string& dir,
              const host::DriveOptions& opt);
}  // namespace emfhost

namespace {

const char kUsage[] =
    "usage: emfhost [--module PATH] COMMAND ...\n"
    "\n"
    "  emfhost trace FILE [OPTIONS]   print the canonical trace of FILE\n"
    "  emfhost dump [FILE] [OPTIONS]  the same calls described for people\n"
    "                                 (without FILE: sample.emf beside emfhost)\n"
    "  emfhost info FILE              what the file's header and records say\n"
    "  emfhost images FILE DIR [OPTIONS]\n"
    "                                 write each placed image as DIR/ID.bmp\n"
    "  emfhost render FILE -o OUT [OPTIONS]\n"
    "                                 draw FILE to OUT (.png, .svg, .pdf);\n"
    "                                 see emfhost render --help\n"
    "\n"
    "options of trace, dump and images:\n"
    "  --break-answer N   answer to SoSignalBreak(10), default 0\n"
    "  --eof-answer N     answer to SoSignalBreak(2), default 1\n"
    "  --buffer-kb N      answer option 112 (input buffer in KiB); default: no answer\n"
    "  --io32             withhold the 64-bit seek and tell entries\n"
    "  --images           open, read and checksum every announced image\n"
    "  --module PATH      the module to load (default: zorez_ora.so beside emfhost)\n";

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "emfhost: %s\n", message.c_str());
    return code;
}

struct Args {
    std::string command;
    std::vector<std::string> files;
    std::string module;
    host::DriveOptions drive;
    bool help = false;
};

bool ParseInt(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Parses the command line; on a mistake returns the one-line message.
std::optional<std::string> Parse(int argc, char** argv, Args* a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](long long lo, long long hi, long long* out) -> std::optional<std::string> {
            if (i + 1 >= argc) return arg + " needs a value";
            const std::string v = argv[++i];
            if (!ParseInt(v, lo, hi, out)) return "bad value for " + arg + ": " + v;
            return std::nullopt;
        };
        long long n = 0;
        std::optional<std::string> err;
        if (arg == "--help" || arg == "-h") {
            a->help = true;
        } else if (arg == "--module") {
            if (i + 1 >= argc) return arg + " needs a value";
            a->module = argv[++i];
        } else if (arg == "--break-answer") {
            if ((err = value(INT32_MIN, INT32_MAX, &n))) return err;
            a->drive.breakAnswer = static_cast<int32_t>(n);
        } else if (arg == "--eof-answer") {
            if ((err = value(INT32_MIN, INT32_MAX, &n))) return err;
            a->drive.eofAnswer = static_cast<int32_t>(n);
        } else if (arg == "--buffer-kb") {
            if ((err = value(0, UINT32_MAX, &n))) return err;
            a->drive.bufferKb = static_cast<uint32_t>(n);
        } else if (arg == "--io32") {
            a->drive.offer64 = false;
        } else if (arg == "--images") {
            a->drive.images = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else if (a->command.empty()) {
            a->command = arg;
        } else {
            a->files.push_back(arg);
        }
    }
    return std::nullopt;
}

std::string Beside(const std::string& name) {
    std::string m = host::ModuleBesideExecutable();
    return m.substr(0, m.rfind('/') + 1) + name;
}

// trace and dump: drive FILE through the module, printing each call as it
// happens (so a crash of the module still leaves the lines before it).
int RunDocument(const Args& a, const std::string& file, bool forPeople) {
    std::string why;
    host::IoObject* io = host::IoFromFile(file, a.drive.offer64, &why);
    if (io == nullptr) return Fail(emfhost::kCannotOpen, "cannot open " + file + ": " + why);

    const std::string path = a.module.empty() ? host::ModuleBesideExecutable() : a.module;
    host::Module m;
    if (!host::ModuleLoad(path, &m, &why)) {
        host::IoDestroy(io);
        return Fail(emfhost::kNoModule, "cannot load the module: " + why);
    }

    host::Recorder rec;
    rec.keepCalls = false;
    rec.onCall = [forPeople](const host::Call& c) {
        const std::string line = forPeople ? emfhost::DescribeCall(c) : c.line;
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    };
    const host::DriveResult r = host::DriveDocument(m, io, rec, a.drive);
    if (forPeople) {
        std::printf("= host memory: %u handles left", r.liveHandlesAfterClose);
        std::printf(r.misuse.empty() ? ", no misuse\n" : ", misuse:\n");
        for (const std::string& s : r.misuse) std::printf("=   %s\n", s.c_str());
    }
    std::fflush(stdout);
    host::IoDestroy(io);
    host::ModuleUnload(&m);

    if (!r.loaded || r.openResult == ZORA_NO_MEMORY)
        return Fail(emfhost::kNoMemory, "host memory exhausted");
    if (r.openResult == ZORA_NOT_EMF)
        return Fail(emfhost::kNotEmf, file + " is not an Enhanced Metafile");
    if (r.openResult != 0)
        return Fail(emfhost::kFailed,
                    file + ": VwStreamOpen answered " + std::to_string(r.openResult));
    for (int32_t result : r.readResults)
        if (result == ZORA_NO_MEMORY) return Fail(emfhost::kNoMemory, "host memory exhausted");
    if (!r.readResults.empty() && r.readResults.back() != 0)
        return Fail(emfhost::kFailed,
                    file + ": VwStreamRead answered " + std::to_string(r.readResults.back()));
    return emfhost::kOk;
}

}  // namespace

int main(int argc, char** argv) {
    // render takes options of its own: it parses the whole command line.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--module") ++i;
        else if (arg == "render") return emfhost::RunRender(argc, argv);
        else if (arg.empty() || arg[0] != '-') break;
    }
    Args a;
    if (auto err = Parse(argc, argv, &a))
        return Fail(emfhost::kUsage, *err + " (see emfhost --help)");
    if (a.help || a.command.empty()) {
        std::fputs(kUsage, a.help ? stdout : stderr);
        return a.help ? emfhost::kOk : emfhost::kUsage;
    }
    const size_t maxFiles = a.command == "images" ? 2 : 1;
    if (a.files.size() > maxFiles)
        return Fail(emfhost::kUsage, "too many arguments for " + a.command);
    if (a.command == "trace" || a.command == "info") {
        if (a.files.empty()) return Fail(emfhost::kUsage, a.command + " needs a FILE");
        return a.command == "info" ? emfhost::RunInfo(a.files[0])
                                   : RunDocument(a, a.files[0], false);
    }
    if (a.command == "images") {
        if (a.files.size() != 2) return Fail(emfhost::kUsage, "images needs a FILE and a DIR");
        return emfhost::RunImages(a.module.empty() ? host::ModuleBesideExecutable() : a.module,
                                  a.files[0], a.files[1], a.drive);
    }
    if (a.command == "dump")
        return RunDocument(a, a.files.empty() ? Beside("sample.emf") : a.files[0], true);
    return Fail(emfhost::kUsage, "unknown command " + a.command + " (see emfhost --help)");
}
