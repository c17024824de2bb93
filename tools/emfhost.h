// emfhost.h: the parts of the host tool shared between its subcommands.
#ifndef ZORA_TOOLS_EMFHOST_H
#define ZORA_TOOLS_EMFHOST_H

#include <string>

#include "host.h"

namespace emfhost {

// One line for people describing a recorded call (or a host step).
std::string DescribeCall(const host::Call& call);

// emfhost info: describes FILE from its bytes alone. Returns the exit code.
int RunInfo(const std::string& path);

// emfhost render FILE -o OUT [OPTIONS] (emfhost_render.cpp): parses its own
// command line, argv as main received it. Returns the exit code.
int RunRender(int argc, char** argv);

// Exit codes.
enum Exit {
    kOk = 0,
    kUsage = 2,
    kCannotOpen = 3,
    kNotEmf = 4,
    kNoMemory = 5,
    kNoModule = 6,
    kFailed = 7,
};

}  // namespace emfhost

#endif  // ZORA_TOOLS_EMFHOST_H
