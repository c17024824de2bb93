// SPDX-License-Identifier: MIT
// cairo_surface.cpp: the cairo painter's surface: made for PNG and pixels,
// PDF or SVG, its background painted, and written out when it is finished.
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cstring>

#include "cairo_painter.h"
#include "png_encode.h"

namespace zrender {

// ---- The surface ---------------------------------------------------------

bool CairoPainter::Begin(int width, int height, std::string* why) {
    width_ = width;
    height_ = height;
    // Vector pictures stream out as cairo writes them; a PNG is written from
    // the pixels at the end.
    const char* kind = "image";
    switch (setup_.format) {
        case Format::Svg:
            kind = "SVG";
            surface_ = cairo_svg_surface_create_for_stream(&CairoPainter::WriteOut, this, width_, height_);
            break;
        case Format::Pdf:
            kind = "PDF";
            surface_ = PdfSurface();
            break;
        default:
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    }
    if (const cairo_status_t st = cairo_surface_status(surface_); st != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        *why = std::string("cannot make the ") + kind + " surface of " + std::to_string(width_) + " x " +
               std::to_string(height_) + " pixels" + (setup_.name.empty() ? "" : " for " + setup_.name) + ": " +
               (writeFailed_ ? "cannot write it" : cairo_status_to_string(st));
        return false;
    }
    cr_ = cairo_create(surface_);
    // Everything is drawn in the picture's pixels; a PDF page is in points.
    if (setup_.format == Format::Pdf) cairo_scale(cr_, pdfScaleX_, pdfScaleY_);
    // Text is laid out from unhinted outlines and metrics: the metafile's
    // positions and advances are in its own units, and glyphs snapped to
    // this picture's pixel grid would drift from them at small sizes.
    cairo_font_options_t* fonts = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fonts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fonts, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, fonts);
    cairo_font_options_destroy(fonts);
    if ((setup_.background >> 24) != 0) {
        const uint32_t b = setup_.background;
        cairo_set_source_rgba(cr_, ((b >> 16) & 0xFF) / 255.0, ((b >> 8) & 0xFF) / 255.0, (b & 0xFF) / 255.0,
                              (b >> 24) / 255.0);
        cairo_paint(cr_);
    }
    return true;
}

// A PDF page of the picture's physical size, its pixels spread over it: the
// dpi sets only the resolution of what is drawn as pixels (images keep
// their own), the fallback images of what cairo cannot draw as vectors too.
cairo_surface_t* CairoPainter::PdfSurface() {
    const bool physical = setup_.pageWidthPt > 0 && setup_.pageHeightPt > 0;
    pdfScaleX_ = physical ? setup_.pageWidthPt / width_ : 1, pdfScaleY_ = physical ? setup_.pageHeightPt / height_ : 1;
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(&CairoPainter::WriteOut, this, width_ * pdfScaleX_,
                                                             height_ * pdfScaleY_);
    if (physical) cairo_surface_set_fallback_resolution(s, 72 / pdfScaleX_, 72 / pdfScaleY_);
    return s;
}

cairo_status_t CairoPainter::WriteOut(void* self, const unsigned char* data, unsigned int size) {
    auto* c = static_cast<CairoPainter*>(self);
    bool written = false;
    try {  // nothing may unwind through cairo
        written = !c->writeFailed_ && c->setup_.write && c->setup_.write(data, size);
    } catch (...) {
    }
    c->writeFailed_ = !written;
    return written ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

bool CairoPainter::Finish(std::string* why) {
    cairo_surface_flush(surface_);
    cairo_status_t st = cairo_status(cr_);
    std::string failure;  // of the PNG encoder
    if (st == CAIRO_STATUS_SUCCESS && setup_.format == Format::Png) {
        // A drawing is runs of flat colour, which zlib packs best as they
        // are: unfiltered rows make the corpus's pictures a fifth smaller
        // than libpng's adaptive filters do (and cairo's PNG writer, which
        // uses them), in less time.
        const WriteFn write = [this](const unsigned char* data, size_t size) {
            return WriteOut(this, data, static_cast<unsigned int>(size)) == CAIRO_STATUS_SUCCESS;
        };
        if (!EncodePng(Pixels(), write, 6, &failure, PngRows::Unfiltered, setup_.dpi) && writeFailed_) failure.clear();
    }
    // Finishing writes the rest of a vector picture; an image surface keeps
    // its pixels.
    if (Vector()) cairo_surface_finish(surface_);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface_);
    if (st != CAIRO_STATUS_SUCCESS || writeFailed_ || !failure.empty()) {
        *why = "cannot write " + (setup_.name.empty() ? std::string("the picture") : setup_.name) + ": " +
               (writeFailed_ ? "the write failed" : !failure.empty() ? failure : cairo_status_to_string(st));
        return false;
    }
    return true;
}

Image CairoPainter::Pixels() const {
    Image img;
    if (surface_ == nullptr || cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return img;
    cairo_surface_flush(surface_);
    img.width = width_;
    img.height = height_;
    img.pixels.resize(static_cast<size_t>(width_) * height_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y)
        std::memcpy(img.pixels.data() + static_cast<size_t>(y) * width_, data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width_) * 4);
    return img;
}

}  // namespace zrender
