// emfhost_render.cpp: emfhost render draws what the module describes,
// through the renderer on the host kit, to PNG, SVG or PDF: one input to
// -o OUT (or standard output), or several to --outdir DIR, named after them.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emfhost.h"
#include "emfhost_cairo.h"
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
    zcommon::Output out(job.output, job.makeDir);
    zrender::CanvasSetup setup = s.setup;
    setup.name = out.Shown();
    setup.write = [&out](const unsigned char* d, size_t n) { return out.Write(d, n); };
    zrender::RenderResult r = zrender::Render(kit, source, setup);
    if (r.status == zrender::Status::Ok && !out.Commit()) r.status = zrender::Status::WriteFailed;
    if (r.status != zrender::Status::Ok) out.Discard();
    // The output's own reason (the path and errno) says more than cairo's.
    if (r.status == zrender::Status::WriteFailed && !out.Error().empty()) r.error = out.Error();
    const std::string name = Printable(in.Shown());
    // Diagnostics go to standard error, so that standard output stays free
    // for the picture or whatever a caller pipes. Only a picture that was
    // made has a size and notes to list.
    if (s.verbose && r.width > 0) {
        std::fprintf(stderr, "%s: %d x %d\n", Printable(out.Shown()).c_str(), r.width, r.height);
        if (r.notes.empty()) std::fprintf(stderr, "everything drawn\n");
        for (const auto& [what, count] : r.notes)
            std::fprintf(stderr, "not drawn faithfully: %s (%d)\n", Printable(what).c_str(), count);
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

// The drawing options, their values checked as they were parsed.
Settings SettingsOf(const Options& o) {
    Settings s;
    zrender::CanvasSetup& setup = s.setup;
    setup.painters = zrender::PluginCairoPainter;
    setup.dpi = o.Real(Opt::Dpi, setup.dpi);
    setup.scale = o.Real(Opt::Scale, setup.scale);
    setup.width = static_cast<int>(o.Int(Opt::Width, 0));
    setup.height = static_cast<int>(o.Int(Opt::Height, 0));
    setup.background = o.Colour(Opt::Background, setup.background);
    if (o.Has(Opt::Format)) zrender::FormatOfName(o.Choice(Opt::Format), &setup.format);
    s.verbose = o.Flag(Opt::Verbose);
    setup.svgOutlines = o.Flag(Opt::SvgOutlines);
    setup.bufferKb = o.Int(Opt::BufferKb, setup.bufferKb);
    return s;
}

// Where each input goes; the mistake otherwise.
std::optional<std::string> PlanJobs(const Options& p, Settings* s, std::vector<Job>* jobs) {
    const bool toFile = p.Has(Opt::Output), toDir = p.Has(Opt::Outdir);
    if (toFile && toDir) return std::string("give -o OUT or --outdir DIR, not both");
    if (!toFile && !toDir) return std::string("render needs -o OUT or --outdir DIR");
    size_t stdins = 0;
    for (const std::string& in : p.inputs) stdins += in == "-";
    if (stdins > 1) return std::string("standard input can be read only once");
    if (toFile) {
        if (p.inputs.size() > 1) return std::string("-o names one picture: with several inputs use --outdir DIR");
        const std::string out = p.Text(Opt::Output);
        if (!p.Has(Opt::Format)) {
            if (out == "-") return std::string("-o - needs --format png, svg or pdf");
            if (!zrender::FormatOfPath(out, &s->setup.format))
                return "OUT must end in .png, .svg or .pdf (or give --format): " + out;
        }
        if (p.inputs[0] != "-" && zcommon::SameFile(p.inputs[0], out))
            return "OUT is the input " + p.inputs[0] + ": it would be written over while it is read";
        jobs->push_back({p.inputs[0], out, ""});
        return std::nullopt;
    }
    if (!p.Has(Opt::Format)) s->setup.format = zrender::Format::Png;
    const std::string dir = p.Text(Opt::Outdir);
    std::set<std::string> taken;
    for (const std::string& in : p.inputs) {
        const std::string stem = in == "-" ? "stdin" : fs::path(in).stem().string();
        const std::string out = (fs::path(dir) / (stem + zrender::ExtensionOf(s->setup.format))).string();
        if (!taken.insert(out).second) return "two inputs would both be written to " + out;
        if (in != "-" && zcommon::SameFile(in, out))
            return "the picture of " + in + " would be written over the input itself";
        jobs->push_back({in, out, dir});
    }
    return std::nullopt;
}

// Each input drawn to its picture.
class Drawer : public InputHandler {
public:
    Drawer(Settings settings, std::vector<Job> jobs) : settings_(std::move(settings)), jobs_(std::move(jobs)) {}
    int Handle(zora_kit* kit, const Options&, size_t index, bool) override {
        return Convert(kit, jobs_[index], settings_);
    }
    void Killed(size_t index, pid_t pid) override {
        const Job& j = jobs_[index];
        if (j.output != "-") zcommon::RemovePartials(fs::path(j.output).parent_path().string(), pid);
    }

private:
    Settings settings_;
    std::vector<Job> jobs_;
};

}  // namespace

const CommandLine kRenderLine = [] {
    CommandLine s{"render", "[OPTIONS] FILE -o OUT | --outdir DIR FILE...",
                  "Draws each FILE as the module describes it. -o OUT writes one picture, in the\n"
                  "format OUT's extension names (.png, .svg, .pdf) or --format says; -o - writes\n"
                  "it to standard output (with --format). --outdir DIR writes DIR/STEM.png (or\n"
                  "the --format's extension) for each FILE. FILE - reads standard input. With\n"
                  "several inputs the exit code is the first failure's.",
                  CommonOptions(), 1, SIZE_MAX};
    const std::vector<OptionUse> own = {
        {Opt::Output},
        {Opt::Outdir, "write each picture to DIR/STEM.EXT (created when needed)"},
        {Opt::Format},
        {Opt::Jobs, "convert N files at a time, one process each (default 1)"},
        {Opt::Dpi, "pixels per inch of the picture, 1 to 10000 (default 96; the size is bounded to 16384 "
                   "pixels a side and 64 megapixels)"},
        {Opt::Scale},
        {Opt::Width},
        {Opt::Height},
        {Opt::Background},
        {Opt::SvgText},
        {Opt::SvgOutlines},
        {Opt::BufferKb},
        {Opt::Verbose, "list what could not be drawn faithfully, on standard error (a damaged or truncated "
                       "file is always reported in one line)"},
    };
    s.options.insert(s.options.end(), own.begin(), own.end());
    return s;
}();

int RenderMain(int argc, char** argv, const std::string& module) {
    Options o;
    if (auto done = ParseOrAnswer(kRenderLine, argc, argv, &o)) return *done;
    Settings s = SettingsOf(o);
    std::vector<Job> jobs;
    if (auto err = PlanJobs(o, &s, &jobs)) return UsageError(kRenderLine, *err);
    for (const Opt svgOnly : {Opt::SvgText, Opt::SvgOutlines})
        if (o.Flag(svgOnly) && s.setup.format != zrender::Format::Svg)
            return UsageError(kRenderLine, std::string("--") + SpecOf(svgOnly).name + " is for SVG output only");
    if (o.Flag(Opt::SvgText) && o.Flag(Opt::SvgOutlines))
        return UsageError(kRenderLine, "give --svg-text or --svg-outlines, not both");
    zcommon::InstallOutputCleanup();
    Drawer drawer(std::move(s), std::move(jobs));
    RunMode mode;
    mode.isolate = true;  // a crash or a leak of one picture stays with it
    mode.progress = "render";
    return RunInputs(o, module, drawer, mode);
}

}  // namespace emfhost
