// canvas.h: the interpreter of the module's output.
//
// A Canvas receives the output routine calls of one document (render.cpp
// hands it each call the host kit's callback receives) and has a Painter
// (painter.h) draw what they describe: the graphics header sizes the
// picture, GC_TRANSFORM sets the mapping of logical coordinates, attributes
// set pen, brush, colours, modes and clipping, drawing commands draw or
// collect path figures, text runs are decoded and placed, and image objects
// are decoded and placed. The canvas itself draws nothing and needs no
// graphics library; what cannot be drawn faithfully is counted by name in
// Notes().
#ifndef ZORA_RENDERER_CANVAS_H
#define ZORA_RENDERER_CANVAS_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dib.h"
#include "charsets.h"
#include "geometry.h"
#include "paint_rules.h"
#include "painter.h"
#include "payload.h"
#include "symbol_fonts.h"
#include "text_pen.h"
#include "zorez_ora.h"

namespace zrender {

struct CanvasSetup {
    Format format = Format::Memory;
    WriteFn write;                 // where Png, Svg and Pdf go
    std::string name;              // the output's name in messages
    double dpi = 0;                // pixels per inch; 0: 96
    double scale = 1;              // multiplies the size
    int width = 0, height = 0;     // fit to these pixels when not 0
    uint32_t background = 0xFFFFFFFF;  // 0xAARRGGBB; alpha 0 leaves it transparent
    int maxSide = 16384;           // bound on the canvas
    int64_t maxPixels = int64_t{1} << 26;
    // Svg only: glyph outlines drawn by cairo (the cairo painter) in place
    // of the SVG painter's <text> elements.
    bool svgOutlines = false;
    // The answer to the module's option 112, its input buffer in KiB (-1:
    // the host kit's, 64).
    int64_t bufferKb = -1;
};

// Reads the packed bitmap announced by SoSpecialRef(ZORA_SPECIAL_REF_BITMAP, base, locator):
// the sub-stream's bytes and the offset of the bits in them; nullopt when
// the data cannot be had.
struct PackedBitmap {
    std::vector<uint8_t> bytes;
    size_t bitsOffset = 0;
};
using BitmapSource = std::function<std::optional<PackedBitmap>(uint32_t base, uint32_t locator)>;
// Reads `length` bytes of the metafile at `offset` (an image pattern brush's
// packed bitmap), cut at the end of the file; empty when there are none.
using FileReader = std::function<std::vector<uint8_t>(uint32_t offset, uint32_t length)>;

class Canvas {
public:
    Canvas(CanvasSetup setup, BitmapSource bitmaps, FileReader file);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Output routine calls.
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

    // Writes the picture (Png, Svg, Pdf) through setup.write; false with
    // the reason. WriteFailed tells whether a write did.
    bool Finish(std::string* why);
    bool WriteFailed() const { return painter_ != nullptr && painter_->WriteFailed(); }
    bool Started() const { return painter_ != nullptr; }
    // Why the graphics header made no picture, or "".
    const std::string& SurfaceError() const { return surfaceError_; }
    // Whether that was for want of a painter (its plugin could not be loaded).
    bool NoPainter() const { return noPainter_; }
    // The drawn pixels (Format::Memory and Png): 0xAARRGGBB premultiplied.
    Image Pixels() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::map<std::string, int>& Notes() const { return notes_; }
    void Note(const std::string& what) { ++notes_[what]; }

private:
    // Geometry.
    Pt Map(Pt logical) const;
    Pt Map(int32_t x, int32_t y) const { return Map(Pt{double(x), double(y)}); }
    void SetTransform(const uint8_t* payload, uint32_t size);
    double DeviceScale() const;

    // Figures.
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

    // Painting (paint.cpp).
    // Figures go to the path being collected, or outside a path to the
    // figures of the one command being drawn, which Flush paints.
    Path& Target() { return inPath_ ? building_ : shape_; }
    void Flush(bool fill, bool stroke);
    void Paint(const Path& path, bool fill, bool stroke);
    // The pen, brush and modes of the device context, with the brush's
    // pattern looked up.
    GdiStyle CurrentStyle();
    const Image* PatternImage(uint32_t index);
    void SetClip(uint32_t mode);
    void FloodFill(const uint8_t* p, uint32_t size);
    void SetPixel(const uint8_t* p, uint32_t size);

    // Text.
    void TextEnd();
    std::string FontFamily() const;
    void DrawGlyphRun(std::vector<Glyph> glyphs);

    // Images.
    void PlaceImage(const Image& img, const uint8_t* header196, const uint8_t* placement188);
    Image LoadImage(uint32_t index);

    CanvasSetup setup_;
    BitmapSource bitmaps_;
    FileReader file_;
    std::unique_ptr<Painter> painter_;
    std::string surfaceError_;
    bool noPainter_ = false;
    int width_ = 0, height_ = 0;
    std::map<std::string, int> notes_;

    // Coordinates.
    ZoraBox frame_{};
    double deviceUnitsPerInch_ = 96;
    Affine device_;     // frame units to canvas pixels
    Affine logical_;    // world and mapping blocks
    Affine full_;       // logical to canvas pixels
    double mapScaleY_ = 1;  // the mapping block's y scale, for text sizes
    Pt current_;        // current position, logical

    // Attributes.
    Pen pen_;
    Brush brush_;
    uint32_t textColor_ = 0, bkColor_ = 0xFFFFFF, bkMode_ = gdi::TRANSPARENT, fillMode_ = gdi::ALTERNATE, rop2_ = gdi::R2_COPYPEN;
    Pt brushOrigin_;
    std::map<uint32_t, MonoTile> monos_;
    std::map<uint32_t, Gradient> gradients_;
    uint32_t nextMono_ = 1, nextGradient_ = 1;
    std::optional<uint32_t> openGradient_;

    // Figures and paths.
    bool inPath_ = false;
    Path building_;     // the path being collected, or the figures of one shape
    Path lastPath_;     // the last completed path
    Path shape_;        // the figures of one command outside a path
    ZoraBox gradientBox_{};  // the rectangle a gradient brush fills
    uint32_t polyKind_ = 0;
    bool polyOpen_ = false;
    std::vector<Pt> polyPoints_;

    // Text.
    bool inText_ = false;
    // Where the next run goes; its angle turns clockwise on the screen
    // unless the mapping flips.
    zcommon::TextPlacement placement_;
    std::vector<Glyph> glyphs_;  // advances in logical units until the run is drawn
    uint32_t charSet_ = 0x14E40100;
    uint32_t pendingHigh_ = 0;  // a UTF-16 high surrogate waiting for its pair
    zcommon::CodePages codePages_;
    bool bold_ = false, italic_ = false, underline_ = false, strike_ = false;
    double fontSize_ = 12;  // logical units
    uint32_t fontFamily_ = 1;
    std::string fontFace_;
    SymbolFont symbolFont_ = SymbolFont::None;  // the face's, when it is a symbol font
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
    std::map<uint32_t, Image> patternCache_;  // decoded when a fill first needs it; empty when it cannot be
};

}  // namespace zrender

#endif  // ZORA_RENDERER_CANVAS_H
