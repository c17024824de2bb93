// emfhost_args.cpp: the subcommands' command lines, parsed with getopt_long
// from one table of options per subcommand, which also makes its help text.
#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {
namespace {

bool ParseInt(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

const OptionInfo* ByLetter(const CommandInfo& cmd, int letter) {
    for (const OptionInfo& o : cmd.options)
        if (o.letter != 0 && o.letter == letter) return &o;
    return nullptr;
}

std::string Dashed(const OptionInfo& o) { return std::string("--") + o.name; }

}  // namespace

int Report(int code, const std::string& message) {
    std::fprintf(stderr, "emfhost: %s\n", message.c_str());
    return code;
}

long long Parsed::Int(const std::string& name, long long fallback) const {
    const auto it = values.find(name);
    return it == values.end() ? fallback : std::strtoll(it->second.c_str(), nullptr, 0);
}

std::string Parsed::Text(const std::string& name, const std::string& fallback) const {
    const auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
}

std::vector<OptionInfo> CommonOptions() {
    return {
        {"module", 0, OptionInfo::kText, "the module to load (default: beside emfhost, then "
                                         "../lib/zorez_ora/, then $ZOREZ_ORA_MODULE)", 0, 0, "PATH"},
        {"help", 'h', OptionInfo::kFlag, "show this help"},
    };
}

std::vector<OptionInfo> AnswerOptions(bool canonical) {
    return {
        {"break-answer", 0, OptionInfo::kInt, "answer to SoSignalBreak(10) (default 0)", INT32_MIN,
         INT32_MAX},
        {"eof-answer", 0, OptionInfo::kInt, "answer to SoSignalBreak(2) (default 1)", INT32_MIN,
         INT32_MAX},
        {"buffer-kb", 0, OptionInfo::kInt,
         canonical ? "answer option 112, the input buffer in KiB (default: no answer, as canonical traces have it)"
                   : "answer option 112, the input buffer in KiB (default 64)",
         0, UINT32_MAX},
        {"io32", 0, OptionInfo::kFlag, "withhold the 64-bit seek and tell entries"},
    };
}

std::optional<std::string> ParseCommand(const CommandInfo& cmd, int argc, char** argv,
                                        Parsed* out) {
    std::vector<option> longs;
    std::string shorts = ":";  // a leading ':' tells a missing value from an unknown option
    for (const OptionInfo& o : cmd.options) {
        const int has = o.kind == OptionInfo::kFlag ? no_argument : required_argument;
        longs.push_back({o.name, has, nullptr, o.letter != 0 ? o.letter : 0});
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
            for (const OptionInfo& o : cmd.options)
                if (eq != std::string::npos && given.substr(0, eq) == Dashed(o))
                    return "option " + Dashed(o) + " takes no value";
            return "unknown option " + given;
        }
        if (c == ':') return std::string("option ") + bad + " needs a value";
        const OptionInfo* o = index >= 0 ? &cmd.options[static_cast<size_t>(index)] : ByLetter(cmd, c);
        if (o == nullptr) return std::string("unknown option ") + bad;
        std::string value = optarg ? optarg : "";
        if (o->kind == OptionInfo::kInt) {
            long long v = 0;
            if (!ParseInt(value, o->lo, o->hi, &v))
                return Dashed(*o) + ": '" + value + "' is not a whole number from " +
                       std::to_string(o->lo) + " to " + std::to_string(o->hi);
        }
        if (std::strcmp(o->name, "help") == 0) out->help = true;
        out->values[o->name] = value;
    }
    for (int i = optind; i < argc; ++i) out->inputs.push_back(argv[i]);
    if (out->help) return std::nullopt;
    if (out->inputs.size() < cmd.minInputs)
        return std::string(cmd.name) + " needs " +
               (cmd.minInputs == 1 && cmd.maxInputs == 1 ? "a FILE" : "at least one FILE");
    if (out->inputs.size() > cmd.maxInputs)
        return "too many inputs for " + std::string(cmd.name) + " (it takes " +
               (cmd.maxInputs == 1 ? std::string("one FILE") : std::to_string(cmd.maxInputs)) + ")";
    return std::nullopt;
}

std::string HelpOf(const CommandInfo& cmd) {
    std::string s = std::string("usage: emfhost ") + cmd.name + " " + cmd.synopsis + "\n\n" +
                    cmd.description + "\n\noptions:\n";
    for (const OptionInfo& o : cmd.options) {
        std::string left = "  ";
        left += o.letter ? std::string("-") + o.letter + ", " : "    ";
        left += Dashed(o);
        if (o.kind != OptionInfo::kFlag) left += std::string("=") + o.valueName;
        if (left.size() < 26) left.resize(26, ' ');
        else left += "\n" + std::string(26, ' ');
        s += left + o.help + "\n";
    }
    return s;
}

std::optional<int> ParseOrAnswer(const CommandInfo& cmd, int argc, char** argv, Parsed* out) {
    if (auto err = ParseCommand(cmd, argc, argv, out))
        return Report(kUsage, *err + " (see emfhost " + cmd.name + " --help)");
    if (!out->help) return std::nullopt;
    std::fputs(HelpOf(cmd).c_str(), stdout);
    return FlushStdout() ? kOk : kWriteError;
}

}  // namespace emfhost
