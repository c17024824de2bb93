/* SPDX-License-Identifier: MIT */
// fuzz_host.h: a lean host for the fuzz targets.
//
// It installs only the routines whose answers matter (breaks, pattern and
// gradient ids) or whose payloads it can check (every payload byte is read,
// so a size that overstates its buffer shows up under AddressSanitizer),
// and it drives the document by bytes of the input: break answers, copies of
// the resumable state taken and restored, images opened inside and after the
// bitmap routines, and the host allocation that fails.
#ifndef ZORA_FUZZ_HOST_H
#define ZORA_FUZZ_HOST_H

#include <cstddef>
#include <cstdint>

// Runs one document over `file` with the host behaviour chosen by `control`.
// Aborts (which the fuzzer reports) when the module leaves host memory
// behind, misuses a handle, or does not end.
void FuzzDocument(const uint8_t* control, size_t controlSize, const uint8_t* file, size_t fileSize);

// The number of control bytes FuzzDocument reads before the file.
inline constexpr size_t kFuzzControlBytes = 8;

#endif  // ZORA_FUZZ_HOST_H
