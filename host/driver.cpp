// SPDX-License-Identifier: MIT
// driver.cpp: one document through the module with the recorder, on the
// engine (engine.h), which keeps the order a host must keep. The host's own
// steps are recorded as "=" lines among the routine calls, so a trace shows
// where each call came from.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace host {
namespace {

void Step(Recorder& rec, std::string line, std::vector<int32_t> ints) {
    Call c;
    c.line = std::move(line);
    c.ints = std::move(ints);
    rec.Record(std::move(c));
}

// Opens the image announced by SoSpecialRef(256, base, locator), reads it to
// its end through the returned object's own read entry and closes it, then
// records "= image BASE LOCATOR R LENGTH CRC".
void ReadImage(Engine& e, uint32_t base, uint32_t locator, Recorder& rec) {
    enum : uint32_t { kChunk = 4096 };
    HostIo* io = nullptr;
    const int32_t r = e.OpenImage(base, locator, &io);
    uint64_t length = 0;
    uint32_t crc = 0;
    if (r == 0 && io != nullptr) {
        std::vector<uint8_t> buf(kChunk);
        for (;;) {
            uint32_t got = 0;
            if (io->read(io, buf.data(), kChunk, &got) != 0 || got == 0) break;
            if (got > kChunk) got = kChunk;  // a wrong count must not run past buf
            crc = Crc32(buf.data(), got, crc);
            length += got;
        }
        io->close(io);
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    Step(rec,
         "= image " + std::to_string(base) + " " + std::to_string(locator) + " " +
             std::to_string(r) + " " + std::to_string(length) + " " + hex,
         {static_cast<int32_t>(base), static_cast<int32_t>(locator), r});
}

// Restores the caller's onCall hook when the driver is done with the recorder.
struct HookGuard {
    Recorder& rec;
    std::function<void(const Call&)> saved;
    explicit HookGuard(Recorder& r) : rec(r), saved(r.onCall) {}
    ~HookGuard() { rec.onCall = saved; }
};

void Finish(DriveResult& res, uint32_t liveBefore, size_t misuseBefore) {
    const uint32_t live = MemLiveHandles();
    res.liveHandlesAfterClose = live > liveBefore ? live - liveBefore : 0;
    const auto& log = MemMisuse();
    if (misuseBefore < log.size())
        res.misuse.assign(log.begin() + static_cast<long>(misuseBefore), log.end());
}

// The engine's steps as "=" lines among the routine calls.
struct Steps {
    Recorder& rec;
    DriveResult& res;
    static void Of(void* ctx, uint32_t step, int32_t result, uint32_t resume) {
        auto* s = static_cast<Steps*>(ctx);
        switch (step) {
            case kStepOpen:
                Step(s->rec, "= VwStreamOpen " + std::to_string(result), {result});
                break;
            case kStepSection:
                Step(s->rec, "= VwStreamSection " + std::to_string(result), {result});
                break;
            case kStepRead:
                s->res.readResults.push_back(result);
                s->res.resumeOffsets.push_back(resume);
                Step(s->rec, "= VwStreamRead " + std::to_string(result) + " " + std::to_string(resume),
                     {result, static_cast<int32_t>(resume)});
                break;
            default:
                Step(s->rec, "= VwStreamClose", {});
        }
    }
};

}  // namespace

DriveResult DriveDocument(const Module& m, IoObject* io, Recorder& rec, const DriveOptions& opt) {
    DriveResult res;
    const uint32_t liveBefore = MemLiveHandles();
    const size_t misuseBefore = MemMisuse().size();
    OptSetBufferKb(opt.bufferKb);
    if (!opt.offer64) {
        io->io.seek64 = nullptr;
        io->io.tell64 = nullptr;
    }
    rec.breakAnswer = opt.breakAnswer;
    rec.eofAnswer = opt.eofAnswer;
    rec.nextPatternId = 1;
    rec.nextGradientId = 1;
    rec.ended = false;
    Steps steps{rec, res};
    {
        Engine e(m, rec.Route(), &Steps::Of, &steps);
        if (!e.Begin(&io->io)) {
            res.openResult = ZORA_NO_MEMORY;
            Finish(res, liveBefore, misuseBefore);
            return res;
        }
        res.loaded = true;

        HookGuard guard(rec);
        if (opt.images) {
            uint32_t base = 0, locator = 0;
            auto user = guard.saved;
            rec.onCall = [&e, &rec, user, base, locator](const Call& c) mutable {
                if (user) user(c);
                if (c.routine == ZORA_ID_SoSpecialRef && c.ints.size() == 3) {
                    base = static_cast<uint32_t>(c.ints[1]);
                    locator = static_cast<uint32_t>(c.ints[2]);
                } else if (c.routine == ZORA_ID_SoSpecialRefEnd) {
                    ReadImage(e, base, locator, rec);  // c may be gone after this
                }
            };
        }
        e.Open();
        res.openResult = e.openResult();
        res.sectionResult = e.sectionResult();
        for (uint32_t i = 0; i < opt.maxReads && !e.finished(); ++i) e.ReadOnce();
        // Also after a failed open: the module has released what it had, and
        // a second release must find nothing to free.
        e.Close();
    }
    Finish(res, liveBefore, misuseBefore);
    return res;
}

}  // namespace host
