/* SPDX-License-Identifier: MIT */
// pdf_raster.h: a PDF picture drawn to pixels by another renderer
// (pdftoppm), so that tests can probe what its page shows.
#ifndef ZORA_RENDERER_TESTS_PDF_RASTER_H
#define ZORA_RENDERER_TESTS_PDF_RASTER_H

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dib.h"

namespace zrender {

inline bool HavePdfRasterizer() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

// The pixels (0xAARRGGBB) of the PDF's first page at `dpi`, empty when it
// cannot be drawn.
inline Image RasterizePdf(const std::string& pdf, int dpi, const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zora-pdf-" + std::to_string(getpid()) + "-" + tag);
    fs::create_directories(dir);
    const fs::path in = dir / "picture.pdf", out = dir / "page";
    std::ofstream(in, std::ios::binary) << pdf;
    Image img;
    const std::string command = "pdftoppm -png -singlefile -r " + std::to_string(dpi) + " '" + in.string() + "' '" +
                                out.string() + "'";
    if (std::system(command.c_str()) == 0) {
        cairo_surface_t* s = cairo_image_surface_create_from_png((out.string() + ".png").c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            img.width = cairo_image_surface_get_width(s);
            img.height = cairo_image_surface_get_height(s);
            const int stride = cairo_image_surface_get_stride(s);
            const uint8_t* data = cairo_image_surface_get_data(s);
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    img.pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x));
        }
        cairo_surface_destroy(s);
    }
    fs::remove_all(dir);
    return img;
}

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_PDF_RASTER_H
