// libzora_render through its C API alone (include/zorez_ora/render.h):
// every output kind on metafiles written here, what the options do to the
// picture, the pixels by value, and the failures a caller can meet.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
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

namespace {

constexpr uint32_t kBsSolid = 0, kPsNull = 5;

// 100 x 100 device pixels at 81 pixels per inch (the writer's reference
// device): a red square from (20, 20) to (60, 60), nothing else.
std::vector<uint8_t> RedSquare(const emfw::HeaderLayout& layout = {}) {
    emfw::Writer w;
    w.Header(layout);
    w.CreatePen(1, kPsNull, 0, 0).SelectObject(1);
    w.CreateBrush(2, kBsSolid, 0x000000FF).SelectObject(2);
    w.Rectangle({20, 20, 60, 60});
    return w.Eof().Bytes();
}

std::vector<uint8_t> Words() {
    emfw::Writer w;
    w.Header();
    emfw::TextOut t;
    t.reference = {10, 40};
    t.text = u"Hello";
    w.ExtTextOutW(t);
    return w.Eof().Bytes();
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A PNG's pixels as straight 8-bit RGBA.
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    const uint8_t* At(int x, int y) const { return px.data() + (static_cast<size_t>(y) * width + x) * 4; }
};
Rgba DecodePng(const std::string& bytes) {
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
    static void SetUpTestSuite() { ASSERT_EQ(zora_kit_load(ZORA_MODULE_PATH, &kit_), ZORA_KIT_OK) << zora_last_message(); }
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

    static zora_kit* kit_;
    std::string dir_;
    zora_render_options options_;
    std::vector<zora_doc*> docs_;
};
zora_kit* RenderApi::kit_ = nullptr;

// ---- Outputs ---------------------------------------------------------------------

TEST_F(RenderApi, EachFormatGoesToTheCallbackAndToAFileAlike) {
    const struct {
        int format;
        const char* ext;
        std::string magic;
    } cases[] = {{ZORA_FORMAT_SVG, ".svg", "<?xml"}, {ZORA_FORMAT_PNG, ".png", "\x89PNG"}, {ZORA_FORMAT_PDF, ".pdf", "%PDF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string written = Write(RedSquare(), c.format);
        EXPECT_EQ(written.substr(0, c.magic.size()), c.magic);
        const std::string path = dir_ + "picture" + c.ext;
        zora_render_result result{};
        result.size = sizeof result;
        ASSERT_EQ(zora_render_file(Open(RedSquare()), ZORA_FORMAT_AUTO, &options_, path.c_str(), &result), ZORA_KIT_OK)
            << zora_last_message();
        const std::string file = Slurp(path);
        EXPECT_EQ(file.substr(0, c.magic.size()), c.magic);
        // PDF carries its date of making; the others are the same bytes.
        if (c.format != ZORA_FORMAT_PDF) {
            EXPECT_EQ(file, written);
        }
        EXPECT_EQ(result.width, 119);
        EXPECT_EQ(result.height, 119);
    }
}

TEST_F(RenderApi, ThePixelsHoldTheRedSquareWhereTheMetafilePutsIt) {
    options_.dpi = 81;  // the reference device's: one picture pixel per device pixel
    const Rgba p = Pixels(RedSquare(), options_);
    ASSERT_EQ(p.width, 100);
    ASSERT_EQ(p.height, 100);
    const struct {
        int x, y;
        uint8_t r, g, b, a;
    } probes[] = {{20, 20, 255, 0, 0, 255}, {40, 40, 255, 0, 0, 255}, {59, 59, 255, 0, 0, 255},
                  {19, 40, 255, 255, 255, 255}, {40, 60, 255, 255, 255, 255}, {5, 95, 255, 255, 255, 255}};
    for (const auto& q : probes) {
        SCOPED_TRACE(std::to_string(q.x) + "," + std::to_string(q.y));
        const uint8_t* px = p.At(q.x, q.y);
        EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{q.r, q.g, q.b, q.a}));
    }
}

TEST_F(RenderApi, PixelsAreThePngsStraightRgbaAlsoWhereTheyAreTranslucent) {
    options_.dpi = 150;
    options_.background = 0x80204060;  // half transparent: straight and premultiplied values differ
    const Rgba png = DecodePng(Write(RedSquare(), ZORA_FORMAT_PNG));
    const Rgba pixels = Pixels(RedSquare(), options_);
    ASSERT_GT(png.width, 0);
    EXPECT_EQ(pixels.width, png.width);
    EXPECT_EQ(pixels.height, png.height);
    EXPECT_EQ(pixels.px, png.px);
    EXPECT_EQ(std::vector<int>(pixels.At(0, 0), pixels.At(0, 0) + 4), (std::vector<int>{0x20, 0x40, 0x60, 0x80}));
}

TEST_F(RenderApi, PixelRowsFollowTheCallersStride) {
    options_.dpi = 81;
    zora_doc* doc = Open(RedSquare());
    const size_t stride = 100 * 4 + 12;
    std::vector<uint8_t> buf(stride * 100, 0xCD);
    ASSERT_EQ(zora_render_pixels(doc, &options_, buf.data(), stride, buf.size() - 12, nullptr), ZORA_KIT_OK)
        << zora_last_message();
    const uint8_t* row40 = buf.data() + 40 * stride;
    EXPECT_EQ(std::vector<int>(row40 + 40 * 4, row40 + 40 * 4 + 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(row40[400], 0xCD);  // the gap between rows is the caller's
}

// ---- Options ------------------------------------------------------------------------

TEST_F(RenderApi, TheSizeFollowsDpiScaleWidthHeightAndFit) {
    emfw::HeaderLayout wide;
    wide.frame = {0, 0, 6250, 3125};  // 200 x 100 device pixels
    const struct {
        const char* what;
        double dpi, scale;
        int32_t width, height, fit;
        int32_t w, h;
    } cases[] = {
        {"default 96 dpi", 0, 1, 0, 0, 0, 237, 119},
        {"the reference device's dpi", 81, 1, 0, 0, 0, 200, 100},
        {"twice the dpi", 162, 1, 0, 0, 0, 400, 200},
        {"scale 2 at 81", 81, 2, 0, 0, 0, 400, 200},
        {"width alone keeps proportions", 0, 1, 100, 0, 0, 100, 50},
        {"height alone keeps proportions", 0, 1, 0, 30, 0, 60, 30},
        {"both stretch", 0, 1, 100, 100, 0, 100, 100},
        {"fit in a square box", 0, 1, 100, 100, 1, 100, 50},
        {"fit in a tall box", 0, 1, 300, 40, 1, 80, 40},
        {"fit with one side is that side", 0, 1, 0, 40, 1, 80, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zora_render_options o;
        zora_render_options_init(&o);
        o.dpi = c.dpi, o.scale = c.scale, o.width = c.width, o.height = c.height, o.fit = c.fit;
        zora_doc* doc = Open(RedSquare(wide));
        int32_t w = 0, h = 0;
        ASSERT_EQ(zora_render_size(doc, &o, &w, &h), ZORA_KIT_OK) << zora_last_message();
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // The picture drawn is of the size foretold.
        const Rgba png = DecodePng(Write(RedSquare(wide), ZORA_FORMAT_PNG, &o));
        EXPECT_EQ(png.width, c.w);
        EXPECT_EQ(png.height, c.h);
    }
}

TEST_F(RenderApi, TheBackgroundIsPaintedOrLeftTransparent) {
    options_.dpi = 81;
    const struct {
        uint32_t background;
        std::vector<int> corner;
    } cases[] = {{0xFFFFFFFF, {255, 255, 255, 255}}, {0xFF000000, {0, 0, 0, 255}}, {0xFF00FF00, {0, 255, 0, 255}},
                 {0x00FFFFFF, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.background);
        options_.background = c.background;
        const Rgba p = Pixels(RedSquare(), options_);
        EXPECT_EQ(std::vector<int>(p.At(2, 2), p.At(2, 2) + 4), c.corner);
        EXPECT_EQ(std::vector<int>(p.At(40, 40), p.At(40, 40) + 4), (std::vector<int>{255, 0, 0, 255}));
    }
}

TEST_F(RenderApi, SvgTextIsTextUnlessOutlinesAreAskedFor) {
    const std::string text = Write(Words(), ZORA_FORMAT_SVG);
    EXPECT_NE(text.find("<text"), std::string::npos);
    EXPECT_NE(text.find(">H</tspan>"), std::string::npos);
    options_.svg_text = ZORA_SVG_OUTLINES;
    const std::string outlines = Write(Words(), ZORA_FORMAT_SVG);
    EXPECT_EQ(outlines.find("<text"), std::string::npos);
    EXPECT_NE(outlines.find("<svg"), std::string::npos);
    EXPECT_NE(outlines, text);
}

TEST_F(RenderApi, OpenFileAnswersTheBufferItIsTold) {
    const std::string path = dir_ + "square.emf";
    ASSERT_TRUE(emfw::WriteFile(path, RedSquare()));
    for (int64_t kb : {int64_t{-1}, int64_t{1}, int64_t{64}}) {
        SCOPED_TRACE(kb);
        options_.buffer_kb = kb;
        zora_doc* doc = nullptr;
        ASSERT_EQ(zora_render_open_file(kit_, path.c_str(), &options_, &doc), ZORA_KIT_OK) << zora_last_message();
        docs_.push_back(doc);
        Sink sink;
        ASSERT_EQ(zora_render_write(doc, ZORA_FORMAT_SVG, &options_, &Sink::Write, &sink, nullptr), ZORA_KIT_OK);
        EXPECT_EQ(sink.bytes, Write(RedSquare(), ZORA_FORMAT_SVG));
    }
}

// ---- What a drawing reports -------------------------------------------------------------

TEST_F(RenderApi, ADamagedFileIsDrawnWithItsFailuresCountedAndNoted) {
    std::vector<uint8_t> cut = RedSquare();
    cut.resize(cut.size() - 30);  // into the rectangle: its record runs past the end
    Notes notes;
    options_.on_note = &Notes::On;
    options_.note_user = &notes;
    zora_render_result result{};
    result.size = sizeof result;
    Sink sink;
    ASSERT_EQ(zora_render_write(Open(cut), ZORA_FORMAT_SVG, &options_, &Sink::Write, &sink, &result), ZORA_KIT_OK)
        << zora_last_message();
    EXPECT_GT(result.input_failures, 0u);
    EXPECT_EQ(result.other_failures, 0u);
    EXPECT_EQ(result.notes, notes.seen.size());
    EXPECT_EQ(notes.seen["the module reported failure 9"], result.input_failures);
    EXPECT_NE(sink.bytes.find("<svg"), std::string::npos);
}

TEST_F(RenderApi, AResultOfAnOlderCallerIsFilledOnlyAsFarAsItReaches) {
    zora_render_result result;
    std::memset(&result, 0x5A, sizeof result);
    result.size = offsetof(zora_render_result, notes);
    Sink sink;
    ASSERT_EQ(zora_render_write(Open(RedSquare()), ZORA_FORMAT_SVG, &options_, &Sink::Write, &sink, &result),
              ZORA_KIT_OK);
    EXPECT_EQ(result.width, 119);
    EXPECT_EQ(result.height, 119);
    EXPECT_EQ(result.notes, 0x5A5A5A5Au);
    EXPECT_EQ(result.other_failures, 0x5A5A5A5Au);
}

// ---- Failures ------------------------------------------------------------------------------

TEST_F(RenderApi, NullArgumentsAreRefusedWithAMessage) {
    zora_doc* doc = Open(RedSquare());
    Sink sink;
    uint8_t px[4];
    int32_t w = 0, h = 0;
    const std::string path = dir_ + "x.png";
    zora_doc* none = nullptr;
    const struct {
        const char* what;
        int result;
    } cases[] = {
        {"write: no document", zora_render_write(nullptr, ZORA_FORMAT_SVG, nullptr, &Sink::Write, &sink, nullptr)},
        {"write: no callback", zora_render_write(doc, ZORA_FORMAT_SVG, nullptr, nullptr, &sink, nullptr)},
        {"file: no document", zora_render_file(nullptr, ZORA_FORMAT_AUTO, nullptr, path.c_str(), nullptr)},
        {"file: no path", zora_render_file(doc, ZORA_FORMAT_PNG, nullptr, nullptr, nullptr)},
        {"pixels: no document", zora_render_pixels(nullptr, nullptr, px, 0, sizeof px, nullptr)},
        {"pixels: no buffer", zora_render_pixels(doc, nullptr, nullptr, 0, 1 << 20, nullptr)},
        {"size: no document", zora_render_size(nullptr, nullptr, &w, &h)},
        {"size: no width", zora_render_size(doc, nullptr, nullptr, &h)},
        {"open: no kit", zora_render_open_file(nullptr, path.c_str(), nullptr, &none)},
        {"open: no path", zora_render_open_file(kit_, nullptr, nullptr, &none)},
        {"open: no place", zora_render_open_file(kit_, path.c_str(), nullptr, nullptr)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, ZORA_KIT_E_ARGUMENT) << c.what;
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(sink.bytes.empty());
    EXPECT_FALSE(Exists(path));
    // The document was left unread: it still draws.
    EXPECT_EQ(zora_render_write(doc, ZORA_FORMAT_SVG, nullptr, &Sink::Write, &sink, nullptr), ZORA_KIT_OK);
}

TEST_F(RenderApi, OptionsAndFormatsOutOfRangeAreRefused) {
    auto with = [](void (*change)(zora_render_options*)) {
        zora_render_options o;
        zora_render_options_init(&o);
        change(&o);
        return o;
    };
    const struct {
        const char* what;
        zora_render_options options;
    } cases[] = {
        {"no size", with([](zora_render_options* o) { o->size = 0; })},
        {"dpi", with([](zora_render_options* o) { o->dpi = -3; })},
        {"dpi too high", with([](zora_render_options* o) { o->dpi = 20000; })},
        {"scale", with([](zora_render_options* o) { o->scale = 0; })},
        {"width", with([](zora_render_options* o) { o->width = 20000; })},
        {"height", with([](zora_render_options* o) { o->height = -1; })},
        {"fit", with([](zora_render_options* o) { o->fit = 2; })},
        {"svg_text", with([](zora_render_options* o) { o->svg_text = 7; })},
        {"buffer_kb", with([](zora_render_options* o) { o->buffer_kb = -2; })},
    };
    for (const auto& c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(zora_render_size(Open(RedSquare()), &c.options, &w, &h), ZORA_KIT_E_ARGUMENT) << c.what;
        EXPECT_NE(std::string(zora_last_message()), "") << c.what;
    }
    Sink sink;
    EXPECT_EQ(zora_render_write(Open(RedSquare()), 9, nullptr, &Sink::Write, &sink, nullptr), ZORA_KIT_E_ARGUMENT);
    EXPECT_EQ(zora_render_write(Open(RedSquare()), ZORA_FORMAT_AUTO, nullptr, &Sink::Write, &sink, nullptr),
              ZORA_KIT_E_ARGUMENT);
    const std::string txt = dir_ + "picture.txt";
    EXPECT_EQ(zora_render_file(Open(RedSquare()), ZORA_FORMAT_AUTO, nullptr, txt.c_str(), nullptr), ZORA_KIT_E_ARGUMENT);
    EXPECT_FALSE(Exists(txt));
}

TEST_F(RenderApi, APixelBufferTooSmallIsRefusedAndLeftAlone) {
    options_.dpi = 81;  // 100 x 100
    zora_doc* doc = Open(RedSquare());
    std::vector<uint8_t> buf(100 * 400, 0xCD);
    EXPECT_EQ(zora_render_pixels(doc, &options_, buf.data(), 0, buf.size() - 1, nullptr), ZORA_KIT_E_ARGUMENT);
    EXPECT_EQ(zora_render_pixels(doc, &options_, buf.data(), 396, buf.size(), nullptr), ZORA_KIT_E_ARGUMENT);
    EXPECT_EQ(buf, std::vector<uint8_t>(buf.size(), 0xCD));
    EXPECT_EQ(zora_render_pixels(doc, &options_, buf.data(), 0, buf.size(), nullptr), ZORA_KIT_OK);
}

TEST_F(RenderApi, NotAMetafileNeitherOpensNorDraws) {
    const std::string path = dir_ + "notes.txt", out = dir_ + "notes.png";
    ASSERT_TRUE(emfw::WriteFile(path, std::vector<uint8_t>(200, 'x')));
    zora_doc* doc = reinterpret_cast<zora_doc*>(1);
    EXPECT_EQ(zora_render_open_file(kit_, path.c_str(), nullptr, &doc), ZORA_KIT_E_NOT_EMF);
    EXPECT_EQ(doc, nullptr);
    const std::string missing = dir_ + "missing.emf";
    EXPECT_EQ(zora_render_open_file(kit_, missing.c_str(), nullptr, &doc), ZORA_KIT_E_OPEN);
    // The same document opened by the caller: it did not open, nothing is made.
    zora_doc* failed = nullptr;
    ASSERT_EQ(zora_doc_new(kit_, &failed), ZORA_KIT_OK);
    docs_.push_back(failed);
    EXPECT_EQ(zora_doc_open_file(failed, path.c_str()), ZORA_KIT_E_NOT_EMF);
    EXPECT_EQ(zora_render_file(failed, ZORA_FORMAT_AUTO, nullptr, out.c_str(), nullptr), ZORA_KIT_E_ORDER);
    EXPECT_FALSE(Exists(out));
}

TEST_F(RenderApi, ADocumentNotOpenOrReadAlreadyIsRefused) {
    zora_doc* fresh = nullptr;
    ASSERT_EQ(zora_doc_new(kit_, &fresh), ZORA_KIT_OK);
    docs_.push_back(fresh);
    Sink sink;
    EXPECT_EQ(zora_render_write(fresh, ZORA_FORMAT_SVG, nullptr, &Sink::Write, &sink, nullptr), ZORA_KIT_E_ORDER);
    EXPECT_STREQ(zora_last_message(), "the document is not open");

    zora_doc* read = Open(RedSquare());
    ASSERT_EQ(zora_doc_read_all(read), ZORA_KIT_OK);
    EXPECT_EQ(zora_render_write(read, ZORA_FORMAT_SVG, nullptr, &Sink::Write, &sink, nullptr), ZORA_KIT_E_ORDER);

    zora_doc* drawn = Open(RedSquare());
    ASSERT_EQ(zora_render_write(drawn, ZORA_FORMAT_SVG, nullptr, &Sink::Write, &sink, nullptr), ZORA_KIT_OK);
    const size_t once = sink.bytes.size();
    EXPECT_EQ(zora_render_write(drawn, ZORA_FORMAT_SVG, nullptr, &Sink::Write, &sink, nullptr), ZORA_KIT_E_ORDER);
    EXPECT_NE(std::string(zora_last_message()).find("read already"), std::string::npos) << zora_last_message();
    EXPECT_EQ(sink.bytes.size(), once);
}

TEST_F(RenderApi, AWriteCallbackThatFailsIsAWriteError) {
    for (int format : {ZORA_FORMAT_SVG, ZORA_FORMAT_PNG, ZORA_FORMAT_PDF}) {
        for (size_t failAt : {size_t{0}, size_t{100}}) {
            SCOPED_TRACE(std::to_string(format) + " from byte " + std::to_string(failAt));
            Sink sink;
            sink.failAt = failAt;
            EXPECT_EQ(zora_render_write(Open(RedSquare()), format, nullptr, &Sink::Write, &sink, nullptr),
                      ZORA_KIT_E_WRITE);
            EXPECT_NE(std::string(zora_last_message()), "");
            EXPECT_LE(sink.bytes.size(), failAt);
        }
    }
}

TEST_F(RenderApi, AFileThatCannotBeWrittenWholeIsRemoved) {
    // A file size limit makes the writes fail part way, past the first bytes.
    const std::string path = dir_ + "cut.png";
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*was)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int r = zora_render_file(Open(RedSquare()), ZORA_FORMAT_AUTO, &options_, path.c_str(), nullptr);
    const std::string message = zora_last_message();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, was);
    EXPECT_EQ(r, ZORA_KIT_E_WRITE);
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_FALSE(Exists(path));

    // A folder that is not there: nothing can be made.
    const std::string nowhere = dir_ + "no/such/folder/x.svg";
    EXPECT_EQ(zora_render_file(Open(RedSquare()), ZORA_FORMAT_AUTO, nullptr, nowhere.c_str(), nullptr),
              ZORA_KIT_E_WRITE);
    EXPECT_NE(std::string(zora_last_message()).find("No such file"), std::string::npos) << zora_last_message();
}

// A copy of the library in a folder without zora_cairo.so, beside or
// below it: SVG is still drawn (it needs no cairo), and a PNG fails with
// the places looked in.
TEST_F(RenderApi, WithoutItsPluginSvgIsDrawnAndPngSaysWhereItLooked) {
    const std::string copy = dir_ + "libzora_render_copy.so";
    ASSERT_EQ(system(("cp '" + std::string(ZORA_RENDER_LIB_PATH) + "' '" + copy + "'").c_str()), 0);
    void* lib = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using WriteFn = int (*)(zora_doc*, int, const zora_render_options*, zora_write_fn, void*, zora_render_result*);
    auto write = reinterpret_cast<WriteFn>(dlsym(lib, "zora_render_write"));
    ASSERT_NE(write, nullptr);
    Sink svg, png;
    EXPECT_EQ(write(Open(RedSquare()), ZORA_FORMAT_SVG, nullptr, &Sink::Write, &svg, nullptr), ZORA_KIT_OK)
        << zora_last_message();
    EXPECT_EQ(svg.bytes, Write(RedSquare(), ZORA_FORMAT_SVG));
    EXPECT_EQ(write(Open(RedSquare()), ZORA_FORMAT_PNG, nullptr, &Sink::Write, &png, nullptr), ZORA_KIT_E_MODULE);
    const std::string message = zora_last_message();
    EXPECT_NE(message.find(dir_ + "zora_cairo.so"), std::string::npos) << message;
    EXPECT_NE(message.find(dir_ + "zorez_ora/zora_cairo.so"), std::string::npos) << message;
    EXPECT_TRUE(png.bytes.empty());
    dlclose(lib);
}

}  // namespace
