// emfhost_render.cpp: emfhost render draws what the module describes,
// through the renderer on the host kit, to PNG, SVG or PDF: one input to
// -o OUT (or standard output), or several to --outdir DIR, named after them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "emfhost.h"
#include "emfhost_cairo.h"
#include "emfhost_render.h"
#include "output.h"
#include "render.h"

namespace emfhost {
namespace {

namespace fs = std::filesystem;

struct Settings {
    zrender::CanvasSetup setup;
    bool verbose = false;
};

struct Job {
    std::string input, output, makeDir;  // output "-": standard output
};

bool ParseReal(const std::string& s, double lo, double hi, double* out) {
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
        case zrender::Status::WriteFailed: return kWriteError;
        default: return kFailed;
    }
}

// One input to one picture, with its messages on standard error.
int Convert(zora_kit* kit, const Job& job, const Settings& s) {
    Input in;
    std::string why;
    if (!PrepareInput(job.input, &in, &why)) return Report(kCannotOpen, why);
    zrender::Source source{in.Shown(), in.size,
                           [&in](uint64_t at, void* buf, size_t n) { return in.ReadAt(at, buf, n); }};
    zrender::Output out(job.output, job.makeDir);
    zrender::CanvasSetup setup = s.setup;
    setup.name = out.Shown();
    setup.write = [&out](const unsigned char* d, size_t n) { return out.Write(d, n); };
    zrender::RenderResult r = zrender::Render(kit, source, setup);
    if (r.status == zrender::Status::Ok && !out.Commit()) r.status = zrender::Status::WriteFailed;
    if (r.status != zrender::Status::Ok) out.Discard();
    // The output's own reason (the path and errno) says more than cairo's.
    if (r.status == zrender::Status::WriteFailed && !out.Error().empty()) r.error = out.Error();
    const std::string name = in.Shown();
    // Diagnostics go to standard error, so that standard output stays free
    // for the picture or whatever a caller pipes. Only a picture that was
    // made has a size and notes to list.
    if (s.verbose && r.width > 0) {
        std::fprintf(stderr, "%s: %d x %d\n", out.Shown().c_str(), r.width, r.height);
        if (r.notes.empty()) std::fprintf(stderr, "everything drawn\n");
        for (const auto& [what, count] : r.notes)
            std::fprintf(stderr, "not drawn faithfully: %s (%d)\n", what.c_str(), count);
    }
    if (r.status != zrender::Status::Ok) return Report(ExitOf(r.status), r.error);
    // A damaged file still gives a picture of what it holds (exit status 0),
    // but never silently.
    if (r.inputFailures > 0)
        std::fprintf(stderr,
                     "emfhost render: %s: the metafile is damaged or truncated (%d problem%s reported); "
                     "the picture shows what it holds\n",
                     name.c_str(), r.inputFailures, r.inputFailures == 1 ? "" : "s");
    if (r.otherFailures > 0)
        std::fprintf(stderr,
                     "emfhost render: %s: the module ran short of memory (%d time%s); the picture may be "
                     "incomplete\n",
                     name.c_str(), r.otherFailures, r.otherFailures == 1 ? "" : "s");
    // Nor is a picture left blank by drawing the module does not describe.
    if (const RecordWalk w = WalkRecords(in); w.emfPlus != 0)
        std::fprintf(stderr, "emfhost render: %s: %s\n", name.c_str(), EmfPlusNote(w.emfPlus).c_str());
    return kOk;
}

// Reads the drawing options into s; the mistake otherwise.
std::optional<std::string> ReadSettings(const Parsed& p, Settings* s) {
    zrender::CanvasSetup& setup = s->setup;
    setup.painters = zrender::PluginCairoPainter;
    double v = 0;
    if (p.Has("dpi")) {
        if (!ParseReal(p.Text("dpi"), 1, 10000, &v))
            return "--dpi: '" + p.Text("dpi") + "' is not a number from 1 to 10000";
        setup.dpi = v;
    }
    if (p.Has("scale")) {
        if (!ParseReal(p.Text("scale"), 1e-4, 1e4, &v))
            return "--scale: '" + p.Text("scale") + "' is not a number from 0.0001 to 10000";
        setup.scale = v;
    }
    setup.width = static_cast<int>(p.Int("width", 0));
    setup.height = static_cast<int>(p.Int("height", 0));
    if (p.Has("background") && !zrender::ParseColor(p.Text("background"), &setup.background))
        return "--background: '" + p.Text("background") +
               "' is not a colour (#RRGGBB, #AARRGGBB, white, black or none)";
    if (p.Has("format") && !zrender::FormatOfName(p.Text("format"), &setup.format))
        return "--format: '" + p.Text("format") + "' is not one of png, svg, pdf";
    s->verbose = p.Has("verbose");
    setup.svgOutlines = p.Has("svg-outlines");
    if (p.Has("buffer-kb")) setup.bufferKb = p.Int("buffer-kb", -1);
    return std::nullopt;
}

// Where each input goes; the mistake otherwise.
std::optional<std::string> PlanJobs(const Parsed& p, Settings* s, std::vector<Job>* jobs) {
    const bool toFile = p.Has("output"), toDir = p.Has("outdir");
    if (toFile && toDir) return std::string("give -o OUT or --outdir DIR, not both");
    if (!toFile && !toDir) return std::string("render needs -o OUT or --outdir DIR");
    size_t stdins = 0;
    for (const std::string& in : p.inputs) stdins += in == "-";
    if (stdins > 1) return std::string("standard input can be read only once");
    if (toFile) {
        if (p.inputs.size() > 1) return std::string("-o names one picture: with several inputs use --outdir DIR");
        const std::string out = p.Text("output");
        if (!p.Has("format")) {
            if (out == "-") return std::string("-o - needs --format png, svg or pdf");
            if (!zrender::FormatOfPath(out, &s->setup.format))
                return "OUT must end in .png, .svg or .pdf (or give --format): " + out;
        }
        jobs->push_back({p.inputs[0], out, ""});
        return std::nullopt;
    }
    if (!p.Has("format")) s->setup.format = zrender::Format::Png;
    const std::string dir = p.Text("outdir");
    std::set<std::string> taken;
    for (const std::string& in : p.inputs) {
        const std::string stem = in == "-" ? "stdin" : fs::path(in).stem().string();
        const std::string out = (fs::path(dir) / (stem + zrender::ExtensionOf(s->setup.format))).string();
        if (!taken.insert(out).second) return "two inputs would both be written to " + out;
        jobs->push_back({in, out, dir});
    }
    return std::nullopt;
}

}  // namespace

const CommandInfo& RenderCommand() {
    static const CommandInfo cmd = [] {
        CommandInfo s{"render", "[OPTIONS] FILE -o OUT | --outdir DIR FILE...",
                      "Draws each FILE as the module describes it. -o OUT writes one picture, in the\n"
                      "format OUT's extension names (.png, .svg, .pdf) or --format says; -o - writes\n"
                      "it to standard output (with --format). --outdir DIR writes DIR/STEM.png (or\n"
                      "the --format's extension) for each FILE. FILE - reads standard input. With\n"
                      "several inputs the exit code is the first failure's.",
                      CommonOptions(), 1, SIZE_MAX};
        const std::vector<OptionInfo> own = {
            {"output", 'o', OptionInfo::kText, "write the picture to OUT (- for standard output)", 0, 0, "OUT"},
            {"outdir", 'd', OptionInfo::kText, "write each picture to DIR/STEM.EXT (created when needed)", 0, 0,
             "DIR"},
            {"format", 'f', OptionInfo::kText, "png, svg or pdf (default: OUT's extension; png with --outdir)", 0,
             0, "FMT"},
            {"jobs", 'j', OptionInfo::kInt, "convert N files at a time, one process each (default 1)", 1, 64},
            {"dpi", 0, OptionInfo::kText, "pixels per inch of the picture, 1 to 10000 (default 96; the size is "
                                          "bounded to 16384 pixels a side and 64 megapixels)", 0, 0, "N"},
            {"scale", 0, OptionInfo::kText, "multiply the size by F, 0.0001 to 10000", 0, 0, "F"},
            {"width", 0, OptionInfo::kInt, "make the picture N pixels wide (alone: keep the proportions)", 1,
             16384},
            {"height", 0, OptionInfo::kInt, "make the picture N pixels high (alone: keep the proportions)", 1,
             16384},
            {"background", 0, OptionInfo::kText, "#RRGGBB, #AARRGGBB, white, black or none (default white)", 0, 0,
             "C"},
            {"svg-text", 0, OptionInfo::kFlag, "SVG only: text as <text> elements, searchable (the default)"},
            {"svg-outlines", 0, OptionInfo::kFlag, "SVG only: draw with cairo, text as glyph outlines (the exact "
                                                   "shapes, not searchable; slower)"},
            {"buffer-kb", 0, OptionInfo::kInt, "answer option 112, the input buffer in KiB (default 64)", 0,
             UINT32_MAX},
            {"verbose", 'v', OptionInfo::kFlag, "list what could not be drawn faithfully, on standard error (a "
                                                "damaged or truncated file is always reported in one line)"},
        };
        s.options.insert(s.options.end(), own.begin(), own.end());
        return s;
    }();
    return cmd;
}

int RunRender(int argc, char** argv, const std::string& module) {
    Parsed p;
    if (auto err = ParseCommand(RenderCommand(), argc, argv, &p))
        return Report(kUsage, *err + " (see emfhost render --help)");
    if (p.help) {
        std::fputs(HelpOf(RenderCommand()).c_str(), stdout);
        return FlushStdout() ? kOk : kWriteError;
    }
    Settings s;
    std::vector<Job> jobs;
    if (auto err = ReadSettings(p, &s)) return Report(kUsage, *err + " (see emfhost render --help)");
    if (auto err = PlanJobs(p, &s, &jobs)) return Report(kUsage, *err + " (see emfhost render --help)");
    for (const char* svgOnly : {"svg-text", "svg-outlines"})
        if (p.Has(svgOnly) && s.setup.format != zrender::Format::Svg)
            return Report(kUsage, std::string("--") + svgOnly + " is for SVG output only (see emfhost render --help)");
    if (p.Has("svg-text") && p.Has("svg-outlines"))
        return Report(kUsage, "give --svg-text or --svg-outlines, not both (see emfhost render --help)");
    int code = kOk;
    zora_kit* kit = LoadModule(p.Text("module", module), &code);
    if (kit == nullptr) return code;
    if (jobs.size() == 1) {
        code = Convert(kit, jobs[0], s);
    } else {
        std::vector<std::string> names;
        for (const Job& j : jobs) names.push_back(j.input == "-" ? "standard input" : j.input);
        code = RunEach(names, static_cast<int>(p.Int("jobs", 1)),
                       [&](size_t i) { return Convert(kit, jobs[i], s); });
    }
    zora_kit_free(kit);
    return code;
}

}  // namespace emfhost
