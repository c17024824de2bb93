// SPDX-License-Identifier: MIT
// emfhost_document.cpp: the run that trace, dump, images, text and render
// share: the module loaded once, each input handled in order (or by worker
// processes with -j), the module freed and standard output flushed; and for
// the commands that read documents, the steps of one document around the
// command's own callbacks.
#include <cstdio>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {

int RunInputs(const Options& o, const std::string& module, InputHandler& handler, const RunMode& mode) {
    int code = kOk;
    zora_kit* kit = LoadModule(o.Text(Opt::Module, module), &code);
    if (kit == nullptr) return code;
    handler.Loaded();
    const size_t n = o.inputs.size();
    const long long jobs = o.Int(Opt::Jobs, 1);
    if (n > 1 && (jobs > 1 || mode.isolate)) {
        std::vector<std::string> names;
        for (const std::string& in : o.inputs) names.push_back(in == "-" ? "standard input" : in);
        code = RunEach(names, static_cast<int>(jobs), mode.progress,
                       [&](size_t i) { return handler.Handle(kit, o, i, true); },
                       [&](size_t i, pid_t pid) { handler.Killed(i, pid); });
    } else {
        for (size_t i = 0; i < n; ++i) {
            const int r = handler.Handle(kit, o, i, n > 1);
            if (code == kOk) code = r;
        }
    }
    zora_kit_free(kit);
    handler.Unloaded();
    const bool written = FlushStdout();
    if (code != kOk) return code;
    return written ? kOk : kWriteError;
}

int DocumentReader::Handle(zora_kit* kit, const Options& o, size_t index, bool several) {
    Input in;
    std::string why;
    if (!PrepareInput(o.inputs[index], &in, &why)) return Report(kCannotOpen, why);
    zora_doc* doc = nullptr;
    zora_doc_new(kit, &doc);
    ApplyAnswers(doc, o, canonical_);
    Prepare(doc, in, several);
    int r = OpenInput(doc, in);
    if (r == ZORA_KIT_OK) r = Read(doc, in);
    zora_doc_close(doc);  // the close step also after a failed open (trace shows it)
    // What the document printed comes before any message about it.
    std::fflush(stdout);
    const int code = Finish(r, in);
    zora_doc_free(doc);
    return code;
}

}  // namespace emfhost
