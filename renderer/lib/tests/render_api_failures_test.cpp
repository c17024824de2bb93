// SPDX-License-Identifier: MIT
// libzora_render's failures as a caller meets them, through its C API
// alone: NULL arguments, options out of range, a buffer too small, an input
// that is not a metafile, a document not open or read already, writes that
// fail (and leave no partial file), and a library without its cairo plugin.
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include "render_api_fixture.h"

namespace zrtest {
namespace {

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
    EXPECT_EQ(zora_render_file(Open(RedSquare()), ZORA_FORMAT_AUTO, nullptr, txt.c_str(), nullptr),
              ZORA_KIT_E_ARGUMENT);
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
    zora_render_result result;
    std::memset(&result, 0x5A, sizeof result);
    result.size = sizeof result;
    EXPECT_EQ(zora_render_write(read, ZORA_FORMAT_SVG, nullptr, &Sink::Write, &sink, &result), ZORA_KIT_E_ORDER);
    EXPECT_EQ(result.width, 0);
    EXPECT_EQ(result.notes, 0u);
    EXPECT_EQ(result.input_failures, 0u);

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
}  // namespace zrtest
