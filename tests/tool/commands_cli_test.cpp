// SPDX-License-Identifier: MIT
// emfhost's table of commands as a user meets it: the usage lists every
// command, each one listed has its help and runs, a name not in the table
// is refused naming the list; and the options shared between commands are
// one declaration, accepted and refused alike wherever they are taken.
#include <sstream>

#include "cli_fixture.h"

namespace {

using namespace cli;

// The commands the usage lists, in its order: the first word of each line
// under "commands:" that starts a command's entry.
std::vector<std::string> Listed(const std::string& usage) {
    std::vector<std::string> names;
    std::istringstream in(usage.substr(usage.find("commands:\n") + 10));
    for (std::string line; std::getline(in, line) && !line.empty();) {
        if (line.rfind("  ", 0) != 0 || line[2] == ' ') continue;  // a continuation
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        if (names.empty() || names.back() != name) names.push_back(name);
    }
    return names;
}

TEST_F(Cli, TheUsageListsEveryCommandAndEachHasItsHelp) {
    const Result usage = Run("--help");
    ASSERT_EQ(usage.code, 0);
    const std::vector<std::string> names = Listed(usage.out);
    EXPECT_EQ(names, (std::vector<std::string>{"trace", "dump", "info", "images", "text", "render"})) << usage.out;
    EXPECT_EQ(Run("help").out, usage.out);
    const Result bare = Run("");
    EXPECT_EQ(bare.code, 2);
    EXPECT_EQ(bare.err, usage.out);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Result help = Run("help " + name);
        EXPECT_EQ(help.code, 0) << help.err;
        EXPECT_EQ(help.out.rfind("usage: emfhost " + name + " ", 0), 0u) << help.out;
        EXPECT_EQ(Run(name + " --help").out, help.out);
        EXPECT_EQ(Run(name + " -h").out, help.out);
    }
}

TEST_F(Cli, ANameNotInTheTableIsRefusedNamingTheList) {
    const std::string list = "(commands: trace, dump, info, images, text, render)";
    for (const std::string& args : {std::string("frob"), std::string("Trace"), std::string("help frob")}) {
        SCOPED_TRACE(args);
        const Result r = Run(args + " " + Sample());
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(list), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_NE(Run("frob").err.find("unknown command frob " + list), std::string::npos);
    EXPECT_NE(Run("help frob").err.find("no command frob " + list), std::string::npos);
}

TEST_F(Cli, SharedOptionsHaveOneRangeInEveryCommand) {
    const std::string s = Sample(), svg = " -o " + (dir_ / "x.svg").string();
    struct Case {
        std::string args, message;  // message "" when accepted
    };
    std::vector<Case> cases = {
        {"text --dpi 96 " + s, ""},
        {"text --dpi=300.5 " + s, ""},
        {"text --dpi=10001 " + s, "--dpi: '10001' is not a number from 1 to 10000 (see emfhost text --help)"},
        {"text -j 256 " + s + " " + s, ""},
        {"text -j 257 " + s, "--jobs: '257' is not a whole number from 1 to 256 (see emfhost text --help)"},
        {"trace --buffer-kb=4294967296 " + s,
         "--buffer-kb: '4294967296' is not a whole number from 0 to 4294967295 (see emfhost trace --help)"},
        {"images --outdir " + (dir_ / "i").string() + " --buffer-kb=-1 " + s,
         "--buffer-kb: '-1' is not a whole number from 0 to 4294967295 (see emfhost images --help)"},
    };
#if defined(ZORA_HAVE_RENDER)
    const std::vector<Case> render = {
        {"render --dpi 96 " + s + svg, ""},
        {"render --dpi=300.5 " + s + svg, ""},
        {"render --dpi=10001 " + s + svg, "--dpi: '10001' is not a number from 1 to 10000 (see emfhost render --help)"},
        {"render -j 256 --outdir " + (dir_ / "r").string() + " -f svg " + s, ""},
        {"render -j 257 --outdir d " + s, "--jobs: '257' is not a whole number from 1 to 256 (see emfhost render --help)"},
        {"render --threads 256 --outdir " + (dir_ / "t").string() + " -f svg " + s, ""},
        {"render --threads 0 --outdir d " + s,
         "--threads: '0' is not a whole number from 1 to 256 (see emfhost render --help)"},
        {"render --threads 2 -j 2 --outdir d " + s, "give -j or --threads, not both (see emfhost render --help)"},
        {"render --threads 2 " + s + svg, "--threads writes with --outdir only (see emfhost render --help)"},
        {"text --threads 2 " + s, "unknown option --threads (see emfhost text --help)"},
        {"render --buffer-kb=-1 " + s + svg,
         "--buffer-kb: '-1' is not a whole number from 0 to 4294967295 (see emfhost render --help)"},
    };
    cases.insert(cases.end(), render.begin(), render.end());
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run(c.args + " > /dev/null");
        EXPECT_EQ(r.code, c.message.empty() ? 0 : 2) << r.err;
        if (!c.message.empty()) {
            EXPECT_EQ(r.err, "emfhost: " + c.message + "\n");
        }
    }
    // The same positions whichever way the resolution is written.
    EXPECT_EQ(Run("text --json --dpi 192 " + s).out, Run("text --json --dpi=192.0 " + s).out);
}

TEST_F(Cli, TextWorkersKeepTheOrderAndTheFirstFailure) {
    std::ofstream(dir_ / "text.emf") << "plain text, not a metafile, long enough to have a header....";
    const std::string bad = (dir_ / "text.emf").string(), s = Sample();
    const std::string inputs = s + " " + bad + " " + s + " " + (dir_ / "missing.emf").string() + " " + s;
    const Result one = Run("text " + inputs);
    EXPECT_EQ(one.code, 4);
    for (const std::string jobs : {"-j 2", "-j 5"}) {
        SCOPED_TRACE(jobs);
        const Result many = Run("text " + jobs + " " + inputs);
        EXPECT_EQ(many.code, 4) << many.err;
        EXPECT_EQ(many.out, one.out);
        EXPECT_NE(many.err.find("emfhost: " + bad + " is not an Enhanced Metafile\n"), std::string::npos) << many.err;
        EXPECT_NE(many.err.find("cannot open " + (dir_ / "missing.emf").string()), std::string::npos) << many.err;
    }
    EXPECT_EQ(Count(one.out, "==> " + s + " <=="), 3u);
}

}  // namespace
