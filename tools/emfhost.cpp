// emfhost: the host tool. It loads zorez_ora.so through the host kit, drives
// metafiles through it and prints every output routine call, either as the
// canonical trace (byte-exact, for comparisons) or described for people; or
// it describes metafiles from their bytes, writes their images, draws them.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "emfhost.h"

namespace {

const char kUsage[] =
    "usage: emfhost [--module PATH] COMMAND [OPTIONS] FILE...\n"
    "       emfhost --version | --help | help COMMAND\n"
    "\n"
    "commands:\n"
    "  trace FILE         print the canonical trace of FILE\n"
    "  dump [FILE]        the same calls described for people, by record\n"
    "                     (without FILE: sample.emf beside emfhost)\n"
    "  info FILE...       what each file's header and records say\n"
    "  images FILE...     write each placed image (--outdir DIR)\n"
    "  text FILE...       print the text of each file in reading order\n"
    "  render FILE -o OUT draw FILE to OUT (.png, .svg, .pdf; - for standard\n"
    "                     output, with --format)\n"
    "  render -d DIR FILE...  draw each FILE to DIR/STEM.png (--format, -j N)\n"
    "\n"
    "FILE - reads standard input. emfhost COMMAND --help lists the command's\n"
    "options. Exit codes: 0 done, 2 usage, 3 cannot open an input, 4 not an\n"
    "Enhanced Metafile, 5 out of memory, 6 module not loaded, 7 the module or\n"
    "a conversion failed, 8 an output could not be written.\n";

const emfhost::CommandInfo* CommandOf(const std::string& name) {
    if (name == "trace") return &emfhost::TraceCommand();
    if (name == "dump") return &emfhost::DumpCommand();
    if (name == "info") return &emfhost::InfoCommand();
    if (name == "images") return &emfhost::ImagesCommand();
    if (name == "text") return &emfhost::TextCommand();
    return nullptr;
}

int Version(const std::string& module) {
    std::printf("emfhost %s (host kit %s)\n", ZORA_VERSION, zora_kit_version());
    int code = emfhost::kOk;
    zora_kit* kit = emfhost::LoadModule(module, &code);
    if (kit == nullptr) return code;
    const unsigned char* id = zora_kit_module_id(kit);
    const unsigned type = id ? static_cast<unsigned>(id[0] | (id[1] << 8)) : 0;
    std::string name;
    for (size_t i = 3; id && i < 36 && id[i] != 0; ++i) name += static_cast<char>(id[i]);
    std::printf("module %s\n", zora_kit_module_path(kit));
    std::printf("  version   %s\n", zora_kit_module_version(kit));
    std::printf("  file type %u, \"%s\"\n", type, emfhost::Escaped(name).c_str());
    zora_kit_free(kit);
    return emfhost::FlushStdout() ? emfhost::kOk : emfhost::kWriteError;
}

}  // namespace

int Main(int argc, char** argv) {
    std::string module;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version") return Version(module);
        if (arg == "--help" || arg == "-h") return std::fputs(kUsage, stdout), emfhost::kOk;
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.rfind("--module=", 0) == 0) {
            module = arg.substr(9);
        } else if (arg == "--module") {
            if (i + 1 >= argc) return emfhost::Report(emfhost::kUsage, "option --module needs a value");
            module = argv[++i];
        } else {
            return emfhost::Report(emfhost::kUsage, "unknown option " + arg + " (see emfhost --help)");
        }
    }
    if (i >= argc) {
        std::fputs(kUsage, stderr);
        return emfhost::kUsage;
    }
    const std::string command = argv[i];
    if (command == "help") {
        if (i + 1 >= argc) return std::fputs(kUsage, stdout), emfhost::kOk;
        const std::string topic = argv[i + 1];
        if (topic == "render") {
            std::fputs(emfhost::RenderHelp(module).c_str(), stdout);
            return emfhost::FlushStdout() ? emfhost::kOk : emfhost::kWriteError;
        }
        const emfhost::CommandInfo* cmd = CommandOf(topic);
        if (cmd == nullptr)
            return emfhost::Report(emfhost::kUsage, "no command " + topic +
                                                      " (commands: trace, dump, info, images, text, render)");
        std::fputs(emfhost::HelpOf(*cmd).c_str(), stdout);
        return emfhost::FlushStdout() ? emfhost::kOk : emfhost::kWriteError;
    }
    if (command == "render") return emfhost::RunRender(argc - i, argv + i, module);
    if (command == "trace") return emfhost::RunTrace(argc - i, argv + i, module);
    if (command == "dump") return emfhost::RunDump(argc - i, argv + i, module);
    if (command == "images") return emfhost::RunImages(argc - i, argv + i, module);
    if (command == "text") return emfhost::RunText(argc - i, argv + i, module);
    if (command == "info") return emfhost::RunInfo(argc - i, argv + i);
    return emfhost::Report(emfhost::kUsage, "unknown command " + command +
                                              " (commands: trace, dump, info, images, text, render)");
}

// Whatever a command runs out of memory for (a huge input on standard input,
// a picture too large), it ends with a message and its exit code.
int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        return emfhost::Report(emfhost::kNoMemory, "out of memory");
    }
}
