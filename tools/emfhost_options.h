/* SPDX-License-Identifier: MIT */
// emfhost_options.h: every option of every emfhost command, declared once
// with the kind of value it takes and the range or the choices allowed, and
// the typed values a command line gives them.
#ifndef ZORA_TOOLS_EMFHOST_OPTIONS_H
#define ZORA_TOOLS_EMFHOST_OPTIONS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emfhost {

// The options, by what they mean; emfhost_options.cpp holds their table.
enum class Opt : uint8_t {
    Module, Help, BreakAnswer, EofAnswer, BufferKb, Io32, Images, Verbose, Json, Outdir, Png,
    Dpi, Jobs, Output, Format, Scale, Width, Height, Background, SvgText, SvgOutlines, Area,
    Recursive, Strict, Quiet, Fit, Stretch, Threads, EmfPlus,
    Count
};

enum class Kind : uint8_t {
    Flag,     // no value
    Integer,  // a whole number in [lo, hi] (decimal, 0x hex or 0 octal)
    Real,     // a number in [lo, hi]
    Text,     // any string (a path, a folder)
    Choice,   // one of `choices`
    Colour,   // #RRGGBB, #AARRGGBB, white, black or none, as ARGB
    Size,     // WxH, each a whole number in [lo, hi]
};

struct OptionSpec {
    Opt id;
    const char* name;   // long name, without "--"
    char letter;        // short name, or 0
    Kind kind;
    const char* valueName;  // in the help: --dpi=N
    double lo, hi;          // Integer and Real
    std::vector<const char*> choices;  // Choice
    const char* help;       // what the option does, where a command says no more
};

// The declaration of an option.
const OptionSpec& SpecOf(Opt id);

// An option as a command offers it, with the command's own help line when it
// says more than the option's.
struct OptionUse {
    Opt id;
    const char* help = nullptr;
};

// A command's line: what its help shows and what it accepts.
struct CommandLine {
    const char* name;
    const char* synopsis;     // after "emfhost NAME "
    const char* description;  // one paragraph
    std::vector<OptionUse> options;
    size_t minInputs = 1, maxInputs = 1;  // operands
};

// --module and --help, which every command that reads documents takes.
std::vector<OptionUse> CommonOptions();
// --break-answer, --eof-answer, --buffer-kb, --io32: how the host answers
// the module. canonical: for trace, whose host leaves option 112 unanswered
// by default.
std::vector<OptionUse> AnswerOptions(bool canonical);

// -r (for a command of several inputs), --strict and --quiet: what every
// command over inputs takes.
std::vector<OptionUse> InputOptions(bool several);

// The values of a parsed command line, read by option and kind: reading an
// option as another kind than its declaration's is a mistake of the program
// and ends it.
class Options {
public:
    std::vector<std::string> inputs;

    bool Has(Opt id) const { return Slot(id).given; }
    bool Flag(Opt id) const;
    long long Int(Opt id, long long fallback) const;
    double Real(Opt id, double fallback) const;
    std::string Text(Opt id, const std::string& fallback = "") const;
    // The choice given, as spelled in the declaration; fallback otherwise.
    std::string Choice(Opt id, const std::string& fallback = "") const;
    uint32_t Colour(Opt id, uint32_t fallback) const;
    // A Size option's width and height; false when it was not given.
    bool Size(Opt id, int32_t* width, int32_t* height) const;

    // Parses value as the option's kind and keeps it; the mistake otherwise
    // ("--dpi: '0' is not a number from 1 to 10000").
    std::optional<std::string> Set(Opt id, const std::string& value);

private:
    struct Value {
        bool given = false;
        long long integer = 0;
        double real = 0;
        uint32_t colour = 0;
        int32_t width = 0, height = 0;
        std::string text;
    };
    const Value& Slot(Opt id) const { return values_[static_cast<size_t>(id)]; }
    const Value& Typed(Opt id, Kind kind) const;
    std::array<Value, static_cast<size_t>(Opt::Count)> values_;
};

// Parses argv[0..argc) (argv[0] the command's name) with getopt_long:
// --opt=value and --opt value, short options, "--" ends the options, "-" is
// an input. On a mistake returns the message (naming the option, the bad
// value and the allowed range).
std::optional<std::string> ParseCommand(const CommandLine& cmd, int argc, char** argv, Options* out);
// The start every command shares: parses its command line into *out and
// returns the exit code when that already ends the command (a usage error,
// reported naming the command's help; --help, printed), or nothing to go on.
// With -r the folders among the inputs are replaced by the metafiles under
// them (a folder that cannot be read ends the command).
std::optional<int> ParseOrAnswer(const CommandLine& cmd, int argc, char** argv, Options* out);
std::string HelpOf(const CommandLine& cmd);
// A mistake in the command line: "emfhost: MESSAGE (see emfhost NAME
// --help)" on standard error; the usage exit code.
int UsageError(const CommandLine& cmd, const std::string& message);

}  // namespace emfhost

#endif  // ZORA_TOOLS_EMFHOST_OPTIONS_H
