// SPDX-License-Identifier: MIT
// The inputs people have, run as a user runs emfhost: gzip-compressed
// metafiles (.emz), folders walked with -r, and a pipeline's controls
// --strict and --quiet.
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace {

using namespace cli;

class Inputs : public Cli {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // The sample compressed with gzip, as NAME in the test's folder.
    std::string Gzipped(const std::string& name) {
        EXPECT_EQ(Shell("gzip -c " + Sample() + " > " + Path(name)).code, 0);
        return Path(name);
    }
    // The sample cut short, as NAME.
    std::string Truncated(const std::string& name) {
        std::ofstream(dir_ / name, std::ios::binary) << ReadAll(Sample()).substr(0, 1203);
        return Path(name);
    }
};

// What every command prints of a compressed sample is what it prints of the
// sample: from a file, from standard input, and from two gzip members one
// after the other (as `cat a.gz b.gz` makes).
TEST_F(Inputs, GzipInputsGiveWhatThePlainFileGives) {
    const std::string emz = Gzipped("sample.emz");
    const std::string halves = Path("halves.emz");
    ASSERT_EQ(Shell("{ head -c 1000 " + Sample() + " | gzip -c; tail -c +1001 " + Sample() + " | gzip -c; } > " +
                    halves).code, 0);
    for (const std::string cmd : {"trace", "trace --images", "dump", "dump --json", "text", "text --json"}) {
        SCOPED_TRACE(cmd);
        const Result plain = Run(cmd + " " + Sample());
        ASSERT_EQ(plain.code, 0) << plain.err;
        for (const std::string& input : {emz + " --", "- < " + emz, halves}) {
            SCOPED_TRACE(input);
            const Result r = Run(cmd + " " + input);
            EXPECT_EQ(r.code, 0) << r.err;
            // text --json names its file: only that differs.
            std::string out = r.out, expected = plain.out;
            for (const std::string& name : {emz, std::string("standard input"), halves})
                for (size_t at; (at = out.find(name)) != std::string::npos;) out.replace(at, name.size(), Sample());
            EXPECT_EQ(out, expected);
        }
    }
}

// Errors of the gzip layer are "cannot read", exit 3, never "not an
// Enhanced Metafile": a stream cut short, bytes damaged inside it, and a
// bomb (100 MB of zeros in 100 KB, over the bound for its size).
TEST_F(Inputs, BrokenOrOversizedGzipIsCannotRead) {
    const std::string emz = ReadAll(Gzipped("sample.emz"));
    std::ofstream(dir_ / "cut.emz", std::ios::binary) << emz.substr(0, emz.size() / 2);
    std::string damaged = emz;
    for (size_t i = 20; i < 60; ++i) damaged[i] = static_cast<char>(~damaged[i]);
    std::ofstream(dir_ / "damaged.emz", std::ios::binary) << damaged;
    ASSERT_EQ(Shell("head -c 100000000 /dev/zero | gzip -c > " + Path("bomb.emz")).code, 0);
    struct Case {
        std::string file, message;
    };
    const std::vector<Case> cases = {
        {"cut.emz", "the gzip data is truncated"},
        {"damaged.emz", "corrupt gzip data"},
        {"bomb.emz", "it inflates to more than 64 MiB"},
    };
    for (const Case& c : cases) {
        for (const std::string cmd : {"trace", "info", "text"}) {
            SCOPED_TRACE(cmd + " " + c.file);
            const Result file = Run(cmd + " " + Path(c.file));
            EXPECT_EQ(file.code, 3);
            EXPECT_EQ(file.err.rfind("emfhost: cannot read " + Path(c.file) + ": " + c.message, 0), 0u) << file.err;
            const Result in = Run(cmd + " - < " + Path(c.file));
            EXPECT_EQ(in.code, 3);
            EXPECT_NE(in.err.find("cannot read standard input: " + c.message), std::string::npos) << in.err;
            EXPECT_EQ(Count(file.err, "\n"), 1u) << file.err;
        }
    }
}

// -r replaces each folder by the .emf and .emz files under it, any case,
// sorted; other files, FIFOs and links to folders (a loop here) are left
// alone. Without -r a folder is still refused.
TEST_F(Inputs, RecursiveWalksFoldersForMetafiles) {
    fs::create_directories(dir_ / "tree/a/b");
    fs::create_directories(dir_ / "tree/c");
    fs::create_directories(dir_ / "empty");
    fs::copy_file(Sample(), dir_ / "tree/c/y.emf");
    fs::copy_file(Sample(), dir_ / "tree/a/B.EMF");
    Gzipped("tree/a/b/x.emz");
    std::ofstream(dir_ / "tree/c/notes.txt") << "not a metafile";
    fs::create_directory_symlink("../..", dir_ / "tree/a/b/loop");
    ASSERT_EQ(mkfifo(Path("tree/c/z.emf").c_str(), 0600), 0);
    const std::string tree = Path("tree");
    const Result info = Run("info -r " + tree);
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(Count(info.out, "file: "), 3u) << info.out;
    const size_t a = info.out.find("tree/a/B.EMF"), x = info.out.find("tree/a/b/x.emz"),
                 y = info.out.find("tree/c/y.emf");
    EXPECT_TRUE(a < x && x < y && y != std::string::npos) << info.out;
    const Result text = Run("text --recursive " + tree + " " + Sample());
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(Count(text.out, "==> "), 4u) << text.out;
#ifdef ZORA_HAVE_RENDER
    const Result render = Run("render -r -d " + Path("out") + " " + tree);
    EXPECT_EQ(render.code, 0) << render.err;
    for (const std::string png : {"B.png", "x.png", "y.png"}) EXPECT_TRUE(fs::exists(dir_ / "out" / png)) << png;
    fs::copy_file(Sample(), dir_ / "tree/a/b/y.emf");  // a second stem y, in another folder
    const Result twice = Run("render -r -d " + Path("out2") + " " + tree);
    EXPECT_EQ(twice.code, 2);
    EXPECT_NE(twice.err.find("two inputs would both be written to"), std::string::npos) << twice.err;
#endif
    for (const std::string cmd : {"info", "images", "text", "render"})
        EXPECT_NE(Run("help " + std::string(cmd)).out.find("-r, --recursive"), std::string::npos) << cmd;
    EXPECT_EQ(Run("trace -r " + tree).code, 2);  // one input: no folders to walk
    const Result plain = Run("info " + tree);
    EXPECT_EQ(plain.code, 3);
    EXPECT_NE(plain.err.find("cannot open " + tree + ": Is a directory"), std::string::npos) << plain.err;
    const Result empty = Run("text -r " + Path("empty"));
    EXPECT_EQ(empty.code, 3);
    EXPECT_NE(empty.err.find("no .emf or .emz file under " + Path("empty")), std::string::npos) << empty.err;
}

// --strict: a damaged file fails every command with exit 9 (the first
// failure's code with several inputs); an intact one, and either without
// --strict, still exit 0.
TEST_F(Inputs, StrictFailsADamagedFileInEveryCommand) {
    const std::string cut = Truncated("cut.emf");
    std::vector<std::string> commands = {"trace", "dump", "info", "text", "images -d " + Path("images")};
#ifdef ZORA_HAVE_RENDER
    commands.push_back("render -d " + Path("pictures"));
#endif
    for (const std::string& cmd : commands) {
        SCOPED_TRACE(cmd);
        EXPECT_EQ(Run(cmd + " " + cut).code, 0);
        EXPECT_EQ(Run(cmd + " --strict " + Sample()).code, 0);
        const Result strict = Run(cmd + " --strict " + cut);
        EXPECT_EQ(strict.code, 9);
        EXPECT_NE(strict.err.find("emfhost: " + cut + ": the metafile is damaged or truncated (--strict)"),
                  std::string::npos) << strict.err;
        EXPECT_NE(Run("help " + cmd.substr(0, cmd.find(' '))).out.find("--strict"), std::string::npos);
    }
    EXPECT_EQ(Run("text --strict " + Sample() + " " + cut + " " + Path("missing.emf")).code, 9);
    EXPECT_EQ(Run("text --strict -j 2 " + Sample() + " " + cut).code, 9);
    EXPECT_EQ(Run("trace --strict - < " + Gzipped("sample.emz")).code, 0);
}

#ifdef ZORA_HAVE_RENDER
// --quiet silences render's notices (a damaged file, EMF+, the progress
// line) and never an error.
TEST_F(Inputs, QuietSilencesNoticesAndKeepsErrors) {
    const std::string cut = Truncated("cut.emf");
    std::string plus = ReadAll(Sample());
    const unsigned char comment[20] = {70, 0, 0, 0, 20, 0, 0, 0, 8, 0, 0, 0, 'E', 'M', 'F', '+', 1, 0x40, 0, 0};
    plus.insert(88, reinterpret_cast<const char*>(comment), sizeof comment);
    std::ofstream(dir_ / "plus.emf", std::ios::binary) << plus;
    for (const std::string& input : {cut, Path("plus.emf")}) {
        SCOPED_TRACE(input);
        const std::string render = "render " + input + " -o " + Path("out.png");
        EXPECT_NE(Run(render).err, "");
        const Result quiet = Run(render + " --quiet");
        EXPECT_EQ(quiet.code, 0);
        EXPECT_EQ(quiet.err, "");
        EXPECT_TRUE(fs::exists(dir_ / "out.png"));
    }
    const std::string many = std::string(EMFHOST) + " render -q -j 2 -d " + Path("out") + " " + Sample() + " " +
                             Path("plus.emf");
    EXPECT_EQ(Shell("script -qec '" + many + "' /dev/null").out, "");
    // Errors stay: the --strict failure without the notice, a file that is
    // not a metafile, a missing one.
    const Result strict = Run("render -q --strict " + cut + " -o " + Path("strict.png"));
    EXPECT_EQ(strict.code, 9);
    EXPECT_EQ(strict.err, "emfhost: " + cut + ": the metafile is damaged or truncated (--strict)\n");
    std::ofstream(dir_ / "text.emf") << "plain text, not a metafile, long enough to have a header....";
    EXPECT_EQ(Run("render -q " + Path("text.emf") + " -o " + Path("t.png")).code, 4);
    EXPECT_NE(Run("render -q " + Path("text.emf") + " -o " + Path("t.png")).err, "");
    const Result missing = Run("text -q " + Path("missing.emf"));
    EXPECT_EQ(missing.code, 3);
    EXPECT_NE(missing.err.find("missing.emf"), std::string::npos);
}

// render names a compressed input's picture by its stem without .emz or
// .emf.gz, and draws it as it draws the plain file.
TEST_F(Inputs, CompressedPicturesAreNamedAndDrawnAsThePlainFile) {
    Gzipped("x.emz");
    Gzipped("y.emf.gz");
    const Result r = Run("render -d " + Path("out") + " " + Path("x.emz") + " " + Path("y.emf.gz"));
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(Run("render " + Sample() + " -o " + Path("plain.png")).code, 0);
    EXPECT_EQ(ReadAll(dir_ / "out/x.png"), ReadAll(dir_ / "plain.png"));
    EXPECT_EQ(ReadAll(dir_ / "out/y.png"), ReadAll(dir_ / "plain.png"));
    ASSERT_EQ(Run("render " + Sample() + " -o " + Path("plain.svg")).code, 0);
    ASSERT_EQ(Run("render -f svg - -o " + Path("gz.svg") + " < " + Path("x.emz")).code, 0);
    EXPECT_EQ(ReadAll(dir_ / "gz.svg"), ReadAll(dir_ / "plain.svg"));
}
#endif

}  // namespace
