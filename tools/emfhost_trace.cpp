// SPDX-License-Identifier: MIT
// emfhost_trace.cpp: emfhost trace, the canonical trace of one document
// driven through the host kit, printed as each call happens (so a crash of
// the module still leaves the lines before it).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emfhost.h"

namespace emfhost {

host::Call FormatKitCall(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes, uint32_t nbytes) {
    host::RoutineCall rc;
    rc.routine = static_cast<uint16_t>(routine);
    rc.nints = std::min<uint32_t>(nints, sizeof rc.ints / sizeof rc.ints[0]);
    std::memcpy(rc.ints, ints, sizeof(int32_t) * rc.nints);
    rc.bytes = bytes;
    rc.nbytes = nbytes;
    return host::FormatCall(rc);
}
namespace {

struct Tracer {
    zora_doc* doc = nullptr;
    bool images = false;
    uint32_t base = 0, locator = 0;  // of the last SoSpecialRef

    void Line(const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }

    // "= image BASE LOCATOR R LENGTH CRC": the announced image opened inside
    // SoSpecialRefEnd, read to its end in reads of 4096 bytes, closed.
    void Image() {
        zora_image* img = nullptr;
        const int r = zora_image_open(doc, base, locator, &img);
        // The trace shows VwDoSpecial's own answer.
        const int32_t answer = r == ZORA_KIT_OK ? 0 : zora_doc_module_result(doc);
        uint64_t length = 0;
        uint32_t crc = 0;
        if (img != nullptr) {
            std::vector<uint8_t> buf(4096);
            for (;;) {
                uint32_t got = 0;
                if (zora_image_read(img, buf.data(), 4096, &got) != ZORA_KIT_OK || got == 0) break;
                crc = host::Crc32(buf.data(), got, crc);
                length += got;
            }
            zora_image_close(img);
        }
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", crc);
        Line("= image " + std::to_string(base) + " " + std::to_string(locator) + " " +
             std::to_string(answer) + " " + std::to_string(length) + " " + hex);
    }

    static int32_t OnCall(void* user, uint32_t routine, const int32_t* ints, uint32_t nints,
                          const uint8_t* bytes, uint32_t nbytes) {
        auto* t = static_cast<Tracer*>(user);
        t->Line(FormatKitCall(routine, ints, nints, bytes, nbytes).line);
        if (routine == ZORA_ID_SoSpecialRef && nints == 3) {
            t->base = static_cast<uint32_t>(ints[1]);
            t->locator = static_cast<uint32_t>(ints[2]);
        } else if (routine == ZORA_ID_SoSpecialRefEnd && t->images) {
            t->Image();
        }
        return 0;  // the kit numbers patterns and gradients 1, 2, 3, ...
    }

    static void OnStep(void* user, uint32_t step, int32_t result, uint32_t resume) {
        auto* t = static_cast<Tracer*>(user);
        switch (step) {
            case ZORA_STEP_OPEN: t->Line("= VwStreamOpen " + std::to_string(result)); break;
            case ZORA_STEP_SECTION: t->Line("= VwStreamSection " + std::to_string(result)); break;
            case ZORA_STEP_READ:
                t->Line("= VwStreamRead " + std::to_string(result) + " " + std::to_string(resume));
                break;
            default: t->Line("= VwStreamClose");
        }
    }
};

// The canonical host: option 112 unanswered unless --buffer-kb says.
class TraceReader : public DocumentReader {
public:
    explicit TraceReader(bool images) : DocumentReader(true) { tracer_.images = images; }

private:
    void Prepare(zora_doc* doc, const Input&, bool) override {
        tracer_.doc = doc;
        zora_doc_on_all(doc, &Tracer::OnCall, &tracer_);
        zora_doc_on_step(doc, &Tracer::OnStep, &tracer_);
    }
    Tracer tracer_;
};

}  // namespace

const CommandLine kTraceLine = [] {
    CommandLine s{"trace", "[OPTIONS] FILE",
                  "Prints one line per output routine call in the canonical trace format\n"
                  "(byte-comparable between runs), with the host's own steps as '=' lines.\n"
                  "FILE - reads the metafile from standard input.",
                  CommonOptions()};
    for (const OptionUse& o : AnswerOptions(true)) s.options.push_back(o);
    s.options.push_back({Opt::Images});
    for (const OptionUse& o : InputOptions(false)) s.options.push_back(o);
    return s;
}();

int RunTrace(const Invocation& call) {
    TraceReader reader(call.options.Flag(Opt::Images));
    return RunInputs(call.options, call.module, reader);
}

}  // namespace emfhost
