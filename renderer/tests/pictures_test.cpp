// SPDX-License-Identifier: MIT
// Pictures: metafiles rendered through the module and compared with the
// committed reference PNGs, and every corpus file rendered without a crash.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include "emf_writer.h"
#include "pictures.h"
#include "render.h"
#include "public_render.h"

namespace zrender {
namespace {

namespace fs = std::filesystem;

class Pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &module_), ZORA_KIT_OK) << zora_last_message();
        fs::create_directories(ZORA_OUTPUT_DIR);
    }
    static void TearDownTestSuite() { zora_kit_free(module_); }

    // The written metafiles describe a reference device of 81 pixels per
    // inch: at that resolution a logical unit is a pixel times the scale.
    static Drawn Render(const std::string& file, double scale) {
        zora_render_options o = Options();
        o.dpi = 81;
        o.scale = scale;
        return DrawFile(module_, file, o);
    }

    static zora_kit* module_;
};
zora_kit* Pictures::module_ = nullptr;

cairo_surface_t* Surface(const Image& img) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    cairo_surface_flush(s);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s),
                    img.pixels.data() + static_cast<size_t>(y) * img.width, static_cast<size_t>(img.width) * 4);
    cairo_surface_mark_dirty(s);
    return s;
}

Image Load(const std::string& path) {
    Image img;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                           cairo_image_surface_get_height(s));
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        img.width = cairo_image_surface_get_width(argb);
        img.height = cairo_image_surface_get_height(argb);
        img.pixels.resize(static_cast<size_t>(img.width) * img.height);
        for (int y = 0; y < img.height; ++y)
            std::memcpy(img.pixels.data() + static_cast<size_t>(y) * img.width,
                        cairo_image_surface_get_data(argb) + y * cairo_image_surface_get_stride(argb),
                        static_cast<size_t>(img.width) * 4);
        cairo_surface_destroy(argb);
    }
    cairo_surface_destroy(s);
    return img;
}

void Save(const Image& img, const std::string& path) {
    cairo_surface_t* s = Surface(img);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

// Anti-aliased edges and glyph rasterisation may move a little between
// machines: a picture matches when at most 0.5% of its pixels differ by more
// than a quarter of the range in some channel.
std::string Compare(const Image& got, const Image& want, Image* diff) {
    if (want.Empty()) return "no reference picture";
    if (got.width != want.width || got.height != want.height)
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", reference " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    *diff = got;
    size_t bad = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) {
        uint32_t worst = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = (got.pixels[i] >> shift) & 0xFF, b = (want.pixels[i] >> shift) & 0xFF;
            worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::abs(a - b)));
        }
        bad += worst > 64;
        const uint32_t v = std::min<uint32_t>(255, worst * 4);
        diff->pixels[i] = 0xFF000000u | v << 16 | (255 - v) << 8 | (255 - v);
    }
    if (bad * 200 > got.pixels.size()) return std::to_string(bad) + " pixels differ";
    return "";
}

void CheckPicture(const std::string& name, const Drawn& r) {
    ASSERT_EQ(r.result, ZORA_KIT_OK) << r.error;
    const std::string reference = std::string(ZORA_REFERENCE_DIR) + "/" + name + ".png";
    if (std::getenv("ZORA_UPDATE_REFERENCES") != nullptr) {
        Save(r.pixels, reference);
        return;
    }
    Image diff;
    const std::string problem = Compare(r.pixels, Load(reference), &diff);
    if (!problem.empty()) {
        const std::string out = std::string(ZORA_OUTPUT_DIR) + "/" + name;
        Save(r.pixels, out + ".png");
        if (!diff.Empty()) Save(diff, out + "-diff.png");
        ADD_FAILURE() << name << ": " << problem << "; see " << out << ".png and " << out << "-diff.png";
    }
}

TEST_F(Pictures, BundledSampleMatchesItsReference) {
    CheckPicture("sample", Render(ZORA_SAMPLE_PATH, 3));
}

TEST_F(Pictures, WrittenMetafilesMatchTheirReferences) {
    for (const pictures::Picture& p : pictures::All()) {
        const std::string file = std::string(ZORA_OUTPUT_DIR) + "/" + p.name + ".emf";
        ASSERT_TRUE(emfw::WriteFile(file, p.bytes));
        const Drawn r = Render(file, 2);
        for (const auto& [what, count] : r.notes) std::printf("  %s: %s (%d)\n", p.name.c_str(), what.c_str(), count);
        CheckPicture(p.name, r);
    }
}

TEST_F(Pictures, PicturesAre96PixelsPerInchUnlessTold) {
    // The shapes picture: a frame of 62.5 mm, 200 pixels of its reference
    // device at 81 pixels per inch.
    const std::string file = std::string(ZORA_OUTPUT_DIR) + "/size.emf";
    ASSERT_TRUE(emfw::WriteFile(file, pictures::All()[0].bytes));
    struct Case {
        double dpi;
        int side;
    } cases[] = {{0, 237}, {81, 200}, {192, 474}};
    for (const Case& c : cases) {
        zora_render_options o = Options();
        o.dpi = c.dpi;
        const Drawn r = DrawFile(module_, file, o);
        EXPECT_EQ(r.width, c.side) << "dpi " << c.dpi;
        EXPECT_EQ(r.height, c.side) << "dpi " << c.dpi;
    }
}

TEST_F(Pictures, DamageTheModuleReportsIsCountedAndTheRestDrawn) {
    std::vector<uint8_t> bytes = pictures::All()[0].bytes;
    struct Case {
        const char* what;
        size_t keep;
        bool damaged;
    } cases[] = {{"whole", bytes.size(), false}, {"cut inside a record", bytes.size() / 2 + 3, true}};
    for (const Case& c : cases) {
        const std::string file = std::string(ZORA_OUTPUT_DIR) + "/cut.emf";
        ASSERT_TRUE(emfw::WriteFile(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.keep)));
        const Drawn r = Render(file, 1);
        EXPECT_EQ(r.result, ZORA_KIT_OK) << c.what << ": " << r.error;
        EXPECT_EQ(r.inputFailures > 0, c.damaged) << c.what;
        EXPECT_EQ(r.otherFailures, 0) << c.what;
        EXPECT_EQ(r.width, 200) << c.what;
    }
}

TEST_F(Pictures, NotAMetafileIsOneClearError) {
    const std::string file = std::string(ZORA_OUTPUT_DIR) + "/not.emf";
    ASSERT_TRUE(emfw::WriteFile(file, {1, 2, 3, 4, 5, 6, 7, 8}));
    const Drawn r = Render(file, 1);
    EXPECT_EQ(r.result, ZORA_KIT_E_NOT_EMF);
    EXPECT_NE(r.error.find("not an Enhanced Metafile"), std::string::npos) << r.error;
    EXPECT_EQ(Render("/nonexistent/x.emf", 1).result, ZORA_KIT_E_OPEN);
}

// The corpus is beside the project, not in it: skipped when absent.
TEST_F(Pictures, EveryCorpusFileRendersWithoutACrash) {
    const fs::path corpus = fs::path(ZORA_SOURCE_DIR) / ".." / "shared" / "corpus";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int files = 0;
    for (const char* folder : {"real", "corrupted", "mapmodes"}) {
        if (!fs::is_directory(corpus / folder)) continue;
        for (const auto& e : fs::directory_iterator(corpus / folder)) {
            zora_render_options o = Options();
            o.width = 256;
            const Drawn r = DrawFile(module_, e.path().string(), o);
            if (std::string(folder) != "corrupted") {
                EXPECT_EQ(r.result, ZORA_KIT_OK) << e.path() << ": " << r.error;
            }
            ++files;
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zrender
