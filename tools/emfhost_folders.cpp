// SPDX-License-Identifier: MIT
// emfhost_folders.cpp: the folders given with -r, walked for the metafiles
// under them.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "emfhost.h"

namespace emfhost {
namespace fs = std::filesystem;

namespace {

bool IsMetafileName(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".emf" || ext == ".emz";
}

// The metafiles under dir, sorted. The walk does not follow links to
// folders, so that a link cannot make it loop.
bool Walk(const std::string& dir, std::vector<std::string>* found, std::string* why) {
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
    std::vector<std::string> here;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        if (IsMetafileName(it->path()) && it->is_regular_file(sec)) here.push_back(it->path().string());
    }
    if (ec) return *why = "cannot read " + dir + ": " + ec.message(), false;
    std::sort(here.begin(), here.end());
    found->insert(found->end(), here.begin(), here.end());
    return true;
}

}  // namespace

bool ExpandFolders(std::vector<std::string>* inputs, std::string* why) {
    std::vector<std::string> out;
    for (const std::string& in : *inputs) {
        std::error_code ec;
        if (in == "-" || !fs::is_directory(in, ec)) {
            out.push_back(in);
            continue;
        }
        const size_t before = out.size();
        if (!Walk(in, &out, why)) return false;
        if (out.size() == before) return *why = "no .emf or .emz file under " + in, false;
    }
    *inputs = std::move(out);
    return true;
}

}  // namespace emfhost
