// SPDX-License-Identifier: MIT
// emfhost_text.cpp: emfhost text, the words of metafiles in reading order,
// through the host kit's zora_text: plain UTF-8 lines, or with --json one
// object per run and one per line with positions in the rendered picture's
// pixels (docs/text.schema.json). With -j N the files are read by N worker
// processes and printed in the order given.
//
// Each item is written as the kit hands it over. The kit reports items only
// once the document has been read to its end (a run's line is known only
// when every run is: reading order needs the whole page), so what is held
// is the text core's runs and lines, never the output.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "emfhost.h"

namespace emfhost {
namespace {

struct Extract {
    bool json = false;
    bool several = false;
    bool headed = false;  // the "==> FILE <==" line written
    std::string file;     // as shown in JSON objects

    // Before the first line of an input among several.
    void Head() {
        if (several && !json && !headed) std::printf("==> %s <==\n", Printable(file).c_str());
        headed = true;
    }

    static double Rounded(double v) { return std::round(v * 100) / 100; }

    static int32_t OnItem(void* user, const zora_text_item* it) {
        auto* e = static_cast<Extract*>(user);
        e->Head();
        if (!e->json) {
            if (it->kind == ZORA_TEXT_LINE) {
                std::fputs(it->text, stdout);
                std::fputc('\n', stdout);
            }
            return 0;
        }
        const bool run = it->kind == ZORA_TEXT_RUN;
        nlohmann::ordered_json o;
        o["type"] = run ? "run" : "line";
        o["file"] = e->file;
        o["index"] = it->index;
        o["text"] = it->text;
        o["x"] = Rounded(it->x);
        o["y"] = Rounded(it->y);
        o["angle"] = Rounded(it->angle);
        o["width"] = Rounded(it->width);
        o["height"] = Rounded(it->height);
        if (run) {
            if (it->measured) o["advance"] = Rounded(it->width);
            if (it->line != UINT32_MAX) o["line"] = it->line;
            else o["line"] = nullptr;
            o["face"] = it->face;
            o["weight"] = it->weight;
            o["italic"] = it->italic != 0;
            char color[8];
            std::snprintf(color, sizeof color, "#%06x", it->color & 0xFFFFFF);
            o["color"] = color;
        }
        o["record"] = it->record;
        // Bytes that are no UTF-8 cannot come from the decoder; replace
        // rather than fail if they ever do.
        const std::string line = o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
};

// Each input's text once it is read (under "==> FILE <==" with several
// inputs), nothing of an input whose reading failed.
class TextReader : public DocumentReader {
public:
    TextReader(bool json, double dpi, bool emfPlus) : json_(json), dpi_(dpi), emfPlus_(emfPlus) {}

private:
    void Prepare(zora_doc*, const Input& in, bool several) override {
        extract_ = Extract{};
        extract_.json = json_;
        extract_.file = in.Shown();
        extract_.several = several;
    }
    int Read(zora_doc* doc, const Input&) override {
        zora_doc_set_option(doc, ZORA_OPT_EMFPLUS, emfPlus_ ? 1 : 0);
        return zora_text(doc, dpi_, &Extract::OnItem, &extract_);
    }
    int Finish(int result, const Input& in) override {
        if (result != ZORA_KIT_OK) return FailWith(result, in);
        extract_.Head();  // a file without text has its line too
        return kOk;
    }

    bool json_;
    double dpi_;
    bool emfPlus_;
    Extract extract_;
};

}  // namespace

const CommandLine kTextLine = [] {
    CommandLine s{"text", "[OPTIONS] FILE...",
                  "Prints the text of each FILE as UTF-8 lines in reading order: runs on one\n"
                  "baseline joined left to right, lines top to bottom as the picture shows\n"
                  "them, turned runs' lines after the others. With several files each one's\n"
                  "lines follow a line \"==> FILE <==\". --json prints instead one JSON object\n"
                  "per run and one per line (docs/text.schema.json), positions in pixels of\n"
                  "the rendered picture at --dpi. - reads standard input.",
                  CommonOptions(), 1, SIZE_MAX};
    s.options.push_back({Opt::Json, "one JSON object per run and per line"});
    s.options.push_back({Opt::Dpi, "resolution of the positions, 1 to 10000 (default 96)"});
    s.options.push_back({Opt::Jobs, "read the files in N processes (default 1)"});
    s.options.push_back({Opt::EmfPlus, "a file's EMF+ records: auto (the default) reads their strings, and the GDI "
                                       "records' only where EMF+ hands them the drawing; off reads the GDI records"});
    for (const OptionUse& o : InputOptions(true)) s.options.push_back(o);
    return s;
}();

int RunText(const Invocation& call) {
    TextReader reader(call.options.Flag(Opt::Json), call.options.Real(Opt::Dpi, 96),
                      call.options.Choice(Opt::EmfPlus, "auto") != "off");
    return RunInputs(call.options, call.module, reader);
}

}  // namespace emfhost
