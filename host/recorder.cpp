// SPDX-License-Identifier: MIT
// recorder.cpp: the recorder of output routine calls. The routines are the
// engine's trampolines; each call arrives here in the uniform form and is
// kept with its canonical trace line, so that two runs of the module can be
// compared byte for byte (the line is FormatCall's, trace_format.cpp).
#include <cstring>
#include <string>
#include <vector>

#include "host.h"

namespace host {
namespace {

int32_t RecorderSink(void* ctx, const RoutineCall& call) {
    return static_cast<Recorder*>(ctx)->Answer(call);
}

}  // namespace

int32_t Recorder::Answer(const RoutineCall& rc) {
    Record(FormatCall(rc));
    switch (rc.routine) {
        case ZORA_ID_SoSignalBreak: {
            const int32_t code = rc.ints[0];
            int32_t answer = 0;
            if (answerBreak)
                answer = answerBreak(code);
            else if (code == ZORA_BREAK_RECORD)
                answer = breakAnswer;
            else if (code == ZORA_BREAK_EOF)
                answer = eofAnswer;
            if (code == ZORA_BREAK_EOF && answer != 0) ended = true;
            return answer;
        }
        case ZORA_ID_SoMonoPattern:
            return static_cast<int32_t>(nextPatternId++);
        case ZORA_ID_SoGradientBegin:
            return static_cast<int32_t>(nextGradientId++);
        default:
            return 0;
    }
}

Router& Recorder::Route() {
    router.sink = &RecorderSink;
    router.ctx = this;
    return router;
}

void Recorder::Install(const Module& m, void* block) { InstallRoutines(m, block, &Route()); }

void Recorder::Record(Call call) {
    if (keepCalls) {
        calls.push_back(std::move(call));
        if (onCall) onCall(calls.back());
    } else if (onCall) {
        onCall(call);
    }
}

std::vector<Call> Recorder::Of(uint16_t routine) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.routine == routine) out.push_back(c);
    return out;
}

std::string Recorder::Trace() const {
    std::string out;
    for (const Call& c : calls) {
        out += c.line;
        out += '\n';
    }
    return out;
}

void Recorder::Clear() {
    calls.clear();
    nextPatternId = 1;
    nextGradientId = 1;
    ended = false;
}

}  // namespace host
