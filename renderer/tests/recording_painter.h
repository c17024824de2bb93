/* SPDX-License-Identifier: MIT */
// recording_painter.h: the cairo painter with what the canvas hands it
// noted (figures' sizes and farthest points, images' sizes), and a fixture
// that draws a metafile through it.
#ifndef ZORA_RENDERER_TESTS_RECORDING_PAINTER_H
#define ZORA_RENDERER_TESTS_RECORDING_PAINTER_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cairo_setup.h"
#include "memory_source.h"
#include "render.h"

namespace zrender {

// The cairo painter with what it is handed noted.
struct Handed {
    int pictures = 0, widest = 0, tallest = 0;
    size_t figures = 0, largestFigure = 0;
    double farthest = 0;  // the largest |coordinate| of any figure's point
    Image lastPicture;
};

class Recorder final : public Painter {
public:
    Recorder(std::unique_ptr<Painter> inner, Handed* h) : inner_(std::move(inner)), h_(h) {}
    bool Begin(int width, int height, std::string* why) override { return inner_->Begin(width, height, why); }
    PaintTarget Target() const override { return inner_->Target(); }
    void Figure(const Path& path, const Style& style) override {
        ++h_->figures;
        h_->largestFigure = std::max(h_->largestFigure, path.ops.size());
        for (const PathOp& op : path.ops)
            for (const Pt& p : op.p) h_->farthest = std::max({h_->farthest, std::fabs(p.x), std::fabs(p.y)});
        inner_->Figure(path, style);
    }
    void Pixel(Pt at, double unit, uint32_t color) override { inner_->Pixel(at, unit, color); }
    void FloodFill(Pt at, const FillSettings& fill) override { inner_->FloodFill(at, fill); }
    void Clip(uint32_t mode, const ClipPath& path) override { inner_->Clip(mode, path); }
    void Text(const TextRun& run) override { inner_->Text(run); }
    void Picture(const Image& image, const ImagePlace& place) override {
        ++h_->pictures;
        h_->widest = std::max(h_->widest, image.width), h_->tallest = std::max(h_->tallest, image.height);
        h_->lastPicture = image;
        inner_->Picture(image, place);
    }
    void RasterPicture(const Image& image, const ImagePlace& place, const RasterSettings& raster) override {
        inner_->RasterPicture(image, place, raster);
    }
    bool Finish(std::string* why) override { return inner_->Finish(why); }
    bool WriteFailed() const override { return inner_->WriteFailed(); }
    Image Pixels() const override { return inner_->Pixels(); }

private:
    std::unique_ptr<Painter> inner_;
    Handed* h_;
};

// The painters' factory is a plain function: it notes into this.
inline Handed* g_handed = nullptr;

inline std::unique_ptr<Painter> RecordingPainter(const PainterSetup& ps, std::string* why) {
    PainterSetup memory = ps;
    memory.format = Format::Memory;
    return std::make_unique<Recorder>(MakeCairoPainter(memory, why), g_handed);
}

class RecordedDrawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message(); }
    void TearDown() override { zora_kit_free(kit_); }

    // Draws to PNG through the recorder; the picture's pixels in *pixels.
    Handed Draw(const std::vector<uint8_t>& emf, Image* pixels = nullptr) {
        Handed h;
        CanvasSetup setup = CairoSetup();
        setup.format = Format::Png;
        g_handed = &h;
        setup.painters = RecordingPainter;
        setup.write = [](const unsigned char*, size_t) { return true; };
        const RenderResult r = Render(kit_, MemorySource(emf), setup);
        EXPECT_EQ(r.status, Status::Ok);
        g_handed = nullptr;
        if (pixels != nullptr) *pixels = h.lastPicture;
        return h;
    }

    zora_kit* kit_ = nullptr;
};

}  // namespace zrender

#endif  // ZORA_RENDERER_TESTS_RECORDING_PAINTER_H
