/* SPDX-License-Identifier: MIT */
// svg_raster.h: an SVG picture drawn to pixels by another renderer
// (rsvg-convert), so that tests can probe what a vector picture shows.
#ifndef ZORA_RENDERER_TESTS_SVG_RASTER_H
#define ZORA_RENDERER_TESTS_SVG_RASTER_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dib.h"
#include "png_file.h"

namespace zrender {

inline bool HaveSvgRasterizer() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

// The pixels of `svg` (0xAARRGGBB), empty when it cannot be drawn.
inline Image RasterizeSvg(const std::string& svg, const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zora-svg-" + std::to_string(getpid()) + "-" + tag);
    fs::create_directories(dir);
    const fs::path in = dir / "picture.svg", out = dir / "picture.png";
    std::ofstream(in, std::ios::binary) << svg;
    Image img;
    const std::string command = "rsvg-convert -d 72 -p 72 -b white -o '" + out.string() + "' '" + in.string() + "'";
    if (std::system(command.c_str()) == 0) img = ReadPngPixels(out.string());
    fs::remove_all(dir);
    return img;
}

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_SVG_RASTER_H
