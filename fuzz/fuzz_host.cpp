// SPDX-License-Identifier: MIT
// fuzz_host.cpp: a lean host for the fuzz targets.
#include "fuzz_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host.h"
#include "zorez_ora.h"

namespace {

// Everything one run needs, reached from the routines through user word 1.
struct Run {
    const uint8_t* control = nullptr;
    size_t controlSize = 0;
    size_t cursor = 0;  // next control byte for decisions
    void* block = nullptr;
    void* stream = nullptr;
    uint32_t patternId = 1, gradientId = 1;
    uint32_t base = 0, locator = 0;
    std::vector<std::pair<uint32_t, uint32_t>> images;  // opened again after the reads
    uint64_t checksum = 0;
    bool ended = false;
    uint32_t eofAnswers = 0;

    // A byte of the control stream; it wraps around, so decisions go on
    // however long the document is.
    uint8_t Next() {
        if (controlSize == 0) return 0;
        return control[cursor++ % controlSize];
    }
};

Run& R(void* u1) { return *static_cast<Run*>(u1); }

void Touch(Run& r, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) r.checksum = r.checksum * 31 + b[i];
}

void OpenImage(Run& r, uint32_t base, uint32_t locator) {
    void* object = nullptr;
    if (VwDoSpecial(r.stream, base, &object, locator, 0, 0, r.block) != 0 || object == nullptr) return;
    auto* io = static_cast<HostIo*>(object);
    uint8_t buf[4096];
    uint32_t total = 0, got = 0;
    // A seek or two the input decides, then reads to the end (bounded).
    const uint8_t how = r.Next();
    if (how & 1) io->seek(io, how >> 6, static_cast<int32_t>(r.Next()) - 128);
    uint32_t pos = 0;
    io->tell(io, &pos);
    do {
        got = 0;
        io->read(io, buf, sizeof buf, &got);
        if (got > sizeof buf) std::abort();
        Touch(r, buf, got);
        total += got;
    } while (got != 0 && total < (1u << 20));
    io->getInfo(io, 24, 0);
    io->close(io);
}

int32_t SignalBreak(int32_t code, int32_t, void* u1, void*) {
    Run& r = R(u1);
    if (code == ZORA_BREAK_EOF) {
        ++r.eofAnswers;
        // Now and then read on past the end, but not forever.
        const bool go = (r.Next() & 7) == 0 && r.eofAnswers < 4;
        if (!go) r.ended = true;
        return go ? 0 : 1;
    }
    return r.Next() & 1;
}

void Draw(uint32_t, uint32_t size, const void* payload, void* u1, void*) { Touch(R(u1), payload, size); }
void Header(const void* p, void* u1, void*) { Touch(R(u1), p, 48); }
void ImageInfo(const void* p, void* u1, void*) { Touch(R(u1), p, 1208); }
void ImageHeader(const void* p, void* u1, void*) { Touch(R(u1), p, 196); }
void ImagePrepare(void* p, void* u1, void*) { Touch(R(u1), p, 36); }
void Place(uint32_t, uint32_t, const void* p, void* u1, void*) { Touch(R(u1), p, 188); }
void Face(uint32_t, const char* face, void* u1, void*) { Touch(R(u1), face, std::strlen(face)); }
void Mono(uint32_t, uint32_t, uint32_t, const void* p, uint32_t* id, void* u1, void*) {
    Touch(R(u1), p, 40);
    *id = R(u1).patternId++;
}
void Gradient(uint32_t, const void* p, uint32_t* id, void* u1, void*) {
    Touch(R(u1), p, 20);
    *id = R(u1).gradientId++;
}
void SpecialRef(uint32_t, uint32_t base, uint32_t locator, void* u1, void*) {
    R(u1).base = base;
    R(u1).locator = locator;
}
void SpecialRefEnd(void* u1, void*) {
    Run& r = R(u1);
    const uint8_t how = r.Next();
    if (how & 1) OpenImage(r, r.base, r.locator);  // inside the announcing call
    if ((how & 2) && r.images.size() < 16) r.images.push_back({r.base, r.locator});
}

void Install(Run& r) {
    VwSetSoRtn(ZORA_ID_SoSignalBreak, reinterpret_cast<void*>(&SignalBreak), r.block);
    VwSetSoRtn(ZORA_ID_SoDraw, reinterpret_cast<void*>(&Draw), r.block);
    VwSetSoRtn(ZORA_ID_SoAttr, reinterpret_cast<void*>(&Draw), r.block);
    VwSetSoRtn(ZORA_ID_SoGraphicsHeader, reinterpret_cast<void*>(&Header), r.block);
    VwSetSoRtn(ZORA_ID_SoImageInfo, reinterpret_cast<void*>(&ImageInfo), r.block);
    VwSetSoRtn(ZORA_ID_SoImageHeader, reinterpret_cast<void*>(&ImageHeader), r.block);
    VwSetSoRtn(ZORA_ID_SoImagePrepare, reinterpret_cast<void*>(&ImagePrepare), r.block);
    VwSetSoRtn(ZORA_ID_SoPlaceObject, reinterpret_cast<void*>(&Place), r.block);
    VwSetSoRtn(ZORA_ID_SoFontFace, reinterpret_cast<void*>(&Face), r.block);
    VwSetSoRtn(ZORA_ID_SoMonoPattern, reinterpret_cast<void*>(&Mono), r.block);
    VwSetSoRtn(ZORA_ID_SoGradientBegin, reinterpret_cast<void*>(&Gradient), r.block);
    VwSetSoRtn(ZORA_ID_SoSpecialRef, reinterpret_cast<void*>(&SpecialRef), r.block);
    VwSetSoRtn(ZORA_ID_SoSpecialRefEnd, reinterpret_cast<void*>(&SpecialRefEnd), r.block);
    VwSetUser(&r, nullptr, r.block);
}

uint32_t ResumeOffset(void* block) {
    uint8_t s[ZORA_RESUME_STATE_SIZE];
    VwGetData(s, block);
    uint32_t v;
    std::memcpy(&v, s, 4);
    return v;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz host: %s\n", what);
    std::abort();
}

}  // namespace

void FuzzDocument(const uint8_t* control, size_t controlSize, const uint8_t* file, size_t fileSize) {
    host::MemReset();
    const uint8_t c0 = controlSize > 0 ? control[0] : 0;
    const uint8_t c1 = controlSize > 1 ? control[1] : 0;
    const uint8_t c2 = controlSize > 2 ? control[2] : 0;
    // Option 112 in kilobytes: small buffers put refills everywhere.
    if (c1 & 0x80) host::OptSetBufferKb(1u + (c1 & 3)); else host::OptSetBufferKb(std::nullopt);
    host::IoObject* io = host::IoFromMemory(std::vector<uint8_t>(file, file + fileSize), (c1 & 0x40) == 0);
    if (c0 != 0) host::FaultArm({host::FaultSite::kAlloc, c0 % 48u, false});
    if (c2 != 0) host::FaultArm({host::FaultSite::kLock, c2 % 48u, false});

    Run r;
    r.control = control;
    r.controlSize = controlSize;
    r.cursor = 3;
    r.block = VwAllocProc();
    if (r.block == nullptr) {
        host::IoDestroy(io);
        if (host::MemLiveHandles() != 0) Fail("a failed block allocation left a handle");
        return;
    }
    VwLocalUp(&io->io, &r.stream, r.block);
    if (r.stream == nullptr) Fail("no stream");
    Install(r);

    std::vector<uint8_t> fileInfo(256);
    if (VwStreamOpen(r.stream, 0, 0, fileInfo.data(), r.block) == 0) {
        VwStreamSection(r.stream, r.block);
        std::vector<std::vector<uint8_t>> copies;
        uint32_t previous = ResumeOffset(r.block);
        int restores = 0;
        for (int reads = 0;; ++reads) {
            if (reads > 100000) Fail("the document never ends");
            if (VwStreamRead(r.stream, r.block) != 0 || r.ended) break;
            const uint32_t now = ResumeOffset(r.block);
            const uint8_t how = r.Next();
            if ((how & 3) == 1 && copies.size() < 8) {
                copies.emplace_back(ZORA_RESUME_STATE_SIZE);
                VwGetData(copies.back().data(), r.block);
            } else if ((how & 3) == 2 && !copies.empty() && restores < 4) {
                // Back to an earlier break; a bounded number of times.
                VwSetData(copies[(how >> 2) % copies.size()].data(), r.block);
                ++restores;
                previous = ResumeOffset(r.block);
                continue;
            }
            if (now == previous) break;
            previous = now;
        }
        for (const auto& [base, locator] : r.images) OpenImage(r, base, locator);
    }
    VwStreamClose(r.stream, 0, r.block);
    if (host::MemLiveHandles() != 1) Fail("close left host memory behind");
    HostIo* back = nullptr;
    VwLocalDown(r.stream, &back);
    VwFreeProc(r.block);
    host::IoDestroy(io);
    if (host::MemLiveHandles() != 0) Fail("the block was not given back");
    if (!host::MemMisuse().empty()) Fail(host::MemMisuse().front().c_str());
    host::FaultDisarmAll();
}
