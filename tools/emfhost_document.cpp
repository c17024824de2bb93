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
    const long long jobs = o.Int(Opt::Jobs, 1), threads = o.Int(Opt::Threads, 1);
    if (n > 1 && o.Has(Opt::Threads)) {  // --threads 1 too: one thread, no worker process
        code = RunThreads(n, static_cast<int>(threads), [&](size_t i) { return handler.Handle(kit, o, i, true); });
    } else if (n > 1 && (jobs > 1 || mode.isolate)) {
        std::vector<std::string> names;
        for (const std::string& in : o.inputs) names.push_back(in == "-" ? "standard input" : in);
        code = RunEach(names, static_cast<int>(jobs), o.Flag(Opt::Quiet) ? nullptr : mode.progress,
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
    kit_ = kit;
    options_ = &o;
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
    return code == kOk && o.Flag(Opt::Strict) ? StrictCheck(kit, in, o) : code;
}

namespace {

int32_t CountInputFailure(void* user, uint32_t, const int32_t* ints, uint32_t nints, const uint8_t*, uint32_t) {
    if (nints > 0 && ints[0] == ZORA_FAIL_INPUT) ++*static_cast<uint64_t*>(user);
    return 0;
}

}  // namespace

std::string DamagedMessage(const Input& in) {
    return in.Shown() + ": the metafile is damaged or truncated (--strict)";
}

int StrictCheck(zora_kit* kit, const Input& in, const Options& o) {
    zora_doc* doc = nullptr;
    if (zora_doc_new(kit, &doc) != ZORA_KIT_OK) return Report(kNoMemory, "host memory exhausted");
    ApplyAnswers(doc, o, false);
    uint64_t failures = 0;
    zora_doc_on(doc, ZORA_ID_SoFail, &CountInputFailure, &failures);
    int r = OpenInput(doc, in);
    if (r == ZORA_KIT_OK) r = zora_doc_read_all(doc);
    zora_doc_close(doc);
    zora_doc_free(doc);
    if (r != ZORA_KIT_OK) return FailWith(r, in);
    return failures > 0 ? Report(kDamaged, DamagedMessage(in)) : kOk;
}

}  // namespace emfhost
