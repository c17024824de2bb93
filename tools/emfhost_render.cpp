// SPDX-License-Identifier: MIT
// emfhost_render.cpp: emfhost render draws what the module describes,
// through the rendering library's C API (zorez_ora/render.h), to PNG, SVG
// or PDF: one input to -o OUT (or standard output), or several to --outdir
// DIR, named after them.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emfhost.h"
#include "output.h"
#include "zorez_ora/render.h"

namespace emfhost {
namespace {

namespace fs = std::filesystem;

struct Settings {
    zora_render_options options{};
    int format = ZORA_FORMAT_PNG;
    int64_t bufferKb = -1;  // -1: the kit's answer
    bool verbose = false, strict = false, quiet = false;
};

struct Job {
    std::string input, output, makeDir;  // output "-": standard output
};

int ExitOf(int kitResult) {
    switch (kitResult) {
        case ZORA_KIT_OK: return kOk;
        case ZORA_KIT_E_NO_MEMORY: return kNoMemory;
        case ZORA_KIT_E_MODULE: return kNoModule;  // the cairo painter's plugin
        case ZORA_KIT_E_WRITE: return kWriteError;
        default: return kFailed;
    }
}

int32_t WriteTo(void* user, const void* data, size_t size) {
    return static_cast<zcommon::Output*>(user)->Write(static_cast<const unsigned char*>(data), size) ? 0 : 1;
}

// What could not be drawn faithfully, by kind, as the library tells it.
void KeepNote(void* user, const char* what, uint32_t count) {
    (*static_cast<std::map<std::string, uint32_t>*>(user))[what] = count;
}

// One input to one picture through the rendering library, with its
// messages on standard error.
int Convert(zora_kit* kit, const Job& job, const Settings& s) {
    Input in;
    std::string why;
    if (!PrepareInput(job.input, &in, &why)) return Report(kCannotOpen, why);
    zora_doc* doc = nullptr;
    if (zora_doc_new(kit, &doc) != ZORA_KIT_OK) return Report(kNoModule, std::string("no module: ") + zora_last_message());
    if (s.bufferKb >= 0) zora_doc_set_option(doc, ZORA_OPT_BUFFER_KB, s.bufferKb);
    if (const int opened = OpenInput(doc, in); opened != ZORA_KIT_OK) {
        const int code = FailWith(opened, in);
        zora_doc_free(doc);
        return code;
    }
    zcommon::Output out(job.output, job.makeDir);
    std::map<std::string, uint32_t> notes;
    zora_render_options options = s.options;
    options.on_note = &KeepNote;
    options.note_user = &notes;
    zora_render_result r{};
    r.size = sizeof r;
    int result = zora_render_write(doc, s.format, &options, &WriteTo, &out, &r);
    std::string error = result == ZORA_KIT_OK ? "" : zora_last_message();
    zora_doc_free(doc);
    if (result == ZORA_KIT_OK && !out.Commit()) result = ZORA_KIT_E_WRITE;
    if (result != ZORA_KIT_OK) out.Discard();
    // The output's own reason (the path and errno) says more than cairo's.
    if (result == ZORA_KIT_E_WRITE && !out.Error().empty()) error = out.Error();
    const std::string name = Printable(in.Shown());
    // Diagnostics go to standard error, so that standard output stays free
    // for the picture or whatever a caller pipes. Only a picture that was
    // made has a size and notes to list.
    if (s.verbose && r.width > 0) {
        std::fprintf(ErrStream(), "%s: %d x %d\n", Printable(out.Shown()).c_str(), r.width, r.height);
        std::fprintf(ErrStream(), "area: %s\n",
                     r.area == ZORA_AREA_BOUNDS ? "the bounds (rclBounds), where the drawing lies"
                                                : "the frame (rclFrame)");
        // Which records drew: EMF+'s or GDI's (a note of the renderer's).
        bool faithful = true;
        for (const auto& [what, count] : notes) {
            if (what.rfind(ZORA_NOTE_DRAWN_FROM, 0) == 0) std::fprintf(ErrStream(), "%s\n", Printable(what).c_str());
            else faithful = false;
        }
        if (faithful) std::fprintf(ErrStream(), "everything drawn\n");
        for (const auto& [what, count] : notes)
            if (what.rfind(ZORA_NOTE_DRAWN_FROM, 0) != 0)
                std::fprintf(ErrStream(), "not drawn faithfully: %s (%u)\n", Printable(what).c_str(), count);
    }
    if (result != ZORA_KIT_OK) return Report(ExitOf(result), error);
    // A damaged file still gives a picture of what it holds (exit status 0),
    // but never silently.
    if (r.input_failures > 0 && !s.quiet)
        std::fprintf(ErrStream(),
                     "emfhost render: %s: the metafile is damaged or truncated (%u problem%s reported); "
                     "the picture shows what it holds\n",
                     name.c_str(), r.input_failures, r.input_failures == 1 ? "" : "s");
    if (r.other_failures > 0)
        std::fprintf(ErrStream(),
                     "emfhost render: %s: the module ran short of memory (%u time%s); the picture may be "
                     "incomplete\n",
                     name.c_str(), r.other_failures, r.other_failures == 1 ? "" : "s");
    // Nor is a picture left blank by EMF+ drawing left out, or cut short by
    // a damaged EMF+ stream.
    bool plusDrawn = false;
    for (const auto& note : notes) plusDrawn = plusDrawn || note.first.rfind(ZORA_NOTE_EMFPLUS_DRAWN, 0) == 0;
    if (const RecordWalk w = WalkRecords(in); w.emfPlus != 0 && !plusDrawn && !s.quiet)
        std::fprintf(ErrStream(), "emfhost render: %s: %s\n", name.c_str(), EmfPlusNote(w.emfPlus).c_str());
    if (notes.count(ZORA_NOTE_EMFPLUS_DAMAGED) != 0 && !s.quiet)
        std::fprintf(ErrStream(), "emfhost render: %s: the EMF+ records are damaged: the GDI records draw from there\n",
                     name.c_str());
    return r.input_failures > 0 && s.strict ? Report(kDamaged, DamagedMessage(in)) : kOk;
}

// The formats by name (png, svg, pdf, any case), 0 for none.
int FormatOfName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "png" ? ZORA_FORMAT_PNG : name == "svg" ? ZORA_FORMAT_SVG : name == "pdf" ? ZORA_FORMAT_PDF : 0;
}
int FormatOfPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? 0 : FormatOfName(path.substr(dot + 1));
}
const char* ExtensionOf(int format) {
    return format == ZORA_FORMAT_SVG ? ".svg" : format == ZORA_FORMAT_PDF ? ".pdf" : ".png";
}

// The drawing options, their values checked as they were parsed.
Settings SettingsOf(const Options& o) {
    Settings s;
    zora_render_options& opt = s.options;
    zora_render_options_init(&opt);
    opt.dpi = o.Real(Opt::Dpi, opt.dpi);
    opt.scale = o.Real(Opt::Scale, opt.scale);
    opt.width = static_cast<int32_t>(o.Int(Opt::Width, 0));
    opt.height = static_cast<int32_t>(o.Int(Opt::Height, 0));
    // A box, given by --fit or by both sides, is fitted into by the
    // library; only --stretch fills it whatever the proportions.
    if (o.Size(Opt::Fit, &opt.width, &opt.height) || (opt.width > 0 && opt.height > 0 && !o.Flag(Opt::Stretch)))
        opt.fit = 1;
    opt.background = o.Colour(Opt::Background, opt.background);
    opt.svg_text = o.Flag(Opt::SvgOutlines) ? ZORA_SVG_OUTLINES : ZORA_SVG_TEXT;
    const std::string area = o.Choice(Opt::Area, "auto");
    opt.area = area == "frame" ? ZORA_AREA_FRAME : area == "bounds" ? ZORA_AREA_BOUNDS : ZORA_AREA_AUTO;
    opt.emfplus = o.Choice(Opt::EmfPlus, "auto") == "off" ? ZORA_EMFPLUS_OFF : ZORA_EMFPLUS_AUTO;
    if (o.Has(Opt::Format)) s.format = FormatOfName(o.Choice(Opt::Format));
    s.verbose = o.Flag(Opt::Verbose);
    s.strict = o.Flag(Opt::Strict);
    s.quiet = o.Flag(Opt::Quiet);
    s.bufferKb = o.Int(Opt::BufferKb, -1);
    return s;
}

// Where each input goes; the mistake otherwise.
std::optional<std::string> PlanJobs(const Options& p, Settings* s, std::vector<Job>* jobs) {
    if (p.Has(Opt::Fit) && (p.Has(Opt::Width) || p.Has(Opt::Height)))
        return std::string("give --fit WxH or --width and --height, not both");
    if (p.Flag(Opt::Stretch) && !(p.Has(Opt::Width) && p.Has(Opt::Height)))
        return std::string("--stretch needs --width and --height");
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
            s->format = FormatOfPath(out);
            if (s->format == 0) return "OUT must end in .png, .svg or .pdf (or give --format): " + out;
        }
        if (p.inputs[0] != "-" && zcommon::SameFile(p.inputs[0], out))
            return "OUT is the input " + p.inputs[0] + ": it would be written over while it is read";
        jobs->push_back({p.inputs[0], out, ""});
        return std::nullopt;
    }
    if (!p.Has(Opt::Format)) s->format = ZORA_FORMAT_PNG;
    const std::string dir = p.Text(Opt::Outdir);
    std::set<std::string> taken;
    for (const std::string& in : p.inputs) {
        const std::string stem = InputStem(in);
        const std::string out = (fs::path(dir) / (stem + ExtensionOf(s->format))).string();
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

int RenderMain(int argc, char** argv, const std::string& module) {
    Options o;
    if (auto done = ParseOrAnswer(kRenderLine, argc, argv, &o)) return *done;
    Settings s = SettingsOf(o);
    std::vector<Job> jobs;
    if (auto err = PlanJobs(o, &s, &jobs)) return UsageError(kRenderLine, *err);
    for (const Opt svgOnly : {Opt::SvgText, Opt::SvgOutlines})
        if (o.Flag(svgOnly) && s.format != ZORA_FORMAT_SVG)
            return UsageError(kRenderLine, std::string("--") + SpecOf(svgOnly).name + " is for SVG output only");
    if (o.Flag(Opt::SvgText) && o.Flag(Opt::SvgOutlines))
        return UsageError(kRenderLine, "give --svg-text or --svg-outlines, not both");
    if (o.Has(Opt::Threads) && o.Has(Opt::Jobs)) return UsageError(kRenderLine, "give -j or --threads, not both");
    if (o.Has(Opt::Threads) && !o.Has(Opt::Outdir))
        return UsageError(kRenderLine, "--threads writes with --outdir only");
    zcommon::InstallOutputCleanup();
    Drawer drawer(std::move(s), std::move(jobs));
    RunMode mode;
    mode.isolate = true;  // a crash or a leak of one picture stays with it
    mode.progress = "render";
    return RunInputs(o, module, drawer, mode);
}

}  // namespace emfhost
