// SPDX-License-Identifier: MIT
// emfhost's typed options: each kind of value accepted and refused as its
// declaration says, with messages that name the option and the range, in
// every form a command line can give it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "emfhost_options.h"

namespace {

using emfhost::Opt;
using emfhost::Options;

// A command that takes every option, so that each is parsed as declared.
emfhost::CommandLine Everything() {
    emfhost::CommandLine line{"test", "", "", {}, 0, SIZE_MAX};
    for (size_t i = 0; i < static_cast<size_t>(Opt::Count); ++i) line.options.push_back({static_cast<Opt>(i)});
    return line;
}

// Parses "NAME ARGS..." as `line` says; the error, or "" with the values
// in *out.
std::string ParseWith(const emfhost::CommandLine& line, std::vector<std::string> args, Options* out) {
    args.insert(args.begin(), line.name);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto err = emfhost::ParseCommand(line, static_cast<int>(args.size()), argv.data(), out);
    return err ? *err : "";
}

std::string Parse(const std::vector<std::string>& args, Options* out) { return ParseWith(Everything(), args, out); }

TEST(Options, EachKindTakesWhatItsDeclarationAllows) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // "" when accepted
    };
    const std::vector<Case> cases = {
        // Integers: decimal, hex or octal, within the range, whole.
        {{"--break-answer=-2147483648"}, ""},
        {{"--break-answer", "2147483647"}, ""},
        {{"--break-answer=2147483648"}, "--break-answer: '2147483648' is not a whole number from -2147483648 to 2147483647"},
        {{"--buffer-kb=0x10"}, ""},
        {{"--buffer-kb=-1"}, "--buffer-kb: '-1' is not a whole number from 0 to 4294967295"},
        {{"--buffer-kb=4294967296"}, "--buffer-kb: '4294967296' is not a whole number from 0 to 4294967295"},
        {{"-j", "256"}, ""},
        {{"-j257"}, "--jobs: '257' is not a whole number from 1 to 256"},
        {{"--jobs=1.5"}, "--jobs: '1.5' is not a whole number from 1 to 256"},
        {{"--jobs="}, "--jobs: '' is not a whole number from 1 to 256"},
        {{"--width=16385"}, "--width: '16385' is not a whole number from 1 to 16384"},
        // Reals: any number within the range, not NaN or infinite.
        {{"--dpi=300.5"}, ""},
        {{"--dpi", "1e4"}, ""},
        {{"--dpi=0.99"}, "--dpi: '0.99' is not a number from 1 to 10000"},
        {{"--dpi=10000.5"}, "--dpi: '10000.5' is not a number from 1 to 10000"},
        {{"--dpi=nan"}, "--dpi: 'nan' is not a number from 1 to 10000"},
        {{"--dpi=inf"}, "--dpi: 'inf' is not a number from 1 to 10000"},
        {{"--dpi=96dpi"}, "--dpi: '96dpi' is not a number from 1 to 10000"},
        {{"--scale=0.0001"}, ""},
        {{"--scale=0.00009"}, "--scale: '0.00009' is not a number from 0.0001 to 10000"},
        // Choices, in any case.
        {{"-f", "SVG"}, ""},
        {{"--format=gif"}, "--format: 'gif' is not one of png, svg, pdf"},
        // Colours.
        {{"--background=#80ff0000"}, ""},
        {{"--background=blue"}, "--background: 'blue' is not a colour (#RRGGBB, #AARRGGBB, white, black or none)"},
        {{"--background=#12345"}, "--background: '#12345' is not a colour (#RRGGBB, #AARRGGBB, white, black or none)"},
        {{"--background=#gg0000"}, "--background: '#gg0000' is not a colour (#RRGGBB, #AARRGGBB, white, black or none)"},
        // Sizes: two whole decimal numbers within the range, x between.
        {{"--fit=16384x1"}, ""},
        {{"--fit", "640X480"}, ""},
        {{"--fit=16385x10"}, "--fit: '16385x10' is not a size WxH of whole numbers from 1 to 16384"},
        {{"--fit=0x10"}, "--fit: '0x10' is not a size WxH of whole numbers from 1 to 16384"},
        {{"--fit=10x10x10"}, "--fit: '10x10x10' is not a size WxH of whole numbers from 1 to 16384"},
        {{"--fit=0x20x0x20"}, "--fit: '0x20x0x20' is not a size WxH of whole numbers from 1 to 16384"},
        {{"--fit= 10x10"}, "--fit: ' 10x10' is not a size WxH of whole numbers from 1 to 16384"},
        {{"--fit=99999999999x1"}, "--fit: '99999999999x1' is not a size WxH of whole numbers from 1 to 16384"},
        // Flags take no value; the others need one.
        {{"--io32"}, ""},
        {{"--io32=1"}, "option --io32 takes no value"},
        {{"--dpi"}, "option --dpi needs a value"},
        {{"-o"}, "option -o needs a value"},
        {{"--frob"}, "unknown option --frob"},
        {{"-x"}, "unknown option -x"},
    };
    for (const Case& c : cases) {
        Options o;
        EXPECT_EQ(Parse(c.args, &o), c.error) << c.args[0];
    }
}

TEST(Options, ValuesAreReadAsTheirKind) {
    Options o;
    ASSERT_EQ(Parse({"--dpi", "300.5", "-j4", "--buffer-kb=0x10", "-f", "SVG", "--background", "#102030", "-o-",
                     "--outdir=", "--io32", "a.emf", "--", "-b.emf"},
                    &o),
              "");
    EXPECT_DOUBLE_EQ(o.Real(Opt::Dpi, 96), 300.5);
    EXPECT_EQ(o.Int(Opt::Jobs, 1), 4);
    EXPECT_EQ(o.Int(Opt::BufferKb, -1), 16);
    EXPECT_EQ(o.Choice(Opt::Format), "svg");
    EXPECT_EQ(o.Colour(Opt::Background, 0), 0xFF102030u);
    EXPECT_EQ(o.Text(Opt::Output), "-");
    EXPECT_TRUE(o.Has(Opt::Outdir));  // given, though empty
    EXPECT_EQ(o.Text(Opt::Outdir, "x"), "");
    EXPECT_TRUE(o.Flag(Opt::Io32));
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.emf", "-b.emf"}));
    // What was not given reads as the fallback.
    EXPECT_FALSE(o.Has(Opt::Scale));
    EXPECT_DOUBLE_EQ(o.Real(Opt::Scale, 1.0), 1.0);
    EXPECT_EQ(o.Int(Opt::Width, 0), 0);
    EXPECT_FALSE(o.Flag(Opt::Png));
    int32_t w = 7, h = 7;
    EXPECT_FALSE(o.Size(Opt::Fit, &w, &h));
    EXPECT_EQ(w + h, 14);
    Options sized;
    ASSERT_EQ(Parse({"--fit", "640X480"}, &sized), "");
    ASSERT_TRUE(sized.Size(Opt::Fit, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    for (const auto& [text, argb] : std::vector<std::pair<std::string, uint32_t>>{
             {"white", 0xFFFFFFFF}, {"Black", 0xFF000000}, {"none", 0}, {"transparent", 0}, {"#80FF0000", 0x80FF0000}}) {
        Options c;
        ASSERT_EQ(Parse({"--background", text}, &c), "") << text;
        EXPECT_EQ(c.Colour(Opt::Background, 1), argb) << text;
    }
}

TEST(OptionsDeathTest, ReadingAnOptionAsAnotherKindEndsTheProgram) {
    const Options o;
    EXPECT_DEATH(o.Int(Opt::Dpi, 96), "--dpi read as the wrong kind");
    EXPECT_DEATH(o.Text(Opt::Jobs), "--jobs read as the wrong kind");
}

TEST(Options, InputCountsAreCheckedAgainstTheCommand) {
    struct Case {
        size_t min, max;
        std::vector<std::string> inputs;
        std::string error;
    };
    const std::vector<Case> cases = {
        {1, 1, {}, "one needs a FILE"},
        {1, SIZE_MAX, {}, "one needs at least one FILE"},
        {0, 1, {"a", "b"}, "too many inputs for one (it takes one FILE)"},
        {1, 1, {"a"}, ""},
        {0, 1, {}, ""},
    };
    for (const Case& c : cases) {
        const emfhost::CommandLine line{"one", "", "", {{Opt::Help}}, c.min, c.max};
        Options o, h;
        EXPECT_EQ(ParseWith(line, c.inputs, &o), c.error);
        // --help answers whatever the inputs.
        std::vector<std::string> withHelp = c.inputs;
        withHelp.push_back("--help");
        EXPECT_EQ(ParseWith(line, withHelp, &h), "");
        EXPECT_TRUE(h.Flag(Opt::Help));
    }
}

}  // namespace
