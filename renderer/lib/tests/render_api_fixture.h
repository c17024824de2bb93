/* SPDX-License-Identifier: MIT */
// render_api_fixture.h: what the tests of libzora_render's C API share:
// the metafiles they draw (written here), a write callback's sink, a PNG
// read back with libpng, and a fixture with the kit loaded and documents
// opened from memory. Only the public headers are used.
#ifndef ZORA_RENDERER_LIB_TESTS_RENDER_API_FIXTURE_H
#define ZORA_RENDERER_LIB_TESTS_RENDER_API_FIXTURE_H

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "emf_writer.h"
#include "zorez_ora/render.h"

namespace zrtest {

inline constexpr uint32_t kBsSolid = 0, kPsNull = 5;

// 100 x 100 device pixels at 81 pixels per inch (the writer's reference
// device): a red square from (20, 20) to (60, 60), nothing else.
inline std::vector<uint8_t> RedSquare(const emfw::HeaderLayout& layout = {}) {
    emfw::Writer w;
    w.Header(layout);
    w.CreatePen(1, kPsNull, 0, 0).SelectObject(1);
    w.CreateBrush(2, kBsSolid, 0x000000FF).SelectObject(2);
    w.Rectangle({20, 20, 60, 60});
    return w.Eof().Bytes();
}

// A rectangle filled with an 8 x 8 image pattern brush of blue and yellow
// stripes: the renderer reads the brush's bitmap from the file by its
// offset when the fill needs it.
inline std::vector<uint8_t> PatternFill() {
    emfw::Payload brush;
    brush.U32(3).U32(0).U32(32).U32(40).U32(72).U32(192);       // ihBrush, DIB_RGB_COLORS, offsets and sizes
    brush.U32(40).I32(8).I32(8).U16(1).U16(24).U32(0).U32(192);  // BITMAPINFOHEADER
    brush.U32(0).U32(0).U32(0).U32(0);
    const std::vector<uint8_t> blue = {255, 0, 0}, yellow = {0, 255, 255};  // B, G, R
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) brush.Bytes(x < 4 ? blue : yellow);
    emfw::Writer w;
    w.Header();
    w.CreatePen(1, kPsNull, 0, 0).SelectObject(1);
    w.Record(emfw::EMR_CREATEDIBPATTERNBRUSHPT, brush).SelectObject(3);
    w.Rectangle({10, 10, 90, 90});
    return w.Eof().Bytes();
}

// A caller's IO over bytes (read, seek, tell), for documents opened with
// zora_doc_open_io.
struct CallerIo {
    std::vector<uint8_t> data;
    int64_t pos = 0;
    static int32_t Read(void* u, void* buf, uint32_t size, uint32_t* count) {
        auto* b = static_cast<CallerIo*>(u);
        const int64_t left = static_cast<int64_t>(b->data.size()) - b->pos;
        const uint32_t n = left <= 0 ? 0 : static_cast<uint32_t>(left < size ? left : size);
        if (n != 0) std::memcpy(buf, b->data.data() + b->pos, n);
        b->pos += n;
        *count = n;
        return 0;
    }
    static int32_t Seek(void* u, int64_t offset, int32_t whence) {
        auto* b = static_cast<CallerIo*>(u);
        const int64_t from = whence == 0 ? 0 : whence == 1 ? b->pos : static_cast<int64_t>(b->data.size());
        if (from + offset < 0) return -1;
        b->pos = from + offset;
        return 0;
    }
    static int64_t Tell(void* u) { return static_cast<CallerIo*>(u)->pos; }
};

inline std::vector<uint8_t> Words() {
    emfw::Writer w;
    w.Header();
    emfw::TextOut t;
    t.reference = {10, 40};
    t.text = u"Hello";
    w.ExtTextOutW(t);
    return w.Eof().Bytes();
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A PNG's pixels as straight 8-bit RGBA.
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    const uint8_t* At(int x, int y) const { return px.data() + (static_cast<size_t>(y) * width + x) * 4; }
};
inline Rgba DecodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgba out;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
    image.format = PNG_FORMAT_RGBA;
    out.px.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr)) return {};
    out.width = static_cast<int>(image.width), out.height = static_cast<int>(image.height);
    return out;
}

// What a write callback receives; fails from the byte `failAt` on when set.
struct Sink {
    std::string bytes;
    size_t failAt = SIZE_MAX;
    static int32_t Write(void* user, const void* data, size_t size) {
        auto* s = static_cast<Sink*>(user);
        if (s->bytes.size() + size > s->failAt) return 1;
        s->bytes.append(static_cast<const char*>(data), size);
        return 0;
    }
};

struct Notes {
    std::map<std::string, uint32_t> seen;
    static void On(void* user, const char* what, uint32_t count) { static_cast<Notes*>(user)->seen[what] = count; }
};

class RenderApi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message();
    }
    static void TearDownTestSuite() { zora_kit_free(kit_); }

    void SetUp() override {
        dir_ = ::testing::TempDir() + "render_api_" + std::to_string(getpid()) + "/";
        ASSERT_EQ(system(("mkdir -p '" + dir_ + "'").c_str()), 0);
        zora_render_options_init(&options_);
    }
    void TearDown() override {
        for (zora_doc* d : docs_) zora_doc_free(d);
        ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }

    // The bytes opened as a document (freed by the fixture).
    zora_doc* Open(const std::vector<uint8_t>& bytes) {
        zora_doc* doc = nullptr;
        EXPECT_EQ(zora_doc_new(kit_, &doc), ZORA_KIT_OK);
        docs_.push_back(doc);
        EXPECT_EQ(zora_doc_open_memory(doc, bytes.data(), bytes.size()), ZORA_KIT_OK) << zora_last_message();
        return doc;
    }
    std::string Write(const std::vector<uint8_t>& file, int format, const zora_render_options* o = nullptr) {
        Sink sink;
        const int r = zora_render_write(Open(file), format, o ? o : &options_, &Sink::Write, &sink, nullptr);
        EXPECT_EQ(r, ZORA_KIT_OK) << zora_last_message();
        return sink.bytes;
    }
    Rgba Pixels(const std::vector<uint8_t>& file, const zora_render_options& o) {
        zora_doc* doc = Open(file);
        int32_t w = 0, h = 0;
        EXPECT_EQ(zora_render_size(doc, &o, &w, &h), ZORA_KIT_OK) << zora_last_message();
        Rgba out;
        out.width = w, out.height = h;
        out.px.assign(static_cast<size_t>(w) * h * 4, 0xAB);
        EXPECT_EQ(zora_render_pixels(doc, &o, out.px.data(), 0, out.px.size(), nullptr), ZORA_KIT_OK)
            << zora_last_message();
        return out;
    }

    inline static zora_kit* kit_ = nullptr;
    std::string dir_;
    zora_render_options options_;
    std::vector<zora_doc*> docs_;
};

}  // namespace zrtest

#endif  // ZORA_RENDERER_LIB_TESTS_RENDER_API_FIXTURE_H
