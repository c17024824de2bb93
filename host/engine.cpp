// SPDX-License-Identifier: MIT
// engine.cpp: the routine trampolines and the document engine.
#include "engine.h"

#include <cstring>

#include "host.h"

namespace host {
namespace {

// Sizes of the records passed by pointer, as the header lays them out.
enum : uint32_t {
    kGraphicsHeaderSize = sizeof(GraphicsHeader),
    kImageInfoSize = sizeof(ZoraImageInfo),
    kImageHeaderSize = sizeof(ZoraImageHeader),
    kImagePrepareSize = sizeof(ZoraImagePrepare),
    kPlacementSize = sizeof(ZoraPlacement),
    kPatternSize = 40,
    kGradientHeaderSize = 20,
};

int32_t Send(void* u1, uint16_t id, std::initializer_list<uint32_t> ints,
             const void* bytes = nullptr, uint32_t nbytes = 0) {
    auto* r = static_cast<Router*>(u1);
    if (r == nullptr || r->sink == nullptr) return 0;
    RoutineCall c;
    c.routine = id;
    for (uint32_t v : ints) c.ints[c.nints++] = static_cast<int32_t>(v);
    if (bytes != nullptr && nbytes != 0) {
        c.bytes = static_cast<const uint8_t*>(bytes);
        c.nbytes = nbytes;
    }
    return r->sink(r->ctx, c);
}

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// ---- the 25 routines, in id order ---------------------------------------------

void SoEmitChar(uint32_t code, void* u1, void*) { Send(u1, ZORA_ID_SoEmitChar, {code}); }
void SoEmitSpecial(uint32_t code, void* u1, void*) { Send(u1, ZORA_ID_SoEmitSpecial, {code}); }
int32_t SoSignalBreak(int32_t code, int32_t zero, void* u1, void*) {
    return Send(u1, ZORA_ID_SoSignalBreak, {U(code), U(zero)});
}
void SoDeclareSection(int32_t a, int32_t b, int32_t c, void* u1, void*) {
    Send(u1, ZORA_ID_SoDeclareSection, {U(a), U(b), U(c)});
}
void SoFail(int32_t code, void* u1, void*) { Send(u1, ZORA_ID_SoFail, {U(code)}); }
void SoPaletteBegin(void* u1, void*) { Send(u1, ZORA_ID_SoPaletteBegin, {}); }
void SoPaletteColor(int32_t r, int32_t g, int32_t b, void* u1, void*) {
    Send(u1, ZORA_ID_SoPaletteColor, {U(r), U(g), U(b)});
}
void SoPaletteEnd(void* u1, void*) { Send(u1, ZORA_ID_SoPaletteEnd, {}); }
void SoFontFace(uint32_t family, const char* face, void* u1, void*) {
    Send(u1, ZORA_ID_SoFontFace, {family}, face,
         face ? static_cast<uint32_t>(std::strlen(face)) : 0);
}
void SoGraphicsHeader(const void* header, void* u1, void*) {
    Send(u1, ZORA_ID_SoGraphicsHeader, {}, header, kGraphicsHeaderSize);
}
void SoDraw(uint32_t code, uint32_t size, const void* payload, void* u1, void*) {
    Send(u1, ZORA_ID_SoDraw, {code, size}, payload, size);
}
void SoAttr(uint32_t code, uint32_t size, const void* payload, void* u1, void*) {
    Send(u1, ZORA_ID_SoAttr, {code, size}, payload, size);
}
void SoImageInfo(const void* record, void* u1, void*) {
    Send(u1, ZORA_ID_SoImageInfo, {}, record, kImageInfoSize);
}
void SoImageHeader(const void* header, void* u1, void*) {
    Send(u1, ZORA_ID_SoImageHeader, {}, header, kImageHeaderSize);
}
void SoObjectBegin(uint32_t kind, uint32_t index, uint32_t zero, void* u1, void*) {
    Send(u1, ZORA_ID_SoObjectBegin, {kind, index, zero});
}
void SoObjectEnd(uint32_t kind, uint32_t index, void* u1, void*) {
    Send(u1, ZORA_ID_SoObjectEnd, {kind, index});
}
void SoPlaceObject(uint32_t zero, uint32_t index, const void* placement, void* u1, void*) {
    Send(u1, ZORA_ID_SoPlaceObject, {zero, index}, placement, kPlacementSize);
}
void SoCharSet(uint32_t id, void* u1, void*) { Send(u1, ZORA_ID_SoCharSet, {id}); }
void SoMonoPattern(uint32_t a, uint32_t b, uint32_t c, const void* pattern, uint32_t* idOut,
                   void* u1, void*) {
    const int32_t id = Send(u1, ZORA_ID_SoMonoPattern, {a, b, c}, pattern, kPatternSize);
    if (idOut) *idOut = U(id);
}
void SoGradientBegin(uint32_t code, const void* header, uint32_t* idOut, void* u1, void*) {
    const int32_t id = Send(u1, ZORA_ID_SoGradientBegin, {code}, header, kGradientHeaderSize);
    if (idOut) *idOut = U(id);
}
void SoImagePrepare(void* block, void* u1, void*) {
    Send(u1, ZORA_ID_SoImagePrepare, {}, block, kImagePrepareSize);
}
void SoProperty(uint32_t code, uint32_t v1, uint32_t v2, uint32_t v3, void* u1, void*) {
    Send(u1, ZORA_ID_SoProperty, {code, v1, v2, v3});
}
void SoCharAttr(uint32_t code, uint32_t value, uint32_t flag, uint32_t zero, void* u1, void*) {
    Send(u1, ZORA_ID_SoCharAttr, {code, value, flag, zero});
}
void SoSpecialRef(uint32_t code, uint32_t base, uint32_t locator, void* u1, void*) {
    Send(u1, ZORA_ID_SoSpecialRef, {code, base, locator});
}
void SoSpecialRefEnd(void* u1, void*) { Send(u1, ZORA_ID_SoSpecialRefEnd, {}); }

}  // namespace

void InstallRoutines(const Module& m, void* block, Router* router) {
#define ZORA_ROUTINE(id, name) m.VwSetSoRtn(id, reinterpret_cast<void*>(&name), block);
#include "zorez_ora/routines.def"
#undef ZORA_ROUTINE
    m.VwSetUser(router, nullptr, block);
}

// ---- Engine -------------------------------------------------------------------

Engine::Engine(const Module& m, Router calls, StepFn step, void* stepCtx, Context* ctx)
    : m_(m), calls_(calls), step_(step), stepCtx_(stepCtx), ctx_(ctx) {
    own_.sink = &Engine::Sink;
    own_.ctx = this;
}

Engine::~Engine() { Close(); }

int32_t Engine::Sink(void* ctx, const RoutineCall& call) {
    auto* e = static_cast<Engine*>(ctx);
    const int32_t answer = e->calls_.sink ? e->calls_.sink(e->calls_.ctx, call) : 0;
    if (call.routine == ZORA_ID_SoSignalBreak && call.ints[0] == ZORA_BREAK_EOF && answer != 0)
        e->ended_ = true;
    return answer;
}

void Engine::Step(uint32_t step, int32_t result, uint32_t resume) {
    if (step_) step_(stepCtx_, step, result, resume);
}

bool Engine::Begin(HostIo* io) {
    ContextScope scope(ctx_);
    void* table[ZORA_RTN_TABLE_SLOTS] = {};
    m_.VwGetRtns(table, ZORA_RTN_TABLE_SLOTS);
    void* block = m_.VwAllocProc();
    if (block == nullptr) return false;
    void* stream = nullptr;
    m_.VwLocalUp(io, &stream, block);
    if (stream == nullptr) {
        m_.VwFreeProc(block);
        return false;
    }
    block_ = block;
    stream_ = stream;
    // VwLocalUp resets the routine table: the routines go in after it.
    InstallRoutines(m_, block_, &own_);
    return true;
}

int32_t Engine::Open() {
    if (block_ == nullptr || opened_ || closed_) return ZORA_NO_MEMORY;
    ContextScope scope(ctx_);
    uint8_t fileInfo[256] = {};
    opened_ = true;
    openResult_ = m_.VwStreamOpen(stream_, 0, 0, fileInfo, block_);
    Step(kStepOpen, openResult_, 0);
    if (openResult_ != 0) {
        finished_ = true;
        return openResult_;
    }
    sectionResult_ = m_.VwStreamSection(stream_, block_);
    Step(kStepSection, sectionResult_, 0);
    if (sectionResult_ != 0) finished_ = true;
    return sectionResult_;
}

int32_t Engine::ReadOnce() {
    ContextScope scope(ctx_);
    lastRead_ = m_.VwStreamRead(stream_, block_);
    const uint32_t resume = ResumeOffset();
    Step(kStepRead, lastRead_, resume);
    if (lastRead_ != 0 || ended_ || (previous_ && *previous_ == resume)) finished_ = true;
    previous_ = resume;
    return lastRead_;
}

void Engine::Close() {
    if (block_ == nullptr || closed_) return;
    ContextScope scope(ctx_);
    closed_ = true;
    finished_ = true;
    m_.VwStreamClose(stream_, 0, block_);
    Step(kStepClose, 0, 0);
    HostIo* back = nullptr;
    m_.VwLocalDown(stream_, &back);
    m_.VwFreeProc(block_);
}

int32_t Engine::OpenImage(uint32_t base, uint32_t locator, HostIo** out) {
    ContextScope scope(ctx_);
    void* obj = nullptr;
    const int32_t r = m_.VwDoSpecial(stream_, base, &obj, locator, 0, 0, block_);
    *out = r == 0 ? static_cast<HostIo*>(obj) : nullptr;
    return r;
}

uint32_t Engine::ResumeOffset() const {
    uint8_t state[ZORA_RESUME_STATE_SIZE] = {};
    GetState(state);
    uint32_t offset = 0;
    std::memcpy(&offset, state, sizeof offset);
    return offset;
}

void Engine::GetState(void* state) const {
    ContextScope scope(ctx_);
    m_.VwGetData(state, block_);
}

void Engine::SetState(const void* state) {
    ContextScope scope(ctx_);
    m_.VwSetData(state, block_);
    finished_ = ended_ = false;
    previous_.reset();
}

}  // namespace host
