// SPDX-License-Identifier: MIT
// search_path.cpp: see search_path.h.
#include "search_path.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace zpath {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n <= 0 ? "." : FolderOf(std::string(buf, static_cast<size_t>(n)));
}

std::string BinaryFolder(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return ".";
    return FolderOf(info.dli_fname);
}

std::string FirstPresent(const std::vector<std::string>& places, int mode, std::string* tried) {
    for (const std::string& p : places) {
        if (access(p.c_str(), mode) == 0) return p;
        if (tried != nullptr) *tried += "  " + p + " (not there)\n";
    }
    return "";
}

}  // namespace zpath
