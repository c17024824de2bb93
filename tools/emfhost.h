// emfhost.h: the parts of the host tool shared between its subcommands.
#ifndef ZORA_TOOLS_EMFHOST_H
#define ZORA_TOOLS_EMFHOST_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "zorez_ora/host_kit.h"

namespace emfhost {

// Exit codes (the README lists them).
enum Exit {
    kOk = 0,
    kUsage = 2,
    kCannotOpen = 3,
    kNotEmf = 4,
    kNoMemory = 5,
    kNoModule = 6,
    kFailed = 7,
    kWriteError = 8,
};

// Prints "emfhost: MESSAGE" on standard error and returns code.
int Report(int code, const std::string& message);

// ---- Command lines (emfhost_args.cpp) -----------------------------------------
// One option of a subcommand. Integers are checked against [lo, hi].
struct OptionInfo {
    const char* name;   // long name, without "--"
    char letter;        // short name, or 0
    enum Kind { kFlag, kInt, kText } kind;
    const char* help;
    long long lo = 0, hi = 0;
    const char* valueName = "N";
};

struct CommandInfo {
    const char* name;
    const char* synopsis;     // after "emfhost NAME "
    const char* description;  // one paragraph
    std::vector<OptionInfo> options;
    size_t minInputs = 1, maxInputs = 1;  // operands
};

struct Parsed {
    std::map<std::string, std::string> values;  // options given, by long name ("" for flags)
    std::vector<std::string> inputs;
    bool help = false;

    bool Has(const std::string& name) const { return values.count(name) != 0; }
    long long Int(const std::string& name, long long fallback) const;
    std::string Text(const std::string& name, const std::string& fallback = "") const;
};

// Parses argv[0..argc) (argv[0] the subcommand's name) with getopt_long:
// --opt=value and --opt value, short options, "--" ends the options, "-" is
// an input. On a mistake returns the message (naming the bad value and the
// allowed range).
std::optional<std::string> ParseCommand(const CommandInfo& cmd, int argc, char** argv, Parsed* out);
// The start every command shares: parses its command line into *out and
// returns the exit code when that already ends the command (a usage error,
// reported naming the command's help; --help, printed), or nothing to go on.
std::optional<int> ParseOrAnswer(const CommandInfo& cmd, int argc, char** argv, Parsed* out);
std::string HelpOf(const CommandInfo& cmd);
// The options every document command takes: --module, --help.
std::vector<OptionInfo> CommonOptions();
// --break-answer, --eof-answer, --buffer-kb, --io32: how the host answers.
// canonical: for trace, whose host leaves option 112 unanswered by default.
std::vector<OptionInfo> AnswerOptions(bool canonical);

// ---- The module and the inputs (emfhost_input.cpp) -----------------------------
// Loads the module: --module when given, else beside emfhost, then
// ../lib/zorez_ora/zorez_ora.so from emfhost's folder, then $ZOREZ_ORA_MODULE.
// On failure prints the message (naming every place tried) and returns the
// exit code in *code.
zora_kit* LoadModule(const std::string& explicitPath, int* code);
// The path LoadModule would load without --module, or "" with the places
// tried, one line each, appended to *tried.
std::string FindModule(std::string* tried);

// An input of a command: a file, or "-" for standard input (read into memory
// once, since the module seeks).
struct Input {
    std::string name;            // as given ("-" shows as "standard input")
    std::vector<uint8_t> bytes;  // the whole of standard input
    bool fromStdin = false;
    int fd = -1;                 // a file's, for the tool's own reads
    uint64_t size = 0;

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();
    std::string Shown() const { return fromStdin ? "standard input" : name; }
    // n bytes at `at`; false when the input has fewer there.
    bool ReadAt(uint64_t at, void* buf, size_t n) const;

private:
    bool ReadFile(uint64_t at, void* buf, size_t n) const;
    mutable std::vector<uint8_t> window_;  // the file's bytes from windowAt_
    mutable uint64_t windowAt_ = 0;
};
// Opens a file (a regular file only: the module seeks, and a FIFO or a
// device would never end) or reads standard input when the name is "-";
// false with the message (naming the input) on failure.
bool PrepareInput(const std::string& name, Input* out, std::string* why);
// Opens the input in the document; returns the kit's result.
int OpenInput(zora_doc* doc, const Input& in);
// The exit code and message for a kit result of opening or reading.
int FailWith(int kitResult, const Input& in);

// The records of an input walked by their headers alone (emfhost_info.cpp):
// the count of each type, the EMR_COMMENT records that carry EMF+, and
// where and why the walk ended.
struct RecordWalk {
    std::map<uint32_t, uint64_t> counts;
    uint64_t records = 0, emfPlus = 0;
    std::string end;
};
RecordWalk WalkRecords(const Input& in);
// What info and render say of an input with EMF+ comment records.
std::string EmfPlusNote(uint64_t comments);

// Applies --buffer-kb, --io32, --break-answer, --eof-answer. Without
// --buffer-kb option 112 gets the kit's answer (64 KiB), or none when
// canonical (trace).
void ApplyAnswers(zora_doc* doc, const Parsed& p, bool canonical);

// Checks stdout's writes: false (with the message printed) when any failed.
bool FlushStdout();

// ---- Subcommands ---------------------------------------------------------------
int RunTrace(int argc, char** argv, const std::string& module);
int RunDump(int argc, char** argv, const std::string& module);
int RunInfo(int argc, char** argv);
int RunImages(int argc, char** argv, const std::string& module);
int RunText(int argc, char** argv, const std::string& module);
int RunRender(int argc, char** argv, const std::string& module);

const CommandInfo& TraceCommand();
const CommandInfo& DumpCommand();
const CommandInfo& InfoCommand();
const CommandInfo& ImagesCommand();
const CommandInfo& TextCommand();
const CommandInfo& RenderCommand();  // emfhost_render.cpp (in the plugin), or emfhost_norender.cpp
// render --help (from the plugin when it is there).
std::string RenderHelp(const std::string& module);

// ---- The renderer's plugin (emfhost_renderer.cpp) ----------------------------------
// Whether emfhost_render.so can be loaded; false with the message.
bool RendererAvailable(const std::string& module, std::string* why);
// A packed bitmap as PNG bytes through the plugin; false with the reason.
bool RendererPng(const uint8_t* dib, size_t size, uint32_t info, std::vector<uint8_t>* png, std::string* why);

// ---- Describing calls (emfhost_dump.cpp, emfhost_text.cpp) ----------------------
// One line for people describing a recorded call (or a host step).
std::string DescribeCall(const host::Call& call);
std::string CharSetName(uint32_t id);
// Escapes bytes for showing inside double quotes: \\, \", \xHH for bytes
// outside printable ASCII.
std::string Escaped(const std::string& bytes);
std::string JsonString(const std::string& utf8);

// A run of SoEmitChar codes decoded as the font's character set says
// (SoCharSet): appended with Add, decoded to UTF-8 by Text.
class TextRun {
public:
    void SetCharSet(uint32_t id) { charSet_ = id; }
    void Add(uint32_t code) { codes_.push_back(code); }
    bool Empty() const { return codes_.empty(); }
    size_t Size() const { return codes_.size(); }
    void Clear() { codes_.clear(); }
    // UTF-8, with characters the set cannot decode as U+FFFD.
    std::string Text() const;
    // The iconv name of the set ("UTF-16LE", "CP1252", ...).
    std::string Encoding() const;

private:
    uint32_t charSet_ = 0;
    std::vector<uint32_t> codes_;
};

// The record types by number (records.def), or nullptr.
const char* RecordName(uint32_t type);

}  // namespace emfhost

#endif  // ZORA_TOOLS_EMFHOST_H
