// runs.h: the text runs of a document, collected from the module's output.
//
// A text record comes out of the module as GC_TEXT_POSITION (point and
// alignment) or GC_TEXT_ROTATION (a turned font), GC_TEXT_BEGIN, the font
// (SoCharAttr, SoCharSet, SoFontFace), one SoEmitChar per character with an
// optional SoProperty 62 after it carrying the character's advance from the
// record's spacing array, then GC_TEXT_END. The points are logical; the
// GC_TRANSFORM blocks and the graphics header place them in the picture
// exactly as the renderer does (common/geometry.h), in pixels at a given
// resolution, y down.
#ifndef ZORA_TEXT_RUNS_H
#define ZORA_TEXT_RUNS_H

#include <cstdint>
#include <string>
#include <vector>

#include "decode.h"
#include "geometry.h"
#include "payload.h"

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

class Collector {
public:
    explicit Collector(double dpi) : dpi_(dpi > 0 ? dpi : 96) {}

    // One output routine call, in the kit's uniform form.
    void Call(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes, uint32_t nbytes);

    std::vector<Run>& Runs() { return runs_; }

    // Reads a run sent under the default code page again through another
    // (a font's own, which the host learnt from the metafile).
    void Recode(Run* run, uint32_t codePage);

private:
    void Command(bool attr, uint32_t code, const uint8_t* p, uint32_t size);
    void Header(const uint8_t* h);
    void Transform(const uint8_t* p, uint32_t size);
    void End();

    double dpi_;
    zcommon::Affine device_, logical_, full_;
    double mapScaleY_ = 1;
    double deviceUnitsPerInch_ = 2540;
    Decoder decoder_;
    // The run being read.
    bool inText_ = false;
    zcommon::TextPlacement placement_;  // where the next run goes
    std::string text_;
    std::vector<uint32_t> codes_;
    uint32_t charSet_ = 0;
    std::vector<double> advances_;  // per character, logical units
    size_t chars_ = 0;              // characters of the run, with those left out
    // The font and colour in force.
    double size_ = 0;
    std::string face_;
    bool bold_ = false, italic_ = false;
    uint32_t color_ = 0;
    // TA_UPDATECP: the module keeps the current position where text never
    // moves it and sends each such run at that point; consecutive runs at
    // the same anchor follow each other by the measured advance.
    bool anchored_ = false;
    zcommon::Pt anchor_, penAdvance_;
    std::vector<Run> runs_;
};

}  // namespace ztext

#endif  // ZORA_TEXT_RUNS_H
