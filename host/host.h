/* SPDX-License-Identifier: MIT */
// host.h: the stand-in host that drives zorez_ora.so, shared by emfhost and
// the tests.
//
// It supplies what a real document-processing host would: the host memory
// handle functions and the option store the module imports (defined with C
// linkage in this library, so an executable linked with -rdynamic exports
// them to the module), IO objects over a file or a memory buffer, a loader
// for the module's entry points, a recorder of every output routine call with
// the canonical trace format, and a driver that runs one document through the
// entry points in the documented order.
//
// What the host functions keep (the handle table, the option store) lives in
// host contexts, one per document where documents run at once (the kit makes
// one for each); the fault plans are per thread; nothing of it is in the
// module.
#ifndef ZORA_HOST_HOST_H
#define ZORA_HOST_HOST_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine.h"
#include "zorez_ora.h"

namespace host {

// ---- Host contexts -----------------------------------------------------------
// The module's host functions take no document: they work on the context
// current in the calling thread, which whoever drives the module makes
// current around every entry into it (a ContextScope). Where none is, the
// process's own context serves: the one of a host that drives its documents
// one after another from one thread, as the tests and DriveDocument do.
// Every Mem* and Opt* function below is of the current context; the fault
// plans are the thread's.
// Contexts of different documents may be used on different threads at once;
// one context by one thread at a time.
class Context;
Context* ContextNew();  // nullptr when there is no memory for it
// Frees the blocks still live (counted by HostLiveHandles from then on as
// left behind) and keeps its misuse log for HostMisuse. nullptr: nothing.
void ContextFree(Context* c);
// Makes c current in this thread until the scope ends; nullptr changes nothing.
class ContextScope {
public:
    explicit ContextScope(Context* c);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    Context* saved_;
    bool set_;
};
// Over every context of the process, any thread: the handles live and those
// left by freed contexts; the misuse lines of all (the process context's,
// then the freed contexts', then the living ones'), a line valid for the
// rest of the process unless its context is reset (MemReset).
uint32_t HostLiveHandles();
uint32_t HostMisuseCount();
const char* HostMisuse(uint32_t index);  // "" past the end

// ---- Host memory handles -------------------------------------------------
// A handle table over the process heap. Handles are non-zero and never
// reissued, also across MemReset, so a stale handle is detected.
// Misuse (double free, lock/unlock/realloc/free of an unknown or freed
// handle, unlock without lock, free or realloc of a locked handle) is
// recorded, never fatal.
void MemReset();                  // free every live block, clear counters, the thread's fault plans, misuse log
uint32_t MemLiveHandles();        // handles allocated and not yet freed
uint32_t MemLockedHandles();      // live handles with a lock count above 0
uint32_t MemAllocCalls();         // SYSNativeAlloc calls since MemReset
uint32_t MemReallocCalls();       // SYSNativeReAlloc calls since MemReset
uint32_t MemLockCalls();          // SYSNativeLock calls since MemReset
std::vector<std::string> MemMisuse();  // one line per misuse seen (a copy)
// Line `index` of the log, valid until MemReset; "" past the end.
const char* MemMisuseLine(uint32_t index);
// The highest total size of the live blocks since MemReset, in bytes.
uint64_t MemPeakBytes();
// Size of a live handle's block, or 0 when the handle is not live.
uint32_t MemSizeOf(uintptr_t handle);

// ---- Fault plans -------------------------------------------------------------
// Every call the module makes of the host can be made to fail: a plan names
// a site, the call of that site (1-based, counted from arming) that fails
// and whether every later call fails too. A failed memory call returns 0 /
// NULL and changes nothing; a failed read returns non-zero and delivers
// nothing; a failed seek (through either entry) returns non-zero and leaves
// the position. Plans are the calling thread's, one per site, whatever
// context is current; the IO sites count the calls on every IO object.
enum class FaultSite : uint8_t {
    kAlloc,    // SYSNativeAlloc
    kRealloc,  // SYSNativeReAlloc
    kLock,     // SYSNativeLock
    kRead,     // HostIo read
    kSeek,     // HostIo seek and seek64
    // The C++ heap of the host's own code: struck only where a test
    // replaces the global operator new by one that asks FaultStrikes.
    kOperatorNew,
};
inline constexpr unsigned kFaultSites = static_cast<unsigned>(FaultSite::kOperatorNew) + 1;
struct FaultPlan {
    FaultSite site;
    uint32_t countdown;  // the call that fails, from now; 0 disarms the site
    bool repeat;         // that call and every later one fail
};
// Replaces the site's plan (and its count of failed calls).
void FaultArm(const FaultPlan& plan);
void FaultDisarmAll();  // MemReset does it too
// Counts one call of the site; true when the call must fail.
bool FaultStrikes(FaultSite site);
// The calls of the site the plan has failed since it was armed.
uint32_t FaultsStruck(FaultSite site);

// ---- Option store ----------------------------------------------------------
// Option 112 (input buffer size in kilobytes). nullopt: the query fails.
void OptSetBufferKb(std::optional<uint32_t> kb);
uint32_t OptQueries();  // UTGetGlobalOption calls since the last OptSetBufferKb

// ---- IO objects ------------------------------------------------------------
// A HostIo with counters, failed by the read and seek fault plans. Created
// over a copy of a byte buffer or over an open file. offer64 false leaves
// seek64/tell64 NULL; getInfo(24) answers 0 when they are offered and -1
// otherwise.
struct IoObject {
    HostIo io;  // first member: the module receives &io
    // counters of calls made by the module
    uint32_t reads = 0, seeks = 0, tells = 0, seek64s = 0, tell64s = 0, getInfos = 0;
    // implementation data follows (kept opaque)
    void* impl = nullptr;
};
IoObject* IoFromMemory(const std::vector<uint8_t>& bytes, bool offer64 = true);
// NULL on error, with the reason (strerror text, e.g. "No such file or
// directory") in *error.
IoObject* IoFromFile(const std::string& path, bool offer64, std::string* error);
// Over a caller's read, seek and (optional) tell functions; nullptr without
// read or seek. whence: 0 start, 1 current, 2 end.
struct IoCallbacks {
    int32_t (*read)(void* user, void* buf, uint32_t size, uint32_t* count) = nullptr;
    int32_t (*seek)(void* user, int64_t offset, int32_t whence) = nullptr;
    int64_t (*tell)(void* user) = nullptr;
    void* user = nullptr;
};
IoObject* IoFromCallbacks(const IoCallbacks& calls, bool offer64);
void IoDestroy(IoObject* io);
uint64_t IoPosition(const IoObject* io);  // the host-side position
// n bytes at offset `at` of a memory or file object's data, without moving
// the position the module reads from; false for a caller's object, which
// cannot be read aside, and when the data has fewer bytes there.
bool IoReadAt(const IoObject* io, uint64_t at, void* buf, size_t n);

// ---- The module ------------------------------------------------------------
struct Module {
    void* handle = nullptr;  // dlopen handle
    void (*VwGetRtns)(void**, uint16_t) = nullptr;
    void* (*VwAllocProc)() = nullptr;
    void (*VwFreeProc)(void*) = nullptr;
    void (*VwLocalUp)(HostIo*, void**, void*) = nullptr;
    void (*VwLocalDown)(void*, HostIo**) = nullptr;
    void (*VwSetUser)(void*, void*, void*) = nullptr;
    void (*VwSetSoRtn)(uint16_t, void*, void*) = nullptr;
    int32_t (*VwGetInfo)(void*, uint16_t) = nullptr;
    int32_t (*VwStreamOpen)(void*, intptr_t, intptr_t, void*, void*) = nullptr;
    int32_t (*VwStreamSection)(void*, void*) = nullptr;
    int32_t (*VwStreamRead)(void*, void*) = nullptr;
    void (*VwStreamClose)(void*, intptr_t, void*) = nullptr;
    void (*VwGetData)(void*, void*) = nullptr;
    void (*VwSetData)(const void*, void*) = nullptr;
    int32_t (*VwDoSpecial)(void*, uint32_t, void**, uint32_t, intptr_t, intptr_t, void*) = nullptr;
    void (*SODummy)() = nullptr;
    int32_t (*EmfSpecialClose)(void*) = nullptr;
    int32_t (*EmfSpecialRead)(void*, void*, uint32_t, uint32_t*) = nullptr;
    int32_t (*EmfSpecialSeek)(void*, uint32_t, int32_t) = nullptr;
    int32_t (*EmfSpecialTell)(void*, uint32_t*) = nullptr;
    int32_t (*EmfSpecialGetInfo)(void*, uint32_t, uintptr_t) = nullptr;
    const unsigned char* EmfId = nullptr;
    const char* const* version = nullptr;
};
// dlopen the module (RTLD_NOW | RTLD_LOCAL) and resolve every name above.
// On failure returns false with a one-line message in *error.
bool ModuleLoad(const std::string& path, Module* out, std::string* error);
void ModuleUnload(Module* m);
// The path of zorez_ora.so beside the running executable.
std::string ModuleBesideExecutable();

// ---- Recorder of output routine calls ----------------------------------------
// One recorded call. ints holds the integer arguments in order (as passed, 32
// bits, sign-extended when read as i32); bytes the payload or fixed record
// (SoDraw/SoAttr payload; SoGraphicsHeader 48, SoImageInfo 1208,
// SoImageHeader 196, SoImagePrepare 36, SoPlaceObject 188, SoMonoPattern 40,
// SoGradientBegin 20; SoFontFace: the face bytes up to the NUL).
struct Call {
    uint16_t routine = 0;  // RoutineId
    std::vector<int32_t> ints;
    std::vector<uint8_t> bytes;
    bool hasBytes = false;  // false for SoDraw/SoAttr with size 0
    std::string line;       // the canonical trace line, without '\n'
};

struct Recorder {
    // answers
    int32_t breakAnswer = 0;  // SoSignalBreak(10)
    int32_t eofAnswer = 1;    // SoSignalBreak(2)
    // optional hook called after each call is recorded (the recorded call is
    // calls.back()); lets tests and emfhost act inside a routine call.
    std::function<void(const Call&)> onCall;
    // SoSignalBreak answer override: when set, its result is returned instead
    // of breakAnswer / eofAnswer.
    std::function<int32_t(int32_t code)> answerBreak;
    bool keepCalls = true;  // false: only lines are streamed through onCall
    std::vector<Call> calls;
    uint32_t nextPatternId = 1, nextGradientId = 1;
    // Set when SoSignalBreak(2) was answered with a non-zero value: the
    // document has ended for the host.
    bool ended = false;

    // Install all 25 routines into the block with VwSetSoRtn and set the
    // user words (user word 1 = UserWord(), user word 2 = nullptr).
    void Install(const Module& m, void* block);
    void* UserWord() { return &router; }
    Router& Route();  // the router that sends each call to Answer
    // Records one call of the uniform form and gives the routine's answer:
    // SoSignalBreak's (see breakAnswer, eofAnswer, answerBreak), the pattern
    // or gradient id, 0 otherwise. The router of Install calls it.
    int32_t Answer(const RoutineCall& call);
    // Only the calls of one routine.
    std::vector<Call> Of(uint16_t routine) const;
    // The trace lines of all calls, each ending in '\n'.
    std::string Trace() const;
    void Clear();  // the calls, the id counters and ended
    // Records one call: appends it (when keepCalls) and runs onCall. The
    // routines and the driver's host steps go through here.
    void Record(Call call);

    Router router;  // what user word 1 points to
};

// A call of the uniform form as the recorder keeps it, with its canonical
// trace line.
Call FormatCall(const RoutineCall& call);

// The name of an output routine (routines.def), or nullptr for other ids.
const char* RoutineName(uint16_t id);

// ---- Driver ------------------------------------------------------------------
struct DriveOptions {
    std::optional<uint32_t> bufferKb;  // option 112; nullopt = query fails
    bool offer64 = true;               // false: --io32
    bool images = false;               // open announced images (needs image records)
    int32_t breakAnswer = 0;
    int32_t eofAnswer = 1;
    uint32_t maxReads = 1000000;       // safety stop for the read loop
};

struct DriveResult {
    bool loaded = false;        // the block and stream were made
    int32_t openResult = -1;
    int32_t sectionResult = -1;
    std::vector<int32_t> readResults;
    std::vector<uint32_t> resumeOffsets;  // first u32 of the state after each read
    uint32_t liveHandlesAfterClose = 0;   // host handles left after VwStreamClose + VwFreeProc
    std::vector<std::string> misuse;      // host memory misuse seen
};

// Run one document through the module in the documented order, recording
// into rec; host-step lines ("= VwStreamOpen R" ...) are recorded as Calls
// with routine 0 and their line. VwStreamRead is called again after each
// result 0 until the document ended (code 2 answered non-zero), a call left
// the resume offset where the previous one did, or a result was non-zero.
DriveResult DriveDocument(const Module& m, IoObject* io, Recorder& rec, const DriveOptions& opt);

// CRC-32 (the zlib polynomial) of a byte range.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace host

#endif  // ZORA_HOST_HOST_H
