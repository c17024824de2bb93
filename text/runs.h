/* SPDX-License-Identifier: MIT */
// runs.h: the text runs of a document, collected from the interpreter.
//
// The interpreter (interp/interpreter.h) reads the module's output as the
// picture does: it decodes each run by its character set, places it by the
// GC_TRANSFORM blocks and the graphics header, follows the TA_UPDATECP pen
// and measures it. The Collector is its text device: it keeps each run's
// words, its baseline's start and direction, its width and font, in
// pixels of the picture at a given resolution, y down.
//
// A Collector is one document's and keeps nothing outside itself (each
// decoder has its own code-page converters): collectors of different
// documents may run on different threads at once, one on one thread at a
// time.
#ifndef ZORA_TEXT_RUNS_H
#define ZORA_TEXT_RUNS_H

#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "device.h"
#include "emfplus/mux.h"
#include "interpreter.h"

namespace ztext {

struct Run {
    std::string text;      // UTF-8, control characters other than tab left out
    zcommon::Pt origin;    // where the baseline starts, picture pixels
    double angle = 0;      // of the baseline, degrees counterclockwise on the picture
    double width = 0;      // along the baseline, pixels
    bool measured = false; // width is the sum of the spacing array's advances
    double height = 0;     // the font's height, pixels
    std::string face;
    bool bold = false, italic = false;
    uint32_t color = 0;    // 0xRRGGBB
    uint32_t record = 0;   // the record that drew it, from 1; 0 unknown
    // As sent, for Recode: the codes and their SoCharSet.
    std::vector<uint32_t> codes;
    uint32_t charSet = 0;
};

// The code page a font's lfCharSet names, for the single-byte sets the
// module announces as the default page (its SoCharSet names the double-byte
// sets, the symbol set and OEM itself); 0 for the others.
uint32_t CodePageOfCharSet(uint8_t lfCharSet);

class Collector : private zinterp::Device {
public:
    explicit Collector(double dpi);

    // One output routine call, in the kit's uniform form.
    void Call(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes, uint32_t nbytes) {
        if (plus_) plus_->Call(routine, ints, nints, bytes, nbytes);
        else interp_.Call(routine, ints, nints, bytes, nbytes);
    }
    // Reads the strings of the file's EMF+ records among its GDI records
    // (emfplus/mux.h) from the next call on; FinishEmfPlus when the reading
    // ended. The document is read a break at a time.
    void ReadEmfPlus(zemfplus::ReadAt read, zemfplus::ResumeAt resume);
    void FinishEmfPlus() {
        if (plus_) plus_->Finish();
    }

    std::vector<Run>& Runs() { return runs_; }

    // Reads a run sent under the default code page again through another
    // (a font's own, which the host learnt from the metafile).
    void Recode(Run* run, uint32_t codePage);

private:
    bool Draws() const override { return false; }
    void Text(const zinterp::PlacedRun& run) override;

    std::vector<Run> runs_;
    zinterp::Interpreter interp_;  // its events reach runs_
    zinterp::PageSetup setup_;
    std::unique_ptr<zemfplus::Mux> plus_;  // last, as interp_: the GDI and EMF+ records together
};

}  // namespace ztext

#endif  // ZORA_TEXT_RUNS_H
