// emfhost_render.cpp: emfhost render FILE -o OUT draws what the module
// describes, through the renderer host library, to a PNG, SVG or PDF file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emfhost.h"
#include "render.h"

namespace emfhost {
namespace {

const char kRenderUsage[] =
    "usage: emfhost [--module PATH] render FILE -o OUT [OPTIONS]\n"
    "\n"
    "  OUT ends in .png, .svg or .pdf\n"
    "  --dpi N          pixels per inch of the picture (default 96; the size\n"
    "                   is bounded to 16384 pixels a side and 64 megapixels)\n"
    "  --scale F        multiply the size by F\n"
    "  --width N        make the picture N pixels wide\n"
    "  --height N       make the picture N pixels high\n"
    "                   (one of the two keeps the proportions)\n"
    "  --background C   #RRGGBB, #AARRGGBB, white, black or none (default white)\n"
    "  --verbose        list what could not be drawn faithfully (on standard\n"
    "                   error; a damaged or truncated file is always reported\n"
    "                   there in one line)\n";

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "emfhost: %s\n", message.c_str());
    return code;
}

bool ParseNumber(const std::string& s, double lo, double hi, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

int ExitOf(zrender::Status s) {
    switch (s) {
        case zrender::Status::Ok: return kOk;
        case zrender::Status::CannotOpen: return kCannotOpen;
        case zrender::Status::NotEmf: return kNotEmf;
        case zrender::Status::NoMemory: return kNoMemory;
        case zrender::Status::NoModule: return kNoModule;
        default: return kFailed;
    }
}

}  // namespace

int RunRender(int argc, char** argv) {
    std::string module, file, out;
    zrender::CanvasSetup setup;
    bool verbose = false, seenCommand = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto number = [&](double lo, double hi, double* v) -> bool {
            return hasValue && ParseNumber(argv[++i], lo, hi, v);
        };
        double v = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kRenderUsage, stdout);
            return kOk;
        } else if (arg == "--module" || arg == "-o") {
            if (!hasValue) return Fail(kUsage, arg + " needs a value");
            (arg == "-o" ? out : module) = argv[++i];
        } else if (arg == "--dpi") {
            if (!number(1, 10000, &v)) return Fail(kUsage, "bad value for --dpi");
            setup.dpi = v;
        } else if (arg == "--scale") {
            if (!number(1e-4, 1e4, &v)) return Fail(kUsage, "bad value for --scale");
            setup.scale = v;
        } else if (arg == "--width" || arg == "--height") {
            if (!number(1, setup.maxSide, &v)) return Fail(kUsage, "bad value for " + arg);
            (arg == "--width" ? setup.width : setup.height) = static_cast<int>(v);
        } else if (arg == "--background") {
            if (!hasValue || !zrender::ParseColor(argv[++i], &setup.background))
                return Fail(kUsage, "bad value for --background");
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Fail(kUsage, "unknown option " + arg + " (see emfhost render --help)");
        } else if (!seenCommand) {
            seenCommand = true;  // "render"
        } else if (file.empty()) {
            file = arg;
        } else {
            return Fail(kUsage, "too many arguments for render");
        }
    }
    if (file.empty()) return Fail(kUsage, "render needs a FILE");
    if (out.empty()) return Fail(kUsage, "render needs -o OUT");
    if (!zrender::FormatOfPath(out, &setup.format))
        return Fail(kUsage, "OUT must end in .png, .svg or .pdf: " + out);
    setup.path = out;

    const zrender::RenderResult r =
        zrender::RenderFile(module.empty() ? host::ModuleBesideExecutable() : module, file, setup);
    // Diagnostics go to standard error, so that standard output stays free
    // for whatever a caller pipes.
    if (verbose) {
        std::fprintf(stderr, "%s: %d x %d\n", out.c_str(), r.width, r.height);
        if (r.notes.empty()) std::fprintf(stderr, "everything drawn\n");
        for (const auto& [what, count] : r.notes)
            std::fprintf(stderr, "not drawn faithfully: %s (%d)\n", what.c_str(), count);
    }
    // A damaged file still gives a picture of what it holds (exit status 0),
    // but never silently.
    if (r.status == zrender::Status::Ok && r.inputFailures > 0)
        std::fprintf(stderr,
                     "emfhost render: %s: the metafile is damaged or truncated (%d problem%s reported); "
                     "the picture shows what it holds\n",
                     file.c_str(), r.inputFailures, r.inputFailures == 1 ? "" : "s");
    if (r.status == zrender::Status::Ok && r.otherFailures > 0)
        std::fprintf(stderr,
                     "emfhost render: %s: the module ran short of memory (%d time%s); the picture may be "
                     "incomplete\n",
                     file.c_str(), r.otherFailures, r.otherFailures == 1 ? "" : "s");
    if (r.status != zrender::Status::Ok) return Fail(ExitOf(r.status), r.error);
    return kOk;
}

}  // namespace emfhost
