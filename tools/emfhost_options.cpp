// SPDX-License-Identifier: MIT
// emfhost_options.cpp: the one table of emfhost's options, their values
// parsed by kind, and the command lines read with getopt_long from a
// command's list of the options it takes, which also makes its help text.
#include "emfhost_options.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {
namespace {

constexpr double kInt32Min = INT32_MIN, kInt32Max = INT32_MAX, kUint32Max = UINT32_MAX;

// Every option once. The ranges are the widest any command takes: --dpi is
// a real number (the renderer draws at 300.5 dpi as well as at 96, the text
// positions scale by it alike), -j bounds the number of worker processes.
const OptionSpec kOptions[] = {
    {Opt::Module, "module", 0, Kind::Text, "PATH", 0, 0, {},
     "the module to load (default: beside emfhost, then " ZORA_BIN_TO_PLUGINDIR "/, then $ZOREZ_ORA_MODULE)"},
    {Opt::Help, "help", 'h', Kind::Flag, "", 0, 0, {}, "show this help"},
    {Opt::BreakAnswer, "break-answer", 0, Kind::Integer, "N", kInt32Min, kInt32Max, {},
     "answer to SoSignalBreak(10) (default 0)"},
    {Opt::EofAnswer, "eof-answer", 0, Kind::Integer, "N", kInt32Min, kInt32Max, {},
     "answer to SoSignalBreak(2) (default 1)"},
    {Opt::BufferKb, "buffer-kb", 0, Kind::Integer, "N", 0, kUint32Max, {},
     "answer option 112, the input buffer in KiB (default 64)"},
    {Opt::Io32, "io32", 0, Kind::Flag, "", 0, 0, {}, "withhold the 64-bit seek and tell entries"},
    {Opt::Images, "images", 0, Kind::Flag, "", 0, 0, {}, "open, read and checksum every announced image"},
    {Opt::Verbose, "verbose", 'v', Kind::Flag, "", 0, 0, {}, "say more"},
    {Opt::Json, "json", 0, Kind::Flag, "", 0, 0, {}, "print JSON"},
    {Opt::Outdir, "outdir", 'd', Kind::Text, "DIR", 0, 0, {}, "the folder to write into"},
    {Opt::Png, "png", 0, Kind::Flag, "", 0, 0, {}, "convert every image to PNG"},
    {Opt::Dpi, "dpi", 0, Kind::Real, "N", 1, 10000, {}, "pixels per inch (default 96)"},
    {Opt::Jobs, "jobs", 'j', Kind::Integer, "N", 1, 256, {}, "N files at a time, one process each (default 1)"},
    {Opt::Output, "output", 'o', Kind::Text, "OUT", 0, 0, {}, "write the picture to OUT (- for standard output)"},
    {Opt::Format, "format", 'f', Kind::Choice, "FMT", 0, 0, {"png", "svg", "pdf"},
     "png, svg or pdf (default: OUT's extension; png with --outdir)"},
    {Opt::Scale, "scale", 0, Kind::Real, "F", 1e-4, 1e4, {}, "multiply the size by F, 0.0001 to 10000"},
    {Opt::Width, "width", 0, Kind::Integer, "N", 1, 16384, {},
     "make the picture N pixels wide (alone: keep the proportions; with --height: fit in that box, "
     "stretched to it only with --stretch)"},
    {Opt::Height, "height", 0, Kind::Integer, "N", 1, 16384, {},
     "make the picture N pixels high (alone: keep the proportions; with --width: fit in that box, "
     "stretched to it only with --stretch)"},
    {Opt::Background, "background", 0, Kind::Colour, "C", 0, 0, {},
     "#RRGGBB, #AARRGGBB, white, black or none (default white)"},
    {Opt::SvgText, "svg-text", 0, Kind::Flag, "", 0, 0, {},
     "SVG only: text as <text> elements, searchable (the default)"},
    {Opt::SvgOutlines, "svg-outlines", 0, Kind::Flag, "", 0, 0, {},
     "SVG only: draw with cairo, text as glyph outlines (the exact shapes, not searchable; slower)"},
    {Opt::Area, "area", 0, Kind::Choice, "AREA", 0, 0, {"frame", "bounds", "auto"},
     "what the picture shows: the header's frame, the drawing's bounds, or auto (the default): the bounds "
     "when the drawing lies mostly outside the frame"},
    {Opt::Recursive, "recursive", 'r', Kind::Flag, "", 0, 0, {},
     "read each folder given for its *.emf and *.emz files, sorted, and those of its folders"},
    {Opt::Strict, "strict", 0, Kind::Flag, "", 0, 0, {},
     "a damaged or truncated file fails the command (exit 9), not only a notice"},
    {Opt::Quiet, "quiet", 'q', Kind::Flag, "", 0, 0, {},
     "no notices (EMF+, damaged files, progress); errors are still shown"},
    {Opt::Fit, "fit", 0, Kind::Size, "WxH", 1, 16384, {},
     "make the largest picture inside W x H pixels that keeps the proportions (a thumbnail's size)"},
    {Opt::Stretch, "stretch", 0, Kind::Flag, "", 0, 0, {},
     "with --width and --height: make exactly that size, the proportions not kept"},
    {Opt::Threads, "threads", 0, Kind::Integer, "N", 1, 256, {}, "N files at a time on threads of one process"},
    {Opt::EmfPlus, "emfplus", 0, Kind::Choice, "MODE", 0, 0, {"auto", "off"},
     "a file's EMF+ records: auto (the default) draws them, and its GDI records only where EMF+ hands them "
     "the drawing; off draws the GDI records alone, as the module describes them"},
};
static_assert(sizeof kOptions / sizeof kOptions[0] == static_cast<size_t>(Opt::Count), "one entry per option");

std::string Dashed(const OptionSpec& o) { return std::string("--") + o.name; }

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A bound as the messages show it: 0.0001, 10000, -2147483648.
std::string Shown(double v, Kind kind) {
    if (kind == Kind::Integer) return std::to_string(static_cast<long long>(v));
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

bool ParseInt(const std::string& s, double lo, double hi, long long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || static_cast<double>(v) < lo || static_cast<double>(v) > hi) return false;
    *out = v;
    return true;
}

bool ParseReal(const std::string& s, double lo, double hi, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

// ARGB: #RRGGBB is opaque; none (or transparent) is no background at all.
bool ParseColour(const std::string& text, uint32_t* argb) {
    const std::string t = Lower(text);
    if (t == "white") return *argb = 0xFFFFFFFF, true;
    if (t == "black") return *argb = 0xFF000000, true;
    if (t == "none" || t == "transparent") return *argb = 0, true;
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
    uint32_t v = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        const char c = t[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    *argb = t.size() == 7 ? 0xFF000000u | v : v;
    return true;
}

// WxH (or WXH), each side a whole decimal number in [lo, hi].
bool ParseSize(const std::string& s, double lo, double hi, int32_t* width, int32_t* height) {
    const size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long sides[2];
    const std::string parts[2] = {s.substr(0, x), s.substr(x + 1)};
    for (int i = 0; i < 2; ++i) {
        const std::string& p = parts[i];
        if (p.empty() || p.find_first_not_of("0123456789") != std::string::npos || p.size() > 9) return false;
        sides[i] = std::stoll(p);
        if (static_cast<double>(sides[i]) < lo || static_cast<double>(sides[i]) > hi) return false;
    }
    *width = static_cast<int32_t>(sides[0]);
    *height = static_cast<int32_t>(sides[1]);
    return true;
}

std::string ChoiceList(const OptionSpec& o) {
    std::string s;
    for (const char* c : o.choices) s += (s.empty() ? "" : ", ") + std::string(c);
    return s;
}

}  // namespace

const OptionSpec& SpecOf(Opt id) { return kOptions[static_cast<size_t>(id)]; }

std::vector<OptionUse> CommonOptions() { return {{Opt::Module}, {Opt::Help}}; }

std::vector<OptionUse> AnswerOptions(bool canonical) {
    return {
        {Opt::BreakAnswer},
        {Opt::EofAnswer},
        {Opt::BufferKb, canonical ? "answer option 112, the input buffer in KiB (default: no answer, as "
                                    "canonical traces have it)"
                                  : nullptr},
        {Opt::Io32},
    };
}

std::vector<OptionUse> InputOptions(bool several) {
    std::vector<OptionUse> uses = {{Opt::Strict}, {Opt::Quiet}};
    if (several) uses.insert(uses.begin(), {Opt::Recursive});
    return uses;
}

const Options::Value& Options::Typed(Opt id, Kind kind) const {
    if (SpecOf(id).kind != kind) {
        std::fprintf(stderr, "emfhost: --%s read as the wrong kind of value\n", SpecOf(id).name);
        std::abort();
    }
    return Slot(id);
}

bool Options::Flag(Opt id) const { return Typed(id, Kind::Flag).given; }

long long Options::Int(Opt id, long long fallback) const {
    const Value& v = Typed(id, Kind::Integer);
    return v.given ? v.integer : fallback;
}

double Options::Real(Opt id, double fallback) const {
    const Value& v = Typed(id, Kind::Real);
    return v.given ? v.real : fallback;
}

std::string Options::Text(Opt id, const std::string& fallback) const {
    const Value& v = Typed(id, Kind::Text);
    return v.given ? v.text : fallback;
}

std::string Options::Choice(Opt id, const std::string& fallback) const {
    const Value& v = Typed(id, Kind::Choice);
    return v.given ? v.text : fallback;
}

uint32_t Options::Colour(Opt id, uint32_t fallback) const {
    const Value& v = Typed(id, Kind::Colour);
    return v.given ? v.colour : fallback;
}

bool Options::Size(Opt id, int32_t* width, int32_t* height) const {
    const Value& v = Typed(id, Kind::Size);
    if (!v.given) return false;
    *width = v.width;
    *height = v.height;
    return true;
}

std::optional<std::string> Options::Set(Opt id, const std::string& value) {
    const OptionSpec& o = SpecOf(id);
    Value& v = values_[static_cast<size_t>(id)];
    const std::string bad = Dashed(o) + ": '" + value + "' is not ";
    switch (o.kind) {
        case Kind::Flag:
            break;
        case Kind::Integer:
            if (!ParseInt(value, o.lo, o.hi, &v.integer))
                return bad + "a whole number from " + Shown(o.lo, o.kind) + " to " + Shown(o.hi, o.kind);
            break;
        case Kind::Real:
            if (!ParseReal(value, o.lo, o.hi, &v.real))
                return bad + "a number from " + Shown(o.lo, o.kind) + " to " + Shown(o.hi, o.kind);
            break;
        case Kind::Text:
            v.text = value;
            break;
        case Kind::Choice: {
            const std::string lower = Lower(value);
            bool found = false;
            for (const char* c : o.choices)
                if (lower == c) v.text = c, found = true;
            if (!found) return bad + "one of " + ChoiceList(o);
            break;
        }
        case Kind::Colour:
            if (!ParseColour(value, &v.colour))
                return bad + "a colour (#RRGGBB, #AARRGGBB, white, black or none)";
            break;
        case Kind::Size:
            if (!ParseSize(value, o.lo, o.hi, &v.width, &v.height))
                return bad + "a size WxH of whole numbers from " + Shown(o.lo, Kind::Integer) + " to " +
                       Shown(o.hi, Kind::Integer);
            break;
    }
    v.given = true;
    return std::nullopt;
}

std::optional<std::string> ParseCommand(const CommandLine& cmd, int argc, char** argv, Options* out) {
    std::vector<option> longs;
    std::string shorts = ":";  // a leading ':' tells a missing value from an unknown option
    for (const OptionUse& use : cmd.options) {
        const OptionSpec& o = SpecOf(use.id);
        const int has = o.kind == Kind::Flag ? no_argument : required_argument;
        longs.push_back({o.name, has, nullptr, o.letter});
        if (o.letter != 0) shorts += std::string(1, o.letter) + (has ? ":" : "");
    }
    longs.push_back({nullptr, 0, nullptr, 0});
    opterr = 0;
    optind = 0;  // glibc: start afresh (also for a second parse in one process)
    for (;;) {
        int index = -1;
        const int c = getopt_long(argc, argv, shorts.c_str(), longs.data(), &index);
        if (c == -1) break;
        const char* bad = argv[optind - 1];
        if (c == '?') {
            // A flag given a value ("--io32=1") is refused as '?' too.
            const std::string given = bad;
            const size_t eq = given.find('=');
            for (const OptionUse& use : cmd.options)
                if (eq != std::string::npos && given.substr(0, eq) == Dashed(SpecOf(use.id)))
                    return "option " + given.substr(0, eq) + " takes no value";
            return "unknown option " + given;
        }
        if (c == ':') return std::string("option ") + bad + " needs a value";
        const OptionUse* use = nullptr;
        if (index >= 0) use = &cmd.options[static_cast<size_t>(index)];
        for (size_t i = 0; use == nullptr && i < cmd.options.size(); ++i)
            if (SpecOf(cmd.options[i].id).letter == c) use = &cmd.options[i];
        if (use == nullptr) return std::string("unknown option ") + bad;
        if (auto err = out->Set(use->id, optarg != nullptr ? optarg : "")) return err;
    }
    for (int i = optind; i < argc; ++i) out->inputs.push_back(argv[i]);
    if (out->Has(Opt::Help)) return std::nullopt;
    if (out->inputs.size() < cmd.minInputs)
        return std::string(cmd.name) + " needs " +
               (cmd.minInputs == 1 && cmd.maxInputs == 1 ? "a FILE" : "at least one FILE");
    if (out->inputs.size() > cmd.maxInputs)
        return "too many inputs for " + std::string(cmd.name) + " (it takes " +
               (cmd.maxInputs == 1 ? std::string("one FILE") : std::to_string(cmd.maxInputs)) + ")";
    return std::nullopt;
}

std::string HelpOf(const CommandLine& cmd) {
    std::string s = std::string("usage: emfhost ") + cmd.name + " " + cmd.synopsis + "\n\n" +
                    cmd.description + "\n\noptions:\n";
    for (const OptionUse& use : cmd.options) {
        const OptionSpec& o = SpecOf(use.id);
        std::string left = "  ";
        left += o.letter ? std::string("-") + o.letter + ", " : "    ";
        left += Dashed(o);
        if (o.kind != Kind::Flag) left += std::string("=") + o.valueName;
        if (left.size() < 26) left.resize(26, ' ');
        else left += "\n" + std::string(26, ' ');
        s += left + (use.help != nullptr ? use.help : o.help) + "\n";
    }
    return s;
}

int UsageError(const CommandLine& cmd, const std::string& message) {
    return Report(kUsage, message + " (see emfhost " + cmd.name + " --help)");
}

std::optional<int> ParseOrAnswer(const CommandLine& cmd, int argc, char** argv, Options* out) {
    if (auto err = ParseCommand(cmd, argc, argv, out)) return UsageError(cmd, *err);
    if (!out->Has(Opt::Help)) {
        std::string why;
        if (out->Flag(Opt::Recursive) && !ExpandFolders(&out->inputs, &why)) return Report(kCannotOpen, why);
        return std::nullopt;
    }
    std::fputs(HelpOf(cmd).c_str(), stdout);
    return FlushStdout() ? kOk : kWriteError;
}

}  // namespace emfhost
