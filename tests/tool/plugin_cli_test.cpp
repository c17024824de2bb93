// The renderer is a plugin: emfhost loads it (and with it cairo, Pango and
// the font libraries) for render and images --png only, and a plugin that
// cannot be found is one clear error of those commands alone. The dynamic
// loader's own log (LD_DEBUG=files) says what each command loaded.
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

TEST_F(Plugin, OnlyRenderAndPngImagesLoadTheRenderer) {
    const std::string s = Sample();
    struct Case {
        std::string args;
        bool renders;
    } cases[] = {
        {"trace " + s, false},
        {"dump " + s, false},
        {"info " + s, false},
        {"text " + s, false},
        {"images --outdir " + Path("bmp") + " " + s, false},
        {"help trace", false},
        {"images --png --outdir " + Path("png") + " " + s, true},
        {"render " + s + " -o " + Path("x.svg"), true},
        {"help render", true},
    };
    for (const Case& c : cases) {
        const std::string files = Loaded(c.args);
        EXPECT_EQ(files.find("emfhost_render.so") != std::string::npos, c.renders) << c.args << "\n" << files;
        EXPECT_EQ(files.find("libcairo") != std::string::npos, c.renders) << c.args << "\n" << files;
        EXPECT_EQ(files.find("libpango") != std::string::npos, c.renders) << c.args << "\n" << files;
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
    // Beside the module named, it is found.
    fs::copy_file(fs::path(EMFHOST).parent_path() / "emfhost_render.so", dir_ / "emfhost_render.so");
    const Result found = Shell(tool + "render " + Sample() + " -o " + Path("x.png"));
    EXPECT_EQ(found.code, 0) << found.err;
    EXPECT_TRUE(fs::exists(dir_ / "x.png"));
}

}  // namespace
