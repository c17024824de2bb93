/* SPDX-License-Identifier: MIT */
// emfhost.h: the parts of the host tool shared between its subcommands.
#ifndef ZORA_TOOLS_EMFHOST_H
#define ZORA_TOOLS_EMFHOST_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emfhost_options.h"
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
    kDamaged = 9,  // --strict: the module reported malformed or truncated input
};

// Prints "emfhost: MESSAGE" on standard error and returns code.
int Report(int code, const std::string& message);

// ---- The module and the inputs (emfhost_input.cpp) -----------------------------
// Loads the module: --module when given, else beside emfhost, then
// ZORA_BIN_TO_PLUGINDIR/zorez_ora.so from emfhost's folder (../lib/zorez_ora as
// installed with the default LIBDIR), then $ZOREZ_ORA_MODULE.
// On failure prints the message (naming every place tried) and returns the
// exit code in *code.
zora_kit* LoadModule(const std::string& explicitPath, int* code);
// The path LoadModule would load without --module, or "" with the places
// tried, one line each, appended to *tried.
std::string FindModule(std::string* tried);

// An input of a command: a file, or "-" for standard input (read into memory
// once, since the module seeks). A gzip-compressed one (.emz) is inflated
// into memory alike.
struct Input {
    std::string name;            // as given ("-" shows as "standard input")
    std::vector<uint8_t> bytes;  // the whole of standard input, or the inflated file
    bool fromStdin = false;
    bool inMemory = false;       // read from bytes (standard input, or inflated)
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
// The stem an input's outputs are named by: "stdin" for "-", else the file
// name without its folder and extension (x.emz, x.emf.gz: x).
std::string InputStem(const std::string& name);
// The inputs with each folder among them replaced by the .emf and .emz
// files under it (any case, sorted, regular files only, links to folders
// not followed): for -r. False with the message when a folder cannot be read.
bool ExpandFolders(std::vector<std::string>* inputs, std::string* why);

// gzip (emfhost_gzip.cpp). A file or standard input that starts with the
// gzip magic is inflated, and may not inflate to more than the cap nor,
// past the floor, to more than the ratio times its compressed size.
constexpr uint64_t kGzipCap = uint64_t{1} << 30, kGzipFloor = uint64_t{64} << 20, kGzipRatio = 256;
bool IsGzip(const uint8_t* head, size_t n);
uint64_t GzipBound(uint64_t compressed);
// The next compressed bytes into buf (at most n): their count, 0 at the
// end, -1 with errno on failure.
using GzipSource = std::function<long(uint8_t* buf, size_t n)>;
// Inflates every member of the stream into *out; false with why.
bool Gunzip(const GzipSource& next, uint64_t compressedSize, std::vector<uint8_t>* out, std::string* why);
// Opens the input in the document; returns the kit's result.
int OpenInput(zora_doc* doc, const Input& in);
// The exit code and message for a kit result of opening or reading:
// FailureOf sets *message (when not kOk), FailWith reports it.
int FailureOf(int kitResult, const Input& in, std::string* message);
int FailWith(int kitResult, const Input& in);

// The records of an input walked by their headers alone (emfhost_info.cpp):
// the count of each type, the EMR_COMMENT records that carry EMF+, and
// where and why the walk ended.
struct RecordWalk {
    std::map<uint32_t, uint64_t> counts;
    uint64_t records = 0, emfPlus = 0;
    // The EmfPlusHeader right after EMR_HEADER: whether there is one, and
    // its dual flag (the file carries its GDI fallback too).
    bool emfPlusHeader = false, emfPlusDual = false;
    std::string end;
};
RecordWalk WalkRecords(const Input& in);
// What info and render say of an input with EMF+ comment records.
std::string EmfPlusNote(uint64_t comments);

// --strict: the module's reports of malformed or truncated input
// (SoFail ZORA_FAIL_INPUT) in one more reading of the input, which only the
// report is given; kOk, or kDamaged with the message printed.
int StrictCheck(zora_kit* kit, const Input& in, const Options& o);
// The message of a damaged input under --strict.
std::string DamagedMessage(const Input& in);

// Applies --buffer-kb, --io32, --break-answer, --eof-answer. Without
// --buffer-kb option 112 gets the kit's answer (64 KiB), or none when
// canonical (trace).
void ApplyAnswers(zora_doc* doc, const Options& o, bool canonical);

// Checks stdout's writes: false (with the message printed) when any failed.
bool FlushStdout();

// ---- The commands (emfhost_commands.cpp) ---------------------------------------
// A command as emfhost's table lists it.
struct Invocation {
    int argc;
    char** argv;         // argv[0] is the command's name
    std::string module;  // emfhost's own --module ("" when none)
    Options options;     // parsed from argv (not for kInPlugin commands)
};
enum CommandFlags : unsigned {
    // Its command line, help and run are the renderer's plugin's: emfhost
    // hands it argv as given, and loads the plugin for its help.
    kInPlugin = 1u << 0,
};
struct Command {
    const char* name;
    // Its lines in emfhost --help: how it is called, and what it does (a
    // '\n' continues the text on the next line).
    std::vector<std::pair<const char*, const char*>> summary;
    const CommandLine* line;  // nullptr for kInPlugin
    int (*run)(const Invocation& call);
    unsigned flags;
};
const std::vector<Command>& Commands();
// "trace, dump, info, images, text, render"
std::string CommandNames();
// emfhost --help.
std::string Usage();
// emfhost help TOPIC: the command's help, or the usage error.
int ShowHelp(const std::string& topic, const std::string& module);
// The command argv[0] with its arguments: its command line parsed (usage
// errors and --help answered), then run; the exit code.
int RunCommand(int argc, char** argv, const std::string& module);

// The commands' lines and runs (emfhost_trace.cpp, emfhost_dump.cpp, ...).
extern const CommandLine kTraceLine, kDumpLine, kInfoLine, kImagesLine, kTextLine;
int RunTrace(const Invocation& call);
int RunDump(const Invocation& call);
int RunInfo(const Invocation& call);
int RunImages(const Invocation& call);
int RunText(const Invocation& call);
// render: through the plugin (emfhost_renderer.cpp), or emfhost_norender.cpp.
int RunRender(const Invocation& call);
// render --help (from the plugin when it is there).
std::string RenderHelp(const std::string& module);
// render's command line (emfhost_render_line.cpp); its run is in the
// plugin (emfhost_render.cpp).
extern const CommandLine kRenderLine;
int RenderMain(int argc, char** argv, const std::string& module);
// The line of a command of the table: its own, or for the plugin's command
// render's (kRenderLine, or without the renderer the line that says so).
const CommandLine& LineOf(const Command& cmd);
const CommandLine& PluginLine();

// The exit codes with what each means, in order: the usage's last
// paragraph and the manual's EXIT STATUS.
const std::vector<std::pair<int, const char*>>& ExitCodes();

// emfhost --generate=WHAT (emfhost_docs.cpp; a build step, left out of the
// usage): the manual page (man) or the bash completion script
// (bash-completion), made from the table of commands and the options'
// declarations, on standard output.
int Generate(const std::string& what);

// ---- What the commands over inputs share (emfhost_document.cpp) -----------------
// What a command does with each of its inputs, given the loaded module.
class InputHandler {
public:
    virtual ~InputHandler() = default;
    // Input `index` of the options' inputs (several: there is more than
    // one); the exit code for it.
    virtual int Handle(zora_kit* kit, const Options& o, size_t index, bool several) = 0;
    // The module loaded, before the first input; the module freed, after the last.
    virtual void Loaded() {}
    virtual void Unloaded() {}
    // The worker process `pid` that handled input `index` was killed: what
    // it left half written goes (Output's temporaries).
    virtual void Killed(size_t index, pid_t pid) { (void)index, (void)pid; }
};
struct RunMode {
    // With several inputs, each in a process of its own even without -j
    // (unless --threads says threads).
    bool isolate = false;
    // The progress line of several inputs on a terminal ("emfhost render: 3
    // of 10 done"): the command's name, or nullptr for none.
    const char* progress = nullptr;
};
// The run every command over inputs shares: the module loaded (the
// command's --module, else emfhost's), each input handled in order, the
// module freed, standard output flushed. With -j N and several inputs the
// inputs are handled by up to N worker processes (RunEach), their output in
// the order of the inputs. The exit code is the first failing input's, else
// a write error's.
int RunInputs(const Options& o, const std::string& module, InputHandler& handler, const RunMode& mode = {});

// A command that reads each input as a document of the module: the input
// prepared, a document made, the host's answers applied, the command's
// callbacks set (Prepare), the document opened and read (Read), closed
// (Finish), freed.
class DocumentReader : public InputHandler {
public:
    explicit DocumentReader(bool canonical = false) : canonical_(canonical) {}
    int Handle(zora_kit* kit, const Options& o, size_t index, bool several) final;

protected:
    virtual void Prepare(zora_doc*, const Input&, bool /*several*/) {}
    // The document open: reads it; the kit's result.
    virtual int Read(zora_doc* doc, const Input&) { return zora_doc_read_all(doc); }
    // The document closed, result the kit's of opening and reading: the
    // input's exit code.
    virtual int Finish(int result, const Input& in) { return FailWith(result, in); }
    // The kit and the options of the input being handled, for a command
    // that opens the input again beside its document.
    zora_kit* Kit() const { return kit_; }
    const Options& Given() const { return *options_; }

private:
    bool canonical_;
    zora_kit* kit_ = nullptr;
    const Options* options_ = nullptr;
};

// Runs convert(0) .. convert(n-1) (emfhost_pool.cpp), each in a process of
// its own (an input that brings its process down takes no other with it),
// up to `parallel` at a time. Each child's standard output is
// passed on in the order of the inputs, as without workers; its standard
// error is collected and shown whole when it ends. With `progress` (a
// command's name) a one-line progress display is kept below on a terminal.
// names: the inputs as messages show them. Returns the exit code of the
// first input (in order) that failed.
// A worker killed by a signal is named with its input on standard error and
// `killed` is told; when no process can be started, the inputs left are
// handled in this process, after a one-line note.
int RunEach(const std::vector<std::string>& names, int parallel, const char* progress,
            const std::function<int(size_t)>& convert, const std::function<void(size_t, pid_t)>& killed = {});
// The same on `threads` threads of this process (emfhost_threads.cpp), for
// a command whose inputs write nothing to standard output (render
// --outdir): each input's messages (what it writes to ErrStream()) are kept
// and shown whole when it ends. Returns the first failing input's exit code.
int RunThreads(size_t count, int threads, const std::function<int(size_t)>& convert);
// Where the thread's messages go: standard error, or the input's own
// buffer while RunThreads converts it.
std::FILE* ErrStream();

// ---- The renderer's plugin (emfhost_renderer.cpp) ----------------------------------
// Whether emfhost_render.so can be loaded; false with the message.
bool RendererAvailable(const std::string& module, std::string* why);
// A packed bitmap as PNG bytes through the plugin; false with the reason.
bool RendererPng(const uint8_t* dib, size_t size, uint32_t info, std::vector<uint8_t>* png, std::string* why);

// ---- Describing calls (emfhost_describe.cpp, emfhost_strings.cpp) ---------------
// A call the kit handed over (routine id, its integers, the bytes it points
// to) as the canonical trace writes it (emfhost_trace.cpp).
host::Call FormatKitCall(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes, uint32_t nbytes);
// One line for people describing a recorded call (or a host step).
std::string DescribeCall(const host::Call& call);
std::string CharSetName(uint32_t id);
// Escapes bytes for showing inside double quotes: \\, \", \xHH for bytes
// outside printable ASCII.
std::string Escaped(const std::string& bytes);
// The text with its control characters (newlines among them) as \xHH, for
// messages and listings that name files: a name cannot forge a line.
std::string Printable(const std::string& text);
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
