/* SPDX-License-Identifier: MIT */
// interpreter.h: the device-context interpreter of the module's output.
//
// The module describes a metafile as output routine calls; an Interpreter
// receives the calls of one document and keeps the device context they
// describe: the graphics header's placement of the frame in the picture,
// GC_TRANSFORM's mapping of logical coordinates, the clip, pen, brush,
// colours and modes, the font and the text placement with its alignment,
// the advance of TA_UPDATECP runs and the baseline's angle. It hands what
// they resolve to to one Device (device.h): figures in picture pixels with
// their drawing state, clip changes, text runs decoded, placed and
// measured, and placed images. The renderer's canvas and the text core are
// two such devices, so that the text is where the picture puts it.
//
// Calls come either one routine at a time (the methods below, with the
// routines' own arguments) or in the host kit's uniform form (Call).
#ifndef ZORA_INTERP_INTERPRETER_H
#define ZORA_INTERP_INTERPRETER_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "charsets.h"
#include "decode.h"
#include "device.h"
#include "payload.h"
#include "text_pen.h"
#include "events.h"

namespace zinterp {

class Interpreter {
public:
    Interpreter(const PageSetup& setup, Device& device);
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // One output routine call in the host kit's uniform form (routine id,
    // its integers, the bytes it points to); what the routine answers
    // (SoMonoPattern's and SoGradientBegin's ids), 0 for the others.
    int32_t Call(uint32_t routine, const int32_t* ints, uint32_t nints, const uint8_t* bytes, uint32_t nbytes);

    // The same, one routine each.
    void GraphicsHeader(const uint8_t* header48);
    void Draw(uint32_t code, uint32_t size, const uint8_t* payload);
    void Attr(uint32_t code, uint32_t size, const uint8_t* payload);
    void EmitChar(uint32_t code);
    void EmitSpecial(uint32_t code);
    void CharAttr(uint32_t code, uint32_t value, uint32_t flag);
    void FontFace(uint32_t family, const char* face);
    void CharSet(uint32_t id);
    void Property(uint32_t code, uint32_t v1, uint32_t v2, uint32_t v3);
    uint32_t MonoPattern(const uint8_t* block40);
    uint32_t GradientBegin(const uint8_t* header20);
    void ObjectBegin(uint32_t kind, uint32_t index);
    void ImageInfo(const uint8_t* record1208);
    void ImageHeader(const uint8_t* header196);
    void SpecialRef(uint32_t code, uint32_t base, uint32_t locator);
    void PlaceObject(uint32_t index, const uint8_t* placement188);

    // Whether the header made a picture the device accepted.
    bool Started() const { return started_; }
    const Page& PageOf() const { return page_; }

private:
    void Note(const std::string& what) { device_.Note(what); }

    // Geometry.
    Pt Map(Pt logical) const;
    Pt Map(int32_t x, int32_t y) const { return Map(Pt{double(x), double(y)}); }
    void SetTransform(const uint8_t* payload, uint32_t size);
    double DeviceScale() const;

    // Figures (figures.cpp).
    void AddMove(Pt p);
    void AddLine(Pt p);
    void AddCurve(Pt a, Pt b, Pt c);
    void AddClose();
    void AddBezierPoints(const std::vector<Pt>& logical, bool startFigure);
    void AddBox(const ZoraBox& b);
    void AddPolyline(const std::vector<Pt>& logical, bool fromCurrent, bool close);
    void FinishPoly();
    void ShapeArc(uint32_t code, const uint8_t* p, uint32_t size);
    void ShapeArcAngles(uint32_t code, const uint8_t* p, uint32_t size);
    void RoundRect(const ZoraBox& b, int32_t w, int32_t h);

    // Painting (state.cpp). Figures go to the path being collected, or
    // outside a path to the figures of the one command being drawn, which
    // Flush hands to the device.
    Path& Target() { return inPath_ ? building_ : shape_; }
    void Flush(bool fill, bool stroke);
    void Paint(const Path& path, bool fill, bool stroke);
    // The drawing state; `notes`: what of the brush cannot be drawn is noted.
    DrawState CurrentState(bool notes = true);
    void SetClip(uint32_t mode);
    void FloodFill(const uint8_t* p, uint32_t size);
    void SetPixel(const uint8_t* p, uint32_t size);

    // Text (text.cpp).
    void TextEnd();
    std::string FontFamily() const;
    std::string GenericFamily() const;
    void PlaceRun(std::vector<Glyph> glyphs, std::vector<uint32_t> codes);

    PageSetup setup_;
    Device& device_;
    const bool draws_;
    bool started_ = false, headerSeen_ = false;
    Page page_;

    // Coordinates.
    double deviceUnitsPerInch_ = 96;
    Affine logical_;    // world and mapping blocks
    Affine full_;       // logical to picture pixels
    double mapScaleY_ = 1;  // the mapping block's y scale, for text sizes
    Pt current_;        // current position, logical

    // Attributes.
    Pen pen_;
    Brush brush_;
    uint32_t textColor_ = 0, bkColor_ = 0xFFFFFF, bkMode_ = 1, fillMode_ = 1, rop2_ = 13;
    Pt brushOrigin_;
    std::map<uint32_t, MonoTile> monos_;
    std::map<uint32_t, Gradient> gradients_;
    uint32_t nextMono_ = 1, nextGradient_ = 1;
    std::optional<uint32_t> openGradient_;

    // Figures and paths.
    bool inPath_ = false;
    Path building_;     // the path being collected
    Path lastPath_;     // the last completed path
    Path shape_;        // the figures of one command outside a path
    ZoraBox gradientBox_{};  // the rectangle a gradient brush fills
    uint32_t polyKind_ = 0;
    uint32_t polyCount_ = 0;  // the count GC_POLY_BEGIN carries, as the record gave it
    bool polyOpen_ = false, polyCut_ = false;
    std::vector<Pt> polyPoints_;

    // Text.
    bool inText_ = false;
    // Where the next run goes; its angle turns clockwise on the screen
    // unless the mapping flips.
    zcommon::TextPlacement placement_;
    std::vector<Glyph> glyphs_;   // advances in logical units until the run is placed
    std::vector<uint32_t> codes_; // as sent
    uint32_t charSet_ = 0;  // as SoCharSet last said; 0 before it did (read as code page 1252)
    Decoder decoder_;
    bool bold_ = false, italic_ = false, underline_ = false, strike_ = false;
    double fontSize_ = 12;  // logical units
    uint32_t fontFamily_ = 1;
    std::string fontFace_;
    zcommon::SymbolFont symbolFont_ = zcommon::SymbolFont::None;  // the face's, when it is a symbol font
    TextPen textPen_;  // the advance of TA_UPDATECP runs

    // Images.
    uint32_t objectKind_ = 0, objectIndex_ = 0;
    struct ImageObject {
        std::vector<uint8_t> header;  // 196 bytes
        uint32_t base = 0, locator = 0;
        bool hasRef = false;
    };
    std::map<uint32_t, ImageObject> images_;
    struct PatternRef {
        uint32_t offset = 0, length = 0;
    };
    std::map<uint32_t, PatternRef> patternImages_;
};

}  // namespace zinterp

#endif  // ZORA_INTERP_INTERPRETER_H
