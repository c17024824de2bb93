// SPDX-License-Identifier: MIT
// emfhost render run as a user runs it: each option's behaviour and its
// error, several inputs, standard input and output, parallel conversions,
// write errors and the files they must not leave behind.
#include <algorithm>
#include <sstream>

#include "cli_fixture.h"
#include "emf_writer.h"
#include "svg_words.h"

namespace {

using namespace cli;

class Render : public Cli {
protected:
    // The sample's picture with the options given, as -v describes it.
    std::string SizeWith(const std::string& options) {
        const Result r = Run("render -v " + options + " " + Sample() + " -o " + (dir_ / "size.png").string());
        EXPECT_EQ(r.code, 0) << r.err;
        const size_t colon = r.err.find(": ");
        return colon == std::string::npos ? r.err : r.err.substr(colon + 2, r.err.find('\n') - colon - 2);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Text() {
        std::ofstream(dir_ / "text.emf") << "plain text, not a metafile, long enough to have a header....";
        return Path("text.emf");
    }
};

TEST_F(Render, UsageMistakesExitTwoNamingTheValueAndTheRange) {
    const std::string s = Sample(), o = " -o " + Path("x.png");
    struct Case {
        std::string args, message;
    } cases[] = {
        {"render", "render needs at least one FILE"},
        {"render " + s, "render needs -o OUT or --outdir DIR"},
        {"render " + s + o + " --outdir d", "give -o OUT or --outdir DIR, not both"},
        {"render " + s + " " + s + o, "-o names one picture: with several inputs use --outdir DIR"},
        {"render " + s + " -o x.txt", "OUT must end in .png, .svg or .pdf (or give --format): x.txt"},
        {"render " + s + " -o -", "-o - needs --format png, svg or pdf"},
        {"render --format=gif " + s + o, "--format: 'gif' is not one of png, svg, pdf"},
        {"render --dpi=0 " + s + o, "--dpi: '0' is not a number from 1 to 10000"},
        {"render --dpi abc " + s + o, "--dpi: 'abc' is not a number from 1 to 10000"},
        {"render --scale=0 " + s + o, "--scale: '0' is not a number from 0.0001 to 10000"},
        {"render --width 0 " + s + o, "--width: '0' is not a whole number from 1 to 16384"},
        {"render --height=20000 " + s + o, "--height: '20000' is not a whole number from 1 to 16384"},
        {"render --background=blue " + s + o,
         "--background: 'blue' is not a colour (#RRGGBB, #AARRGGBB, white, black or none)"},
        {"render -j 0 --outdir d " + s, "--jobs: '0' is not a whole number from 1 to 256"},
        {"render --jobs=257 --outdir d " + s, "--jobs: '257' is not a whole number from 1 to 256"},
        {"render --verbose=1 " + s + o, "option --verbose takes no value"},
        {"render --frob " + s + o, "unknown option --frob"},
        {"render -o", "option -o needs a value"},
        {"render --outdir d - -", "standard input can be read only once"},
        {"render --outdir d a/x.emf b/x.emf", "two inputs would both be written to d/x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

TEST_F(Render, SizeAndBackgroundOptionsTakeEitherForm) {
    EXPECT_EQ(SizeWith(""), "119 x 119");  // 96 pixels per inch
    EXPECT_EQ(SizeWith("--dpi=192"), "237 x 237");
    EXPECT_EQ(SizeWith("--dpi 192"), "237 x 237");
    EXPECT_EQ(SizeWith("--scale=2"), "237 x 237");
    EXPECT_EQ(SizeWith("--width 300"), "300 x 300");
    EXPECT_EQ(SizeWith("--height=50"), "50 x 50");
    EXPECT_EQ(SizeWith("--width=300 --height 50 --stretch"), "300 x 50");
    EXPECT_EQ(SizeWith("--width=300 --height 50"), "50 x 50");
    const auto picture = [&](const std::string& options) {
        EXPECT_EQ(Run("render " + options + " " + Sample() + " -o " + Path("bg.png")).code, 0);
        return ReadAll(dir_ / "bg.png");
    };
    const std::string white = picture("");
    EXPECT_EQ(picture("--background='#FFFFFF'"), white);
    EXPECT_EQ(picture("--background '#ffffffff'"), white);
    EXPECT_NE(picture("--background none"), white);
    EXPECT_NE(picture("--background=black"), white);
}

TEST_F(Render, FormatsComeFromTheExtensionOrFormat) {
    struct Case {
        std::string args, head;
    } cases[] = {
        {"-o " + Path("a.png"), "\x89PNG"},
        {"-o " + Path("a.SVG"), "<?xml"},
        {"-o " + Path("a.pdf"), "%PDF-"},
        {"-o " + Path("a.out") + " --format=svg", "<?xml"},
        {"-o " + Path("b.png") + " -f pdf", "%PDF-"},  // --format wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run("render " + Sample() + " " + c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string out = c.args.substr(3, c.args.find(' ', 3) - 3);
        EXPECT_EQ(ReadAll(out).substr(0, c.head.size()), c.head);
    }
}

TEST_F(Render, DashIsStandardInputAndStandardOutput) {
    ASSERT_EQ(Run("render " + Sample() + " -o " + Path("file.png")).code, 0);
    const std::string file = ReadAll(dir_ / "file.png");
    EXPECT_EQ(Run("render - -o " + Path("in.png") + " < " + Sample()).code, 0);
    EXPECT_EQ(ReadAll(dir_ / "in.png"), file);
    const Result out = Run("render --format png " + Sample() + " -o -");
    EXPECT_EQ(out.code, 0) << out.err;
    EXPECT_EQ(out.out, file);
    EXPECT_EQ(Run("render -f png - -o - < " + Sample()).out, file);
    EXPECT_EQ(Run("render -f svg -o - " + Sample()).out.substr(0, 5), "<?xml");
    // "--" ends the options: a file whose name starts with a dash.
    fs::copy_file(Sample(), dir_ / "-dash.emf");
    const Result dashed = Shell("cd " + dir_.string() + " && " + EMFHOST + " render -o dash.png -- -dash.emf");
    EXPECT_EQ(dashed.code, 0) << dashed.err;
    EXPECT_EQ(ReadAll(dir_ / "dash.png"), file);
}

TEST_F(Render, SeveralInputsGoToTheFolderNamedAfterThem) {
    const Result r = Run("render --outdir " + Path("out") + " -f svg " + Sample() + " - < " + Sample());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no progress display off a terminal
    EXPECT_EQ(ReadAll(dir_ / "out" / "sample.svg").substr(0, 5), "<?xml");
    EXPECT_EQ(ReadAll(dir_ / "out" / "stdin.svg"), ReadAll(dir_ / "out" / "sample.svg"));
    // PNG unless told; the first failure's code, every other file converted.
    std::vector<std::string> inputs;
    for (const char* name : {"a", "b", "c", "d"}) {
        fs::copy_file(Sample(), dir_ / (std::string(name) + ".emf"));
        inputs.push_back(Path(std::string(name) + ".emf"));
    }
    // Worker processes or threads of this process: the same files, messages
    // and code.
    std::string first;
    for (const std::string workers : {"-j 1", "-j 3", "--threads 1", "--threads 3", "--threads 6"}) {
        SCOPED_TRACE(workers);
        fs::remove_all(dir_ / "many");
        const Result many = Run("render " + workers + " -d " + Path("many") + " " + inputs[0] + " " + Text() + " " +
                                inputs[1] + " /nonexistent.emf " + inputs[2] + " " + inputs[3]);
        EXPECT_EQ(many.code, 4);
        for (const char* name : {"a", "b", "c", "d"})
            EXPECT_EQ(ReadAll(dir_ / "many" / (std::string(name) + ".png")).substr(1, 3), "PNG") << name;
        if (first.empty()) first = ReadAll(dir_ / "many" / "a.png");
        EXPECT_EQ(ReadAll(dir_ / "many" / "d.png"), first);
        EXPECT_FALSE(fs::exists(dir_ / "many" / "text.png"));
        // Each message whole, on its own line.
        EXPECT_NE(many.err.find("emfhost: " + Path("text.emf") + " is not an Enhanced Metafile\n"), std::string::npos)
            << many.err;
        EXPECT_NE(many.err.find("emfhost: cannot open /nonexistent.emf: No such file or directory\n"),
                  std::string::npos);
        EXPECT_EQ(Count(many.err, "\n"), 2u) << many.err;
    }
}

TEST_F(Render, ATerminalShowsOneProgressLine) {
    fs::copy_file(Sample(), dir_ / "a.emf");
    fs::copy_file(Sample(), dir_ / "b.emf");
    const std::string cmd = std::string(EMFHOST) + " render -j 2 --outdir " + Path("out") + " " + Path("a.emf") +
                            " " + Path("b.emf");
    const Result r = Shell("script -qec '" + cmd + "' /dev/null");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\r\033[Kemfhost render: 2 of 2 done"), std::string::npos) << r.out;
    EXPECT_EQ(Count(r.out, "\n"), 0u) << r.out;  // one line, cleared at the end
    // One file: no progress display.
    const Result one = Shell("script -qec '" + std::string(EMFHOST) + " render " + Sample() + " -o " +
                             Path("one.png") + "' /dev/null");
    EXPECT_EQ(one.out, "");
}

TEST_F(Render, WhatThePictureCannotShowIsSaid) {
    // EMF+ behind the header: drawn blank, but said.
    std::string bytes = ReadAll(Sample());
    const unsigned char comment[20] = {70, 0, 0, 0, 20, 0, 0, 0, 8, 0, 0, 0, 'E', 'M', 'F', '+', 1, 0x40, 0, 0};
    bytes.insert(88, reinterpret_cast<const char*>(comment), sizeof comment);
    std::ofstream(dir_ / "plus.emf", std::ios::binary) << bytes;
    const Result plus = Run("render " + Path("plus.emf") + " -o " + Path("plus.png"));
    EXPECT_EQ(plus.code, 0);
    EXPECT_NE(plus.err.find("plus.emf: 1 comment records carry EMF+ drawing, which the module does not describe"),
              std::string::npos) << plus.err;
    // A truncated file: its picture, and one line.
    std::ofstream(dir_ / "cut.emf", std::ios::binary) << ReadAll(Sample()).substr(0, 1203);
    const Result cut = Run("render " + Path("cut.emf") + " -o " + Path("cut.png"));
    EXPECT_EQ(cut.code, 0);
    EXPECT_TRUE(fs::exists(dir_ / "cut.png"));
    EXPECT_EQ(Count(cut.err, "the metafile is damaged or truncated"), 1u) << cut.err;
    EXPECT_EQ(Count(cut.err, "\n"), 1u) << cut.err;
    // Not a metafile: one line even with -v, and no file.
    const Result text = Run("render -v " + Text() + " -o " + Path("text.png"));
    EXPECT_EQ(text.code, 4);
    EXPECT_EQ(text.err, "emfhost: " + Path("text.emf") + " is not an Enhanced Metafile\n");
    EXPECT_FALSE(fs::exists(dir_ / "text.png"));
}

TEST_F(Render, TheAreaShownIsChosenAndSaid) {
    // The sample with rclBounds far above its frame, as if it drew there.
    std::string bytes = ReadAll(Sample());
    const int32_t bounds[4] = {0, -900, 100, -500};
    bytes.replace(8, sizeof bounds, reinterpret_cast<const char*>(bounds), sizeof bounds);
    std::ofstream(dir_ / "above.emf", std::ios::binary) << bytes;
    struct Case {
        std::string file, option, size, area;
    } cases[] = {
        {Path("above.emf"), "", "120 x 475", "the bounds (rclBounds), where the drawing lies"},
        {Path("above.emf"), "--area auto", "120 x 475", "the bounds (rclBounds), where the drawing lies"},
        {Path("above.emf"), "--area=bounds", "120 x 475", "the bounds (rclBounds), where the drawing lies"},
        {Path("above.emf"), "--area frame", "119 x 119", "the frame (rclFrame)"},
        {Sample(), "", "119 x 119", "the frame (rclFrame)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.option);
        const Result r = Run("render -v " + c.option + " " + c.file + " -o " + Path("area.png"));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find(": " + c.size + "\narea: " + c.area + "\n"), std::string::npos) << r.err;
    }
    const Result bad = Run("render --area=page " + Sample() + " -o " + Path("area.png"));
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("--area: 'page' is not one of frame, bounds, auto"), std::string::npos) << bad.err;
}

TEST_F(Render, InputsThatNeverEndAreRefused) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    for (const std::string& input : {std::string("/dev/zero"), Path("fifo")}) {
        const Result r = Run("render " + input + " -o " + Path("x.png"));
        EXPECT_EQ(r.code, 3) << input;
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }
    // A file far larger than its records: read only as far as they go.
    std::ofstream(dir_ / "big.emf", std::ios::binary) << ReadAll(Sample());
    fs::resize_file(dir_ / "big.emf", uint64_t{3} << 30);
    const Result big = Run("render " + Path("big.emf") + " -o " + Path("big.png"));
    EXPECT_EQ(big.code, 0) << big.err;
}

TEST_F(Render, FailedWritesExitEightAndLeaveNoFile) {
    const Result full = Run("render -f png " + Sample() + " -o - > /dev/full");
    EXPECT_EQ(full.code, 8);
    EXPECT_NE(full.err.find("emfhost: cannot write standard output: No space left on device"), std::string::npos)
        << full.err;
    for (const std::string ext : {".png", ".svg", ".pdf"}) {
        SCOPED_TRACE(ext);
        // The folder is missing: the real reason, not a missing header.
        const Result missing = Run("render " + Sample() + " -o /nonexistent-folder/x" + ext);
        EXPECT_EQ(missing.code, 8);
        EXPECT_EQ(missing.err, "emfhost: cannot write /nonexistent-folder/x" + ext + ": No such file or directory\n");
        // The file cannot grow past 2 KiB: what was written is removed.
        const Result cut = Shell("trap '' XFSZ; ulimit -f 4; " + std::string(EMFHOST) + " render " + Sample() +
                                 " -o " + Path("cut" + ext));
        EXPECT_EQ(cut.code, 8) << cut.err;
        EXPECT_NE(cut.err.find("cannot write " + Path("cut" + ext) + ": File too large"), std::string::npos) << cut.err;
        EXPECT_FALSE(fs::exists(dir_ / ("cut" + ext)));
    }
}


// The words of a picture's <text> elements, or of emfhost text's output,
// sorted: the picture has them in drawing order, text in reading order.
std::vector<std::string> SortedWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    std::sort(words.begin(), words.end());
    return words;
}

TEST_F(Render, SvgTextWritesTheWordsEmfhostTextFinds) {
    // Text as <text> elements is SVG's default; --svg-text names it.
    for (const std::string flag : {"", "--svg-text "}) {
        SCOPED_TRACE(flag);
        const Result svg = Run("render " + flag + Sample() + " -o " + Path("text.svg"));
        ASSERT_EQ(svg.code, 0) << svg.err;
        const std::string picture = ReadAll(dir_ / "text.svg");
        const std::string words = TextContents(picture, '\n');
        const Result text = Run("text " + Sample());
        ASSERT_EQ(text.code, 0) << text.err;
        EXPECT_FALSE(SortedWords(text.out).empty());
        EXPECT_EQ(SortedWords(words), SortedWords(text.out)) << words;
        EXPECT_EQ(picture.find("<symbol"), std::string::npos);
    }
    // --svg-outlines: cairo's glyph outlines, no <text>.
    const Result outlines = Run("render --svg-outlines " + Sample() + " -o " + Path("outlines.svg"));
    ASSERT_EQ(outlines.code, 0) << outlines.err;
    const std::string shapes = ReadAll(dir_ / "outlines.svg");
    EXPECT_NE(shapes.find("<symbol"), std::string::npos);
    EXPECT_EQ(shapes.find("<text"), std::string::npos);
    // Both are for SVG only, and one excludes the other.
    struct Mistake {
        std::string args, message;
    } mistakes[] = {
        {"--svg-text -o " + Path("x.png"), "--svg-text is for SVG output only"},
        {"--svg-outlines -o " + Path("x.pdf"), "--svg-outlines is for SVG output only"},
        {"--svg-text --svg-outlines -o " + Path("x.svg"), "give --svg-text or --svg-outlines, not both"},
    };
    for (const Mistake& m : mistakes) {
        const Result r = Run("render " + m.args + " " + Sample());
        EXPECT_EQ(r.code, 2) << m.args;
        EXPECT_NE(r.err.find(m.message), std::string::npos) << r.err;
    }
    for (const char* out : {"x.png", "x.pdf", "x.svg"}) EXPECT_FALSE(fs::exists(dir_ / out)) << out;
    EXPECT_EQ(Run("render --svg-text -f svg --outdir " + Path("pictures") + " " + Sample()).code, 0);
    EXPECT_NE(ReadAll(dir_ / "pictures" / "sample.svg").find("<text"), std::string::npos);
}

// The module's input buffer changes how it reads, never what it draws.
TEST_F(Render, TheBufferAnswerLeavesThePictureAsItIs) {
    ASSERT_EQ(Run("render " + Sample() + " -o " + Path("default.svg")).code, 0);
    for (const char* kb : {"1", "2", "1024"}) {
        const Result r = Run(std::string("render --buffer-kb ") + kb + " " + Sample() + " -o " + Path("b.svg"));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(ReadAll(dir_ / "b.svg"), ReadAll(dir_ / "default.svg")) << kb;
    }
    EXPECT_EQ(Run("render --buffer-kb x " + Sample() + " -o " + Path("c.svg")).code, 2);
}

TEST_F(Render, TheModuleIsFoundAsForEveryCommand) {
    const Result flag = Run("render --module=/nonexistent.so " + Sample() + " -o " + Path("x.png"));
    EXPECT_EQ(flag.code, 6);
    EXPECT_NE(flag.err.find("/nonexistent.so"), std::string::npos) << flag.err;
    EXPECT_EQ(Run("--module /nonexistent.so render " + Sample() + " -o " + Path("x.png")).code, 6);
    // --module after the command wins over the one before it.
    EXPECT_EQ(Run("--module /nonexistent.so render --module " + std::string(MODULE) + " " + Sample() + " -o " +
                  Path("x.png")).code, 0);
}

// -v says "everything drawn" only when nothing was left out: not when the
// size limit made the picture smaller, nor when the module's frame could not
// hold the file's, nor when a figure came with fewer points than its count.
TEST_F(Render, VerboseSaysEverythingDrawnOnlyWhenItWas) {
    const auto write = [this](const std::string& name, emfw::Writer& w) {
        emfw::WriteFile(Path(name), w.Eof().Bytes());
        return Path(name);
    };
    emfw::Writer plain, far, many;
    plain.Header().Polyline({{10, 10}, {90, 90}});
    emfw::HeaderLayout huge;
    huge.frame = {0, 0, 2147483647, 2147483647};
    far.Header(huge).Polyline({{10, 10}, {90, 90}});
    std::vector<ZoraPoint> points(70000, ZoraPoint{10, 10});
    many.Header().Polyline(points);
    const struct {
        std::string args, says;
    } cases[] = {
        {write("plain.emf", plain), "everything drawn"},
        {"--dpi 10000 " + Sample(), "not drawn faithfully: canvas reduced to the size limit"},
        {"--area frame " + write("far.emf", far),
         "not drawn faithfully: frame too large for the reference device's units: placed by the file's rclFrame"},
        {write("many.emf", many),
         "not drawn faithfully: figure of 70000 points drawn with its first 4464 (the module reads 16 bits of "
         "the count)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run("render -v " + c.args + " -o " + Path("v.png"));
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.says != "everything drawn") {
            EXPECT_EQ(r.err.find("everything drawn"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
