/* SPDX-License-Identifier: MIT */
// search_path.h: where the project's binaries find the files they load at
// run time (the module, the renderer's plugins, the bundled sample): the
// folder of the running executable or of the library asking, then places
// relative to it. One copy for the host kit and the tools, linked into each
// as a static library and kept out of the kit's exported symbols.
#ifndef ZORA_COMMON_SEARCH_PATH_H
#define ZORA_COMMON_SEARCH_PATH_H

#include <string>
#include <vector>

namespace zpath {

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);
// The folder of the running executable (/proc/self/exe); "." when it cannot
// be told.
std::string ExecutableFolder();
// The folder of the binary (executable or shared library) that holds
// `address`, a function of the caller's own (dladdr); "." when it cannot be
// told. A library loaded from elsewhere than its executable finds its
// companions this way.
std::string BinaryFolder(const void* address);
// The first of `places` that access(2) allows with `mode` (F_OK: exists,
// R_OK: readable); "" when none does. Each place passed over is appended to
// *tried (when given) as "  PLACE (not there)\n", for the error that lists
// them.
std::string FirstPresent(const std::vector<std::string>& places, int mode, std::string* tried);

}  // namespace zpath

#endif  // ZORA_COMMON_SEARCH_PATH_H
