// emfhost_render.h: running one conversion per input (emfhost_jobs.cpp).
#ifndef ZORA_TOOLS_EMFHOST_RENDER_H
#define ZORA_TOOLS_EMFHOST_RENDER_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace emfhost {

// Runs convert(0) .. convert(n-1), each in a process of its own (the host
// memory under the module is process-wide: one document per process), up to
// `parallel` at a time. Each child's standard error is collected and shown
// when it ends, whole; on a terminal a one-line progress display is kept
// below. Returns the exit code of the first input (in order) that failed.
int RunEach(const std::vector<std::string>& names, int parallel, const std::function<int(size_t)>& convert);

}  // namespace emfhost

#endif  // ZORA_TOOLS_EMFHOST_RENDER_H
