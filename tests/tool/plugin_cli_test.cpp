// SPDX-License-Identifier: MIT
// The renderer is a plugin: emfhost loads it for render and images --png
// only, and it loads the cairo painter's plugin (and with it cairo, Pango
// and the font libraries) only for pictures drawn with cairo: SVG and PNG
// images need neither. A plugin that cannot be found is one clear error of
// the commands that need it. The dynamic loader's own log (LD_DEBUG=files)
// says what each command loaded.
#include "cli_fixture.h"

namespace {

using namespace cli;

class Plugin : public Cli {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // The files the dynamic loader loaded for emfhost ARGS.
    std::string Loaded(const std::string& args) {
        const Result r = Shell("LD_DEBUG=files " + std::string(EMFHOST) + " " + args + " >/dev/null");
        EXPECT_EQ(r.code, 0) << args << ": " << r.err;
        std::string files;
        for (size_t at = r.err.find("file="); at != std::string::npos; at = r.err.find("file=", at + 1))
            files += r.err.substr(at, r.err.find(' ', at) - at) + "\n";
        return files;
    }
};

TEST_F(Plugin, OnlyRenderAndPngImagesLoadTheRendererAndOnlyCairoPicturesCairo) {
    const std::string s = Sample();
    struct Case {
        std::string args;
        bool renders, cairo;
    } cases[] = {
        {"trace " + s, false, false},
        {"dump " + s, false, false},
        {"info " + s, false, false},
        {"text " + s, false, false},
        {"images --outdir " + Path("bmp") + " " + s, false, false},
        {"help trace", false, false},
        {"images --png --outdir " + Path("png") + " " + s, true, false},
        {"render " + s + " -o " + Path("x.svg"), true, false},
        {"help render", true, false},
        {"render " + s + " -o " + Path("x.png"), true, true},
        {"render " + s + " -o " + Path("x.pdf"), true, true},
        {"render --svg-outlines " + s + " -o " + Path("y.svg"), true, true},
    };
    for (const Case& c : cases) {
        const std::string files = Loaded(c.args);
        EXPECT_EQ(files.find("emfhost_render.so") != std::string::npos, c.renders) << c.args << "\n" << files;
        EXPECT_EQ(files.find("zora_cairo.so") != std::string::npos, c.cairo) << c.args << "\n" << files;
        EXPECT_EQ(files.find("libcairo") != std::string::npos, c.cairo) << c.args << "\n" << files;
        EXPECT_EQ(files.find("libpango") != std::string::npos, c.cairo) << c.args << "\n" << files;
        EXPECT_EQ(files.find("libfontconfig") != std::string::npos, c.cairo) << c.args << "\n" << files;
    }
}

TEST_F(Plugin, WithoutThePluginRenderFailsAndTheRestWork) {
    // A copy of emfhost alone, its module named: render names the places it
    // looked; trace does not care.
    fs::copy_file(EMFHOST, dir_ / "emfhost");
    const std::string env = "LD_LIBRARY_PATH=" + fs::path(EMFHOST).parent_path().string() + " ";
    const std::string tool = env + Path("emfhost") + " --module " + Path("zorez_ora.so") + " ";
    fs::copy_file(MODULE, dir_ / "zorez_ora.so");
    const Result render = Shell(tool + "render " + Sample() + " -o " + Path("x.png"));
    EXPECT_EQ(render.code, 6);
    EXPECT_NE(render.err.find("cannot find the renderer emfhost_render.so"), std::string::npos) << render.err;
    EXPECT_NE(render.err.find(Path("emfhost_render.so") + " (not there)"), std::string::npos) << render.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
    const Result png = Shell(tool + "images --png --outdir " + Path("png") + " " + Sample());
    EXPECT_EQ(png.code, 6) << png.err;
    EXPECT_EQ(Shell(tool + "trace " + Sample() + " >/dev/null").code, 0);
    // Beside the module named, it is found; it writes SVG by itself, and
    // needs the cairo painter's plugin beside it for PNG.
    fs::copy_file(fs::path(EMFHOST).parent_path() / "emfhost_render.so", dir_ / "emfhost_render.so");
    const Result svg = Shell(tool + "render " + Sample() + " -o " + Path("x.svg"));
    EXPECT_EQ(svg.code, 0) << svg.err;
    EXPECT_TRUE(fs::exists(dir_ / "x.svg"));
    const Result noCairo = Shell(tool + "render " + Sample() + " -o " + Path("x.png"));
    EXPECT_EQ(noCairo.code, 6);
    EXPECT_NE(noCairo.err.find("cannot find the cairo painter zora_cairo.so: looked for " + Path("zora_cairo.so")),
              std::string::npos)
        << noCairo.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
    fs::copy_file(fs::path(EMFHOST).parent_path() / "zora_cairo.so", dir_ / "zora_cairo.so");
    const Result found = Shell(tool + "render " + Sample() + " -o " + Path("x.png"));
    EXPECT_EQ(found.code, 0) << found.err;
    EXPECT_TRUE(fs::exists(dir_ / "x.png"));
}

}  // namespace
