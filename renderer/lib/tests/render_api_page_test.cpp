// SPDX-License-Identifier: MIT
// libzora_render's pages through its C API: a PDF page is the frame's
// physical size in points whatever the dpi, a PNG records its resolution,
// and the area option shows a drawing that lies outside its frame.
#include <algorithm>
#include <dlfcn.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "emfplus_writer.h"
#include "render_api_fixture.h"

namespace zrtest {
namespace {

// The first page's MediaBox of a PDF cairo wrote ("/MediaBox [ 0 0 W H ]"):
// width and height in points. (No std::regex: g++ warns falsely inside it
// under the sanitizers, and the build turns warnings into errors.)
bool MediaBox(const std::string& pdf, double* w, double* h) {
    const size_t at = pdf.find("/MediaBox [");
    if (at == std::string::npos) return false;
    double x0 = -1, y0 = -1;
    return std::sscanf(pdf.c_str() + at, "/MediaBox [ %lf %lf %lf %lf", &x0, &y0, w, h) == 4 && x0 == 0 && y0 == 0;
}

// The pHYs chunk of a PNG, in pixels per metre; 0 when it has none.
uint32_t PixelsPerMetre(const std::string& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct Reader {
        const std::string* in;
        size_t at = 0;
    } reader{&bytes};
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        if (r->at + n > r->in->size()) png_error(p, "short");
        std::memcpy(out, r->in->data() + r->at, n);
        r->at += n;
    });
    png_uint_32 x = 0, y = 0;
    int unit = -1;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_read_info(png, info);
        if (png_get_pHYs(png, info, &x, &y, &unit) == 0 || unit != PNG_RESOLUTION_METER || x != y) x = 0;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return x;
}

// A frame of 164.94 x 123.63 mm on a reference device of 1024 x 768 pixels,
// 300 x 225 mm, which the module's header gives at a rounded 86 pixels per
// inch: the page is 467.6 x 350.5 points, not the 471 x 353 of that rounding.
std::vector<uint8_t> WideFrame() {
    emfw::HeaderLayout l;
    l.frame = {0, 0, 16494, 12363};
    l.bounds = {0, 0, 563, 422};
    l.devicePx[0] = 1024, l.devicePx[1] = 768;
    l.deviceMm[0] = 300, l.deviceMm[1] = 225;
    return RedSquare(l);
}

TEST_F(RenderApi, APdfPageIsTheFramesPhysicalSizeWhateverTheDpi) {
    const struct {
        double dpi, scale;
        int width;
        double wPt, hPt;
    } cases[] = {
        {96, 1, 0, 467.55, 350.45}, {300, 1, 0, 467.55, 350.45}, {10, 1, 0, 467.55, 350.45},
        {96, 3, 0, 467.55, 350.45},
        // A size in pixels is taken at 96 pixels an inch.
        {0, 1, 960, 720, 720 * 12363.0 / 16494},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, scale " + std::to_string(c.scale) + ", width " +
                     std::to_string(c.width));
        options_.dpi = c.dpi, options_.scale = c.scale, options_.width = c.width;
        double w = 0, h = 0;
        ASSERT_TRUE(MediaBox(Write(WideFrame(), ZORA_FORMAT_PDF), &w, &h));
        EXPECT_NEAR(w, c.wPt, 1);
        EXPECT_NEAR(h, c.hPt, 1);
    }
}

TEST_F(RenderApi, APngRecordsItsPixelsPerInch) {
    const struct {
        double dpi, scale;
        int width;
        uint32_t perMetre;
    } cases[] = {{0, 1, 0, 3780}, {300, 1, 0, 11811}, {150, 2, 0, 11811}, {300, 1, 50, 3780}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi, scale " + std::to_string(c.scale));
        options_.dpi = c.dpi, options_.scale = c.scale, options_.width = c.width;
        EXPECT_EQ(PixelsPerMetre(Write(RedSquare(), ZORA_FORMAT_PNG)), c.perMetre);
    }
}

// A diagram drawn far above its frame, as some modelling tools write them:
// the frame (100 x 100 pixels) holds a small caption at its top, the red
// square lies 400 to 300 pixels above it, and rclBounds says so.
std::vector<uint8_t> DrawnAboveItsFrame() {
    emfw::HeaderLayout l;
    l.bounds = {0, -400, 99, 9};
    emfw::Writer w;
    w.Header(l);
    w.CreatePen(1, kPsNull, 0, 0).SelectObject(1);
    w.CreateBrush(2, kBsSolid, 0x000000FF).SelectObject(2);
    w.Rectangle({20, -400, 80, -300});
    w.CreateBrush(3, kBsSolid, 0x00FF0000).SelectObject(3);
    w.Rectangle({0, 0, 100, 10});
    return w.Eof().Bytes();
}

TEST_F(RenderApi, TheAreaShowsTheDrawingWhereItLies) {
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        int32_t area;
        int width, height;
        int32_t shown;
        bool redAt50x50;  // the square, where the bounds put it
    } cases[] = {
        {"auto, drawn outside", DrawnAboveItsFrame(), ZORA_AREA_AUTO, 100, 410, ZORA_AREA_BOUNDS, true},
        {"bounds", DrawnAboveItsFrame(), ZORA_AREA_BOUNDS, 100, 410, ZORA_AREA_BOUNDS, true},
        {"frame", DrawnAboveItsFrame(), ZORA_AREA_FRAME, 100, 100, ZORA_AREA_FRAME, false},
        {"auto, drawn inside", RedSquare(), ZORA_AREA_AUTO, 100, 100, ZORA_AREA_FRAME, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        options_.dpi = 81;  // one picture pixel per device pixel
        options_.area = c.area;
        const Rgba p = Pixels(c.file, options_);
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        EXPECT_EQ(p.At(50, 50)[1], c.redAt50x50 ? 0 : 255);
        // The caption at the frame's top: 400 rows down in the bounds.
        if (c.file.size() == DrawnAboveItsFrame().size()) {
            const int y = c.shown == ZORA_AREA_BOUNDS ? 405 : 5;
            EXPECT_EQ(std::vector<int>(p.At(50, y), p.At(50, y) + 3), (std::vector<int>{0, 0, 255}));
        }
        zora_render_result result{};
        result.size = sizeof result;
        Sink sink;
        ASSERT_EQ(zora_render_write(Open(c.file), ZORA_FORMAT_SVG, &options_, &Sink::Write, &sink, &result),
                  ZORA_KIT_OK);
        EXPECT_EQ(result.area, c.shown);
        EXPECT_EQ(result.height, c.height);
    }
    options_.area = 3;
    int32_t w = 0, h = 0;
    EXPECT_EQ(zora_render_size(Open(RedSquare()), &options_, &w, &h), ZORA_KIT_E_ARGUMENT);
}

TEST_F(RenderApi, OptionsEndingBeforeTheAreaShowTheDrawingWhereItLies) {
    options_.dpi = 81;
    options_.size = offsetof(zora_render_options, area);
    options_.area = ZORA_AREA_FRAME;  // beyond the caller's size: not read
    int32_t w = 0, h = 0;
    ASSERT_EQ(zora_render_size(Open(DrawnAboveItsFrame()), &options_, &w, &h), ZORA_KIT_OK) << zora_last_message();
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 410);
}

// A dual file: EMF+ fills the left half red, its GDI fallback everything blue.
std::vector<uint8_t> DualHalves() {
    emfw::Writer w;
    w.Header();
    emfw::Plus p;
    p.Header(true).FillRects(0xFFFF0000, true, {{0, 0, 50, 100}}).Comment(w);
    w.CreateBrush(1, 0, 0xFF0000).SelectObject(1).Rectangle({0, 0, 100, 100});
    emfw::Plus end;
    end.EndOfFile().Comment(w);
    return w.Eof().Bytes();
}

TEST_F(RenderApi, EmfPlusIsDrawnUnlessTheOptionsTurnItOff) {
    struct Case {
        const char* what;
        uint32_t size;
        int32_t emfplus;
        std::vector<int> left, right;  // RGB at (25, 50) and (75, 50)
    } cases[] = {
        {"auto", sizeof(zora_render_options), ZORA_EMFPLUS_AUTO, {255, 0, 0}, {255, 255, 255}},
        {"off", sizeof(zora_render_options), ZORA_EMFPLUS_OFF, {0, 0, 255}, {0, 0, 255}},
        {"options ending with area: auto", uint32_t(offsetof(zora_render_options, area) + sizeof(int32_t)),
         ZORA_EMFPLUS_OFF, {255, 0, 0}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zora_render_options o = options_;
        o.dpi = 81;  // a device pixel a picture pixel
        o.size = c.size;
        o.emfplus = c.emfplus;
        const Rgba p = Pixels(DualHalves(), o);
        EXPECT_EQ(std::vector<int>(p.At(25, 50), p.At(25, 50) + 3), c.left);
        EXPECT_EQ(std::vector<int>(p.At(75, 50), p.At(75, 50) + 3), c.right);
    }
    options_.emfplus = 2;
    int32_t w = 0, h = 0;
    EXPECT_EQ(zora_render_size(Open(DualHalves()), &options_, &w, &h), ZORA_KIT_E_ARGUMENT);
}

// A program linked before the options ended with area has the first
// version's init (ZORA_RENDER_1.0, the one unversioned references bind to):
// it writes the defaults of that version's fields and not a byte past them.
TEST_F(RenderApi, ProgramsLinkedBeforeTheAreaHaveAnInitOfTheirOwnOptionsSize) {
    using InitFn = void (*)(zora_render_options*);
    auto first = reinterpret_cast<InitFn>(dlvsym(RTLD_DEFAULT, "zora_render_options_init", "ZORA_RENDER_1.0"));
    auto area = reinterpret_cast<InitFn>(dlvsym(RTLD_DEFAULT, "zora_render_options_init", "ZORA_RENDER_1.1"));
    auto now = reinterpret_cast<InitFn>(dlvsym(RTLD_DEFAULT, "zora_render_options_init", "ZORA_RENDER_1.2"));
    ASSERT_NE(first, nullptr) << dlerror();
    ASSERT_NE(area, nullptr) << dlerror();
    ASSERT_NE(now, nullptr) << dlerror();
    const size_t known = offsetof(zora_render_options, note_user) + sizeof(void*);
    std::vector<uint8_t> bytes(sizeof(zora_render_options) + 8, 0xAB);
    auto* o = reinterpret_cast<zora_render_options*>(bytes.data());
    first(o);
    EXPECT_EQ(o->size, known);
    EXPECT_EQ(o->scale, 1);
    EXPECT_EQ(o->background, 0xFFFFFFFFu);
    for (size_t i = known; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xAB) << "byte " << i;
    // Such options draw with the defaults of the fields they lack.
    int32_t w = 0, h = 0;
    ASSERT_EQ(zora_render_size(Open(DrawnAboveItsFrame()), o, &w, &h), ZORA_KIT_OK) << zora_last_message();
    EXPECT_EQ(h, 486);  // 410 device pixels at 96 dpi: the bounds, auto's choice
    // Programs linked while the options ended with area: theirs, and
    // nothing past them; such options draw a file's EMF+ records.
    std::fill(bytes.begin(), bytes.end(), 0xAB);
    area(o);
    const size_t withArea = offsetof(zora_render_options, area) + sizeof(int32_t);
    EXPECT_EQ(o->size, withArea);
    EXPECT_EQ(o->area, ZORA_AREA_AUTO);
    for (size_t i = withArea; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xAB) << "byte " << i;
    ASSERT_EQ(zora_render_size(Open(DrawnAboveItsFrame()), o, &w, &h), ZORA_KIT_OK) << zora_last_message();
    now(o);
    EXPECT_EQ(o->size, sizeof(zora_render_options));
    EXPECT_EQ(o->area, ZORA_AREA_AUTO);
    EXPECT_EQ(o->emfplus, ZORA_EMFPLUS_AUTO);
}

}  // namespace
}  // namespace zrtest
