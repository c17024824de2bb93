/* SPDX-License-Identifier: MIT */
// engine.h: the one driver of a document, under the host kit's C API, the
// stand-in host's DriveDocument and the recorder.
//
// The output routines are installed as 25 trampolines that turn each call
// into one uniform form (routine id, integers, bytes) and hand it to a
// Router; the Engine walks a document through the entry points in the order
// the module needs: entry table, block, stream, routines (after VwLocalUp,
// which resets them), open, section, reads, close, stream down, block free.
#ifndef ZORA_HOST_ENGINE_H
#define ZORA_HOST_ENGINE_H

#include <cstdint>
#include <optional>

#include "zorez_ora.h"

namespace host {

struct Module;
class Context;

// One output routine call. ints: the integer arguments in order; bytes: the
// payload or fixed record it points to (SoFontFace: the name without NUL),
// nullptr when there is none.
struct RoutineCall {
    uint16_t routine = 0;
    uint32_t nints = 0;
    int32_t ints[4] = {};
    const uint8_t* bytes = nullptr;
    uint32_t nbytes = 0;
};

// Receives the calls of one block. The answer is SoSignalBreak's answer, or
// the id SoMonoPattern and SoGradientBegin store; ignored otherwise.
struct Router {
    int32_t (*sink)(void* ctx, const RoutineCall& call) = nullptr;
    void* ctx = nullptr;
};

// Installs the 25 routines into the block and sets user word 1 to the router
// (user word 2 to nullptr).
void InstallRoutines(const Module& m, void* block, Router* router);

// Does the routine pass bytes (a payload, a record or a name)?
bool RoutineHasBytes(uint16_t routine);

enum EngineStep : uint32_t { kStepOpen = 1, kStepSection = 2, kStepRead = 3, kStepClose = 4 };

class Engine {
public:
    using StepFn = void (*)(void* ctx, uint32_t step, int32_t result, uint32_t resume);

    // ctx: the host context made current around every call into the module
    // (nullptr: whatever is current, see host.h).
    Engine(const Module& m, Router calls, StepFn step = nullptr, void* stepCtx = nullptr, Context* ctx = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Entry table, block, stream over io, routines. False when the module
    // found no host memory for the block or the stream.
    bool Begin(HostIo* io);
    // VwStreamOpen, then VwStreamSection when the open succeeded. Returns the
    // first non-zero result, or 0.
    int32_t Open();
    // One VwStreamRead; then finished() tells whether the document is done.
    int32_t ReadOnce();
    // VwStreamClose (also after a failed open: a second release finds nothing
    // to free), VwLocalDown, VwFreeProc. Safe to call twice.
    void Close();

    // VwDoSpecial for an announced image: the module's sub-stream object.
    int32_t OpenImage(uint32_t base, uint32_t locator, HostIo** out);

    uint32_t ResumeOffset() const;
    void GetState(void* state248) const;
    void SetState(const void* state248);  // the document is unfinished again

    bool begun() const { return block_ != nullptr; }
    bool opened() const { return opened_; }
    bool closed() const { return closed_; }
    // SoSignalBreak(2) was answered non-zero, a read failed or made no progress.
    bool finished() const { return finished_; }
    bool ended() const { return ended_; }  // SoSignalBreak(2) answered non-zero
    int32_t openResult() const { return openResult_; }
    int32_t sectionResult() const { return sectionResult_; }
    int32_t lastRead() const { return lastRead_; }
    void* block() const { return block_; }
    void* stream() const { return stream_; }
    Context* context() const { return ctx_; }

private:
    static int32_t Sink(void* ctx, const RoutineCall& call);
    void Step(uint32_t step, int32_t result, uint32_t resume);

    const Module& m_;
    Router calls_;
    Router own_{};  // what the block's user word points to: Sink, this
    StepFn step_;
    void* stepCtx_;
    Context* ctx_;
    void* block_ = nullptr;
    void* stream_ = nullptr;
    bool opened_ = false, closed_ = false, finished_ = false, ended_ = false;
    int32_t openResult_ = -1, sectionResult_ = -1, lastRead_ = 0;
    std::optional<uint32_t> previous_;
};

}  // namespace host

#endif  // ZORA_HOST_ENGINE_H
