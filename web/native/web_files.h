/* SPDX-License-Identifier: MIT */
// web_files.h: the core's files in its own memory (web_files.cpp).
#ifndef ZORA_WEB_FILES_H
#define ZORA_WEB_FILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace webfiles {
// Every file gone; fd 0 open on nothing, 1 and 2 on new empty files named
// out and err (standard output and error).
void Reset(const std::string& out, const std::string& err);
// The bytes of the file at path, made empty when create and it is missing;
// nullptr when it is missing.
std::vector<uint8_t>* File(const std::string& path, bool create);
}  // namespace webfiles

#endif  // ZORA_WEB_FILES_H
