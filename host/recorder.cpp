// recorder.cpp: the host's output routines. Each routine records its call
// with the canonical trace line, so that two runs of the module can be
// compared byte for byte.
//
// Line rules: the routine's name, then its integer arguments as signed 32-bit
// decimals; payloads and fixed-size records as lowercase hex; SoDraw/SoAttr
// print "-" for an empty payload and SoFontFace "-" for an empty name. User
// words and idOut pointers never appear.
#include <cstring>
#include <string>
#include <vector>

#include "host.h"

namespace host {
namespace {

// Sizes of the records passed by pointer.
enum : uint32_t {
    kGraphicsHeaderSize = 48,
    kImageInfoSize = 1208,
    kImageHeaderSize = 196,
    kImagePrepareSize = 36,
    kPlacementSize = 188,
    kPatternSize = 40,
    kGradientHeaderSize = 20,
};

void AppendHex(std::string& out, const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
}

// Builds one call: the name and the integers now, the bytes on request.
struct CallBuilder {
    Call call;

    CallBuilder(uint16_t id, std::initializer_list<uint32_t> ints) {
        call.routine = id;
        const char* name = RoutineName(id);
        call.line = name ? name : "?";
        for (uint32_t v : ints) {
            call.ints.push_back(static_cast<int32_t>(v));
            call.line += ' ';
            call.line += std::to_string(static_cast<int32_t>(v));
        }
    }
    // A payload or record of n bytes; "-" when there is none to show.
    CallBuilder& Bytes(const void* p, size_t n) {
        call.line += ' ';
        if (p == nullptr || n == 0) {
            call.line += '-';
            return *this;
        }
        const auto* b = static_cast<const uint8_t*>(p);
        call.bytes.assign(b, b + n);
        call.hasBytes = true;
        AppendHex(call.line, b, n);
        return *this;
    }
};

Recorder* Rec(void* u1) { return static_cast<Recorder*>(u1); }

void Put(void* u1, CallBuilder&& b) {
    if (Recorder* r = Rec(u1)) r->Record(std::move(b.call));
}

// ---- the 25 routines, in id order -------------------------------------------

void SoEmitChar(uint32_t code, void* u1, void*) {
    Put(u1, CallBuilder(ZORA_ID_SoEmitChar, {code}));
}

void SoEmitSpecial(uint32_t code, void* u1, void*) {
    Put(u1, CallBuilder(ZORA_ID_SoEmitSpecial, {code}));
}

int32_t SoSignalBreak(int32_t code, int32_t zero, void* u1, void*) {
    Recorder* r = Rec(u1);
    if (r == nullptr) return 0;
    r->Record(CallBuilder(ZORA_ID_SoSignalBreak,
                          {static_cast<uint32_t>(code), static_cast<uint32_t>(zero)})
                  .call);
    int32_t answer = 0;
    if (r->answerBreak)
        answer = r->answerBreak(code);
    else if (code == ZORA_BREAK_RECORD)
        answer = r->breakAnswer;
    else if (code == ZORA_BREAK_EOF)
        answer = r->eofAnswer;
    if (code == ZORA_BREAK_EOF && answer != 0) r->ended = true;
    return answer;
}

void SoDeclareSection(int32_t a, int32_t b, int32_t c, void* u1, void*) {
    Put(u1,
        CallBuilder(ZORA_ID_SoDeclareSection, {static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                                               static_cast<uint32_t>(c)}));
}

void SoFail(int32_t code, void* u1, void*) {
    Put(u1, CallBuilder(ZORA_ID_SoFail, {static_cast<uint32_t>(code)}));
}

void SoPaletteBegin(void* u1, void*) { Put(u1, CallBuilder(ZORA_ID_SoPaletteBegin, {})); }

void SoPaletteColor(int32_t r, int32_t g, int32_t b, void* u1, void*) {
    Put(u1, CallBuilder(ZORA_ID_SoPaletteColor, {static_cast<uint32_t>(r), static_cast<uint32_t>(g),
                                                 static_cast<uint32_t>(b)}));
}

void SoPaletteEnd(void* u1, void*) { Put(u1, CallBuilder(ZORA_ID_SoPaletteEnd, {})); }

void SoFontFace(uint32_t family, const char* face, void* u1, void*) {
    CallBuilder b(ZORA_ID_SoFontFace, {family});
    b.Bytes(face, face ? std::strlen(face) : 0);
    Put(u1, std::move(b));
}

void SoGraphicsHeader(const void* header, void* u1, void*) {
    Put(u1,
        std::move(CallBuilder(ZORA_ID_SoGraphicsHeader, {}).Bytes(header, kGraphicsHeaderSize)));
}

void SoDraw(uint32_t code, uint32_t size, const void* payload, void* u1, void*) {
    Put(u1, std::move(CallBuilder(ZORA_ID_SoDraw, {code, size}).Bytes(payload, size)));
}

void SoAttr(uint32_t code, uint32_t size, const void* payload, void* u1, void*) {
    Put(u1, std::move(CallBuilder(ZORA_ID_SoAttr, {code, size}).Bytes(payload, size)));
}

void SoImageInfo(const void* record, void* u1, void*) {
    Put(u1, std::move(CallBuilder(ZORA_ID_SoImageInfo, {}).Bytes(record, kImageInfoSize)));
}

void SoImageHeader(const void* header, void* u1, void*) {
    Put(u1, std::move(CallBuilder(ZORA_ID_SoImageHeader, {}).Bytes(header, kImageHeaderSize)));
}

void SoObjectBegin(uint32_t kind, uint32_t index, uint32_t zero, void* u1, void*) {
    Put(u1, CallBuilder(ZORA_ID_SoObjectBegin, {kind, index, zero}));
}

void SoObjectEnd(uint32_t kind, uint32_t index, void* u1, void*) {
    Put(u1, CallBuilder(ZORA_ID_SoObjectEnd, {kind, index}));
}

void SoPlaceObject(uint32_t zero, uint32_t index, const void* placement, void* u1, void*) {
    Put(u1,
        std::move(
            CallBuilder(ZORA_ID_SoPlaceObject, {zero, index}).Bytes(placement, kPlacementSize)));
}

void SoCharSet(uint32_t id, void* u1, void*) { Put(u1, CallBuilder(ZORA_ID_SoCharSet, {id})); }

void SoMonoPattern(uint32_t a, uint32_t b, uint32_t c, const void* pattern, uint32_t* idOut,
                   void* u1, void*) {
    Recorder* r = Rec(u1);
    if (r == nullptr) return;
    r->Record(
        std::move(CallBuilder(ZORA_ID_SoMonoPattern, {a, b, c}).Bytes(pattern, kPatternSize).call));
    const uint32_t id = r->nextPatternId++;
    if (idOut) *idOut = id;
}

void SoGradientBegin(uint32_t code, const void* header, uint32_t* idOut, void* u1, void*) {
    Recorder* r = Rec(u1);
    if (r == nullptr) return;
    r->Record(std::move(
        CallBuilder(ZORA_ID_SoGradientBegin, {code}).Bytes(header, kGradientHeaderSize).call));
    const uint32_t id = r->nextGradientId++;
    if (idOut) *idOut = id;
}

void SoImagePrepare(void* block, void* u1, void*) {
    Put(u1, std::move(CallBuilder(ZORA_ID_SoImagePrepare, {}).Bytes(block, kImagePrepareSize)));
}

void SoProperty(uint32_t code, uint32_t v1, uint32_t v2, uint32_t v3, void* u1, void*) {
    Put(u1, CallBuilder(ZORA_ID_SoProperty, {code, v1, v2, v3}));
}

void SoCharAttr(uint32_t code, uint32_t value, uint32_t flag, uint32_t zero, void* u1, void*) {
    Put(u1, CallBuilder(ZORA_ID_SoCharAttr, {code, value, flag, zero}));
}

void SoSpecialRef(uint32_t code, uint32_t base, uint32_t locator, void* u1, void*) {
    Put(u1, CallBuilder(ZORA_ID_SoSpecialRef, {code, base, locator}));
}

void SoSpecialRefEnd(void* u1, void*) { Put(u1, CallBuilder(ZORA_ID_SoSpecialRefEnd, {})); }

}  // namespace

const char* RoutineName(uint16_t id) {
    switch (id) {
#define ZORA_ROUTINE(rid, name) \
    case rid:                   \
        return #name;
#include "zorez_ora/routines.def"
#undef ZORA_ROUTINE
        default:
            return nullptr;
    }
}

void Recorder::Install(const Module& m, void* block) {
#define ZORA_ROUTINE(id, name) m.VwSetSoRtn(id, reinterpret_cast<void*>(&name), block);
#include "zorez_ora/routines.def"
#undef ZORA_ROUTINE
    m.VwSetUser(this, nullptr, block);
}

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
