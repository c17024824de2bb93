// SPDX-License-Identifier: MIT
// Whatever the module sends, the canvas and both painters make a picture or
// say why not: sequences of calls with every command and attribute code, of
// the sizes the protocol gives and of any other size, with payloads of
// extreme and ordinary values, bitmaps of random bytes, and image pattern
// bytes of random length. Under the sanitizer build this is where an
// out-of-bounds read of a payload shows. The SVG must stay well-formed XML.
#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "canvas.h"
#include "cairo_setup.h"

namespace zrender {
namespace {

struct Code {
    uint32_t code;
    int size;  // -1: it varies
    bool draw;
};
constexpr Code kCodes[] = {
#define ZORA_DRAW(code, name, size) {code, size, true},
#define ZORA_ATTR(code, name, size) {code, size, false},
#include "zorez_ora/commands.def"
#undef ZORA_DRAW
#undef ZORA_ATTR
};

class Calls {
public:
    explicit Calls(uint32_t seed) : rng_(seed) {}

    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
    // A 32-bit value: the small numbers that select styles, modes and
    // kinds, coordinates, or anything, including the extremes.
    uint32_t Word() {
        switch (Below(10)) {
            case 0: return static_cast<uint32_t>(rng_());
            case 1: return Below(2) ? 0x80000000u : 0x7FFFFFFFu;
            case 2: return 0;
            case 3:
            case 4:
            case 5: return Below(10);
            default: return static_cast<uint32_t>(static_cast<int32_t>(Below(600)) - 150);
        }
    }
    std::vector<uint8_t> Bytes(size_t n) {
        std::vector<uint8_t> b(n);
        for (size_t at = 0; at < n; at += 4) {
            const uint32_t w = Word();
            for (size_t k = 0; k < 4 && at + k < n; ++k) b[at + k] = static_cast<uint8_t>(w >> (8 * k));
        }
        return b;
    }
    // A payload of the code's size most of the time, or of any size.
    std::vector<uint8_t> Payload(const Code& c) {
        const size_t n = c.size >= 0 && Below(4) != 0 ? static_cast<size_t>(c.size) : Below(100);
        return Bytes(n);
    }

    void Drive(Canvas& canvas) {
        // A frame of at most a few hundred units at 96 units an inch.
        std::vector<uint8_t> header = Bytes(48);
        const int32_t frame[4] = {0, 0, static_cast<int32_t>(Below(400)) + 1, static_cast<int32_t>(Below(400)) + 1};
        std::memcpy(header.data() + 4, frame, sizeof frame);
        const uint32_t res[2] = {96, 96};
        if (Below(4) != 0) std::memcpy(header.data() + 20, res, sizeof res);
        canvas.GraphicsHeader(header.data());
        for (int i = 0; i < 400; ++i) {
            const uint32_t pick = Below(20);
            if (pick < 12) {
                const Code& c = kCodes[Below(std::size(kCodes))];
                const std::vector<uint8_t> p = Payload(c);
                if (c.draw) canvas.Draw(c.code, static_cast<uint32_t>(p.size()), p.empty() ? nullptr : p.data());
                else canvas.Attr(c.code, static_cast<uint32_t>(p.size()), p.empty() ? nullptr : p.data());
            } else if (pick < 14) {
                canvas.EmitChar(Below(2) ? 0x41 + Below(26) : Word());
            } else if (pick == 14) {
                canvas.CharAttr(Below(2) ? 8 : 9, Below(2) ? Below(14) : Word(), Below(2));
            } else if (pick == 15) {
                const char* faces[] = {"Arial", "Symbol", "Wingdings", "Times New Roman", "", "A,B'\"<&>"};
                canvas.FontFace(Below(6), faces[Below(std::size(faces))]);
                canvas.CharSet(Below(2) ? 0x14B00000 : Word());
            } else if (pick == 16) {
                canvas.Property(Below(2) ? 62 : 179 + Below(2), Word(), Word(), Word());
            } else if (pick == 17) {
                const std::vector<uint8_t> b = Bytes(40);
                canvas.MonoPattern(b.data());
                const std::vector<uint8_t> g = Bytes(20);
                canvas.GradientBegin(g.data());
            } else if (pick == 18) {
                const uint32_t kinds[] = {0xA0090000, 0xA0150000, Word()};
                canvas.ObjectBegin(kinds[Below(3)], Below(4));
                const std::vector<uint8_t> info = Bytes(1208), head = Bytes(196);
                canvas.ImageInfo(info.data());
                canvas.ImageHeader(head.data());
                canvas.SpecialRef(Below(2) ? 256 : Word(), Word(), Word());
            } else {
                const std::vector<uint8_t> place = Bytes(188);
                canvas.PlaceObject(Below(4), place.data());
            }
        }
    }

private:
    std::mt19937 rng_;
};

// Bitmaps and pattern bytes of random content and length, or none.
BitmapSource RandomBitmaps(uint32_t seed) {
    return [seed](uint32_t base, uint32_t locator) -> std::optional<PackedBitmap> {
        Calls c(seed ^ base ^ (locator << 1));
        if (c.Below(3) == 0) return std::nullopt;
        PackedBitmap b;
        b.bytes = c.Bytes(40 + c.Below(600));
        // Often a plausible header: 40 bytes, a few pixels, 1 to 32 bits,
        // uncompressed or run-length encoded.
        const uint32_t h[5] = {40, 1 + c.Below(9), 1 + c.Below(9), 1u | (uint32_t{1u << c.Below(6)} << 16),
                               c.Below(2) ? 0 : c.Below(4)};
        if (c.Below(2) != 0) std::memcpy(b.bytes.data(), h, sizeof h);
        b.bitsOffset = c.Below(2) ? 40 + 4 * c.Below(3) : c.Below(static_cast<uint32_t>(b.bytes.size()) + 8);
        return b;
    };
}
FileReader RandomFile(uint32_t seed) {
    return [seed](uint32_t offset, uint32_t length) {
        Calls c(seed + offset);
        return c.Bytes(std::min<uint32_t>(length, c.Below(700)));
    };
}

bool HaveXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

TEST(CanvasRobustness, AnySequenceOfCallsMakesAPictureOrSaysWhy) {
    const bool xmllint = HaveXmllint();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zora-robust-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Format format : {Format::Svg, Format::Memory}) {
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE((format == Format::Svg ? "svg seed " : "memory seed ") + std::to_string(seed));
            CanvasSetup setup = CairoSetup();
            setup.format = format;
            setup.maxSide = 600;
            setup.maxPixels = 1 << 18;
            std::string out;
            setup.write = [&out](const unsigned char* d, size_t n) {
                out.append(reinterpret_cast<const char*>(d), n);
                return true;
            };
            Canvas canvas(setup, RandomBitmaps(seed), RandomFile(seed));
            Calls(seed).Drive(canvas);
            std::string why;
            const bool done = canvas.Finish(&why);
            EXPECT_TRUE(done || !why.empty());
            if (format != Format::Svg || !done) continue;
            ASSERT_EQ(out.rfind("<?xml", 0), 0u);
            ASSERT_GE(out.size(), 7u);
            EXPECT_EQ(out.substr(out.size() - 7), "</svg>\n");
            if (!xmllint) continue;
            const fs::path file = dir / "picture.svg";
            std::ofstream(file, std::ios::binary) << out;
            EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "' 2>/dev/null").c_str()), 0)
                << "not well-formed; kept in " << (dir / ("bad-" + std::to_string(seed) + ".svg")).string();
            if (HasFailure()) fs::copy_file(file, dir / ("bad-" + std::to_string(seed) + ".svg"),
                                            fs::copy_options::overwrite_existing);
        }
    }
    if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace zrender
