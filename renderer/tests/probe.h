/* SPDX-License-Identifier: MIT */
// probe.h: a canvas of 100 x 100 device pixels at one pixel each, driven
// with commands as the module sends them, and pixel probes on it.
#ifndef ZORA_RENDERER_TESTS_PROBE_H
#define ZORA_RENDERER_TESTS_PROBE_H

#include <memory>
#include <utility>

#include "canvas.h"
#include "cairo_setup.h"

namespace zrender {

class Probe {
public:
    explicit Probe(BitmapSource bitmaps = nullptr)
        : canvas_(std::make_unique<Canvas>(CairoSetup(), std::move(bitmaps), FileReader{})) {
        GraphicsHeader h{48, 0, 0, 100, 100, 96, 96, 1, 0x00FFFFFF, {}};
        canvas_->GraphicsHeader(reinterpret_cast<const uint8_t*>(&h));
    }
    Canvas& operator*() { return *canvas_; }
    Canvas* operator->() { return canvas_.get(); }

    template <typename T>
    void Draw(uint32_t code, const T& payload) {
        canvas_->Draw(code, sizeof payload, reinterpret_cast<const uint8_t*>(&payload));
    }
    void Draw(uint32_t code) { canvas_->Draw(code, 0, nullptr); }
    template <typename T>
    void Attr(uint32_t code, const T& payload) {
        canvas_->Attr(code, sizeof payload, reinterpret_cast<const uint8_t*>(&payload));
    }
    // One transform block as GC_TRANSFORM sends it.
    void Transform(const XformBlock& b) {
        struct {
            uint32_t count;
            XformBlock b;
        } t{1, b};
        Draw(GC_TRANSFORM, t);
    }
    // A run of UTF-16 text at the position already sent.
    void Run(const char16_t* text) {
        Draw(GC_TEXT_BEGIN);
        canvas_->CharSet(0x14B00000);
        for (const char16_t* c = text; *c != 0; ++c) canvas_->EmitChar(*c);
        Draw(GC_TEXT_END);
    }

    // 0xRRGGBB at (x, y).
    uint32_t At(int x, int y) const {
        const Image img = canvas_->Pixels();
        return img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFFFFFF;
    }
    // Dark pixels in the box [x0, x1) x [y0, y1).
    int Dark(int x0, int y0, int x1, int y1) const {
        const Image img = canvas_->Pixels();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (img.pixels[static_cast<size_t>(y) * img.width + x] & 0xFF) < 0x80;
        return n;
    }
    // The rightmost column with a dark pixel, or -1.
    int RightmostDark() const {
        for (int x = 99; x >= 0; --x)
            if (Dark(x, 0, x + 1, 100) > 0) return x;
        return -1;
    }

private:
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_PROBE_H
