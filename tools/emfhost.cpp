// SPDX-License-Identifier: MIT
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
#include "output.h"

namespace {

int Version(const std::string& module) {
    std::printf("emfhost %s (host kit %s)\n", ZORA_VERSION, zora_kit_version());
    std::printf("licence:          MIT\n");
    int code = emfhost::kOk;
    zora_kit* kit = emfhost::LoadModule(module, &code);
    if (kit == nullptr) return code;
    const unsigned char* id = zora_kit_module_id(kit);
    const unsigned type = id ? static_cast<unsigned>(id[0] | (id[1] << 8)) : 0;
    std::string name;
    for (size_t i = 3; id && i < 36 && id[i] != 0; ++i) name += static_cast<char>(id[i]);
    // The module's own identification, which its host protocol has it
    // carry: a version marker and the file type it filters, each labelled.
    std::printf("module:           %s\n", zora_kit_module_path(kit));
    std::printf("  version marker: %s\n", zora_kit_module_version(kit));
    std::printf("  filters:        file type %u, \"%s\"\n", type, emfhost::Escaped(name).c_str());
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
        // The build's step that writes the manual and the completion.
        if (arg.rfind("--generate=", 0) == 0) return emfhost::Generate(arg.substr(11));
        if (arg == "--help" || arg == "-h") return std::fputs(emfhost::Usage().c_str(), stdout), emfhost::kOk;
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
        std::fputs(emfhost::Usage().c_str(), stderr);
        return emfhost::kUsage;
    }
    if (std::strcmp(argv[i], "help") == 0) {
        if (i + 1 >= argc) return std::fputs(emfhost::Usage().c_str(), stdout), emfhost::kOk;
        return emfhost::ShowHelp(argv[i + 1], module);
    }
    return emfhost::RunCommand(argc - i, argv + i, module);
}

// Whatever a command runs out of memory for (a huge input on standard input,
// a picture too large), it ends with a message and its exit code.
int main(int argc, char** argv) {
    // A file being written goes when the run is interrupted: no partial
    // picture or image is left under its name.
    zcommon::InstallOutputCleanup();
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        return emfhost::Report(emfhost::kNoMemory, "out of memory");
    }
}
