// SPDX-License-Identifier: MIT
// Image pattern brushes larger than the page: the canvas keeps only the part
// of the tile the page shows (wrapping round the tile where the page
// straddles its edge), and every pixel of the page is the tile's pixel at
// its place from the brush origin, as with the whole tile.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cairo_setup.h"
#include "emf_writer.h"
#include "memory_source.h"
#include "render.h"

namespace zrender {
namespace {

constexpr int kTile = 600;  // larger than the page of the default header at 81 dpi

// The tile's pixel at column u and row v from its top, as 0x00RRGGBB.
uint32_t TilePixel(int u, int v) {
    return static_cast<uint32_t>((u % 256) << 16 | (v % 256) << 8 | ((u / 256) * 64 + (v / 256) * 16));
}

std::vector<uint8_t> Metafile(int32_t originX, int32_t originY) {
    emfw::Writer w;
    w.Header();
    // EMR_CREATEDIBPATTERNBRUSHPT: ihBrush, iUsage, offBmi, cbBmi, offBits,
    // cbBits, then a 32-bit top-down-coded bottom-up bitmap.
    const uint32_t bits = kTile * kTile * 4;
    emfw::Payload p;
    p.U32(1).U32(0).U32(32).U32(40).U32(72).U32(bits);
    p.U32(40).I32(kTile).I32(kTile).U16(1).U16(32).U32(0).U32(bits).I32(0).I32(0).U32(0).U32(0);
    for (int row = kTile - 1; row >= 0; --row)  // bottom-up
        for (int u = 0; u < kTile; ++u) p.U32(TilePixel(u, row));
    w.Record(94, p.Data()).SelectObject(1);
    w.Record(13, {uint32_t(originX), uint32_t(originY)});  // EMR_SETBRUSHORGEX
    w.SelectObject(0x80000008);                             // NULL_PEN
    w.Rectangle({-10, -10, 400, 400});
    return w.Eof().Bytes();
}

TEST(PatternTiles, ATileLargerThanThePageDrawsWhereTheWholeTileWould) {
    zora_kit* kit = nullptr;
    ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit), ZORA_KIT_OK) << zora_last_message();
    struct Case {
        int32_t x, y;
    } origins[] = {{0, 0}, {37, 23}, {590, 595}, {-150, 300}};
    for (const Case& o : origins) {
        SCOPED_TRACE(std::to_string(o.x) + "," + std::to_string(o.y));
        const std::vector<uint8_t> emf = Metafile(o.x, o.y);
        CanvasSetup setup = CairoSetup();
        setup.dpi = 81;  // one device pixel a picture pixel
        const Source in = MemorySource(emf);
        const RenderResult r = Render(kit, in, setup);
        ASSERT_EQ(r.status, Status::Ok) << r.error;
        ASSERT_GE(r.pixels.width, 100);
        int wrong = 0;
        for (int y = 1; y < r.pixels.height - 1; y += 7)
            for (int x = 1; x < r.pixels.width - 1; x += 7) {
                const int u = ((x - o.x) % kTile + kTile) % kTile, v = ((y - o.y) % kTile + kTile) % kTile;
                const uint32_t got = r.pixels.pixels[static_cast<size_t>(y) * r.pixels.width + x] & 0xFFFFFF;
                wrong += got != TilePixel(u, v);
            }
        EXPECT_EQ(wrong, 0);
    }
    zora_kit_free(kit);
}

}  // namespace
}  // namespace zrender
