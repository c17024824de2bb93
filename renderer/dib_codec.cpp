// SPDX-License-Identifier: MIT
// dib_codec.cpp: the JPEG decoder both bitmap decoders use (dib_codec.h).
#include "dib_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace zrender {
namespace dibcodec {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the setjmp in JpegRows. Warnings (corrupt but
// decodable data) are kept quiet.
struct JpegFail {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
void JpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFail*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}

}  // namespace

// Kept free of objects with destructors: a decoding error leaves through
// longjmp.
bool JpegRows(const uint8_t* data, size_t size, int denominator, int* width, int* height, std::vector<uint8_t>* rgb,
              std::vector<uint32_t>* row, const RowSink* sink) {
    jpeg_decompress_struct info;
    JpegFail fail;
    info.err = jpeg_std_error(&fail.mgr);
    fail.mgr.error_exit = JpegError;
    fail.mgr.emit_message = JpegQuiet;
    if (setjmp(fail.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (sink == nullptr) {  // the size only
        *width = static_cast<int>(info.image_width), *height = static_cast<int>(info.image_height);
        jpeg_destroy_decompress(&info);
        return InBounds(*width, *height);
    }
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(denominator);
    jpeg_start_decompress(&info);
    const int64_t w = info.output_width, h = info.output_height;
    if (!InBounds(w, h) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *width = static_cast<int>(w), *height = static_cast<int>(h);
    rgb->resize(static_cast<size_t>(w) * 3);
    row->resize(static_cast<size_t>(w));
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW line = rgb->data();
        jpeg_read_scanlines(&info, &line, 1);
        for (int64_t x = 0; x < w; ++x) {
            const uint8_t* p = rgb->data() + 3 * x;
            (*row)[static_cast<size_t>(x)] = 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        }
        (*sink)(y, 0, row->data());
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

void RunLengthRows(const uint8_t* d, size_t size, size_t bitsOffset, int64_t w, int64_t hh, bool four,
                   const std::vector<uint32_t>& table, const RowSink& sink) {
    std::vector<uint32_t> row(static_cast<size_t>(w), 0);
    int64_t x = 0, y = 0;  // y counts rows from the bottom
    bool dirty = false;
    auto flush = [&] {
        if (dirty && y < hh) sink(static_cast<int>(hh - 1 - y), 0, row.data());
        if (dirty) std::fill(row.begin(), row.end(), 0);
        dirty = false;
    };
    auto put = [&](uint32_t index) {
        if (x < w && y < hh) row[static_cast<size_t>(x)] = table[index & (four ? 15 : 255)], dirty = true;
        ++x;
    };
    size_t i = bitsOffset;
    while (i + 1 < size && y < hh) {
        const uint8_t n = d[i], v = d[i + 1];
        i += 2;
        if (n > 0) {
            for (int k = 0; k < n; ++k) put(four ? (k % 2 ? v & 15 : v >> 4) : v);
        } else if (v == 0) {
            flush();
            x = 0, ++y;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            if (i + 1 >= size) break;
            x += d[i];
            if (d[i + 1] != 0) flush();
            y += d[i + 1];
            i += 2;
        } else {
            const size_t bytes = four ? (v + 1) / 2 : v;
            for (int k = 0; k < v && i + static_cast<size_t>(four ? k / 2 : k) < size; ++k) {
                const uint8_t b = d[i + (four ? k / 2 : k)];
                put(four ? (k % 2 ? b & 15 : b >> 4) : b);
            }
            i += (bytes + 1) / 2 * 2;  // absolute runs end on a 16-bit boundary
        }
    }
    flush();
}

}  // namespace dibcodec
}  // namespace zrender
