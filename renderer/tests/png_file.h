/* SPDX-License-Identifier: MIT */
// png_file.h: the pixels of a PNG file that another renderer wrote, read
// back with cairo, for the tests that probe SVG and PDF pictures.
#ifndef ZORA_RENDERER_TESTS_PNG_FILE_H
#define ZORA_RENDERER_TESTS_PNG_FILE_H

#include <cairo.h>

#include <cstdint>
#include <string>

#include "dib.h"

namespace zrender {

// 0xAARRGGBB premultiplied, as cairo holds them; empty when the file is
// missing or no PNG.
inline Image ReadPngPixels(const std::string& path) {
    Image img;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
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
    return img;
}

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_PNG_FILE_H
