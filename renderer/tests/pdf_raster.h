/* SPDX-License-Identifier: MIT */
// pdf_raster.h: a PDF picture drawn to pixels by another renderer
// (pdftoppm), so that tests can probe what its page shows.
#ifndef ZORA_RENDERER_TESTS_PDF_RASTER_H
#define ZORA_RENDERER_TESTS_PDF_RASTER_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dib.h"
#include "png_file.h"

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
    if (std::system(command.c_str()) == 0) img = ReadPngPixels(out.string() + ".png");
    fs::remove_all(dir);
    return img;
}

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_PDF_RASTER_H
