// SPDX-License-Identifier: MIT
// emfhost's command line, run as a user runs it: each option's behaviour and
// its error, the exit codes, standard input, several inputs, write errors.
#include "cli_fixture.h"

namespace {

using namespace cli;

TEST_F(Cli, VersionNamesToolKitAndModule) {
    const Result r = Run("--version");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("emfhost 1.0.0 (host kit 1.0.0)"), std::string::npos) << r.out;
    // Every line says what it is.
    EXPECT_NE(r.out.find("\n  filters:        file type 1564, \"Windows Enhanced Metafile\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nmodule:           "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  version marker: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("zorez_ora.so"), std::string::npos);
    const Result bad = Run("--module=/nonexistent.so --version");
    EXPECT_EQ(bad.code, 6);
    EXPECT_NE(bad.err.find("/nonexistent.so"), std::string::npos) << bad.err;
}

TEST_F(Cli, EachCommandHasItsOwnHelp) {
    for (const std::string cmd : {"trace", "dump", "info", "images", "render"}) {
        SCOPED_TRACE(cmd);
        const Result help = Run("help " + cmd), flag = Run(cmd + " --help"), letter = Run(cmd + " -h");
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out.rfind("usage: emfhost " + cmd + " ", 0), 0u) << help.out;
        EXPECT_EQ(flag.out, help.out);
        EXPECT_EQ(letter.out, help.out);
    }
    EXPECT_NE(Run("help dump").out.find("--json"), std::string::npos);
    EXPECT_EQ(Run("help trace").out.find("--json"), std::string::npos);
    const Result unknown = Run("help frobnicate");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("no command frobnicate"), std::string::npos);
}

TEST_F(Cli, UsageMistakesExitTwoNamingTheMistake) {
    struct Case {
        std::string args, message;
    };
    const std::vector<Case> cases = {
        {"", "usage: emfhost"},
        {"frobnicate", "unknown command frobnicate"},
        {"--frob trace x", "unknown option --frob"},
        {"--module", "option --module needs a value"},
        {"trace", "trace needs a FILE"},
        {"trace a b", "too many inputs for trace"},
        {"trace --frob " + Sample(), "unknown option --frob"},
        {"trace --break-answer", "option --break-answer needs a value"},
        {"trace --break-answer=abc " + Sample(), "--break-answer: 'abc' is not a whole number from -2147483648 to 2147483647"},
        {"trace --eof-answer 4294967296 " + Sample(), "--eof-answer: '4294967296' is not a whole number from -2147483648 to 2147483647"},
        {"trace --buffer-kb=-1 " + Sample(), "--buffer-kb: '-1' is not a whole number from 0 to 4294967295"},
        {"trace --io32=1 " + Sample(), "option --io32 takes no value"},
        {"trace --images=yes " + Sample(), "option --images takes no value"},
        {"dump --json=1", "option --json takes no value"},
        {"dump a b", "too many inputs for dump"},
        {"info", "info needs at least one FILE"},
        {"images " + Sample(), "images needs --outdir DIR"},
        {"images --outdir", "option --outdir needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(Cli, ValuesTakeEitherForm) {
    const std::string joined = Run("trace --break-answer=1 --eof-answer=1 " + Sample()).out;
    EXPECT_EQ(Run("trace --break-answer 1 --eof-answer 1 " + Sample()).out, joined);
    EXPECT_EQ(Run("--module=" + std::string(MODULE) + " trace " + Sample()).out, Run("trace " + Sample()).out);
    EXPECT_EQ(Run("trace " + Sample() + " --break-answer 1").out, joined);  // options after the file
}

TEST_F(Cli, AnswersChangeWhatTheHostSees) {
    const std::string plain = Run("trace " + Sample()).out;
    // A non-zero answer to each record break hands control back each time.
    EXPECT_GT(Count(Run("trace --break-answer 1 " + Sample()).out, "= VwStreamRead"), Count(plain, "= VwStreamRead"));
    // An end-of-file answer of 0 reads on after EMR_EOF.
    EXPECT_NE(Run("trace --eof-answer 0 " + Sample()).out, plain);
    // The buffer size and the 32-bit entries change how the module reads,
    // never what it sends.
    EXPECT_EQ(Run("trace --buffer-kb 1 " + Sample()).out, plain);
    EXPECT_EQ(Run("trace --io32 " + Sample()).out, plain);
    EXPECT_EQ(Count(plain, "= image"), 0u);
    EXPECT_EQ(Count(Run("trace --images " + Sample()).out, "= image"), 2u);
}

TEST_F(Cli, DashReadsStandardInputAndDoubleDashEndsOptions) {
    const std::string plain = Run("trace " + Sample()).out;
    EXPECT_EQ(Run("trace - < " + Sample()).out, plain);
    EXPECT_EQ(Run("trace --images - < " + Sample()).out, Run("trace --images " + Sample()).out);
    EXPECT_NE(Run("info - < " + Sample()).out.find("file: standard input (3376 bytes)"), std::string::npos);
    EXPECT_EQ(Run("dump - < " + Sample()).out, Run("dump " + Sample()).out);
    const Result empty = Run("trace - < /dev/null");
    EXPECT_EQ(empty.code, 4);
    EXPECT_NE(empty.err.find("standard input is not an Enhanced Metafile"), std::string::npos) << empty.err;
    fs::copy_file(Sample(), dir_ / "-dash.emf");
    const Result dashed = Run("info -- " + (dir_ / "-dash.emf").string() + " && cd " + dir_.string() +
                              " && " + EMFHOST + " info -- -dash.emf");
    EXPECT_EQ(dashed.code, 0) << dashed.err;
    EXPECT_EQ(Count(dashed.out, "file: "), 2u);
}

TEST_F(Cli, InfoTakesSeveralInputsAndReportsTheFirstFailure) {
    const Result r = Run("info " + Sample() + " /nonexistent.emf " + Sample());
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(Count(r.out, "file: " + Sample()), 2u);
    EXPECT_NE(r.err.find("cannot open /nonexistent.emf: No such file or directory"), std::string::npos);
    std::ofstream(dir_ / "text.emf") << "plain text, not a metafile, long enough to have a header....";
    EXPECT_EQ(Run("info " + (dir_ / "text.emf").string() + " " + Sample()).code, 4);
}

TEST_F(Cli, InputsThatNeverEndAreRefused) {
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    for (const std::string& cmd : std::vector<std::string>{"info", "trace", "dump", "images --outdir " + (dir_ / "out").string()}) {
        for (const std::string& input : std::vector<std::string>{"/dev/zero", (dir_ / "fifo").string()}) {
            SCOPED_TRACE(cmd + " " + input);
            const Result r = Run(cmd + " " + input);
            EXPECT_EQ(r.code, 3);
            EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(Cli, InfoSaysWhenThereIsEmfPlus) {
    // The sample with an EMR_COMMENT carrying EMF+ behind its header.
    std::string bytes = ReadAll(Sample());
    const unsigned char comment[20] = {70, 0, 0, 0, 20, 0, 0, 0, 8, 0, 0, 0, 'E', 'M', 'F', '+', 1, 0x40, 0, 0};
    bytes.insert(88, reinterpret_cast<const char*>(comment), sizeof comment);
    std::ofstream(dir_ / "plus.emf", std::ios::binary) << bytes;
    EXPECT_NE(Run("info " + (dir_ / "plus.emf").string()).out.find("EMF+: 1 comment records"), std::string::npos);
    EXPECT_EQ(Run("info " + Sample()).out.find("EMF+"), std::string::npos);
}

TEST_F(Cli, WriteErrorsAreExitEight) {
    for (const std::string cmd : {"trace ", "dump ", "info ", "--version", "help trace"}) {
        SCOPED_TRACE(cmd);
        const Result r = Run(cmd + (cmd.back() == ' ' ? Sample() : "") + " > /dev/full");
        EXPECT_EQ(r.code, 8);
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    }
    const Result images = Run("images --outdir /dev/full " + Sample());
    EXPECT_EQ(images.code, 8);
    EXPECT_NE(images.err.find("cannot create /dev/full: Not a directory"), std::string::npos) << images.err;
}

TEST_F(Cli, DumpGroupsCallsUnderTheirRecords) {
    const Result r = Run("dump " + Sample());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("#1 @0x0 EMR_HEADER (88 bytes)\n", 0), 0u) << r.out.substr(0, 200);
    EXPECT_NE(r.out.find("\n#12 @0x100 EMR_POLYLINE16 (44 bytes)\n  SoDraw GC_POLY_BEGIN kind=polyline count=4\n"),
              std::string::npos);
    // Records that offer no break keep what they sent, rather than handing
    // it to the record whose break ended their stretch.
    EXPECT_NE(r.out.find("\n#2 @0x58 EMR_SETBKCOLOR (12 bytes)\n  SoAttr GA_BK_COLOR #ffffff\n"
                         "#3 @0x64 EMR_SETTEXTCOLOR (12 bytes)\n  SoAttr GA_TEXT_COLOR #800000\n"
                         "#4 @0x70 EMR_GDICOMMENT (24 bytes)\n#5 @0x88 EMR_SETMAPMODE (12 bytes)\n  SoDraw GC_TRANSFORM"),
              std::string::npos)
        << r.out.substr(0, 1500);
    EXPECT_NE(r.out.find("\n#13 @0x12c EMR_SAVEDC (8 bytes)\n#14 @0x134 EMR_SETWINDOWORGEX (16 bytes)\n  SoDraw "
                         "GC_TRANSFORM"),
              std::string::npos);
    EXPECT_EQ(Count(r.out, "SoPaletteColor"), 0u);  // the default palette is one line
    EXPECT_EQ(Count(r.out, "the default palette, 256 greys"), 1u);
    EXPECT_EQ(Count(r.out, "SoSignalBreak"), 0u);
    EXPECT_EQ(Count(r.out, "= VwStreamRead"), 0u);
    // Text per run, decoded by the font's character set.
    EXPECT_NE(r.out.find("text \"Hi\" (2 characters, UTF-16LE)"), std::string::npos);
    EXPECT_NE(r.out.find("text \"\xE3\x81\x82" "A\" (2 characters, CP932)"), std::string::npos);
    EXPECT_EQ(Count(r.out, "SoEmitChar"), 0u);
    const Result v = Run("dump -v " + Sample());
    EXPECT_GT(Count(v.out, "SoSignalBreak record-break"), 0u);
    EXPECT_GT(Count(v.out, "= VwStreamRead"), 0u);
    EXPECT_EQ(Run("dump --verbose " + Sample()).out, v.out);
    // Without FILE: the sample beside emfhost.
    EXPECT_EQ(Run("dump").out, r.out);
}

TEST_F(Cli, DumpJsonIsOneObjectPerRecord) {
    const Result r = Run("dump --json " + Sample());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"record\":1,\"offset\":0,\"type\":1,\"name\":\"EMR_HEADER\",\"size\":88,", 0), 0u);
    EXPECT_EQ(Count(r.out, "\n"), 75u);  // the sample's 75 records
    if (system("command -v python3 > /dev/null") == 0) {
        const fs::path json = dir_ / "dump.json";
        std::ofstream(json) << r.out;
        const std::string check = "python3 -c 'import json,sys; [json.loads(l) for l in open(sys.argv[1])]' " + json.string();
        EXPECT_EQ(system(check.c_str()), 0);
    }
}

TEST_F(Cli, ImagesWriteOnlyWhatThereIs) {
    const fs::path out = dir_ / "out";
    const Result r = Run("images --outdir=" + out.string() + " " + Sample());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Count(r.out, ".bmp "), 2u) << r.out;
    for (const auto& e : fs::directory_iterator(out)) EXPECT_EQ(ReadAll(e.path()).substr(0, 2), "BM");
    // Several inputs: named after each input.
    const Result two = Run("images -d " + out.string() + " " + Sample() + " - < " + Sample());
    EXPECT_EQ(two.code, 0) << two.err;
    EXPECT_EQ(Count(two.out, "/sample-"), 2u);
    EXPECT_EQ(Count(two.out, "/stdin-"), 2u);
    // Nothing to write: no folder.
    std::ofstream(dir_ / "text.emf") << "plain text, not a metafile, long enough to have a header....";
    EXPECT_EQ(Run("images --outdir " + (dir_ / "none").string() + " " + (dir_ / "text.emf").string()).code, 4);
    EXPECT_FALSE(fs::exists(dir_ / "none"));
#if defined(ZORA_HAVE_RENDER)
    const Result png = Run("images --png --outdir " + (dir_ / "png").string() + " " + Sample());
    EXPECT_EQ(png.code, 0) << png.err;
    EXPECT_EQ(Count(png.out, ".png "), 2u);
    for (const auto& e : fs::directory_iterator(dir_ / "png")) EXPECT_EQ(ReadAll(e.path()).substr(1, 3), "PNG");
#else
    EXPECT_EQ(Run("images --png --outdir " + out.string() + " " + Sample()).code, 2);
#endif
}

}  // namespace

TEST_F(Cli, TextOptionsAndTheirErrors) {
    const std::string one = Run("text " + Sample()).out;
    ASSERT_NE(one.find("Clip\n"), std::string::npos) << one;
    // Several files: each one's lines under its name, in the order given,
    // whatever the number of processes reading them.
    const std::string two = Run("text " + Sample() + " " + Sample()).out;
    EXPECT_EQ(two, "==> " + Sample() + " <==\n" + one + "==> " + Sample() + " <==\n" + one);
    for (const std::string jobs : {"-j 2", "--jobs=3", "-j1"}) EXPECT_EQ(Run("text " + jobs + " " + Sample() + " " + Sample()).out, two) << jobs;
    EXPECT_EQ(Run("text - < " + Sample()).out, one);
    // --dpi scales the positions of --json, not the text.
    const std::string at96 = Run("text --json " + Sample()).out, at192 = Run("text --json --dpi=192 " + Sample()).out;
    const auto firstX = [](const std::string& s) { return std::stod(s.substr(s.find("\"x\":") + 4)); };
    EXPECT_NEAR(firstX(at192), 2 * firstX(at96), 0.02);
    EXPECT_EQ(Count(at96, "\"type\":\"run\""), Count(at192, "\"type\":\"run\""));
    struct Case {
        std::string args, message;
        int code;
    } cases[] = {
        {"text --dpi 0 " + Sample(), "--dpi: '0' is not a number from 1 to 10000", 2},
        {"text -j 0 " + Sample(), "--jobs: '0' is not a whole number from 1 to 256", 2},
        {"text --jobs=x " + Sample(), "--jobs: 'x' is not a whole number from 1 to 256", 2},
        {"text", "text needs", 2},
        {"text " + (dir_ / "missing.emf").string(), "cannot open", 3},
        {"text " + std::string(EMFHOST), "is not an Enhanced Metafile", 4},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}
