// SPDX-License-Identifier: MIT
// emfhost with EMF+ files: what info says of them, which records render and
// text draw with --emfplus=auto and off, what -v says, EMF+ strings as
// <text> in SVG, and a damaged EMF+ stream said in one line.
#include "cli_fixture.h"
#include "emfplus_writer.h"
#include "svg_words.h"

namespace {

using namespace cli;
using emfw::Plus;

class EmfPlusCli : public Cli {
protected:
    // A metafile whose EMF+ fills a red square and writes "plus words",
    // with a GDI fallback (a blue square and "gdi words") when dual, and
    // a record too short for its fields after the drawing when asked.
    std::string Write(const std::string& name, bool dual, bool damaged = false) {
        emfw::Writer w;
        w.Header();
        Plus p;
        p.Header(dual).FillRects(0xFFFF0000, true, {{0, 0, 50, 50}});
        p.Font(1, 12, 2, u"Arial").DrawString(1, 0xFF000000, u"plus words", {5, 60, 90, 20});
        // EmfPlusFillRects of one rectangle that is not there.
        if (damaged) p.Record(0x400A, 0x8000, emfw::Payload().U32(0xFF00FF00).U32(1));
        p.Comment(w);
        if (dual) {
            w.CreateBrush(1, 0, 0xFF0000).SelectObject(1).Rectangle({0, 0, 100, 100});
            emfw::TextOut t;
            t.reference = {5, 60};
            t.text = u"gdi words";
            w.ExtTextOutW(t);
        }
        Plus end;
        end.EndOfFile().Comment(w);
        const fs::path path = dir_ / name;
        emfw::WriteFile(path.string(), w.Eof().Bytes());
        return path.string();
    }
};

TEST_F(EmfPlusCli, InfoSaysWhichKindOfFileAndWhatDrawsIt) {
    EXPECT_NE(Run("info " + Write("dual.emf", true)).out.find("an EMF+ dual file: render and text draw its EMF+ records"),
              std::string::npos);
    EXPECT_NE(Run("info " + Write("only.emf", false)).out.find("an EMF+ only file"), std::string::npos);
}

TEST_F(EmfPlusCli, RenderAndTextDrawTheEmfPlusRecordsUnlessOff) {
    const std::string dual = Write("dual.emf", true), png = (dir_ / "out.png").string();
    const Result on = Run("render -v " + dual + " -o " + png);
    ASSERT_EQ(on.code, 0) << on.err;
    EXPECT_NE(on.err.find("drawn from the EMF+ records (a dual file"), std::string::npos) << on.err;
    EXPECT_EQ(on.err.find("which the module does not describe"), std::string::npos) << on.err;
    const Result off = Run("render -v --emfplus=off " + dual + " -o " + png);
    EXPECT_NE(off.err.find("drawn from the GDI records (EMF+ off)"), std::string::npos) << off.err;
    EXPECT_NE(off.err.find("which the module does not describe"), std::string::npos) << off.err;
    EXPECT_EQ(Run("text " + dual).out, "plus words\n");
    EXPECT_EQ(Run("text --emfplus=auto " + dual).out, "plus words\n");
    EXPECT_EQ(Run("text --emfplus=off " + dual).out, "gdi words\n");
    EXPECT_EQ(Run("render --emfplus=on " + dual + " -o " + png).code, 2);
}

TEST_F(EmfPlusCli, SvgTextHoldsTheEmfPlusStrings) {
    const Result r = Run("render --svg-text " + Write("only.emf", false) + " -o - --format svg");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(TextContents(r.out, '|'), "plus words|");
}

TEST_F(EmfPlusCli, ADamagedStreamIsSaidOnceAndTheFallbackDraws) {
    const Result r = Run("render " + Write("cut.emf", true, true) + " -o " + (dir_ / "cut.png").string());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(Count(r.err, "the EMF+ records are damaged: the GDI records draw from there"), 1u) << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
    EXPECT_EQ(Run("render -q " + Write("cut2.emf", true, true) + " -o " + (dir_ / "cut2.png").string()).err, "");
}

}  // namespace
